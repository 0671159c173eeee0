/*
 * Drives the scheduler by hand through whole frames and checks phase order, frame requests,
 * one-shot callbacks, error reporting and waiting for the end of a frame. The fixture supplies a
 * fake clock and a current engine, so microtasks and timers run only when a test flushes the clock
 * or draws a frame. Frame requests are merely counted, never answered, which leaves each test to
 * decide when a frame happens.
 */
#include "toolkit/scheduler/scheduler.h"

#include "toolkit/foundation/issues.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "engine/microtask_queue.h"
#include "engine/timer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace tk {
namespace {

using quorl::EngineContext;
using quorl::FakeClock;

class SchedulerTest : public ::testing::Test {
protected:
    SchedulerTest()
    {
        // Reported issues are collected here, so a test can check what a throwing callback left
        // behind.
        engine.slot<IssueSink>().setHook([this](const Issue& i) { issues.push_back(i.message); });
        scheduler.setFrameRequestHandler([this] { ++frameRequests; });
    }

    // Declaration order matters: the engine is built from the clock, and the scope takes the
    // engine. Destruction runs in reverse, so the scheduler goes before the scope and the engine.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("test")}};
    EngineContext::Scope scope{engine};
    Scheduler scheduler;
    int frameRequests = 0;
    std::vector<QString> log;
    std::vector<QString> issues;

    void note(const char* what) { log.push_back(QString::fromLatin1(what)); }
};

TEST_F(SchedulerTest, PhasesRunInOrderAndArePublished)
{
    std::vector<SchedulerPhase> seen;
    // Registered first yet expected third: the phase decides the order, not the registration.
    scheduler.addPersistentFrameCallback([&](Duration) { seen.push_back(scheduler.phase()); });
    scheduler.scheduleFrameCallback([&](Duration) {
        seen.push_back(scheduler.phase());
        quorl::scheduleMicrotask([&] { seen.push_back(scheduler.phase()); });
    });
    scheduler.addPostFrameCallback([&](Duration) { seen.push_back(scheduler.phase()); });
    scheduler.drawFrame(Duration::fromMilliseconds(16));
    EXPECT_EQ(seen, (std::vector<SchedulerPhase>{
                        SchedulerPhase::transientCallbacks, SchedulerPhase::midFrameMicrotasks,
                        SchedulerPhase::persistentCallbacks, SchedulerPhase::postFrameCallbacks}));
    EXPECT_EQ(scheduler.phase(), SchedulerPhase::idle);
    EXPECT_EQ(scheduler.currentFrameTimeStamp(), Duration::fromMilliseconds(16));
}

TEST_F(SchedulerTest, MicrotasksRunBeforeTimersAndTimersBeforeTheFramesPostFrameCallbacks)
{
    scheduler.addPostFrameCallback([&](Duration) { note("post-frame"); });
    // Created before the microtask is queued, yet expected after it in the log. The microtask
    // queued by the timer must also finish before the frame is drawn.
    quorl::Timer timer = quorl::Timer::singleShot(Duration{0}, [&] {
        note("timer");
        quorl::scheduleMicrotask([&] { note("microtask after timer"); });
    });
    quorl::scheduleMicrotask([&] { note("microtask"); });
    clock->flush(); // what the event loop does before the next frame
    scheduler.drawFrame(Duration{});
    EXPECT_EQ(log, (std::vector<QString>{u"microtask"_qs, u"timer"_qs, u"microtask after timer"_qs,
                                         u"post-frame"_qs}));
}

TEST_F(SchedulerTest, FrameRequestsAreCoalescedAndRespectDisabledFrames)
{
    scheduler.scheduleFrame();
    scheduler.scheduleFrame();
    // The second call finds a frame already scheduled and stays silent. Drawing the frame clears
    // that mark, even though nothing ran in it.
    EXPECT_EQ(frameRequests, 1);
    scheduler.drawFrame(Duration{});
    EXPECT_FALSE(scheduler.hasScheduledFrame());

    scheduler.setFramesEnabled(false);
    scheduler.scheduleFrame();
    EXPECT_EQ(frameRequests, 1) << "no frames while hidden";
    EXPECT_FALSE(scheduler.shouldDrawFrame());
    // The frame is already marked as scheduled by the silent call above, so this also checks that
    // forcing does not stop at that mark.
    scheduler.scheduleForcedFrame();
    EXPECT_EQ(frameRequests, 2) << "a forced frame is requested even while hidden";
    EXPECT_TRUE(scheduler.shouldDrawFrame());
    scheduler.drawFrame(Duration{});

    // Drawing has used up the forced mark, so this request is held back again and the count stays
    // at 2 until frames are enabled.
    scheduler.scheduleFrame();
    scheduler.setFramesEnabled(true);
    EXPECT_EQ(frameRequests, 3) << "the frame wanted while hidden is requested on showing";
}

TEST_F(SchedulerTest, PostFrameCallbacksRequestNoFrameAndWaitForTheNextFrame)
{
    scheduler.addPostFrameCallback([&](Duration) {
        note("first");
        // Added while the queue is being run, so it goes into the emptied queue and must not
        // appear in the log until the second frame.
        scheduler.addPostFrameCallback([&](Duration) { note("added during post-frame"); });
    });
    EXPECT_EQ(frameRequests, 0);
    scheduler.drawFrame(Duration{});
    EXPECT_EQ(log, std::vector<QString>{u"first"_qs});
    scheduler.drawFrame(Duration{});
    EXPECT_EQ(log.back(), u"added during post-frame");
}

TEST_F(SchedulerTest, CancelledFrameCallbacksDoNotRun)
{
    const auto id = scheduler.scheduleFrameCallback([&](Duration) { note("cancelled"); });
    scheduler.scheduleFrameCallback([&](Duration) { note("kept"); });
    // Only the callback with this id is dropped; the other one scheduled for the same frame still
    // runs.
    scheduler.cancelFrameCallback(id);
    scheduler.drawFrame(Duration{});
    EXPECT_EQ(log, std::vector<QString>{u"kept"_qs});
}

// The first callback throws, so the second one proves that each callback is guarded on its own,
// and the idle phase proves that the frame reached its end.
TEST_F(SchedulerTest, AThrowingCallbackIsReportedAndTheFrameGoesOn)
{
    scheduler.addPostFrameCallback([](Duration) { throw std::runtime_error("bad callback"); });
    scheduler.addPostFrameCallback([&](Duration) { note("second"); });
    scheduler.drawFrame(Duration{});
    EXPECT_EQ(log, std::vector<QString>{u"second"_qs});
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].contains(u"bad callback"));
    EXPECT_EQ(scheduler.phase(), SchedulerPhase::idle);
}

TEST_F(SchedulerTest, EndOfFrameCompletesAfterTheNextFramesPostFrameCallbacks)
{
    bool done = false;
    auto waiter = [&]() -> quorl::Task<> {
        // The task is kept in a named variable and then moved into the await, so the wait is a
        // separate step from the call.
        auto frameEnd = scheduler.endOfFrame();
        co_await std::move(frameEnd);
        done = true;
    };
    // The waiter runs up to its first suspension at once, without being awaited; the scheduled
    // frame checked below depends on that.
    quorl::Task<> task = waiter();
    EXPECT_FALSE(done);
    EXPECT_TRUE(scheduler.hasScheduledFrame()) << "waiting for a frame asks for one";
    scheduler.drawFrame(Duration{});
    // Nothing is flushed between drawing and this check, so the continuation has to run within
    // drawFrame() itself.
    EXPECT_TRUE(done);
}

TEST_F(SchedulerTest, InFrameCoversBuildingAndMidFrameMicrotasks)
{
    std::vector<bool> inFrame;
    scheduler.scheduleFrameCallback([&](Duration) {
        inFrame.push_back(scheduler.isInFrame());
        quorl::scheduleMicrotask([&] { inFrame.push_back(scheduler.isInFrame()); });
    });
    scheduler.addPersistentFrameCallback(
        [&](Duration) { inFrame.push_back(scheduler.isInFrame()); });
    scheduler.addPostFrameCallback([&](Duration) { inFrame.push_back(scheduler.isInFrame()); });
    scheduler.drawFrame(Duration{});
    // In order: transient callback, microtask, persistent callback, post-frame callback. Transient
    // callbacks count as outside the frame, although the frame has begun, since nothing is being
    // built yet.
    EXPECT_EQ(inFrame, (std::vector<bool>{false, true, true, false}));
}

} // namespace
} // namespace tk
