#include "engine_host/shutdown_steps.h"

#include "engine/clock.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"
#include "engine/timer.h"

#include <algorithm>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace quorl {

namespace {

// One step racing its time limit: whichever finishes first settles the outcome and wakes the
// runner; the other finds it settled and does nothing.
struct Race {
    std::optional<ShutdownStepOutcome> outcome;
    std::coroutine_handle<> runner;
    Timer limit;

    void settle(ShutdownStepOutcome result)
    {
        if (outcome)
            return;
        outcome = std::move(result);
        limit.cancel();
        // Resumed from the loop, not from inside the step that just finished.
        if (auto waiting = std::exchange(runner, {}))
            scheduleMicrotask([waiting] { waiting.resume(); });
    }
};

class RaceAwaiter {
public:
    explicit RaceAwaiter(std::shared_ptr<Race> race)
        : m_race(std::move(race))
    {}
    bool await_ready() const noexcept { return m_race->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> runner) { m_race->runner = runner; }
    ShutdownStepOutcome await_resume() { return std::move(*m_race->outcome); }

private:
    std::shared_ptr<Race> m_race;
};

// Awaits the step's own task and reports how it ended. Keeps running after a time-out, until the
// abandoned step completes.
Task<> watchStep(Task<Result<void>> step, std::shared_ptr<Race> race, QString label, Duration limit)
{
    ShutdownStepOutcome outcome{label, ShutdownStepOutcome::Kind::Done, limit, {}};
    try {
        Result<void> result = co_await std::move(step);
        if (!result) {
            outcome.kind = ShutdownStepOutcome::Kind::Failed;
            outcome.error = result.error().message;
        }
    } catch (const std::exception& e) {
        outcome.kind = ShutdownStepOutcome::Kind::Failed;
        outcome.error = QString::fromUtf8(e.what());
    }
    race->settle(std::move(outcome));
}

} // namespace

std::vector<ShutdownStepOutcome> ShutdownReport::failures() const
{
    std::vector<ShutdownStepOutcome> failed;
    std::copy_if(steps.begin(), steps.end(), std::back_inserter(failed),
                 [](const auto& step) { return step.kind != ShutdownStepOutcome::Kind::Done; });
    return failed;
}

Task<ShutdownReport> runShutdownSteps(std::vector<ShutdownStep> steps, std::int64_t deadlineMicros,
                                      Duration minimumStep,
                                      std::function<void(const ShutdownStepOutcome&)> onFailure)
{
    Clock& clock = EngineContext::require().clock();
    const std::int64_t start = clock.monotonicMicros();
    ShutdownReport report;
    for (ShutdownStep& step : steps) {
        const Duration left{deadlineMicros - clock.monotonicMicros()};
        const Duration limit = std::max(left, minimumStep);
        auto race = std::make_shared<Race>();
        race->limit = Timer::singleShot(limit, [race, label = step.label, limit] {
            race->settle({label, ShutdownStepOutcome::Kind::TimedOut, limit, {}});
        });
        std::optional<Task<Result<void>>> action;
        try {
            if (step.action)
                action.emplace(step.action());
        } catch (const std::exception& e) {
            race->settle({step.label, ShutdownStepOutcome::Kind::Failed, limit,
                          QString::fromUtf8(e.what())});
        }
        if (action) {
            // Not awaited here: it settles the race, and outlives a time-out on its own.
            (void)watchStep(std::move(*action), race, step.label, limit);
        } else {
            race->settle({step.label, ShutdownStepOutcome::Kind::Done, limit, {}});
        }
        RaceAwaiter finished(race);
        report.steps.push_back(co_await finished);
        if (onFailure && report.steps.back().kind != ShutdownStepOutcome::Kind::Done)
            onFailure(report.steps.back());
    }
    report.elapsed = Duration{clock.monotonicMicros() - start};
    co_return report;
}

} // namespace quorl
