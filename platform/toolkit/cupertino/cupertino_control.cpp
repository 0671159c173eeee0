/*
 * Supplies the two building blocks of the Cupertino controls. One is a leaf view whose render
 * object sizes itself from its props and hands the canvas to a paint function. The other is a
 * function that turns a description of callbacks into nested views: a gesture detector inside a
 * focus and action detector inside a merged semantics node. The two are independent, and a control
 * typically passes a painted box as the child of the wrapper. Whether the control is enabled is
 * decided when the tree is built, so a change of it needs a rebuild.
 */
#include "toolkit/cupertino/cupertino_control.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/widgets/focusable_action_detector.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/semantics_views.h"

#include <cmath>

namespace tk {

namespace {

class RenderCupertinoPaintBox final : public RenderBox {
public:
    // The comparison has to come before the assignment, as it needs the old props. A repaint is
    // requested every time because two std::function painters cannot be compared, so a new painter
    // with the same size still shows.
    void configure(const CupertinoPaintBoxProps& props)
    {
        if (props.size != m_props.size || props.fillWidth != m_props.fillWidth)
            markNeedsLayout();
        m_props = props;
        markNeedsPaint();
    }
    bool isRepaintBoundary() const override { return true; }
    QString typeName() const override { return QStringLiteral("RenderCupertinoPaintBox"); }
    void paint(PaintingContext& context, Offset offset) override
    {
        // Calling an empty std::function would throw, so a box without a painter only takes up
        // space.
        if (!m_props.paint)
            return;
        Canvas& canvas = context.canvas();
        canvas.save();
        // Moves the origin to the box's corner: with an offset of (30, 12) the painter's (0, 0)
        // lands on (30, 12). The save and restore keep that shift from reaching whatever is
        // painted next.
        canvas.translate(offset.dx, offset.dy);
        guarded(u"a Cupertino control's painter"_qs, [&] { m_props.paint(canvas, size()); });
        canvas.restore();
    }

protected:
    // Layout reuses the dry computation, so a size measured in advance matches the real one.
    void performLayout() override { setSize(computeDryLayout(constraints())); }
    Size computeDryLayout(const BoxConstraints& c) override
    {
        Size wanted = m_props.size;
        // With a size of 50 by 30 and a maximum width of 300 the box becomes 300 by 30. Under an
        // unbounded width it keeps 50, since an infinite size cannot be laid out.
        if (m_props.fillWidth && std::isfinite(c.maxWidth))
            wanted.width = c.maxWidth;
        return c.constrain(wanted);
    }
    // The intrinsic sizes report the configured size even with fillWidth, because filling depends
    // on constraints that are not known here.
    double computeMinIntrinsicWidth(double) override { return m_props.size.width; }
    double computeMaxIntrinsicWidth(double) override { return m_props.size.width; }
    double computeMinIntrinsicHeight(double) override { return m_props.size.height; }
    double computeMaxIntrinsicHeight(double) override { return m_props.size.height; }
    // The whole box takes hits, including parts the painter leaves empty.
    bool hitTestSelf(Offset) override { return true; }

private:
    CupertinoPaintBoxProps m_props;
};

class CupertinoPaintBox final : public LeafRenderObjectView {
public:
    TK_VIEW_CLASS(CupertinoPaintBox)
    explicit CupertinoPaintBox(CupertinoPaintBoxProps props)
        : LeafRenderObjectView(nullptr)
        , m_props(std::move(props))
    {}
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override
    {
        return createConfigured<RenderCupertinoPaintBox>(*this, context);
    }
    void updateRenderObject(BuildContext&, RenderObject& object) const override
    {
        renderObjectAs<RenderCupertinoPaintBox>(object).configure(m_props);
    }

private:
    CupertinoPaintBoxProps m_props;
};

} // namespace

ViewPtr cupertinoPaintBox(CupertinoPaintBoxProps props)
{
    return std::make_shared<const CupertinoPaintBox>(std::move(props));
}

// The handlers capture copies of the callbacks, so they do not depend on props, which is gone when
// this returns. A disabled control gets a detector without handlers.
ViewPtr wrapCupertinoControl(CupertinoControlProps props)
{
    const bool enabled = props.enabled;
    GestureDetector::Props gestures{.child = props.child, .behavior = HitTestBehavior::opaque};
    if (enabled) {
        if (props.onTapDown) {
            const auto onTapDown = props.onTapDown;
            gestures.onTapDown = [onTapDown](const TapDownDetails& d) {
                guarded(u"a control's tap down"_qs, [&] { onTapDown(d); });
            };
        }
        if (props.onTapCancel) {
            const auto onTapCancel = props.onTapCancel;
            gestures.onTapCancel = [onTapCancel] {
                guarded(u"a control's tap cancel"_qs, onTapCancel);
            };
        }
        if (props.onActivate) {
            const auto onActivate = props.onActivate;
            gestures.onTap = [onActivate] { guarded(u"a control's tap"_qs, onActivate); };
        }
        // Dragging hinges on onDragUpdate: without it onDragStart and onDragEnd are not attached
        // either. With it, those two may be empty, so they are tested when called.
        if (props.onDragUpdate) {
            const auto start = props.onDragStart;
            const auto update = props.onDragUpdate;
            const auto end = props.onDragEnd;
            gestures.onHorizontalDragStart = [start](const DragStartDetails& d) {
                if (start)
                    guarded(u"a control's drag start"_qs, [&] { start(d); });
            };
            gestures.onHorizontalDragUpdate = [update](const DragUpdateDetails& d) {
                guarded(u"a control's drag"_qs, [&] { update(d); });
            };
            gestures.onHorizontalDragEnd = [end](const DragEndDetails& d) {
                if (end)
                    guarded(u"a control's drag end"_qs, [&] { end(d); });
            };
        }
    }
    ActionMap actions = props.actions;
    // Enter and Space run the same onActivate as a tap. The binding is added after the caller's
    // own actions.
    if (enabled && props.onActivate) {
        const auto activate = props.onActivate;
        actions.push_back(bindAction<ActivateIntent>([activate](const ActivateIntent&) {
            guarded(u"a control's activation"_qs, activate);
            return std::optional<quorl::Value>();
        }));
    }
    ViewPtr child = make<FocusableActionDetector>(
        {.enabled = enabled,
         .focusNode = props.focusNode,
         .autofocus = props.autofocus,
         .shortcuts = enabled ? props.shortcuts : std::vector<ShortcutBinding>{},
         .actions = std::move(actions),
         .onShowFocusHighlight = props.onShowFocusHighlight,
         .mouseCursor = enabled ? MouseCursor::click : MouseCursor::basic,
         .child = make<GestureDetector>(std::move(gestures))});
    // The enabled flag is set last, so it replaces whatever the caller put in its semantics.
    SemanticsProperties semantics = props.semantics;
    semantics.set(SemanticsFlag::enabled, enabled);
    return make<MergeSemantics>({.properties = semantics, .child = std::move(child)});
}

} // namespace tk
