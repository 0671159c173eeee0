/*
 * Checks the order in which one pumped frame runs its work, and what becomes of rebuilds requested
 * at an awkward moment: for a state already built in the pass, in a hidden window or during
 * layout. The tests share a pattern: pump a tree into a ViewTester, change something, pump again,
 * then compare a log or a build counter. States are fetched with a Finder after the first pump,
 * since they do not exist earlier. Misuse is not thrown at the caller but collected as issues,
 * which takeIssues() hands over.
 */
#include "test_views.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"

#include "engine/microtask_queue.h"
#include "engine/timer.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

using quorl::Duration;
using testing::Counter;
using testing::CounterState;
using testing::LifecycleLog;

// The Counter writes its lifecycle to the shared log, where a build shows up as "c:build".
ViewPtr counterWithLog(const std::shared_ptr<LifecycleLog>& log)
{
    return make<Counter>({.label = u"c"_qs, .log = log, .child = SizedBox::shrink()});
}

TEST(Frames, MicrotasksThenTimersThenTheFrameAndItsPostFrameCallbacks)
{
    ViewTester t;
    auto log = std::make_shared<LifecycleLog>();
    t.pumpView(counterWithLog(log));
    auto* state = t.state<CounterState>(Finder::byType<Counter>());
    // Drops the entries of the first mount, so the comparison below covers just the next pump.
    log->entries.clear();

    // The work is queued in a different order from the one it must run in: the post-frame callback
    // is registered first and runs last, and the timer is queued before the microtask that
    // precedes it.
    state->postFrame([&] { log->entries << u"post-frame"_qs; });
    quorl::Timer timer = quorl::Timer::singleShot(Duration{}, [&] { log->entries << u"timer"_qs; });
    quorl::scheduleMicrotask([&] { log->entries << u"microtask"_qs; });
    t.binding().scheduler().scheduleFrameCallback([&](Duration) {
        log->entries << u"frame callback"_qs;
        // Queued from inside the frame and expected before "c:build", so microtasks have to be
        // drained between the frame callbacks and the build phase.
        quorl::scheduleMicrotask([&] { log->entries << u"mid-frame microtask"_qs; });
    });
    // Marks the Counter as needing a build; without this the frame would have no "c:build" entry.
    state->increment();
    t.pump();
    EXPECT_EQ(log->entries,
              (QStringList{u"microtask"_qs, u"timer"_qs, u"frame callback"_qs,
                           u"mid-frame microtask"_qs, u"c:build"_qs, u"post-frame"_qs}));
}

TEST(Frames, PumpAndSettleRunsFramesUntilNoneIsScheduled)
{
    ViewTester t;
    t.pumpView(SizedBox::shrink());
    int callbacks = 0;
    // The function captures itself by reference to schedule itself again, so it has to stay in
    // scope until the last run. Calls one to four ask for another frame and the fifth does not,
    // which gives five frames.
    std::function<void(Duration)> again = [&](Duration) {
        if (++callbacks < 5)
            t.binding().scheduler().scheduleFrameCallback(again);
    };
    t.binding().scheduler().scheduleFrameCallback(again);
    EXPECT_EQ(t.pumpAndSettle(), 5);
    EXPECT_EQ(callbacks, 5);
}

TEST(Frames, PostFrameCallbacksOfAnUnmountedStateAreSkipped)
{
    ViewTester t;
    t.pumpView(make<Counter>({.label = u"c"_qs, .child = SizedBox::shrink()}));
    bool ran = false;
    t.state<CounterState>(Finder::byType<Counter>())->postFrame([&] { ran = true; });
    // Replaces the Counter in the very frame after which its callback would have run: the state is
    // gone by the post-frame phase.
    t.pumpView(SizedBox::shrink());
    EXPECT_FALSE(ran);
}

// A child that, while building, asks an ancestor to rebuild (already built in this pass).
class Meddler final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::function<void()> onBuild{};
    };
    TK_VIEW_CLASS(Meddler)
    explicit Meddler(Props p)
        : StatelessView(p.key)
        , m_p(std::move(p))
    {}
    ViewPtr build(BuildContext&) const override
    {
        // Calling an empty std::function throws, and onBuild is empty by default.
        if (m_p.onBuild)
            m_p.onBuild();
        return SizedBox::shrink();
    }

private:
    Props m_p;
};

TEST(Frames, SetStateOnAnAlreadyBuiltElementIsReportedAndDeferredToTheNextFrame)
{
    ViewTester t;
    CounterState* parent = nullptr;
    bool meddle = false;
    // Makes new views on each call, so pumping the result again rebuilds all the way down to the
    // Meddler. The flag and the pointer are read at build time.
    auto tree = [&] {
        return make<Counter>(
            {.label = u"parent"_qs, .child = make<Padding>({.child = make<Meddler>({.onBuild = [&] {
                                                                if (meddle && parent)
                                                                    parent->increment();
                                                            }})})});
    };
    t.pumpView(tree());
    parent = t.state<CounterState>(Finder::byType<Counter>());
    const int builds = parent->builds;

    meddle = true;
    // The Counter builds first, then its descendant Meddler calls increment() on it. That late
    // request may not build the Counter twice in this pass, hence builds + 1 here and builds + 2
    // after the next pump.
    t.pumpView(tree());
    // Cleared before the deferred frame, so that a rebuild of the Meddler could not ask yet again
    // and the last pump finds nothing to do.
    meddle = false;
    EXPECT_EQ(parent->builds, builds + 1);
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].kind, IssueKind::Lifecycle);
    EXPECT_TRUE(t.pump()) << "the deferred rebuild asked for the next frame";
    EXPECT_EQ(parent->builds, builds + 2);
    EXPECT_FALSE(t.pump());
}

TEST(Frames, HiddenWindowsDrawOnlyForcedFrames)
{
    ViewTester t;
    t.pumpView(make<Counter>({.label = u"c"_qs, .child = SizedBox::shrink()}));
    auto* state = t.state<CounterState>(Finder::byType<Counter>());
    Scheduler& scheduler = t.binding().scheduler();
    scheduler.setFramesEnabled(false);
    state->increment();
    // The increment asked for a rebuild, but with frames disabled no frame is drawn for it.
    EXPECT_FALSE(t.pump());

    bool frameEnded = false;
    // The coroutine reaches its captures through the lambda object, so the lambda must be a named
    // local that outlives the task; a temporary would leave them dangling after the first
    // suspension.
    auto drawWhileHidden = [&]() -> quorl::Task<> {
        scheduler.scheduleForcedFrame();
        auto frameEnd = scheduler.endOfFrame();
        co_await std::move(frameEnd);
        frameEnded = true;
    };
    quorl::Task<> task = drawWhileHidden();
    // Frames are still disabled, so this one is drawn only because it was forced, and its end
    // resumes the coroutine within the same pump.
    EXPECT_TRUE(t.pump());
    EXPECT_TRUE(frameEnded);
}

// Records each build of a LayoutBuilder with the constraints it got.
struct LayoutLog {
    std::vector<BoxConstraints> builds;
};

// The Align gives its child loose constraints. Directly under the tight window constraints the
// SizedBox would be stretched to the full size instead of half the width: 400 gives 200.
ViewPtr halfWidthBuilder(const std::shared_ptr<LayoutLog>& log)
{
    return make<LayoutBuilder>({.builder = [log](BuildContext&, const BoxConstraints& c) {
        log->builds.push_back(c);
        return make<Align>({.alignment = Alignment::topLeft(),
                            .child = make<SizedBox>({.width = c.maxWidth / 2, .height = 10.0})});
    }});
}

TEST(LayoutBuilders, BuildDuringLayoutOnlyWhenTheConstraintsChange)
{
    ViewTester t;
    auto log = std::make_shared<LayoutLog>();
    // One view instance is pumped throughout, so a new build can only be caused by the
    // constraints, never by a changed view.
    const ViewPtr view = halfWidthBuilder(log);
    t.pumpView(view, Size{400, 300});
    ASSERT_EQ(log->builds.size(), 1u);
    EXPECT_EQ(log->builds[0], BoxConstraints::tight({400, 300}));
    EXPECT_EQ(t.renderBox(Finder::byType<SizedBox>())->size(), (Size{200, 10}));

    // Forces a layout pass with unchanged constraints, to separate being laid out again from being
    // built again.
    t.binding().renderView().markNeedsLayout();
    t.pump();
    EXPECT_EQ(log->builds.size(), 1u) << "same constraints: no build";

    t.pumpView(view, Size{600, 300});
    ASSERT_EQ(log->builds.size(), 2u);
    EXPECT_EQ(t.renderBox(Finder::byType<SizedBox>())->size(), (Size{300, 10}))
        << "the child built for the new constraints is laid out in the same frame";
}

TEST(LayoutBuilders, ANewBuilderViewBuildsAgainWithTheSameConstraints)
{
    ViewTester t;
    auto log = std::make_shared<LayoutLog>();
    t.pumpView(halfWidthBuilder(log));
    // A second, separately made view with the same window size: here the new view is the sole
    // reason to build.
    t.pumpView(halfWidthBuilder(log));
    EXPECT_EQ(log->builds.size(), 2u);
}

TEST(LayoutBuilders, StatesBuiltDuringLayoutMayRebuildInsideTheBuilderButNotOutside)
{
    ViewTester t;
    CounterState* outside = nullptr;
    auto view = make<testing::TestColumn>(
        {.children = {make<Counter>({.label = u"outside"_qs, .child = SizedBox::shrink()}),
                      make<LayoutBuilder>({.builder = [&](BuildContext&, const BoxConstraints&) {
                          // Null during the first pump, as the state is only looked up afterwards.
                          // In the second it requests a rebuild of a Counter outside the builder
                          // while layout is running.
                          if (outside)
                              outside->increment();
                          return make<Counter>(
                              {.label = u"inside"_qs, .child = SizedBox::shrink()});
                      }})}});
    t.pumpView(view);
    // There are two Counters in the tree, so type alone is ambiguous. The class comparison has to
    // come before the label test because it guards the unchecked cast.
    outside = t.state<CounterState>(Finder::byPredicate(u"outside"_qs, [](const Element& e) {
        return &e.view().viewClass() == &Counter::kViewClass &&
               static_cast<const Counter&>(e.view()).props().label == u"outside";
    }));
    ASSERT_TRUE(outside);
    const int builds = outside->builds;
    t.pumpView(view, Size{500, 500});
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"during layout")) << qPrintable(issues[0].message);
    EXPECT_EQ(outside->builds, builds) << "not rebuilt during layout";
    // Stops the builder from incrementing again, so the next frame carries just the deferred
    // rebuild.
    outside = nullptr;
    EXPECT_TRUE(t.pump());
    EXPECT_EQ(t
                  .state<CounterState>(Finder::byPredicate(
                      u"outside"_qs,
                      [](const Element& e) {
                          return &e.view().viewClass() == &Counter::kViewClass &&
                                 static_cast<const Counter&>(e.view()).props().label == u"outside";
                      }))
                  ->builds,
              builds + 1);
}

} // namespace
} // namespace tk
