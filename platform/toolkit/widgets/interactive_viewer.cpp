/*
 * Turns wheel, drag and pinch input into one scale and one translation, and paints the child
 * through them. The listener hands wheel events to onWheel(), and the gesture detector feeds pan()
 * and zoom(); these two change the state inside setState(), which leads to a new build(). Content
 * point c appears at c * scale + translation, a mapping that build() and zoom() must agree on.
 */
#include "toolkit/widgets/interactive_viewer.h"

#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/gestures/gesture_binding.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"

#include <cmath>

namespace tk {

std::unique_ptr<StateBase> InteractiveViewer::createState() const
{
    return std::make_unique<InteractiveViewerState>();
}

void InteractiveViewerState::zoom(double factor, Offset focal)
{
    const InteractiveViewer::Props& p = view().props();
    if (!p.scaleEnabled || !std::isfinite(factor) || factor <= 0)
        return;
    const double lo = std::max(0.0, p.minScale);
    // The upper bound is raised to the lower one if needed, so a maxScale below minScale still
    // gives an ordered range.
    const double scale = safeClamp(m_scale * factor, lo, std::max(lo, p.maxScale));
    if (scale == m_scale)
        return;
    // The content point under the focal point stays under it.
    const Offset content = (focal - m_translation) / m_scale;
    // With focal 100, translation 20 and scale 1, the content point is 80; at scale 2 the
    // translation becomes 100 - 160 = -60, and 80 * 2 - 60 is 100 again.
    setState([&] {
        m_scale = scale;
        m_translation = focal - content * scale;
    });
}

void InteractiveViewerState::pan(Offset delta)
{
    if (!view().props().panEnabled || !std::isfinite(delta.dx) || !std::isfinite(delta.dy))
        return;
    setState([&] { m_translation = m_translation + delta; });
}

void InteractiveViewerState::onWheel(const PointerEvent& event)
{
    if (event.kind != PointerEventKind::scroll || event.scrollDelta.dy == 0 ||
        !std::isfinite(event.scrollDelta.dy) || !view().props().scaleEnabled)
        return;
    const Offset focal = event.localPosition;
    const double dy = event.scrollDelta.dy;
    // The handler may run after this state is gone, hence the anchor check before zoom() touches
    // it.
    context().binding().gestures().signalResolver().registerHandler(
        event, [this, focal, dy, anchor = anchor()](const PointerEvent&) {
            // The exponential keeps the factor positive and makes opposite scrolls cancel: dy of
            // -200 zooms by about 2.72, and +200 by its inverse, until a scale limit cuts in.
            if (anchor.mounted())
                zoom(std::exp(-dy / 200), focal);
        });
}

ViewPtr InteractiveViewerState::build(BuildContext&)
{
    const InteractiveViewer::Props& p = view().props();
    ViewPtr child = p.child;
    if (p.alignment)
        child = make<Align>({.alignment = *p.alignment, .child = std::move(child)});
    if (!p.constrained)
        child = make<OverflowBox>({.alignment = p.alignment.value_or(Alignment::topLeft()),
                                   .minWidth = 0.0,
                                   .maxWidth = kInfinity,
                                   .minHeight = 0.0,
                                   .maxHeight = kInfinity,
                                   .child = std::move(child)});
    // Translation comes first, so that it stays in viewer units and is not multiplied by the
    // scale.
    Matrix4 transform = Matrix4::translation(m_translation.dx, m_translation.dy);
    transform.scale(m_scale, m_scale, 1);
    ViewPtr transformed = make<Transform>({.transform = transform, .child = std::move(child)});

    PointerCallbacks pointer;
    pointer.onPointerSignal = [this](const PointerEvent& e) { onWheel(e); };
    return make<Listener>(
        {.callbacks = std::move(pointer),
         .behavior = HitTestBehavior::opaque,
         .child = make<GestureDetector>(
             {.child =
                  make<ClipRect>({.clipBehavior = p.clipBehavior, .child = std::move(transformed)}),
              .behavior = HitTestBehavior::opaque,
              .onScaleStart = [this](const ScaleStartDetails&) { m_gestureStartScale = m_scale; },
              .onScaleUpdate =
                  [this](const ScaleUpdateDetails& d) {
                      // Panning first brings the content along with the moved focal point, about
                      // which the zoom then works. d.scale counts from the gesture's start but
                      // zoom() wants a factor on the current scale: start 1, current 1.2 and
                      // d.scale 1.5 give 1.25, hence 1.5.
                      pan(d.focalPointDelta);
                      if (d.pointerCount >= 2 || d.scale != 1)
                          zoom(m_gestureStartScale * d.scale / m_scale, d.localFocalPoint);
                  }})});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::InteractiveViewer)
