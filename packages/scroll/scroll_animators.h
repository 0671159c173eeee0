#pragma once

// The frame-driven motions of a focus-driven scroll view:
//   ScrollAnimator      the scroll offset: a curved tween, a spring, a friction fling, or a spring
//                       that snaps an overscrolled offset back; it can change its target in flight
//                       and shift itself when sizes above the focus change
//   SelectorAnimator    the selector's top-left corner, along a straight line
//   HeldKeyAccelerator  while a direction key is held, a distance per frame at a speed that ramps
//                       from a minimum to a maximum
// Each runs on a ticker from the view's ticker provider, on the engine's thread.

#include "scroll/scroll_config.h"
#include "scroll/scroll_state.h"

#include "toolkit/animation/simulation.h"
#include "toolkit/scheduler/ticker.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorl {

enum class ScrollAxisDirection { up, down, left, right };
[[nodiscard]] QString toString(ScrollAxisDirection direction); // "AxisDirection.down"

// A number as the debug lines print it: one decimal.
[[nodiscard]] QString scrollNumber(double value);

class ScrollAnimator {
public:
    ScrollAnimator(AnimationConfig config, std::function<void()> onTick,
                   std::shared_ptr<ScrollStateHolder> holder, tk::TickerProvider& tickers);
    ~ScrollAnimator();

    void setConfig(AnimationConfig config) { m_config = std::move(config); }
    double offset() const { return m_current; }
    double target() const { return m_target; }
    double velocity() const { return m_velocity; }
    bool isAnimating() const { return m_ticker->isActive(); }
    bool inSnapBack() const { return m_snapBack; }

    void animateTo(double target, std::optional<AnimationConfig> callConfig = {});
    void jumpTo(double offset);
    void retarget(double target);
    void correct(double delta);
    void fling(double velocity);
    void snapBackToBounds();
    void syncOffset(double offset);
    void syncOffsetUnclamped(double offset);

    // The duration of the running curved motion, in seconds.
    double durationSeconds() const { return m_duration; }

private:
    double clampOffset(double x) const;
    const AnimationConfig& effectiveConfig() const
    {
        return m_callConfig ? *m_callConfig : m_config;
    }
    std::unique_ptr<tk::SpringSimulation> springTo(double from, double to, double velocity) const;
    void restartTicker();
    void publish() { m_holder->offset = m_current; }
    void tick(Duration elapsed);

    AnimationConfig m_config;
    std::optional<AnimationConfig> m_callConfig;
    std::function<void()> m_onTick;
    std::shared_ptr<ScrollStateHolder> m_holder;
    std::unique_ptr<tk::Ticker> m_ticker;
    double m_current = 0;
    double m_start = 0;
    double m_target = 0;
    double m_velocity = 0;
    double m_duration = 0;
    std::unique_ptr<tk::SpringSimulation> m_spring;
    std::unique_ptr<tk::FrictionSimulation> m_friction;
    bool m_snapBack = false;
    double m_startMark = 0;
    double m_lastTick = 0;
};

class SelectorAnimator {
public:
    SelectorAnimator(AnimationConfig config, std::function<void(tk::Offset)> onUpdate,
                     tk::TickerProvider& tickers);
    ~SelectorAnimator();

    void setConfig(AnimationConfig config) { m_config = std::move(config); }
    tk::Offset current() const { return m_current; }
    tk::Offset target() const { return m_target; }
    bool isAnimating() const { return m_ticker->isActive(); }
    void animateTo(tk::Offset target);
    void jumpTo(tk::Offset offset);
    void syncOffset(tk::Offset offset);

private:
    void tick(Duration elapsed);

    AnimationConfig m_config;
    std::function<void(tk::Offset)> m_onUpdate;
    std::unique_ptr<tk::Ticker> m_ticker;
    tk::Offset m_current{};
    tk::Offset m_from{};
    tk::Offset m_target{};
    double m_duration = 0;
    std::unique_ptr<tk::SpringSimulation> m_spring;
};

class HeldKeyAccelerator {
public:
    struct Speeds {
        double minVelocity = 200;
        double maxVelocity = 1500;
        Duration rampDuration = Duration::fromMilliseconds(600);
    };
    using ScrollCallback = std::function<void(ScrollAxisDirection, double distance)>;

    HeldKeyAccelerator(Duration activationDelay, Duration debounce, ScrollCallback onScroll,
                       tk::TickerProvider& tickers, Speeds speeds);
    ~HeldKeyAccelerator();

    // False: the press is refused (debounced, or that direction is already held).
    bool onKeyDown(ScrollAxisDirection direction);
    void onKeyUp();
    bool isActive() const { return m_active; }
    bool isPending() const { return m_pending; }

private:
    void tick(Duration elapsed);
    void reset();

    double m_activationDelay;
    std::int64_t m_debounceMs;
    ScrollCallback m_onScroll;
    Speeds m_speeds;
    std::unique_ptr<tk::Ticker> m_ticker;
    bool m_primed = false;
    bool m_pending = false;
    bool m_active = false;
    std::optional<ScrollAxisDirection> m_held{};
    double m_pressMark = 0;
    double m_activationMark = 0;
    double m_lastTick = 0;
    std::map<ScrollAxisDirection, std::int64_t> m_lastPress;
};

} // namespace quorl
