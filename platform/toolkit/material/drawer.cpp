/*
 * Builds a drawer panel and the controller that slides it in from one side of the page. An
 * animation value from 0 (closed) to 1 (open) is the single source for the visible width and the
 * scrim's strength, and each change of it rebuilds the state. Taps on the scrim, Escape, drags and
 * the isDrawerOpen prop all act on that one value. A drag sets it directly and, on release, hands
 * over to the animation, which settles at one end. The owner's callback hears only of a settled
 * change between open and closed.
 */
#include "toolkit/material/drawer.h"

#include "toolkit/animation/animation_controller.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/semantics_views.h"
#include "toolkit/widgets/shortcuts.h"
#include "toolkit/widgets/stack_views.h"

#include <cmath>

namespace tk {

ViewPtr Drawer::build(BuildContext& context) const
{
    const ThemeData theme = Theme::of(context);
    // The drawer learns its side from the controller above it; used without one, it is shaped as a
    // start drawer.
    const auto* controller = context.findAncestorState<DrawerControllerState>();
    const bool atStart = !controller || controller->alignment() == DrawerAlignment::start;
    const bool ltr = Directionality::of(context) == TextDirection::ltr;
    // The corners on the side that faces the page are rounded.
    const Radius r = Radius::circular(m3::kDrawerRadius);
    // Equal exactly when the drawer is on the left: a start drawer in left-to-right text, or an
    // end drawer in right-to-left text (false == false).
    const bool roundRight = atStart == ltr;
    auto shape = m_props.shape
                     ? m_props.shape
                     : std::make_shared<const RoundedRectangleBorder>(
                           BorderSide::none(), roundRight ? BorderRadius::only({}, r, {}, r)
                                                          : BorderRadius::only(r, {}, r, {}));
    double width = m_props.width.value_or(m3::kDrawerWidth);
    if (!std::isfinite(width) || width < 0)
        width = m3::kDrawerWidth;
    // A drawer never reaches past the window.
    const double windowWidth = MediaQuery::sizeOf(context).width;
    // A window width of zero sets no limit, as it would leave the drawer with no width. Otherwise
    // a drawer of 500 in a window of 360 becomes 360.
    if (windowWidth > 0)
        width = std::min(width, windowWidth);
    ViewPtr surface = make<Material>(
        {.elevation = m_props.elevation.value_or(m3::kDrawerElevation),
         .color = m_props.backgroundColor.value_or(theme.colorScheme.surfaceContainerLow),
         .shadowColor = m_props.shadowColor.value_or(Color(0x00000000)),
         .surfaceTintColor = m_props.surfaceTintColor,
         .shape = shape,
         .clipBehavior = m_props.clipBehavior.value_or(Clip::hardEdge),
         .child = m_props.child});
    return make<Semantics>(
        {.properties = {.label = m_props.semanticLabel},
         .child = make<SizedBox>({.width = width, .height = kInfinity, .child = surface})});
}

namespace {

// Holds the animation, whether a drag is under way, and the last state told to the owner. The
// status alone cannot decide whether to show the drawer, because a drag can begin while it is
// still closed.
class DrawerControllerStateImpl final : public DrawerControllerState {
public:
    void initState() override
    {
        const DrawerController::Props& p = props();
        m_controller = std::make_unique<AnimationController>(
            *this, AnimationController::Options{.value = p.isDrawerOpen ? 1.0 : 0.0,
                                                .duration = m3::kDrawerSettleDuration});
        // The initial state counts as already reported, so a drawer that starts open does not call
        // the callback for it.
        m_reportedOpen = p.isDrawerOpen;
        // The build reads the animation value directly, so every tick has to trigger a rebuild.
        m_valueSub = m_controller->addListener([this] { setState(); });
        m_statusSub = m_controller->addStatusListener([this](AnimationStatus status) {
            if (status == AnimationStatus::completed)
                report(true);
            else if (status == AnimationStatus::dismissed)
                report(false);
        });
    }

    void didUpdateView(const View& old) override
    {
        // The old prop is compared with the new one, not with the current position. A parent that
        // rebuilds with the same value therefore does not undo what the user did by dragging or
        // tapping.
        const bool wasOpen = static_cast<const DrawerController&>(old).props().isDrawerOpen;
        if (wasOpen != props().isDrawerOpen)
            props().isDrawerOpen ? open() : close();
    }

    void dispose() override
    {
        // The listeners capture this state, so they are dropped before the controller goes.
        m_valueSub = {};
        m_statusSub = {};
        m_controller.reset();
    }

    void open() override { m_controller->forward(); }
    void close() override { m_controller->reverse(); }
    double position() const override { return m_controller->value(); }
    DrawerAlignment alignment() const override { return props().alignment; }

    ViewPtr build(BuildContext& context) override
    {
        const DrawerController::Props& p = props();
        // Kept for the drag handlers, which run without a context, and set before edgeStrip below
        // reads it through openingSign.
        m_direction = Directionality::of(context);
        // A drag from the edge starts at value 0. Counting it as not closed puts the drawer into
        // the tree at once, so that its real width can be measured while it moves.
        const bool closed = m_controller->status() == AnimationStatus::dismissed && !m_dragging;
        // The edge strip stays the last child while the drawer opens, so a drag that starts
        // there keeps its recogniser.
        std::vector<ViewPtr> layers;
        if (!closed)
            layers.push_back(
                draggable(openLayout(context), HitTestBehavior::deferToChild, u"open"_qs));
        if (p.enableOpenDragGesture || !closed)
            layers.push_back(edgeStrip(context));
        return make<Stack>({.fit = StackFit::expand, .children = std::move(layers)});
    }

private:
    const DrawerController::Props& props() const
    {
        return static_cast<const DrawerController&>(viewBase()).props();
    }
    bool atStart() const { return props().alignment == DrawerAlignment::start; }
    // +1 when a drag to the right opens the drawer, -1 when it closes it.
    double openingSign() const
    {
        const bool ltr = m_direction == TextDirection::ltr;
        return atStart() == ltr ? 1.0 : -1.0;
    }
    // True gives the edge the drawer is attached to, false the opposite one.
    AlignmentGeometry sideAlignment(bool drawerSide) const
    {
        const bool start = atStart() == drawerSide;
        return start ? AlignmentGeometry(AlignmentDirectional::centerStart())
                     : AlignmentGeometry(AlignmentDirectional::centerEnd());
    }

    ViewPtr edgeStrip(BuildContext& context) const
    {
        const EdgeInsets padding = MediaQuery::paddingOf(context);
        const bool leftSide = (openingSign() > 0);
        // The window padding on the drawer's side is added to the default so that the strip
        // reaches past it into the page. An edgeDragWidth from the props is used without this
        // addition.
        const double width = props().edgeDragWidth.value_or(
            m3::kDrawerEdgeDragWidth + (leftSide ? padding.left : padding.right));
        // The strip hears drags but lets pointers through to the page under it.
        return make<Align>({.alignment = sideAlignment(true),
                            .child = draggable(make<SizedBox>({.width = std::max(0.0, width),
                                                               .height = kInfinity}),
                                               HitTestBehavior::translucent, u"edge"_qs)});
    }

    // The name becomes a key that tells the two detectors apart. When the open layer is inserted
    // before the edge strip, the strip moves from first to second child, and the key lets it keep
    // its element and the drag in progress. A cancelled drag ends like one released at rest.
    ViewPtr draggable(ViewPtr child, HitTestBehavior behavior, const QString& name) const
    {
        auto* self = const_cast<DrawerControllerStateImpl*>(this);
        return make<GestureDetector>(
            {.key = std::make_shared<ValueKey>(quorl::Value(name)),
             .child = std::move(child),
             .behavior = behavior,
             .onHorizontalDragStart = [self](const DragStartDetails&) { self->dragStart(); },
             .onHorizontalDragUpdate =
                 [self](const DragUpdateDetails& d) {
                     self->dragUpdate(d.primaryDelta.value_or(0));
                 },
             .onHorizontalDragEnd =
                 [self](const DragEndDetails& d) { self->dragEnd(d.primaryVelocity.value_or(0)); },
             .onHorizontalDragCancel = [self] { self->dragEnd(0); }});
    }

    ViewPtr openLayout(BuildContext&) const
    {
        const DrawerController::Props& p = props();
        const double t = m_controller->value();
        const Color scrim = p.scrimColor.value_or(m3::kDrawerScrimColor);
        ViewPtr scrimView = make<GestureDetector>(
            {.child =
                 make<ColoredBox>({.color = scrim.withAlpha(int(std::lround(scrim.alpha() * t)))}),
             .behavior = HitTestBehavior::opaque,
             .onTap = [this] { m_controller->reverse(); }});
        // The inner Align is only t times as wide as the drawer: at t = 0.25 a drawer 300 wide
        // takes up 75. Its child is aligned to the side facing the page, so the rest hangs out
        // past the window's edge, and the drawer slides instead of being squeezed. The outer Align
        // holds the whole at the drawer's side.
        ViewPtr panel = make<Align>(
            {.alignment = sideAlignment(true),
             .child = make<Align>(
                 {.alignment = sideAlignment(false),
                  .widthFactor = t,
                  .child = make<RepaintBoundary>(
                      {.child = make<KeyedSubtree>({.key = m_drawerKey, .child = p.child})})})});
        // The open drawer takes the focus, so Escape closes it.
        return make<CallbackShortcuts>(
            {.bindings = {{SingleActivator(LogicalKeyboardKey::escape),
                           [this] { m_controller->reverse(); }}},
             .child = make<Focus>(
                 {.child = make<Stack>({.fit = StackFit::expand, .children = {scrimView, panel}}),
                  .autofocus = true,
                  .debugLabel = u"drawer"_qs})});
    }

    // The key sits inside the narrowing Align, so this is the drawer's full width and not the
    // visible part. The default covers the time before the first layout. Zero widths are skipped
    // because dragUpdate divides by the result.
    double drawerWidth() const
    {
        if (Element* element = currentElementOf(m_drawerKey)) {
            if (auto* box = dynamic_cast<RenderBox*>(element->findRenderObject());
                box && box->hasSize() && box->size().width > 0)
                return box->size().width;
        }
        return m3::kDrawerWidth;
    }

    void dragStart()
    {
        // Stops a running animation so that it does not pull against the finger; the drag goes on
        // from the current position.
        m_controller->stop();
        if (!m_dragging)
            setState([&] { m_dragging = true; });
    }

    void dragUpdate(double delta)
    {
        // Turns pixels into a fraction of the drawer: on the left, 30 pixels to the right over a
        // width of 300 add 0.1. From 0.95 that is clamped to 1.
        const double moved = openingSign() * delta / drawerWidth();
        m_controller->setValue(safeClamp(m_controller->value() + moved, 0, 1));
    }

    void dragEnd(double velocity)
    {
        if (m_dragging)
            setState([&] { m_dragging = false; });
        const double towardsOpen = openingSign() * velocity;
        // A fast enough release decides by direction, wherever the drawer is. A slower one goes to
        // the nearer end, with exactly 0.5 counting as open.
        if (std::abs(towardsOpen) >= m3::kDrawerMinFlingVelocity)
            towardsOpen > 0 ? open() : close();
        else if (m_controller->value() < 0.5)
            close();
        else
            open();
    }

    void report(bool opened)
    {
        // A drag that opens the drawer a little and lets it fall shut ends in the state last
        // reported, so the owner hears nothing.
        if (opened == m_reportedOpen)
            return;
        // Updated before the callback runs, so a call back into the controller already sees the
        // new state.
        m_reportedOpen = opened;
        if (const auto& callback = props().drawerCallback)
            guarded(u"the drawer callback"_qs, [&] { callback(opened); });
    }

    std::unique_ptr<AnimationController> m_controller;
    quorl::Subscription m_valueSub;
    quorl::Subscription m_statusSub;
    // Created once per state and kept across rebuilds, so the drawer's subtree keeps its identity
    // while open and can be found for measuring.
    KeyPtr m_drawerKey = std::make_shared<GlobalKey>(QStringLiteral("drawer"));
    TextDirection m_direction = TextDirection::ltr;
    bool m_dragging = false;
    bool m_reportedOpen = false;
};

} // namespace

std::unique_ptr<StateBase> DrawerController::createState() const
{
    return std::make_unique<DrawerControllerStateImpl>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Drawer)
TK_DEFINE_VIEW_FACTORY(tk::DrawerController)
