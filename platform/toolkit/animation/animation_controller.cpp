/*
 * Moves a value between two bounds by asking a simulation where it should be at each tick. The
 * calls that start a run set the direction, stop the run under way and hand over a new simulation:
 * a timed interpolation, an endless repeat, a spring or the caller's own. The ticker then calls
 * tick, which samples the simulation, clamps the result and notifies value listeners before status
 * listeners. The direction, not the target, decides which status a run shows and ends with. A
 * timed run without a positive length skips the simulation and finishes at once.
 */
#include "toolkit/animation/animation_controller.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/foundation/safe_clamp.h"

#include <cmath>

namespace tk {

namespace {

// How much faster the `normal` behaviour runs under reduced motion.
constexpr double kReducedMotionDurationScale = 0.05;
// Multiplies a fling's starting velocity; a spring has no duration to shorten.
constexpr double kReducedMotionFlingScale = 200.0;
// Flings end when this close to their bound.
constexpr Tolerance kFlingTolerance{0.01, 1e-3, 1e-3};

double seconds(Duration d)
{
    return double(d.microseconds) / 1e6;
}

// Runs from `begin` to `end` over `durationSeconds` through a curve.
class InterpolationSimulation final : public Simulation {
public:
    // The duration must be positive because x() divides by it; animateToInternal finishes shorter
    // runs itself.
    InterpolationSimulation(double begin, double end, double durationSeconds, CurvePtr curve)
        : m_begin(begin)
        , m_end(end)
        , m_duration(durationSeconds)
        , m_curve(std::move(curve))
    {}

    double x(double t) const override
    {
        // From 0.2 to 1 over 2 s without a curve, t = 0.5 gives progress 0.25 and the value 0.2 +
        // 0.8 * 0.25 = 0.4.
        const double progress = safeClamp(t / m_duration, 0.0, 1.0);
        if (progress == 0)
            return m_begin;
        if (progress == 1)
            return m_end;
        return m_begin + (m_end - m_begin) * applyCurve(m_curve, progress);
    }
    double dx(double t) const override
    {
        // Estimates the slope from one sample on each side, as the curve is only asked for values.
        // Near the ends one sample is clamped.
        const double epsilon = tolerance().time;
        return (x(t + epsilon) - x(t - epsilon)) / (2 * epsilon);
    }
    bool isDone(double t) const override { return t >= m_duration; }

private:
    double m_begin, m_end, m_duration;
    CurvePtr m_curve;
};

// Between `min` and `max` over `period` forever, from a start value; alternating when asked.
class RepeatingSimulation final : public Simulation {
public:
    // The start value becomes a time offset into the first cycle: starting at 0.5 between 0 and 1
    // with a period of 2 s gives 1 s. An empty range has no such position and uses 0.
    RepeatingSimulation(double start, double min, double max, bool reverse, double period)
        : m_min(min)
        , m_max(max)
        , m_reverse(reverse)
        , m_period(period)
        , m_initialT(max > min ? (start - min) / (max - min) * period : 0)
    {}

    double x(double t) const override
    {
        // With an offset of 1 s and a period of 2 s, t = 1.5 gives 1.25 cycles: 0.25 into the
        // second one. Between 0 and 1 that is 0.75 when alternating, otherwise 0.25.
        const double cycles = (t + m_initialT) / m_period;
        const double fraction = cycles - std::floor(cycles);
        return backwards(cycles) ? m_max + (m_min - m_max) * fraction
                                 : m_min + (m_max - m_min) * fraction;
    }
    double dx(double t) const override
    {
        const double speed = (m_max - m_min) / m_period;
        return backwards((t + m_initialT) / m_period) ? -speed : speed;
    }
    bool isDone(double) const override { return false; }

private:
    // Every other cycle runs back when alternating.
    bool backwards(double cycles) const
    {
        return m_reverse && static_cast<long long>(std::floor(cycles)) % 2 == 1;
    }

    double m_min, m_max;
    bool m_reverse;
    double m_period;
    double m_initialT;
};

} // namespace

AnimationController::AnimationController(TickerProvider& provider, Options options)
    : m_provider(provider)
    , m_ticker(provider.createTicker([this](Duration elapsed) { tick(elapsed); }))
    , m_lowerBound(options.lowerBound)
    , m_upperBound(std::max(options.lowerBound, options.upperBound))
    , m_duration(options.duration)
    , m_reverseDuration(options.reverseDuration)
    , m_behavior(options.behavior)
{
    m_value = clampToBounds(options.value.value_or(m_lowerBound));
    settleStatusFromValue();
    // The starting status counts as already reported, so listeners hear only later changes.
    m_lastReportedStatus = m_status;
}

AnimationController::~AnimationController() = default;

double AnimationController::clampToBounds(double v) const
{
    // NaN has no place in the range, so it becomes the lower bound.
    if (std::isnan(v))
        return m_lowerBound;
    return safeClamp(v, m_lowerBound, m_upperBound);
}

void AnimationController::setValue(double value)
{
    stop();
    m_value = clampToBounds(value);
    // Notifies even when the value is unchanged, and before the status is settled.
    notifyListeners();
    settleStatusFromValue();
    checkStatusChanged();
}

void AnimationController::settleStatusFromValue()
{
    // With equal bounds the first test wins and the status is dismissed. Between the bounds the
    // last direction decides, although nothing is running.
    if (m_value == m_lowerBound)
        m_status = AnimationStatus::dismissed;
    else if (m_value == m_upperBound)
        m_status = AnimationStatus::completed;
    else
        m_status =
            m_direction == Direction::forward ? AnimationStatus::forward : AnimationStatus::reverse;
}

double AnimationController::velocity() const
{
    if (!isAnimating() || !m_simulation)
        return 0;
    return m_simulation->dx(m_lastElapsedSeconds);
}

void AnimationController::forward(std::optional<double> from)
{
    // Must come before setValue, which derives the status of an in-between value from the
    // direction.
    m_direction = Direction::forward;
    if (from)
        setValue(*from);
    animateToInternal(m_upperBound, std::nullopt, {});
}

void AnimationController::reverse(std::optional<double> from)
{
    m_direction = Direction::reverse;
    if (from)
        setValue(*from);
    animateToInternal(m_lowerBound, std::nullopt, {});
}

void AnimationController::animateTo(double target, std::optional<Duration> duration, CurvePtr curve)
{
    // Sets only the status to show: animateTo(0.2) from 0.8 moves down, yet runs as forward and
    // ends as completed.
    m_direction = Direction::forward;
    animateToInternal(target, duration, std::move(curve));
}

void AnimationController::animateBack(double target, std::optional<Duration> duration,
                                      CurvePtr curve)
{
    m_direction = Direction::reverse;
    animateToInternal(target, duration, std::move(curve));
}

void AnimationController::animateToInternal(double target, std::optional<Duration> duration,
                                            CurvePtr curve)
{
    const double scale = m_behavior == AnimationBehavior::normal && m_provider.animationsDisabled()
                             ? kReducedMotionDurationScale
                             : 1.0;
    target = clampToBounds(target);
    double runSeconds;
    // A given duration is used whole, however short the distance, even when the value is already
    // at the target.
    if (duration) {
        runSeconds = seconds(*duration);
    } else if (target == m_value) {
        runSeconds = 0;
    } else {
        // A partial run takes its share of the full duration.
        const double range = m_upperBound - m_lowerBound;
        // With bounds 0 and 1 and a duration of 300 ms, going from 0.75 to 1 takes 0.25 of it, 75
        // ms. An endless or empty range has no share to compute and takes the full duration.
        const double remaining =
            std::isfinite(range) && range > 0 ? std::abs(target - m_value) / range : 1.0;
        const Duration directional = m_direction == Direction::reverse && m_reverseDuration
                                         ? *m_reverseDuration
                                         : m_duration;
        runSeconds = seconds(directional) * remaining;
    }
    runSeconds *= scale;
    stop();
    // Written as a negation so that NaN also ends here. Value listeners are called only if the
    // value moves, but the status is settled either way.
    if (!(runSeconds > 0)) {
        if (m_value != target) {
            m_value = target;
            notifyListeners();
        }
        m_status = m_direction == Direction::forward ? AnimationStatus::completed
                                                     : AnimationStatus::dismissed;
        checkStatusChanged();
        return;
    }
    startSimulation(
        std::make_unique<InterpolationSimulation>(m_value, target, runSeconds, std::move(curve)));
}

void AnimationController::repeat(std::optional<double> min, std::optional<double> max, bool reverse,
                                 std::optional<Duration> period)
{
    const double low = min.value_or(m_lowerBound);
    const double high = max.value_or(m_upperBound);
    const double periodSeconds = seconds(period.value_or(m_duration));
    // Checked before stop(), so a refused call leaves the run under way untouched. The negated
    // comparisons also refuse NaN bounds.
    if (!(periodSeconds > 0) || !(high >= low)) {
        reportIssue(IssueKind::Callback,
                    QStringLiteral("An animation cannot repeat without a positive period and a "
                                   "range whose maximum is at least its minimum."));
        return;
    }
    m_direction = Direction::forward;
    stop();
    startSimulation(std::make_unique<RepeatingSimulation>(safeClamp(m_value, low, high), low, high,
                                                          reverse, periodSeconds));
}

void AnimationController::fling(double velocity, std::optional<SpringDescription> spring)
{
    const SpringDescription description =
        spring.value_or(SpringDescription::withDampingRatio(1, 500, 1));
    m_direction = velocity < 0 ? Direction::reverse : Direction::forward;
    // Aims slightly past the bound, so a spring that settles just short of its target has still
    // reached the bound, and clamping then gives it exactly. Zero velocity goes to the upper
    // bound.
    const double target = velocity < 0 ? m_lowerBound - kFlingTolerance.distance
                                       : m_upperBound + kFlingTolerance.distance;
    const double scale = m_behavior == AnimationBehavior::normal && m_provider.animationsDisabled()
                             ? kReducedMotionFlingScale
                             : 1.0;
    stop();
    startSimulation(std::make_unique<SpringSimulation>(description, m_value, target,
                                                       velocity * scale, kFlingTolerance));
}

void AnimationController::animateWith(std::unique_ptr<Simulation> simulation)
{
    // A caller's simulation counts as forward whichever way it moves, and it must not be null,
    // since startSimulation samples it at once.
    m_direction = Direction::forward;
    stop();
    startSimulation(std::move(simulation));
}

void AnimationController::startSimulation(std::unique_ptr<Simulation> simulation)
{
    m_simulation = std::move(simulation);
    m_lastElapsedSeconds = 0;
    // Takes the simulation's first value without telling value listeners; they hear from the first
    // tick on.
    m_value = clampToBounds(m_simulation->x(0));
    m_ticker->start();
    m_status =
        m_direction == Direction::forward ? AnimationStatus::forward : AnimationStatus::reverse;
    // Comes last, so a status listener that starts another run finds this one fully set up.
    checkStatusChanged();
}

void AnimationController::stop()
{
    // Leaves value and status as they are, so a run stopped half-way still reads as forward or
    // reverse.
    m_ticker->stop();
    m_simulation.reset();
    m_lastElapsedSeconds = 0;
}

void AnimationController::tick(Duration elapsed)
{
    if (!m_simulation)
        return;
    const double t = seconds(elapsed);
    m_lastElapsedSeconds = t;
    m_value = clampToBounds(m_simulation->x(t));
    if (m_simulation->isDone(t)) {
        m_status = m_direction == Direction::forward ? AnimationStatus::completed
                                                     : AnimationStatus::dismissed;
        // Stops before notifying: a listener may start the next run, which a later stop() would
        // cancel.
        stop();
    }
    notifyListeners();
    checkStatusChanged();
}

void AnimationController::checkStatusChanged()
{
    if (m_status == m_lastReportedStatus)
        return;
    // Stored before the call, so a listener that changes the status again is compared with the new
    // one.
    m_lastReportedStatus = m_status;
    notifyStatusListeners();
}

} // namespace tk
