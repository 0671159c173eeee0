/*
 * Gives Material controls their common parts: a box that paints through a callback, the side
 * length of a tap target, and a wrapper that makes a child interactive. The wrapper nests from the
 * inside out: gestures, hover, focus with keyboard actions, then semantics. State changes travel
 * outward through the caller's callbacks, run through guarded, and no press or hover state is kept
 * here.
 */
#include "toolkit/material/control_support.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/focusable_action_detector.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/semantics_views.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

class RenderControl final : public RenderBox {
public:
    // Must compare before m_props is overwritten. Layout is redone when the size rules change,
    // while painting is redone on every call, since the painter is not compared.
    void configure(const ControlBoxProps& props)
    {
        if (props.size != m_props.size || props.fillWidth != m_props.fillWidth)
            markNeedsLayout();
        m_props = props;
        markNeedsPaint();
    }
    // Keeps the frequent repaints that configure asks for from spreading to the surroundings.
    bool isRepaintBoundary() const override { return true; }
    QString typeName() const override { return QStringLiteral("RenderControl"); }
    void paint(PaintingContext& context, Offset offset) override
    {
        if (!m_props.painter.paint)
            return;
        Canvas& canvas = context.canvas();
        canvas.save();
        // Lets the painter draw from (0, 0) whatever the box's position; restore undoes the shift
        // for what is painted next.
        canvas.translate(offset.dx, offset.dy);
        m_props.painter.paint(canvas, size());
        canvas.restore();
    }

protected:
    void performLayout() override { setSize(computeDryLayout(constraints())); }
    Size computeDryLayout(const BoxConstraints& c) override
    {
        Size wanted = m_props.size;
        // With unbounded width there is nothing to fill, so the wanted width stands. A 48 by 48
        // box with fillWidth becomes 300 by 48 under a maximum of 300, and stays 48 by 48 under an
        // infinite one.
        if (m_props.fillWidth && std::isfinite(c.maxWidth))
            wanted.width = c.maxWidth;
        return c.constrain(wanted);
    }
    // Intrinsic sizes report the wanted size even with fillWidth set.
    double computeMinIntrinsicWidth(double) override { return m_props.size.width; }
    double computeMaxIntrinsicWidth(double) override { return m_props.size.width; }
    double computeMinIntrinsicHeight(double) override { return m_props.size.height; }
    double computeMaxIntrinsicHeight(double) override { return m_props.size.height; }
    // The whole box takes hits, including spots the painter leaves empty.
    bool hitTestSelf(Offset) override { return true; }

private:
    ControlBoxProps m_props;
};

class ControlBox final : public LeafRenderObjectView {
public:
    TK_VIEW_CLASS(ControlBox)
    explicit ControlBox(ControlBoxProps props)
        : LeafRenderObjectView(nullptr)
        , m_props(std::move(props))
    {}
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override
    {
        return createConfigured<RenderControl>(*this, context);
    }
    void updateRenderObject(BuildContext&, RenderObject& object) const override
    {
        renderObjectAs<RenderControl>(object).configure(m_props);
    }

private:
    ControlBoxProps m_props;
};

void callGuarded(const char* where, const std::function<void(bool)>& fn, bool value)
{
    // An unset callback is skipped, so callers need no check of their own.
    if (fn)
        guarded(QString::fromLatin1(where), [&] { fn(value); });
}

} // namespace

ViewPtr controlBox(ControlBoxProps props)
{
    return std::make_shared<const ControlBox>(std::move(props));
}

double controlExtent(double densityUnits, bool paddedTapTarget)
{
    // A NaN or infinite density counts as 0, which keeps it out of layout sizes.
    const double shift = (std::isfinite(densityUnits) ? densityUnits : 0) * m3::kDensityUnit;
    const double layer = std::max(0.0, m3::kControlStateLayerSize + shift);
    if (!paddedTapTarget)
        return layer;
    // Both sizes move by the same shift, so a negative density also shrinks the padded target
    // below kMinInteractiveDimension. The result is never negative, because layer is not.
    return std::max(layer, m3::kMinInteractiveDimension + shift);
}

ViewPtr wrapControl(ControlWrapperProps props)
{
    const bool enabled = props.enabled;
    // A disabled control keeps its opaque detector but gets no callbacks.
    GestureDetector::Props gestures{.child = props.child, .behavior = HitTestBehavior::opaque};
    if (enabled) {
        // Callbacks are copied into the lambdas, which outlive props.
        const auto onPressed = props.onPressed;
        const auto onTapDown = props.onTapDown;
        const auto onTapEnd = props.onTapEnd;
        const auto onActivate = props.onActivate;
        gestures.onTapDown = [onPressed, onTapDown](const TapDownDetails& d) {
            callGuarded("a control's press", onPressed, true);
            if (onTapDown)
                guarded(u"a control's tap down"_qs, [&] { onTapDown(d); });
        };
        // The press ends before onActivate runs, so the handler finds the control already
        // released. A cancelled tap does the same cleanup but does not activate.
        gestures.onTap = [onPressed, onTapEnd, onActivate] {
            callGuarded("a control's press", onPressed, false);
            if (onTapEnd)
                guarded(u"a control's tap end"_qs, onTapEnd);
            if (onActivate)
                guarded(u"a control's tap"_qs, onActivate);
        };
        gestures.onTapCancel = [onPressed, onTapEnd] {
            callGuarded("a control's press", onPressed, false);
            if (onTapEnd)
                guarded(u"a control's tap end"_qs, onTapEnd);
        };
        // Dragging depends on onDragUpdate alone; a start or end handler without it is ignored.
        if (props.onDragUpdate) {
            const auto start = props.onDragStart;
            const auto update = props.onDragUpdate;
            const auto end = props.onDragEnd;
            // Reports the press again, as a cancelled tap may have cleared it.
            gestures.onHorizontalDragStart = [onPressed, start](const DragStartDetails& d) {
                callGuarded("a control's press", onPressed, true);
                if (start)
                    guarded(u"a control's drag start"_qs, [&] { start(d); });
            };
            gestures.onHorizontalDragUpdate = [update](const DragUpdateDetails& d) {
                guarded(u"a control's drag"_qs, [&] { update(d); });
            };
            gestures.onHorizontalDragEnd = [onPressed, end](const DragEndDetails& d) {
                callGuarded("a control's press", onPressed, false);
                if (end)
                    guarded(u"a control's drag end"_qs, [&] { end(d); });
            };
            // Clears the press without calling onDragEnd.
            gestures.onHorizontalDragCancel = [onPressed] {
                callGuarded("a control's press", onPressed, false);
            };
        }
    }
    const auto onHover = props.onHover;
    ViewPtr child = make<MouseRegion>(
        {.onEnter =
             [onHover, enabled](const PointerEvent&) {
                 // Passing enabled means a disabled control reports false even when the pointer
                 // enters.
                 callGuarded("a control's hover", onHover, enabled);
             },
         .onExit =
             [onHover](const PointerEvent&) { callGuarded("a control's hover", onHover, false); },
         .child = make<GestureDetector>(std::move(gestures))});

    ActionMap actions = props.actions;
    // Keyboard activation calls the same onActivate as a tap, but without press or tap-end
    // callbacks.
    if (enabled && props.onActivate) {
        const auto activate = props.onActivate;
        actions.push_back(bindAction<ActivateIntent>([activate](const ActivateIntent&) {
            guarded(u"a control's activation"_qs, activate);
            return std::optional<quorl::Value>();
        }));
    }
    child = make<FocusableActionDetector>(
        {.enabled = enabled,
         .focusNode = props.focusNode,
         .autofocus = props.autofocus,
         .shortcuts = enabled ? props.shortcuts : std::vector<ShortcutBinding>{},
         .actions = std::move(actions),
         .onShowFocusHighlight = props.onFocusHighlight,
         .mouseCursor = enabled ? MouseCursor::click : MouseCursor::basic,
         .child = std::move(child)});
    // Set last, on a copy, so the enabled flag overrides whatever the caller put there.
    SemanticsProperties semantics = props.semantics;
    semantics.set(SemanticsFlag::enabled, enabled);
    return make<MergeSemantics>({.properties = semantics, .child = std::move(child)});
}

} // namespace tk
