/*
 * Drives three motions from tickers: the scroll offset, the offset of the selector, and the
 * scrolling of a held key. ScrollAnimator moves one value by friction, a spring or a curve; its
 * tick tries them in that order, so a method that starts one motion has to clear the others.
 * SelectorAnimator runs along the straight line between two points. HeldKeyAccelerator turns a
 * press, the ticks after it and the release into distances for its callback. Times are seconds on
 * the ticker's clock, and ScrollAnimator subtracts m_startMark from them so that a motion can
 * begin while the ticker runs.
 */
#include "scroll/scroll_animators.h"

#include "base/log_sink.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// Moves shorter than this are not animated: they jump or are dropped.
constexpr double kRestDistance = 0.5;
constexpr double kFlingRestVelocity = 0.001;
// Upper limit for the time one tick may account for, so a late frame does not turn into a leap.
constexpr double kMaxHeldFrameSeconds = 0.048;

double seconds(Duration duration)
{
    return double(duration.microseconds) / 1e6;
}

void logAnim(const QString& line)
{
    logEvent(LogLevel::Debug, u"ANIM", line);
}

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

// The caller owns the result and has to put it into a smart pointer at once.
tk::SpringSimulation* makeSpring(const SpringAnimationConfig& spring, double from, double to,
                                 double velocity)
{
    return new tk::SpringSimulation(
        {.mass = spring.mass, .stiffness = spring.stiffness, .damping = spring.damping}, from, to,
        velocity, spring.tolerance);
}

} // namespace

QString toString(ScrollAxisDirection direction)
{
    switch (direction) {
    case ScrollAxisDirection::up:
        return u"AxisDirection.up"_qs;
    case ScrollAxisDirection::down:
        return u"AxisDirection.down"_qs;
    case ScrollAxisDirection::left:
        return u"AxisDirection.left"_qs;
    case ScrollAxisDirection::right:
        // Leaves the switch, so a value outside the enumerators ends at the same return.
        break;
    }
    return u"AxisDirection.right"_qs;
}

QString scrollNumber(double value)
{
    return QString::number(value, 'f', 1);
}

// ScrollAnimator

ScrollAnimator::ScrollAnimator(AnimationConfig config, std::function<void()> onTick,
                               std::shared_ptr<ScrollStateHolder> holder,
                               tk::TickerProvider& tickers)
    : m_config(std::move(config))
    , m_onTick(std::move(onTick))
    , m_holder(std::move(holder))
    , m_ticker(tickers.createTicker([this](Duration elapsed) { tick(elapsed); }))
{
    // Starts at rest on the holder's offset, with no distance left to cover.
    m_current = m_start = m_target = m_holder->offset;
}

ScrollAnimator::~ScrollAnimator() = default;

double ScrollAnimator::clampOffset(double x) const
{
    // A snap back begins outside the bounds and has to travel through them, so its positions pass
    // unchanged.
    if (m_snapBack || !m_holder->clampEdges)
        return x;
    // std::clamp needs ordered bounds, so a negative maximum offset counts as 0.
    return std::clamp(x, 0.0, std::max(0.0, m_holder->maxOffset));
}

// Returns null for a curve configuration; with no spring set, tick follows the curve.
std::unique_ptr<tk::SpringSimulation> ScrollAnimator::springTo(double from, double to,
                                                               double velocity) const
{
    const auto* spring = std::get_if<SpringAnimationConfig>(&effectiveConfig());
    if (!spring)
        return nullptr;
    return std::unique_ptr<tk::SpringSimulation>(makeSpring(*spring, from, to, velocity));
}

// Begins a fresh run. Both marks go back to 0 to match the clock of the restarted ticker.
void ScrollAnimator::restartTicker()
{
    if (m_ticker->isActive())
        m_ticker->stop();
    m_startMark = 0;
    m_lastTick = 0;
    m_ticker->start();
}

void ScrollAnimator::animateTo(double target, std::optional<AnimationConfig> callConfig)
{
    m_callConfig = std::move(callConfig);
    const double clamped = clampOffset(target);
    logAnim(u"animateTo("_qs + scrollNumber(target) + u") clamped=" + scrollNumber(clamped) +
            u" from=" + scrollNumber(m_current) + u" dist=" +
            scrollNumber(std::abs(clamped - m_current)));
    if (std::abs(clamped - m_current) < kRestDistance) {
        jumpTo(clamped);
        return;
    }
    m_friction.reset();
    m_start = m_current;
    m_target = clamped;
    m_velocity = 0;
    m_spring = springTo(m_current, clamped, 0);
    if (const auto* curved = std::get_if<CurvedAnimationConfig>(&effectiveConfig()))
        m_duration = seconds(curved->duration);
    restartTicker();
}

void ScrollAnimator::jumpTo(double offset)
{
    logAnim(u"jumpTo("_qs + scrollNumber(offset) + u") from=" + scrollNumber(m_current) +
            u" wasAnimating=" + QLatin1String(boolText(isAnimating())));
    m_friction.reset();
    m_spring.reset();
    // Has to be cleared before clampOffset is called, which does not clamp while it is set.
    m_snapBack = false;
    m_ticker->stop();
    m_current = m_start = m_target = clampOffset(offset);
    m_velocity = 0;
    publish();
    if (m_onTick)
        m_onTick();
}

void ScrollAnimator::retarget(double target)
{
    const double clamped = clampOffset(target);
    // Compared with the target and not with the current position, so repeated calls for the same
    // place do not restart the motion.
    if (std::abs(clamped - m_target) < kRestDistance) {
        logAnim(u"retarget("_qs + scrollNumber(target) + u") SKIP — same as current target " +
                scrollNumber(m_target));
        return;
    }
    logAnim(u"retarget("_qs + scrollNumber(target) + u") clamped=" + scrollNumber(clamped) +
            u" current=" + scrollNumber(m_current) + u" oldTarget=" + scrollNumber(m_target) +
            u" velocity=" + scrollNumber(m_velocity));
    m_friction.reset();
    m_spring.reset();
    const auto* curved = std::get_if<CurvedAnimationConfig>(&effectiveConfig());
    const double base = curved ? seconds(curved->duration) : 0;
    const double oldDistance = std::abs(m_target - m_start);
    const double newDistance = std::abs(clamped - m_current);
    m_start = m_current;
    m_target = clamped;
    if (curved) {
        // Scales the duration with the distance left, between a quarter and the whole of the base.
        // With a base of 0.2 s and an old distance of 100, a new distance of 50 takes 0.1 s, one
        // of 10 takes 0.05 s and one of 300 takes 0.2 s.
        m_duration = oldDistance > 0
                         ? std::clamp(newDistance / oldDistance * base, 0.25 * base, base)
                         : base;
    } else {
        // The new spring takes over the present velocity, so the motion bends towards the new
        // target without a stop.
        m_spring = springTo(m_current, clamped, m_velocity);
    }
    // The ticker keeps running and its clock goes on, so the new motion counts from the last tick.
    m_startMark = m_lastTick;
    if (!m_ticker->isActive()) {
        m_startMark = 0;
        m_lastTick = 0;
        m_ticker->start();
    }
}

// Shifts a motion along with its content. With start 100, current 200 and target 300, a delta of
// 40 gives 140, 240 and 340, so a curve is still halfway and keeps its clock.
void ScrollAnimator::correct(double delta)
{
    if (std::abs(delta) < kRestDistance)
        return;
    m_start = clampOffset(m_start + delta);
    m_target = clampOffset(m_target + delta);
    m_current = clampOffset(m_current + delta);
    // Simulations hold absolute positions, so they are rebuilt at the shifted place with the
    // present velocity, and their time starts over at the last tick. The drag is the one fling
    // uses, which keeps the slowdown alike.
    if (m_friction) {
        m_friction = std::make_unique<tk::FrictionSimulation>(
            0.135, m_current, m_velocity, tk::Tolerance{.velocity = kFlingRestVelocity});
        m_target = clampOffset(m_friction->finalX());
        m_startMark = m_lastTick;
    } else if (std::holds_alternative<SpringAnimationConfig>(effectiveConfig()) && !m_snapBack) {
        m_spring = springTo(m_current, m_target, m_velocity);
        m_startMark = m_lastTick;
    }
    publish();
    if (m_onTick)
        m_onTick();
}

void ScrollAnimator::fling(double velocity)
{
    auto friction = std::make_unique<tk::FrictionSimulation>(
        0.135, m_current, velocity, tk::Tolerance{.velocity = kFlingRestVelocity});
    // At an edge, a fling directed outwards ends where it began and is dropped before any state
    // changes.
    const double end = clampOffset(friction->finalX());
    if (std::abs(end - m_current) < kRestDistance)
        return;
    m_friction = std::move(friction);
    m_start = m_current;
    m_target = end;
    m_velocity = velocity;
    m_spring.reset();
    restartTicker();
}

void ScrollAnimator::snapBackToBounds()
{
    // Clamped directly, because clampOffset lets values through when the holder does not clamp its
    // edges.
    const double inBounds = std::clamp(m_current, 0.0, std::max(0.0, m_holder->maxOffset));
    if (std::abs(m_current - inBounds) < kRestDistance) {
        m_snapBack = false;
        m_current = inBounds;
        publish();
        return;
    }
    m_start = m_current;
    m_target = inBounds;
    m_velocity = 0;
    m_friction.reset();
    // This spring does not depend on the configuration. Its damping of 28 is a little under the
    // critical 2 * sqrt(250), about 31.6, so it returns fast and may cross the edge by a trace.
    m_spring = std::make_unique<tk::SpringSimulation>(
        tk::SpringDescription{.mass = 1, .stiffness = 250, .damping = 28}, m_current, inBounds, 0,
        tk::Tolerance{.distance = 0.5, .time = 0.001, .velocity = 0.5});
    // Set before the first tick, which would otherwise clamp the position and end the return in a
    // single step.
    m_snapBack = true;
    restartTicker();
}

void ScrollAnimator::syncOffset(double offset)
{
    // Cleared first so that the clamp takes effect. Unlike jumpTo, a sync does not call m_onTick.
    m_snapBack = false;
    syncOffsetUnclamped(clampOffset(offset));
}

void ScrollAnimator::syncOffsetUnclamped(double offset)
{
    m_friction.reset();
    m_spring.reset();
    m_snapBack = false;
    m_ticker->stop();
    m_current = m_start = m_target = offset;
    m_velocity = 0;
    publish();
}

void ScrollAnimator::tick(Duration elapsed)
{
    const double now = seconds(elapsed);
    m_lastTick = now;
    const double t = now - m_startMark;
    double position = m_current;
    bool done = false;
    if (m_friction) {
        const double raw = m_friction->x(t);
        position = clampOffset(raw);
        m_velocity = m_friction->dx(t);
        // A clamped position that differs from the raw one means that the fling has hit an edge,
        // which ends it early.
        done = m_friction->isDone(t) || position != raw;
        if (done)
            m_velocity = 0;
    } else if (m_spring) {
        position = m_spring->x(t);
        m_velocity = m_spring->dx(t);
        done = m_spring->isDone(t);
    } else {
        const auto* curved = std::get_if<CurvedAnimationConfig>(&effectiveConfig());
        const double duration = m_duration;
        const double progress = duration > 0 ? std::clamp(t / duration, 0.0, 1.0) : 1.0;
        const tk::Curve* curve =
            curved && curved->curve ? curved->curve : &tk::Curves::easeOutCubic;
        position = m_start + (m_target - m_start) * curve->transform(progress);
        // The mean speed of the whole move, not the slope of the curve: 300 in 0.2 s gives 1500 on
        // each tick before the last.
        m_velocity = (m_target - m_start) / (duration > 0 ? duration : 1);
        done = progress >= 1;
    }
    position = clampOffset(position);
    // A spring or a curve lands exactly on its target. Friction stays where it came to rest, as
    // moving it to the computed end could show as a small jump.
    if (done)
        position = m_friction ? position : clampOffset(m_target);
    m_current = position;
    // The motion is closed before the callback runs, so one that m_onTick starts is not stopped by
    // this tick.
    if (done) {
        m_velocity = 0;
        m_friction.reset();
        m_spring.reset();
        m_snapBack = false;
        m_ticker->stop();
    }
    publish();
    if (m_onTick)
        m_onTick();
}

// SelectorAnimator

SelectorAnimator::SelectorAnimator(AnimationConfig config, std::function<void(tk::Offset)> onUpdate,
                                   tk::TickerProvider& tickers)
    : m_config(std::move(config))
    , m_onUpdate(std::move(onUpdate))
    , m_ticker(tickers.createTicker([this](Duration elapsed) { tick(elapsed); }))
{}

SelectorAnimator::~SelectorAnimator() = default;

void SelectorAnimator::animateTo(tk::Offset target)
{
    const double distance = (target - m_current).distance();
    if (distance < kRestDistance) {
        jumpTo(target);
        return;
    }
    m_from = m_current;
    m_target = target;
    m_spring.reset();
    if (const auto* curved = std::get_if<CurvedAnimationConfig>(&m_config))
        m_duration = seconds(curved->duration);
    else if (const auto* spring = std::get_if<SpringAnimationConfig>(&m_config))
        m_spring.reset(makeSpring(*spring, distance, 0, 0));
    if (m_ticker->isActive())
        m_ticker->stop();
    m_ticker->start();
}

void SelectorAnimator::jumpTo(tk::Offset offset)
{
    syncOffset(offset);
    if (m_onUpdate)
        m_onUpdate(m_current);
}

void SelectorAnimator::syncOffset(tk::Offset offset)
{
    m_ticker->stop();
    m_spring.reset();
    m_current = m_from = m_target = offset;
}

void SelectorAnimator::tick(Duration elapsed)
{
    const double t = seconds(elapsed);
    double fraction = 1;
    bool done = true;
    if (m_spring) {
        const double whole = (m_target - m_from).distance();
        const double remaining = m_spring->x(t);
        done = m_spring->isDone(t);
        // With 200 to cover and 50 remaining, the fraction is 0.75. The clamp stops the selector
        // at the target when the spring swings past it.
        fraction = whole > 0 ? std::clamp(1 - remaining / whole, 0.0, 1.0) : 1.0;
    } else {
        const auto* curved = std::get_if<CurvedAnimationConfig>(&m_config);
        const double progress = m_duration > 0 ? std::clamp(t / m_duration, 0.0, 1.0) : 1.0;
        const tk::Curve* curve =
            curved && curved->curve ? curved->curve : &tk::Curves::easeOutCubic;
        fraction = curve->transform(progress);
        done = progress >= 1;
    }
    m_current = done ? m_target : m_from + (m_target - m_from) * fraction;
    // Stopped before the callback, so a move started from m_onUpdate keeps running.
    if (done)
        m_ticker->stop();
    if (m_onUpdate)
        m_onUpdate(m_current);
}

// HeldKeyAccelerator

HeldKeyAccelerator::HeldKeyAccelerator(Duration activationDelay, Duration debounce,
                                       ScrollCallback onScroll, tk::TickerProvider& tickers,
                                       Speeds speeds)
    : m_activationDelay(seconds(activationDelay))
    , m_debounceMs(debounce.inMilliseconds())
    , m_onScroll(std::move(onScroll))
    , m_speeds(speeds)
    , m_ticker(tickers.createTicker([this](Duration elapsed) { tick(elapsed); }))
{
    // Runs from the start so that the first tick can set the time base; that tick then mutes the
    // ticker if no key is waiting.
    m_ticker->start();
}

HeldKeyAccelerator::~HeldKeyAccelerator() = default;

void HeldKeyAccelerator::reset()
{
    m_active = false;
    m_held.reset();
    m_pending = false;
}

// Returns true when the press counts as a new one. A press within the debounce time of the last
// accepted one in that direction is refused, and so is a repeat once held scrolling is active.
bool HeldKeyAccelerator::onKeyDown(ScrollAxisDirection direction)
{
    const std::int64_t lastTickMs = std::int64_t(m_lastTick * 1000);
    // After a release the ticker is muted and m_lastTick stands still, so the debounce is left out
    // and quick separate presses all count.
    if (m_debounceMs > 0 && !m_ticker->muted()) {
        const auto last = m_lastPress.find(direction);
        if (last != m_lastPress.end() && lastTickMs - last->second < m_debounceMs)
            return false;
    }
    // A change of direction ends the active scrolling, so the other direction has to wait out the
    // delay and ramp up anew.
    if (m_active && m_held != direction)
        reset();
    if (m_active && m_held == direction)
        return false;
    m_lastPress[direction] = lastTickMs;
    m_held = direction;
    m_pending = true;
    m_pressMark = m_lastTick;
    if (m_ticker->muted())
        m_ticker->setMuted(false);
    return true;
}

void HeldKeyAccelerator::onKeyUp()
{
    reset();
    m_ticker->setMuted(true);
}

void HeldKeyAccelerator::tick(Duration elapsed)
{
    const double now = seconds(elapsed);
    // The first tick only sets the time base; there is no earlier tick to measure a step from.
    if (!m_primed) {
        m_primed = true;
        m_lastTick = now;
        if (!m_pending && !m_active)
            m_ticker->setMuted(true);
        return;
    }
    // At a speed of 1000, a frame that took 0.1 s moves 48 and not 100.
    const double dt = std::min(now - m_lastTick, kMaxHeldFrameSeconds);
    m_lastTick = now;
    if (m_pending && !m_active && now - m_pressMark >= m_activationDelay) {
        m_active = true;
        m_activationMark = now;
        m_pending = false;
    }
    if (!m_active || !m_held || !(dt > 0))
        return;
    const double ramp = seconds(m_speeds.rampDuration);
    // The speed rises evenly from the minimum to the maximum over the ramp, counted from
    // activation: from 400 to 2000, halfway through, it is 1200. A ramp of 0 starts at the
    // maximum.
    const double progress = ramp > 0 ? std::clamp((now - m_activationMark) / ramp, 0.0, 1.0) : 1.0;
    const double speed =
        m_speeds.minVelocity + (m_speeds.maxVelocity - m_speeds.minVelocity) * progress;
    if (m_onScroll)
        m_onScroll(*m_held, speed * dt);
}

} // namespace quorl
