#pragma once

// Clean-up steps run against a shared time budget: each step in turn, each limited to what is
// left of the budget, but never to less than a minimum, so that a late step still gets a fair
// chance after an earlier one used up the budget. A step that fails is reported and the next one
// starts; a step that runs past its limit is abandoned (it may still finish later, unobserved)
// and reported with its limit.
//
//   std::vector<ShutdownStep> steps = {{u"git"_s, [this] { return m_git.dispose(); }}, ...};
//   ShutdownReport report = co_await runShutdownSteps(std::move(steps), deadline, minimum);
//
// Runs on the current engine's loop and clock (tests use a FakeClock).

#include "async/task.h"

#include "base/result.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace quorl {

struct ShutdownStep {
    QString label;
    std::function<Task<Result<void>>()> action;
};

struct ShutdownStepOutcome {
    enum class Kind { Done, Failed, TimedOut };

    QString label;
    Kind kind = Kind::Done;
    // The time the step was given.
    Duration limit;
    // Why it failed (Failed only).
    QString error;
};

struct ShutdownReport {
    std::vector<ShutdownStepOutcome> steps;
    Duration elapsed;

    // The steps that failed or timed out, in order.
    [[nodiscard]] std::vector<ShutdownStepOutcome> failures() const;
};

// The default budget of a shutdown and the least time any step gets.
inline constexpr Duration kShutdownBudget = Duration::fromMilliseconds(2000);
inline constexpr Duration kShutdownMinimumStep = Duration::fromMilliseconds(150);

// Runs `steps` in order. `deadlineMicros` is the end of the budget on the current engine's clock
// (Clock::monotonicMicros); each step gets max(deadline - now, minimumStep).
// `onFailure` hears each step that failed or timed out as soon as it did.
[[nodiscard]] Task<ShutdownReport>
runShutdownSteps(std::vector<ShutdownStep> steps, std::int64_t deadlineMicros,
                 Duration minimumStep = kShutdownMinimumStep,
                 std::function<void(const ShutdownStepOutcome&)> onFailure = {});

} // namespace quorl
