#pragma once

// Scrollable: turns input into motion of a scroll position and builds the viewport that shows
// it. Wheel and trackpad deltas scroll the innermost scrollable that can still move that way;
// touch, stylus and trackpad drags scroll and fling (a mouse drag does not scroll on the
// desktop, where it selects); Page Up/Down, Home/End and the arrow keys scroll a focused one.
// Motion is reported as scroll notifications from its place in the tree.
//
// The position belongs to the state; a controller given in the view is attached to it. Physics
// default to the platform's own (clamped at the ends on the desktop); there is no overscroll
// glow.
//
// Scrollable::ensureVisible() scrolls every scrollable around a context so that its render
// object shows, over a duration with a curve, at an alignment or only as far as needed.

#include "toolkit/services/key_event.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/ticker_provider.h"

#include <optional>

namespace tk {

enum class ScrollViewKeyboardDismissBehavior { manual, onDrag };

// How ensureVisible aligns: at the given alignment, or only as far as needed so that the
// target's start (keepVisibleAtStart) or end (keepVisibleAtEnd) edge shows.
enum class ScrollPositionAlignmentPolicy {
    explicitAlignment,
    keepVisibleAtStart,
    keepVisibleAtEnd
};

using ViewportBuilder = std::function<ViewPtr(BuildContext&, ViewportOffset&)>;

class Scrollable final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        AxisDirection axisDirection = AxisDirection::down;
        ScrollController* controller = nullptr;
        // The platform's own when absent.
        std::optional<ScrollPhysics> physics{};
        ViewportBuilder viewportBuilder{};
        ScrollViewKeyboardDismissBehavior keyboardDismissBehavior =
            ScrollViewKeyboardDismissBehavior::manual;
    };
    TK_VIEW_CLASS(Scrollable)
    TK_VIEW_FACTORY(Scrollable)
    explicit Scrollable(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // The position of the nearest scrollable above `context` (null when none).
    static ScrollPosition* positionOf(BuildContext& context);

    static constexpr Duration kDefaultEnsureVisibleDuration = Duration{};
    // Scrolls the scrollables around `context` so that its render object shows (only `rect` of
    // it, in the render object's coordinates, when given).
    static void ensureVisible(
        BuildContext& context, double alignment = 0,
        ScrollPositionAlignmentPolicy policy = ScrollPositionAlignmentPolicy::explicitAlignment,
        Duration duration = {}, CurvePtr curve = {}, std::optional<Rect> rect = {});

private:
    Props m_props;
};

// Scrolls by a key (arrows, Page Up/Down, Home/End, Ctrl+Home/End) when no focused node took it:
// the primary scrollable of the focused scope (its page or dialog, the whole tree when the root
// scope has the focus), that is the first one below it that can scroll along the key's axis.
// False when there is none or the key is not a scrolling key.
bool scrollPrimaryByKey(Binding& binding, const KeyEvent& event);

class ScrollableState final : public TickerProviderState, public ScrollContext {
public:
    ScrollableState();
    ~ScrollableState() override;

    ScrollPosition& position() const { return *m_position; }

    void initState() override;
    void didUpdateView(const View& oldView) override;
    void dispose() override;
    ViewPtr build(BuildContext& context) override;
    bool scrollsByKey(const KeyEvent& event) { return handleKey(event); }

    // ScrollContext
    TickerProvider& tickerProvider() override { return *this; }
    void dispatchNotification(const ScrollNotification& notification) override;
    AxisDirection axisDirection() const override;
    void metricsChanged() override;

private:
    const Scrollable& scrollable() const { return static_cast<const Scrollable&>(viewBase()); }
    ScrollPhysics effectivePhysics() const;
    void handlePointerSignal(const PointerEvent& event);
    double scrollDeltaFor(Offset delta, int modifiers) const;
    // Drag deltas along the axis (screen pixels) to scroll-offset deltas.
    double toScrollDelta(double primaryDelta) const;
    // Whether the key is one this scrollable scrolls by (it may be at that end already).
    bool handleKey(const KeyEvent& event);
    void attachController(ScrollController* controller);
    // Detaches from the controller unless its owner already destroyed it.
    void detachController();

    std::unique_ptr<ScrollPosition> m_position;
    bool m_metricsNotificationPending = false;
    ScrollController* m_attachedController = nullptr;
    quorl::LifetimeWatch m_attachedControllerLife;
};

} // namespace tk
