#pragma once

// ScrollPosition: how far one scrollable has scrolled, and the motion it is in.
//
// It is the viewport's offset: the viewport reports its extent and its content's range after
// each layout, and lays out again when the pixels change. The position moves when the user
// drags or turns the wheel (through its physics), when code jumps or animates it, and after a
// release (a ballistic simulation: friction, a spring back past an end, or a page snap). Each
// motion is reported as scroll notifications from the scrollable's place: start, updates (and
// overscrolls the physics refused), end.
//
// Owned by its scrollable's state; a ScrollController only refers to it. Engine thread only.

#include "toolkit/animation/animation.h"
#include "toolkit/rendering/viewport_offset.h"
#include "toolkit/scheduler/ticker.h"
#include "toolkit/widgets/notification.h"
#include "toolkit/widgets/scroll_physics.h"

#include <functional>
#include <memory>
#include <optional>

namespace tk {

class ScrollPosition;

// Reports of motion, sent up the tree from a scrollable.
class ScrollNotification final : public Notification {
public:
    enum class Kind { start, update, overscroll, end };
    Kind kind = Kind::update;
    ScrollMetrics metrics;
    // update: the change of pixels; overscroll: the part of a move that was refused.
    double scrollDelta = 0;
    double overscroll = 0;
    double velocity = 0;
    // Whether the motion comes from a drag (a refresh indicator starts only from one).
    bool dragging = false;
    // How many scrollables lie between the sender and the listener (0: its direct child).
    mutable int depth = 0;
    // The position that moved, valid while `positionAnchor` is mounted (a scroll bar drags it).
    ScrollPosition* position = nullptr;
    StateAnchor positionAnchor;

protected:
    void visitAncestor(const Element& ancestor) const override;
};

// Sent after a frame in which a scrollable's content or viewport extent changed without it
// moving, so that what shows the extent (a scroll bar) follows without a scroll.
class ScrollMetricsNotification final : public Notification {
public:
    ScrollMetrics metrics;
    // How many scrollables lie between the sender and the listener (0: its direct child).
    mutable int depth = 0;

protected:
    void visitAncestor(const Element& ancestor) const override;
};

// What a position needs from its scrollable.
class ScrollContext {
public:
    virtual ~ScrollContext();
    virtual TickerProvider& tickerProvider() = 0;
    virtual void dispatchNotification(const ScrollNotification& notification) = 0;
    virtual AxisDirection axisDirection() const = 0;
    // The content or viewport extent changed (called from layout).
    virtual void metricsChanged() {}
};

enum class ScrollActivity { idle, drag, ballistic, animate };

class ScrollPosition final : public ViewportOffset {
public:
    ScrollPosition(ScrollContext& context, ScrollPhysics physics, double initialPixels = 0);
    ~ScrollPosition() override;

    // Metrics
    double pixels() const override { return m_pixels; }
    double minScrollExtent() const { return m_minScrollExtent; }
    double maxScrollExtent() const { return m_maxScrollExtent; }
    double viewportDimension() const { return m_viewportDimension; }
    bool hasContentDimensions() const { return m_hasContentDimensions; }
    bool hasViewportDimension() const { return m_hasViewportDimension; }
    ScrollMetrics metrics() const;
    const ScrollPhysics& physics() const { return m_physics; }
    void setPhysics(const ScrollPhysics& physics) { m_physics = physics; }
    ScrollActivity activity() const { return m_activity; }
    bool isScrollingNow() const { return m_activity != ScrollActivity::idle; }
    // Notifies when a motion starts and when it ends (a header that snaps listens).
    quorl::ValueNotifier<bool>& isScrollingNotifier() { return m_isScrolling; }

    // The viewport's side
    bool applyViewportDimension(double viewportDimension) override;
    bool applyContentDimensions(double minScrollExtent, double maxScrollExtent) override;
    void correctBy(double correction) override;
    ScrollDirection userScrollDirection() const override { return m_userDirection; }

    // Where to start once the viewport's extent is known (before the first layout only).
    void setInitialPixels(std::function<double(double viewportDimension)> initial)
    {
        m_initialPixels = std::move(initial);
    }

    // Moving by code. A non-finite target is ignored.
    void jumpTo(double value);
    // Animates to `value` (a zero duration jumps); `onDone` runs when it arrives or is
    // interrupted.
    void animateTo(double value, Duration duration, CurvePtr curve,
                   std::function<void()> onDone = {});

    // Moving by the user: deltas along the scroll offset (positive scrolls towards the end).
    void pointerScroll(double delta);
    void dragStart();
    void dragUpdate(double delta);
    // `velocity` in pixels per second along the scroll offset.
    void dragEnd(double velocity);
    void goBallistic(double velocity);
    void goIdle();

private:
    // Moves to `value` within what the physics allows; returns the refused overscroll.
    double setPixels(double value);
    void forcePixels(double value);
    void begin(ScrollActivity activity);
    void notify(ScrollNotification::Kind kind, double delta = 0, double overscroll = 0);
    void startTicker();
    void tick(Duration elapsed);
    void finishAnimation();

    ScrollContext& m_context;
    ScrollPhysics m_physics;
    double m_pixels = 0;
    double m_minScrollExtent = 0;
    double m_maxScrollExtent = 0;
    double m_viewportDimension = 0;
    bool m_hasContentDimensions = false;
    bool m_hasViewportDimension = false;
    ScrollActivity m_activity = ScrollActivity::idle;
    ScrollDirection m_userDirection = ScrollDirection::idle;
    quorl::ValueNotifier<bool> m_isScrolling{false};

    std::unique_ptr<Ticker> m_ticker;
    std::unique_ptr<Simulation> m_simulation;
    double m_animateFrom = 0;
    double m_animateTo = 0;
    Duration m_animateDuration{};
    CurvePtr m_animateCurve;
    std::function<void()> m_onAnimationDone;
    std::function<double(double)> m_initialPixels;
};

} // namespace tk
