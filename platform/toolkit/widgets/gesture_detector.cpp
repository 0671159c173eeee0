/*
 * Turns optional handlers into gesture recognisers and feeds them the start of each contact.
 * GestureDetector holds no state: every build groups the handlers that are set into named
 * factories and passes them to RawGestureDetector. The latter's state owns the recognisers,
 * matching them to the factories by name when it is created and whenever its view is updated. Its
 * Listener hands pointer downs and pan-zoom starts to the recognisers in factory order, together
 * with the transform from root to local coordinates.
 */
#include "toolkit/widgets/gesture_detector.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/gestures/double_tap.h"
#include "toolkit/gestures/drag.h"
#include "toolkit/gestures/long_press.h"
#include "toolkit/gestures/scale.h"
#include "toolkit/gestures/tap.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"

#include <map>

namespace tk {

namespace {

class RawGestureDetectorState final : public State<RawGestureDetector> {
public:
    void initState() override { syncRecognizers(); }
    void didUpdateView(const View&) override { syncRecognizers(); }
    void dispose() override { m_recognizers.clear(); }

    ViewPtr build(BuildContext&) override
    {
        const auto& p = view().props();
        const HitTestBehavior behavior = p.behavior.value_or(
            p.child ? HitTestBehavior::deferToChild : HitTestBehavior::translucent);
        // Only the beginning of a contact is forwarded from here; moves and ups are not.
        return make<Listener>(
            {.callbacks = {
                 .onPointerDown = [this](const PointerEvent& e) { handleDown(e); },
                 .onPointerPanZoomStart = [this](const PointerEvent& e) { handlePanZoomStart(e); }},
             .behavior = behavior,
             .child = p.child});
    }

private:
    // Brings the owned recognisers in line with the view's factories. With tap and pan held and
    // tap and scale wanted, tap is moved across with whatever gesture it is tracking, scale is
    // created, and pan stays in previous and dies with it on return.
    void syncRecognizers()
    {
        GestureBinding& gestures = context().binding().gestures();
        std::map<QString, std::unique_ptr<GestureRecognizer>> previous = std::move(m_recognizers);
        // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly.
        m_recognizers.clear();
        m_order.clear();
        for (const GestureFactory& factory : view().props().gestures) {
            std::unique_ptr<GestureRecognizer> recognizer;
            if (auto it = previous.find(factory.name); it != previous.end())
                recognizer = std::move(it->second);
            else if (factory.create)
                recognizer = factory.create(gestures);
            // A factory without create, or one that returned null, adds no recogniser and does not
            // disturb the others.
            if (!recognizer)
                continue;
            // Done for kept recognisers too; without it they would go on calling the closures of
            // the previous build.
            if (factory.initialize)
                factory.initialize(*recognizer);
            // The raw pointer is taken before the move below, after which recognizer is null. The
            // object itself does not move, so the pointer stays good while the map owns it.
            m_order.push_back(recognizer.get());
            m_recognizers[factory.name] = std::move(recognizer);
        }
        // Recognisers no longer wanted are destroyed here (leaving their arenas silently).
    }

    // Root coordinates to this detector's.
    Matrix4 rootToLocal() const
    {
        auto* box = dynamic_cast<RenderBox*>(context().findRenderObject());
        if (!box)
            return {};
        // transformToRoot() maps local to root, hence the inverse. For a box placed 30 right and
        // 10 down, root (50, 40) becomes local (20, 30). A transform that cannot be inverted falls
        // back to a default Matrix4.
        return box->transformToRoot().inverted().value_or(Matrix4());
    }

    void handleDown(const PointerEvent& event)
    {
        // Computed once, so that all recognisers get the same mapping for this event.
        const Matrix4 transform = rootToLocal();
        // Copied: a recogniser's handler may rebuild this view.
        const std::vector<GestureRecognizer*> order = m_order;
        for (GestureRecognizer* recognizer : order)
            recognizer->addPointer(event, transform);
    }

    void handlePanZoomStart(const PointerEvent& event)
    {
        const Matrix4 transform = rootToLocal();
        // Copied for the same reason as in handleDown().
        const std::vector<GestureRecognizer*> order = m_order;
        for (GestureRecognizer* recognizer : order)
            recognizer->addPointerPanZoom(event, transform);
    }

    // Owns the recognisers. Names have to differ within one view's gestures, since each name has a
    // single slot.
    std::map<QString, std::unique_ptr<GestureRecognizer>> m_recognizers;
    // Non-owning pointers into m_recognizers in factory order, which the map loses by sorting on
    // names. The two are refilled together.
    std::vector<GestureRecognizer*> m_order;
};

// Builds a factory whose create and initialize agree on the type R. The downcast is unchecked and
// also meets recognisers kept from earlier builds, so a name must stand for the same class in
// every build.
template <class R> GestureFactory factory(QString name, std::function<void(R&)> initialize)
{
    return {std::move(name),
            [](GestureBinding& b) -> std::unique_ptr<GestureRecognizer> {
                return std::make_unique<R>(b);
            },
            [initialize = std::move(initialize)](GestureRecognizer& r) {
                initialize(static_cast<R&>(r));
            }};
}

// Like factory(), but the axis goes in at construction and initialize replaces only the callbacks.
// A kept recogniser thus keeps its axis, which is why each axis needs a name of its own.
GestureFactory dragFactory(QString name, DragAxis axis, DragGestureRecognizer::Callbacks callbacks)
{
    return {std::move(name),
            [axis](GestureBinding& b) -> std::unique_ptr<GestureRecognizer> {
                return std::make_unique<DragGestureRecognizer>(b, axis);
            },
            [callbacks = std::move(callbacks)](GestureRecognizer& r) {
                static_cast<DragGestureRecognizer&>(r).setCallbacks(callbacks);
            }};
}

} // namespace

std::unique_ptr<StateBase> RawGestureDetector::createState() const
{
    return std::make_unique<RawGestureDetectorState>();
}

ViewPtr GestureDetector::build(BuildContext&) const
{
    const Props& p = m_props;
    // The order of the blocks below is the order in which recognisers receive a pointer: tap,
    // double tap, long press, vertical drag, horizontal drag, then pan or scale.
    std::vector<GestureFactory> gestures;
    if (p.onTapDown || p.onTapUp || p.onTap || p.onTapCancel || p.onSecondaryTapDown ||
        p.onSecondaryTapUp || p.onSecondaryTap || p.onSecondaryTapCancel) {
        // One recogniser serves primary and secondary taps, and a single handler is enough to
        // create it. The initialiser is positional, so the order must follow the fields of
        // Callbacks; handlers of equal type could be swapped without a compile error.
        TapGestureRecognizer::Callbacks callbacks{
            p.onTapDown,          p.onTapUp,          p.onTap,          p.onTapCancel,
            p.onSecondaryTapDown, p.onSecondaryTapUp, p.onSecondaryTap, p.onSecondaryTapCancel};
        gestures.push_back(factory<TapGestureRecognizer>(
            u"tap"_qs, [callbacks](TapGestureRecognizer& r) { r.setCallbacks(callbacks); }));
    }
    if (p.onDoubleTapDown || p.onDoubleTap || p.onDoubleTapCancel) {
        DoubleTapGestureRecognizer::Callbacks callbacks{p.onDoubleTapDown, p.onDoubleTap,
                                                        p.onDoubleTapCancel};
        gestures.push_back(factory<DoubleTapGestureRecognizer>(
            u"double tap"_qs,
            [callbacks](DoubleTapGestureRecognizer& r) { r.setCallbacks(callbacks); }));
    }
    if (p.onLongPressStart || p.onLongPress || p.onLongPressMoveUpdate || p.onLongPressEnd ||
        p.onLongPressUp || p.onLongPressCancel) {
        LongPressGestureRecognizer::Callbacks callbacks{
            p.onLongPressStart, p.onLongPress,   p.onLongPressMoveUpdate,
            p.onLongPressEnd,   p.onLongPressUp, p.onLongPressCancel};
        gestures.push_back(factory<LongPressGestureRecognizer>(
            u"long press"_qs,
            [callbacks](LongPressGestureRecognizer& r) { r.setCallbacks(callbacks); }));
    }
    // Vertical and horizontal drags are independent: with handlers for both, two recognisers are
    // made and each receives the pointer.
    if (p.onVerticalDragDown || p.onVerticalDragStart || p.onVerticalDragUpdate ||
        p.onVerticalDragEnd || p.onVerticalDragCancel)
        gestures.push_back(
            dragFactory(u"vertical drag"_qs, DragAxis::vertical,
                        {p.onVerticalDragDown, p.onVerticalDragStart, p.onVerticalDragUpdate,
                         p.onVerticalDragEnd, p.onVerticalDragCancel}));
    if (p.onHorizontalDragDown || p.onHorizontalDragStart || p.onHorizontalDragUpdate ||
        p.onHorizontalDragEnd || p.onHorizontalDragCancel)
        gestures.push_back(
            dragFactory(u"horizontal drag"_qs, DragAxis::horizontal,
                        {p.onHorizontalDragDown, p.onHorizontalDragStart, p.onHorizontalDragUpdate,
                         p.onHorizontalDragEnd, p.onHorizontalDragCancel}));
    const bool pan = p.onPanDown || p.onPanStart || p.onPanUpdate || p.onPanEnd || p.onPanCancel;
    const bool scale = p.onScaleStart || p.onScaleUpdate || p.onScaleEnd;
    // With both kinds set, this branch adds nothing and the scale block below still runs, so
    // onPanUpdate with onScaleUpdate yields a scale recogniser alone. The issue is reported on
    // each build that has both.
    if (pan && scale)
        reportIssue(IssueKind::Callback,
                    u"A GestureDetector has both pan and scale handlers; scale covers panning, "
                    u"so the pan handlers are ignored"_qs);
    else if (pan)
        gestures.push_back(
            dragFactory(u"pan"_qs, DragAxis::free,
                        {p.onPanDown, p.onPanStart, p.onPanUpdate, p.onPanEnd, p.onPanCancel}));
    if (scale) {
        ScaleGestureRecognizer::Callbacks callbacks{p.onScaleStart, p.onScaleUpdate, p.onScaleEnd};
        gestures.push_back(factory<ScaleGestureRecognizer>(
            u"scale"_qs, [callbacks](ScaleGestureRecognizer& r) { r.setCallbacks(callbacks); }));
    }
    // Built even when no handler is set, so the view structure and the state below stay the same
    // as handlers come and go.
    return make<RawGestureDetector>(
        {.gestures = std::move(gestures), .behavior = p.behavior, .child = p.child});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::RawGestureDetector)
TK_DEFINE_VIEW_FACTORY(tk::GestureDetector)
