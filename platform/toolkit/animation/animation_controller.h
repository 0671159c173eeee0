#pragma once

// AnimationController: an Animation driven by a ticker. It runs its value between a lower and an
// upper bound (0 and 1 by default) over a duration, towards a target, repeatedly, or along a
// simulation (fling, animateWith), and reports its status:
//
//   forward()  ... forward ... completed        reverse()  ... reverse ... dismissed
//   animateTo(t) runs forward; animateBack(t) runs in reverse; both end completed / dismissed
//   repeat()   stays forward (or alternates) until stopped
//   stop()     keeps the value and the status it had
//
// A run of zero duration jumps and reports the end status at once. Reduced motion: when the
// ticker provider says animations are disabled, a controller with the `normal` behaviour runs
// its durations at 5 % of their length (and flings 200 times faster); `preserve` keeps them
// (for animations whose timing a caller has already adjusted).
//
// Owned by the state (or other object) that made it, which must destroy it before its ticker
// provider. Used on the engine's thread only.

#include "toolkit/animation/animation.h"
#include "toolkit/animation/simulation.h"
#include "toolkit/scheduler/ticker.h"

#include <memory>
#include <optional>

namespace tk {

enum class AnimationBehavior { normal, preserve };

class AnimationController final : public Animation {
public:
    struct Options {
        std::optional<double> value{}; // the lower bound when absent
        Duration duration{};
        std::optional<Duration> reverseDuration{};
        double lowerBound = 0.0;
        double upperBound = 1.0;
        AnimationBehavior behavior = AnimationBehavior::normal;
    };

    AnimationController(TickerProvider& provider, Options options);
    ~AnimationController() override;

    // Value and status
    double value() const override { return m_value; }
    // Stops any run and jumps to `value` (limited to the bounds); the status follows the value.
    void setValue(double value);
    AnimationStatus status() const override { return m_status; }
    // Units per second; 0 when not running.
    double velocity() const;
    bool isAnimating() const { return m_ticker->isActive(); }
    double lowerBound() const { return m_lowerBound; }
    double upperBound() const { return m_upperBound; }
    Duration duration() const { return m_duration; }
    void setDuration(Duration duration) { m_duration = duration; }
    void setReverseDuration(std::optional<Duration> duration) { m_reverseDuration = duration; }

    // Runs
    void forward(std::optional<double> from = {});
    void reverse(std::optional<double> from = {});
    // Runs forward to `target` over `duration` (the proportional share of the controller's
    // duration when absent) through `curve`.
    void animateTo(double target, std::optional<Duration> duration = {}, CurvePtr curve = {});
    // The same, with the status of a reverse run.
    void animateBack(double target, std::optional<Duration> duration = {}, CurvePtr curve = {});
    // Runs from `min` to `max` over `period` (both default to the bounds and the duration) again
    // and again, alternating direction when `reverse` is set, until stopped.
    void repeat(std::optional<double> min = {}, std::optional<double> max = {},
                bool reverse = false, std::optional<Duration> period = {});
    // Drives the value with a critically damped spring towards the upper bound (positive
    // velocity) or the lower one (negative), starting at `velocity` units per second.
    void fling(double velocity = 1.0, std::optional<SpringDescription> spring = {});
    // Drives the value along `simulation` until it is done; the status is forward.
    void animateWith(std::unique_ptr<Simulation> simulation);
    // Stops where it is; the status stays what it was.
    void stop();
    // Jumps to the lower bound.
    void reset() { setValue(m_lowerBound); }

    // The provider (its mute state, its reduced-motion setting); for tests and views.
    TickerProvider& tickerProvider() const { return m_provider; }

private:
    enum class Direction { forward, reverse };
    void animateToInternal(double target, std::optional<Duration> duration, CurvePtr curve);
    void startSimulation(std::unique_ptr<Simulation> simulation);
    void tick(Duration elapsed);
    void settleStatusFromValue();
    void checkStatusChanged();
    double clampToBounds(double v) const;

    TickerProvider& m_provider;
    std::unique_ptr<Ticker> m_ticker;
    std::unique_ptr<Simulation> m_simulation;
    double m_value = 0;
    double m_lowerBound;
    double m_upperBound;
    Duration m_duration;
    std::optional<Duration> m_reverseDuration;
    AnimationBehavior m_behavior;
    Direction m_direction = Direction::forward;
    AnimationStatus m_status = AnimationStatus::dismissed;
    AnimationStatus m_lastReportedStatus = AnimationStatus::dismissed;
    double m_lastElapsedSeconds = 0;
};

using AnimationControllerPtr = std::shared_ptr<AnimationController>;

} // namespace tk
