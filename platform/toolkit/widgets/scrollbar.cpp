/*
 * Draws a scroll bar over a child and turns drags of its thumb into jumps of the scroll position.
 * Scroll notifications from below carry the metrics and the position; the state keeps both, and a
 * rebuild hands side, metrics and opacity to the render object that paints. Two controllers time
 * the hiding: the delay counts down after a scroll or drag ends, and its completion plays the fade
 * backwards. A drag reads thumb and track geometry back from the render object, so it needs a
 * built bar and an earlier scroll notification.
 */
#include "toolkit/widgets/scrollbar.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_position.h"

namespace tk {

namespace {

// The render side of the bar: a proxy that paints the bar over its child.
class ScrollbarPaint final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        RenderScrollbar::Style style{};
        ScrollbarMetrics metrics{};
        double opacity = 0;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(ScrollbarPaint)
};

TK_DEFINE_VIEW_FACTORY(ScrollbarPaint)

std::unique_ptr<RenderObject> ScrollbarPaint::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderScrollbar>(*this, context);
}

void ScrollbarPaint::updateRenderObject(BuildContext&, RenderObject& object) const
{
    auto& bar = renderObjectAs<RenderScrollbar>(object);
    bar.setStyle(m_props.style);
    bar.setMetrics(m_props.metrics);
    bar.setOpacity(m_props.opacity);
}

class ScrollbarState final : public AnimatedState<Scrollbar> {
public:
    void initState() override
    {
        m_fade = std::make_unique<AnimationController>(
            *this, AnimationController::Options{.duration = Scrollbar::kFadeDuration});
        m_delay = std::make_unique<AnimationController>(
            *this, AnimationController::Options{.duration = Scrollbar::kTimeToFade});
        m_fadeListener = m_fade->addListener([this] { setState(); });
        // A scroll end that arrives during a drag also starts this countdown. The m_dragging test
        // keeps the thumb shown if it runs out before the release, and dragEnd() then starts a
        // fresh one.
        m_delayListener = m_delay->addStatusListener([this](AnimationStatus status) {
            if (status == AnimationStatus::completed && !m_dragging)
                m_fade->reverse();
        });
        if (alwaysVisible())
            m_fade->setValue(1);
    }
    void didUpdateView(const View&) override
    {
        // Covers thumbVisibility being switched on after initState(): without this the thumb would
        // stay hidden, as onNotification() starts no fade-in for an always visible bar.
        if (alwaysVisible())
            m_fade->setValue(1);
    }
    void dispose() override
    {
        m_fadeListener.cancel();
        m_delayListener.cancel();
        m_fade.reset();
        m_delay.reset();
    }

    ViewPtr build(BuildContext&) override
    {
        const Scrollbar::Props& p = view().props();
        RenderScrollbar::Style style;
        style.side = p.scrollbarOrientation.value_or(m_vertical ? ScrollbarSide::right
                                                                : ScrollbarSide::bottom);
        if (p.thickness && *p.thickness >= 0)
            style.thickness = *p.thickness;
        // Comes after the thickness is settled, since the default radius is half of it: a
        // thickness of 8 gives 4.
        style.radius = p.radius.value_or(style.thickness / 2);
        style.showTrack = p.trackVisibility.value_or(false);
        ViewPtr bar = make<ScrollbarPaint>({.style = style,
                                            .metrics = m_metrics,
                                            .opacity = m_fade ? m_fade->value() : 0,
                                            .child = p.child});
        PointerCallbacks pointer;
        if (p.interactive.value_or(true)) {
            pointer.onPointerDown = [this](const PointerEvent& e) { dragStart(e); };
            pointer.onPointerMove = [this](const PointerEvent& e) { dragUpdate(e); };
            pointer.onPointerUp = [this](const PointerEvent&) { dragEnd(); };
            pointer.onPointerCancel = [this](const PointerEvent&) { dragEnd(); };
        }
        // The Listener sits directly around the bar because the drag code compares
        // event.localPosition with the bar's own rectangles without converting. A view in between
        // that moves the bar would shift the grab area.
        return make<NotificationListener>(
            {.onNotification = [this](const Notification& n) { return onNotification(n); },
             .child = make<NoAutomaticScrollbar>(
                 {.child = make<Listener>({.callbacks = std::move(pointer),
                                           .behavior = HitTestBehavior::translucent,
                                           .child = std::move(bar)})})});
    }

private:
    bool alwaysVisible() const { return view().props().thumbVisibility.value_or(false); }

    // Finds the bar's render object by following first children down from this state's own, and
    // gives null when unmounted or when the chain ends without one.
    RenderScrollbar* bar() const
    {
        RenderObject* object = mounted() ? context().findRenderObject() : nullptr;
        // The listener's child is the bar.
        while (object && !dynamic_cast<RenderScrollbar*>(object)) {
            RenderObject* next = nullptr;
            object->visitChildren([&next](RenderObject& c) {
                if (!next)
                    next = &c;
            });
            object = next;
        }
        return static_cast<RenderScrollbar*>(object);
    }

    bool onNotification(const Notification& n)
    {
        if (const auto* changed = dynamic_cast<const ScrollMetricsNotification*>(&n)) {
            // Depth 0 is the direct scroll view; a nested one's extents would not fit this bar.
            // New metrics alone resize the thumb without fading it in.
            if (changed->depth == 0)
                showMetrics(changed->metrics);
            return false;
        }
        const auto* s = dynamic_cast<const ScrollNotification*>(&n);
        if (!s || s->depth != 0)
            return false;
        // A raw pointer cannot tell that its target is gone, so the anchor is stored with it and
        // the drag code first asks the anchor whether it is still mounted.
        m_position = s->position;
        m_positionAnchor = s->positionAnchor;
        showMetrics(s->metrics);
        if (s->kind == ScrollNotification::Kind::update && !alwaysVisible()) {
            // Without the stop, a countdown left from the previous scroll could finish mid-scroll
            // and hide the thumb.
            m_delay->stop();
            m_fade->forward();
        }
        if (s->kind == ScrollNotification::Kind::end && !alwaysVisible())
            m_delay->forward(0);
        return false;
    }

    void showMetrics(const ScrollMetrics& m)
    {
        const ScrollbarMetrics metrics{m.pixels, m.minScrollExtent, m.maxScrollExtent,
                                       m.viewportDimension};
        const bool vertical = axisOf(m.axisDirection) == Axis::vertical;
        if (!(metrics == m_metrics) || vertical != m_vertical) {
            m_metrics = metrics;
            m_vertical = vertical;
            setState();
        }
    }

    void dragStart(const PointerEvent& event)
    {
        RenderScrollbar* box = bar();
        if (!box || !m_position || !m_positionAnchor.mounted())
            return;
        const Rect thumb = box->thumbRect();
        if (thumb.isEmpty() || !thumb.inflate(2).contains(event.localPosition))
            return;
        m_dragging = true;
        m_dragStartPointer = vertical(box) ? event.localPosition.dy : event.localPosition.dx;
        m_dragStartThumb =
            vertical(box) ? thumb.top - box->trackRect().top : thumb.left - box->trackRect().left;
        m_delay->stop();
        m_fade->forward();
    }
    void dragUpdate(const PointerEvent& event)
    {
        RenderScrollbar* box = bar();
        if (!m_dragging || !box || !m_position || !m_positionAnchor.mounted())
            return;
        const double along = vertical(box) ? event.localPosition.dy : event.localPosition.dx;
        // Measured from the press rather than the last move, so the grabbed point stays under the
        // pointer. A thumb starting at 20, pressed at 50 and dragged to 65, should start at 20 +
        // 65 - 50 = 35.
        m_position->jumpTo(box->pixelsForThumbStart(m_dragStartThumb + along - m_dragStartPointer));
    }
    void dragEnd()
    {
        if (!m_dragging)
            return;
        m_dragging = false;
        if (!alwaysVisible())
            m_delay->forward(0);
    }
    static bool vertical(const RenderScrollbar* box)
    {
        // Goes by the side painted, not m_vertical, since scrollbarOrientation can override the
        // side.
        return box->style().side == ScrollbarSide::left ||
               box->style().side == ScrollbarSide::right;
    }

    std::unique_ptr<AnimationController> m_fade;
    std::unique_ptr<AnimationController> m_delay;
    quorl::Subscription m_fadeListener;
    quorl::Subscription m_delayListener;
    ScrollbarMetrics m_metrics;
    ScrollPosition* m_position = nullptr;
    StateAnchor m_positionAnchor;
    bool m_vertical = true;
    bool m_dragging = false;
    double m_dragStartPointer = 0;
    double m_dragStartThumb = 0;
};

} // namespace

std::unique_ptr<StateBase> Scrollbar::createState() const
{
    return std::make_unique<ScrollbarState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Scrollbar)
TK_DEFINE_VIEW_FACTORY(tk::NoAutomaticScrollbar)
