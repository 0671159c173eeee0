/*
 * Tests how shutdown steps share a time budget, on a fake clock that makes long waits instant and
 * limits exact. Steps run one after another towards one deadline: each may use what is left of it,
 * or 150 ms if less is left, and the report holds one outcome per step. A test starts the run,
 * advances the clock, and then reads the report its callback stored. The later tests go through
 * the current engine's EngineShutdown, which collects steps beforehand and hands them to a single
 * run.
 */
#include "engine_host/shutdown_steps.h"

#include "engine_host/hosted_engine.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorl {
namespace {

using Kind = ShutdownStepOutcome::Kind;

// Logs the label only when the wait is really over, so the log also shows steps that finish after
// they were given up. The label is taken by value because the coroutine outlives the call; the log
// must outlive the coroutine.
Task<Result<void>> finishAfter(std::int64_t ms, std::vector<QString>* log, QString label)
{
    auto pause = delay(Duration::fromMilliseconds(ms));
    co_await std::move(pause);
    log->push_back(label);
    co_return Result<void>();
}

Task<Result<void>> failAfter(std::int64_t ms)
{
    auto pause = delay(Duration::fromMilliseconds(ms));
    co_await std::move(pause);
    co_return fail(QStringLiteral("test"), QStringLiteral("port busy"));
}

// Members are built in the order declared, the clock first because the engine takes it. The
// destructor's body runs before any member goes, so steps still waiting can finish while the
// engine and the log they write to exist; 120 s is more than the longest step's 60 s.
class ShutdownStepsTest : public ::testing::Test {
protected:
    // Abandoned steps still run to their end, as they would on a live engine.
    ~ShutdownStepsTest() override { clock->advanceMillis(120000); }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    std::vector<QString> finished;

    ShutdownStep step(QString label, std::int64_t ms)
    {
        // The wait begins when the runner calls this function, not when the step is built, so a
        // step's time counts from its own turn.
        return {label, [this, label, ms] { return finishAfter(ms, &finished, label); }};
    }

    // Runs `steps` with a 2 s budget from now; answers the report once the clock got there.
    std::optional<ShutdownReport> run(std::vector<ShutdownStep> steps, std::int64_t advanceMs)
    {
        std::optional<ShutdownReport> report;
        // The deadline is a point on the monotonic clock in microseconds, not a length of time. If
        // the advance stops short of the run's end, the answer is empty, so callers assert it
        // before reading.
        auto task = runShutdownSteps(std::move(steps),
                                     clock->monotonicMicros() + kShutdownBudget.microseconds)
                        .then([&](ShutdownReport r) { report = std::move(r); });
        clock->advanceMillis(advanceMs);
        return report;
    }
};

TEST_F(ShutdownStepsTest, EachLateStepStillGetsItsMinimum)
{
    std::vector<ShutdownStep> steps;
    steps.push_back(step(QStringLiteral("engines"), 60000));
    for (int i = 0; i < 6; ++i)
        steps.push_back(step(QStringLiteral("late %1").arg(i), 60000));
    // The first step uses up the whole 2000 ms, leaving nothing for the six others, which then get
    // 150 ms each: 2000 + 6 * 150 = 2900 ms, exactly when the run ends.
    std::optional<ShutdownReport> report = run(std::move(steps), 2000 + 6 * 150);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->steps.size(), 7u);
    EXPECT_EQ(report->steps[0].kind, Kind::TimedOut);
    EXPECT_EQ(report->steps[0].limit, Duration::fromMilliseconds(2000));
    for (int i = 1; i < 7; ++i) {
        EXPECT_EQ(report->steps[i].kind, Kind::TimedOut);
        EXPECT_EQ(report->steps[i].limit, Duration::fromMilliseconds(150));
    }
    EXPECT_EQ(report->elapsed, Duration::fromMilliseconds(2900));
    EXPECT_EQ(report->failures().size(), 7u);
}

TEST_F(ShutdownStepsTest, StepsShareWhatIsLeftAndFailuresDoNotStopTheRest)
{
    std::vector<ShutdownStep> steps;
    steps.push_back(step(QStringLiteral("quick"), 500));
    steps.push_back({QStringLiteral("refuses"), [] { return failAfter(100); }});
    // Without co_await or co_return this lambda is no coroutine: it throws while being called,
    // before any task exists, so the runner has to catch around the call as well.
    steps.push_back({QStringLiteral("throws"),
                     []() -> Task<Result<void>> { throw std::runtime_error("no such service"); }});
    steps.push_back(step(QStringLiteral("slow"), 5000));
    steps.push_back(step(QStringLiteral("last"), 10));
    // "quick" ends at 500 ms, leaving 1500; "refuses" fails at 600, leaving 1400; "throws" takes
    // no time; "slow" is given up at 2000; "last" gets the minimum of 150 and is done at 2010,
    // before the clock stops at 2160.
    std::optional<ShutdownReport> report = run(std::move(steps), 2160);
    ASSERT_TRUE(report);
    const auto& s = report->steps;
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].kind, Kind::Done);
    EXPECT_EQ(s[0].limit, Duration::fromMilliseconds(2000));
    EXPECT_EQ(s[1].kind, Kind::Failed);
    EXPECT_EQ(s[1].error, QStringLiteral("port busy"));
    EXPECT_EQ(s[1].limit, Duration::fromMilliseconds(1500));
    EXPECT_EQ(s[2].kind, Kind::Failed);
    EXPECT_EQ(s[2].error, QStringLiteral("no such service"));
    EXPECT_EQ(s[3].kind, Kind::TimedOut);
    EXPECT_EQ(s[3].limit, Duration::fromMilliseconds(1400));
    EXPECT_EQ(s[4].kind, Kind::Done);
    EXPECT_EQ(s[4].limit, Duration::fromMilliseconds(150));
    EXPECT_EQ(finished, (std::vector<QString>{QStringLiteral("quick"), QStringLiteral("last")}));

    // "slow" began at 600 ms and needs 5000, so it ends at 5600; this moves the clock from 2160 to
    // 7160.
    clock->advanceMillis(5000);
    EXPECT_EQ(finished.back(), QStringLiteral("slow"))
        << "an abandoned step may still finish later, unobserved";
}

TEST_F(ShutdownStepsTest, AnEnginesStepsRunOnce)
{
    int runs = 0;
    EngineShutdown& shutdown = EngineShutdown::current();
    shutdown.addStep(QStringLiteral("count"), [&runs]() -> Task<Result<void>> {
        ++runs;
        co_return Result<void>();
    });
    std::optional<ShutdownReport> first;
    std::optional<ShutdownReport> second;
    auto a = shutdown.run(clock->monotonicMicros() + 2000000).then([&](ShutdownReport r) {
        first = std::move(r);
    });
    // Started before the clock is flushed, this run must find the steps already taken by the first
    // and report none.
    auto b = shutdown.run(clock->monotonicMicros() + 2000000).then([&](ShutdownReport r) {
        second = std::move(r);
    });
    clock->flush();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(first->steps.size(), 1u);
    EXPECT_TRUE(second->steps.empty());
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

TEST_F(ShutdownStepsTest, LastStepsRunAfterEveryStepAddedInTurnAndTheObserverHearsEachFailure)
{
    EngineShutdown& shutdown = EngineShutdown::current();
    std::vector<QString> order;
    // Builds a step that notes its label when run. A coroutine lambda reads its captures from the
    // lambda object, so that object has to live until the task has run.
    const auto record = [&order](QString label) {
        return [&order, label]() -> Task<Result<void>> {
            order.push_back(label);
            co_return Result<void>();
        };
    };
    // Added first but marked last, so it must still run after "edits", which is added later
    // without a mark.
    shutdown.addStep(QStringLiteral("window"), record(QStringLiteral("window")), StepOrder::last);
    shutdown.addStep(QStringLiteral("edits"), record(QStringLiteral("edits")));
    shutdown.addStep(
        QStringLiteral("broken"), [] { return failAfter(10); }, StepOrder::last);
    QStringList started;
    std::vector<QString> failed;
    std::optional<Duration> elapsed;
    shutdown.setObserver({[&](const QStringList& labels) { started = labels; },
                          [&](const ShutdownStepOutcome& step) { failed.push_back(step.label); },
                          [&](const ShutdownReport& report) { elapsed = report.elapsed; }});
    std::optional<ShutdownReport> report;
    auto running = shutdown.run(clock->monotonicMicros() + 2000000).then([&](ShutdownReport r) {
        report = std::move(r);
    });
    clock->advanceMillis(50);
    ASSERT_TRUE(report);
    EXPECT_EQ(started, (QStringList{u"edits"_qs, u"window"_qs, u"broken"_qs}));
    EXPECT_EQ(order, (std::vector<QString>{u"edits"_qs, u"window"_qs}));
    EXPECT_EQ(failed, std::vector<QString>{u"broken"_qs});
    ASSERT_TRUE(elapsed);
    // Only "broken" takes time, so the run lasts 10 ms although the clock moved 50.
    EXPECT_EQ(elapsed->inMilliseconds(), 10);
}

} // namespace
} // namespace quorl
