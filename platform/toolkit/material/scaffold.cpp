/*
 * Arranges a screen's app bar, body, bottom bar, sheet, floating button and drawers, and keeps the
 * state they share. ScaffoldStateImpl::build() wraps each present part in a LayoutId and passes
 * the insets and options to a ScaffoldLayout, which measures the bars first and fits the rest
 * between them. Layout publishes the bar's top and the button's area through the geometry
 * notifier. Scroll notifications from the body update scrolledUnder, and the drawer controllers
 * report back through drawerChanged(), which keeps the open flags and calls the owner.
 */
#include "toolkit/material/scaffold.h"

#include "toolkit/material/drawer.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/notification.h"
#include "toolkit/widgets/preferred_size.h"
#include "toolkit/widgets/scroll_position.h"

namespace tk {

namespace {

int scaffoldSlotId(ScaffoldSlot slot)
{
    // build() gives each LayoutId the same plain conversion, so the ids used there and in
    // performLayout() must keep matching.
    return int(slot);
}

enum class FabSide { start, center, end };

FabSide fabSideOf(FloatingActionButtonLocation location)
{
    switch (location) {
    case FloatingActionButtonLocation::startFloat:
    case FloatingActionButtonLocation::miniStartFloat:
    case FloatingActionButtonLocation::startDocked:
        return FabSide::start;
    case FloatingActionButtonLocation::centerFloat:
    case FloatingActionButtonLocation::miniCenterFloat:
    case FloatingActionButtonLocation::centerDocked:
        return FabSide::center;
    default:
        // Covers the end locations, and also a location added later without a case of its own.
        return FabSide::end;
    }
}

bool isMiniFabLocation(FloatingActionButtonLocation location)
{
    return location == FloatingActionButtonLocation::miniStartFloat ||
           location == FloatingActionButtonLocation::miniCenterFloat ||
           location == FloatingActionButtonLocation::miniEndFloat;
}

bool isDockedFabLocation(FloatingActionButtonLocation location)
{
    return location == FloatingActionButtonLocation::startDocked ||
           location == FloatingActionButtonLocation::centerDocked ||
           location == FloatingActionButtonLocation::endDocked;
}

} // namespace

// ---- Layout ---------------------------------------------------------------------------------

ScaffoldLayout::ScaffoldLayout(Options options, std::shared_ptr<ScaffoldGeometryNotifier> geometry)
    : m_options(options)
    , m_geometry(std::move(geometry))
{}

bool ScaffoldLayout::shouldRelayout(const MultiChildLayoutDelegate& old) const
{
    // The cast is unchecked, so the delegate being replaced must be a ScaffoldLayout as well.
    const auto& other = static_cast<const ScaffoldLayout&>(old);
    // The notifier is compared by identity: a different one has received no geometry yet, so
    // layout must run to fill it even if the options are equal.
    return !(other.m_options == m_options) || other.m_geometry != m_geometry;
}

// Finds the button's top-left corner from its measured size. contentBottom is where the usable
// area ends above the bottom bar or inset, and a bottomSheetHeight of 0 means that no sheet pushes
// the button up.
Offset ScaffoldLayout::floatingActionButtonOffset(Size size, Size button, double contentBottom,
                                                  double bottomSheetHeight) const
{
    const FloatingActionButtonLocation location = m_options.floatingActionButtonLocation;
    const EdgeInsets& insets = m_options.minInsets;
    const double margin = m3::kFloatingActionButtonMargin;
    // A mini location keeps the button's centre where a regular button's centre would be.
    const double keyline =
        isMiniFabLocation(location) ? margin + m3::kFabSize / 2 - button.width / 2 : margin;
    // Same rule as the keyline, for the vertical: adding half the button's height gives margin +
    // kFabSize / 2 whatever the button measures.
    const double keylineY =
        isMiniFabLocation(location) ? margin + m3::kFabSize / 2 - button.height / 2 : margin;

    FabSide side = fabSideOf(location);
    // Start and end follow the reading direction while the insets below are physical left and
    // right, so the side is swapped before x is worked out. The centre stays as it is.
    if (m_options.textDirection == TextDirection::rtl && side != FabSide::center)
        side = side == FabSide::start ? FabSide::end : FabSide::start;
    double x = 0;
    switch (side) {
    case FabSide::start:
        x = insets.left + keyline;
        break;
    case FabSide::center:
        x = (size.width - button.width) / 2;
        break;
    case FabSide::end:
        x = size.width - insets.right - keyline - button.width;
        break;
    }

    double y = 0;
    if (isDockedFabLocation(location)) {
        // Astride the top edge of the bottom bar.
        y = contentBottom - button.height / 2;
        if (bottomSheetHeight > 0)
            y = std::min(y, contentBottom - bottomSheetHeight - button.height / 2);
        // Without a bar or inset, half the button would hang below the scaffold: at height 800 a
        // 56 high button would get 772, and this holds it at 744.
        y = std::min(y, size.height - button.height);
    } else {
        // Floating keeps the whole button and its margin above contentBottom.
        y = contentBottom - keylineY - button.height;
        // With a sheet the button sits astride its top edge unless it is already higher. With
        // contentBottom 720, a sheet of 200 and a 56 high button, y is at most 492.
        if (bottomSheetHeight > 0)
            y = std::min(y, contentBottom - bottomSheetHeight - button.height / 2);
    }
    return {x, y};
}

// The order of the steps matters: the bars give the space left for the body and the sheet, and the
// button needs the sheet's height. An absent part is skipped and counts as height 0.
void ScaffoldLayout::performLayout(MultiChildLayoutContext& context, Size size) const
{
    const BoxConstraints loose = BoxConstraints::loose(size);
    // Bars must take the full width but choose their own height, up to that of the scaffold.
    const BoxConstraints fullWidth{size.width, size.width, 0, size.height};
    ScaffoldGeometry geometry;

    double contentTop = 0;
    if (context.hasChild(scaffoldSlotId(ScaffoldSlot::appBar))) {
        const double height =
            context.layoutChild(scaffoldSlotId(ScaffoldSlot::appBar), fullWidth).height;
        // The app bar is laid out either way; extending the body behind it merely moves the body's
        // top to 0.
        contentTop = m_options.extendBodyBehindAppBar ? 0 : height;
        context.positionChild(scaffoldSlotId(ScaffoldSlot::appBar), {0, 0});
    }

    double bottomWidgetsHeight = 0;
    if (context.hasChild(scaffoldSlotId(ScaffoldSlot::bottomNavigationBar))) {
        bottomWidgetsHeight =
            context.layoutChild(scaffoldSlotId(ScaffoldSlot::bottomNavigationBar), fullWidth)
                .height;
        // A bar taller than the scaffold starts at 0 rather than above it.
        const double top = std::max(0.0, size.height - bottomWidgetsHeight);
        context.positionChild(scaffoldSlotId(ScaffoldSlot::bottomNavigationBar), {0, top});
        geometry.bottomNavigationBarTop = top;
    }
    // The larger of inset and bar counts, not their sum, since both are measured from the bottom
    // edge. At height 800, an inset of 300 and a bar of 80 give 500; the bar itself stays at 720.
    const double contentBottom =
        std::max(0.0, size.height - std::max(m_options.minInsets.bottom, bottomWidgetsHeight));

    if (context.hasChild(scaffoldSlotId(ScaffoldSlot::body))) {
        // Bars that together exceed the height leave the body 0 rather than a negative maximum.
        double bodyMaxHeight = std::max(0.0, contentBottom - contentTop);
        // Without insets, at height 800 with an app bar of 56 and a bottom bar of 80, the body may
        // be 664 high, and 744 when extended behind the bottom bar.
        if (m_options.extendBody)
            bodyMaxHeight =
                std::max(0.0, size.height - contentTop -
                                  (bottomWidgetsHeight > 0 ? 0 : m_options.minInsets.bottom));
        context.layoutChild(scaffoldSlotId(ScaffoldSlot::body),
                            BoxConstraints{0, size.width, 0, bodyMaxHeight});
        context.positionChild(scaffoldSlotId(ScaffoldSlot::body), {0, contentTop});
    }

    double bottomSheetHeight = 0;
    if (context.hasChild(scaffoldSlotId(ScaffoldSlot::bottomSheet))) {
        // The sheet is kept between the bars even if the body extends behind them. It may be
        // narrower than the scaffold, and is then centred: 300 in 400 starts at 50.
        const double maxHeight = std::max(0.0, contentBottom - contentTop);
        const Size sheet = context.layoutChild(scaffoldSlotId(ScaffoldSlot::bottomSheet),
                                               BoxConstraints{0, size.width, 0, maxHeight});
        bottomSheetHeight = sheet.height;
        context.positionChild(scaffoldSlotId(ScaffoldSlot::bottomSheet),
                              {(size.width - sheet.width) / 2, contentBottom - sheet.height});
    }

    if (context.hasChild(scaffoldSlotId(ScaffoldSlot::floatingActionButton))) {
        const Size button =
            context.layoutChild(scaffoldSlotId(ScaffoldSlot::floatingActionButton), loose);
        // The button is measured before it is placed, because the centre, end and mini positions
        // depend on its size.
        const Offset at =
            floatingActionButtonOffset(size, button, contentBottom, bottomSheetHeight);
        context.positionChild(scaffoldSlotId(ScaffoldSlot::floatingActionButton), at);
        geometry.floatingActionButtonArea = Rect::fromOffsetAndSize(at, button);
    }

    for (ScaffoldSlot drawer : {ScaffoldSlot::drawer, ScaffoldSlot::endDrawer}) {
        if (context.hasChild(scaffoldSlotId(drawer))) {
            // A drawer's controller gets the whole scaffold, as its slot is not tied to the space
            // between the bars.
            context.layoutChild(scaffoldSlotId(drawer), BoxConstraints::tight(size));
            context.positionChild(scaffoldSlotId(drawer), {0, 0});
        }
    }
    // Published once, after the last part is placed, so a listener gets the bar's top and the
    // button's area from the same pass. The value starts fresh each time, so a part that has been
    // removed leaves no old geometry behind.
    if (m_geometry)
        m_geometry->setValue(geometry);
}

// ---- State ----------------------------------------------------------------------------------

ScaffoldState* ScaffoldState::maybeOf(BuildContext& context)
{
    return context.findAncestorState<ScaffoldState>();
}

bool ScaffoldState::hasAppBar() const
{
    return scaffoldProps().appBar != nullptr;
}

bool ScaffoldState::hasDrawer() const
{
    return scaffoldProps().drawer != nullptr;
}

bool ScaffoldState::hasEndDrawer() const
{
    return scaffoldProps().endDrawer != nullptr;
}

namespace {

class ScaffoldStateImpl final : public ScaffoldState {
public:
    bool isDrawerOpen() const override { return m_drawerOpen; }
    bool isEndDrawerOpen() const override { return m_endDrawerOpen; }
    void openDrawer() override
    {
        // Closing the other side first keeps both drawers from being asked to stay open. This
        // happens even when there is no start drawer to open.
        if (m_endDrawerOpen)
            closeEndDrawer();
        // The state is looked up by its key at the moment of the call; when the lookup finds none,
        // the request has no effect. The open flag is not touched here but in drawerChanged().
        if (auto* drawer = currentStateOf<DrawerControllerState>(m_drawerKey))
            drawer->open();
    }
    void openEndDrawer() override
    {
        if (m_drawerOpen)
            closeDrawer();
        if (auto* drawer = currentStateOf<DrawerControllerState>(m_endDrawerKey))
            drawer->open();
    }
    void closeDrawer() override
    {
        if (auto* drawer = currentStateOf<DrawerControllerState>(m_drawerKey))
            drawer->close();
    }
    void closeEndDrawer() override
    {
        if (auto* drawer = currentStateOf<DrawerControllerState>(m_endDrawerKey))
            drawer->close();
    }
    const std::shared_ptr<ScaffoldGeometryNotifier>& geometry() const override
    {
        return m_geometry;
    }
    quorl::ValueNotifier<bool>& scrolledUnder() override { return m_scrolledUnder; }

    ViewPtr build(BuildContext& context) override
    {
        const Scaffold::Props& p = scaffoldProps();
        const ThemeData theme = Theme::of(context);
        const MediaQueryData* media = MediaQuery::maybeOf(context);
        // Without a MediaQuery above, default-constructed data stands in, so the scaffold does not
        // require one.
        const MediaQueryData mediaData = media ? *media : MediaQueryData{};
        EdgeInsets minInsets = mediaData.padding;
        // The window's bottom padding is replaced, not added to: the bottom inset is the view
        // inset when the scaffold is to resize, otherwise 0.
        minInsets.bottom = p.resizeToAvoidBottomInset ? mediaData.viewInsets.bottom : 0;

        std::vector<ViewPtr> children;
        // Null parts are dropped here, which is what makes hasChild() false for their slots in
        // performLayout().
        const auto add = [&](ScaffoldSlot slot, ViewPtr child) {
            if (child)
                children.push_back(make<LayoutId>({.id = int(slot), .child = std::move(child)}));
        };
        add(ScaffoldSlot::body, body(mediaData));
        add(ScaffoldSlot::appBar, appBar(mediaData));
        add(ScaffoldSlot::bottomNavigationBar, p.bottomNavigationBar);
        add(ScaffoldSlot::bottomSheet, p.bottomSheet);
        add(ScaffoldSlot::floatingActionButton, p.floatingActionButton);
        add(ScaffoldSlot::drawer, drawer(DrawerAlignment::start));
        add(ScaffoldSlot::endDrawer, drawer(DrawerAlignment::end));

        // A new delegate is made on each build, but shouldRelayout() compares its options and
        // notifier, so an unchanged rebuild asks for no relayout.
        auto layout = std::make_shared<ScaffoldLayout>(
            ScaffoldLayout::Options{.minInsets = minInsets,
                                    .textDirection = Directionality::of(context),
                                    .floatingActionButtonLocation = p.floatingActionButtonLocation,
                                    .extendBody = p.extendBody,
                                    .extendBodyBehindAppBar = p.extendBodyBehindAppBar},
            m_geometry);
        return make<Material>(
            {.color = p.backgroundColor.value_or(theme.scaffoldBackgroundColor),
             .child = make<CustomMultiChildLayout>(
                 {.delegate = std::move(layout), .children = std::move(children)})});
    }

private:
    ViewPtr body(const MediaQueryData& media)
    {
        const Scaffold::Props& p = scaffoldProps();
        if (!p.body)
            return nullptr;
        // The app bar takes the window's top padding; the body does not pad for it again.
        MediaQueryData data = media;
        // With the body behind the app bar the top padding is kept, so the body can still tell how
        // much of its top is covered by the window.
        if (p.appBar && !p.extendBodyBehindAppBar)
            data.padding.top = 0;
        // The listener wraps the body alone, so scrolling inside a drawer or a sheet does not
        // reach onNotification() through it.
        return make<NotificationListener>(
            {.onNotification = [this](const Notification& n) { return onNotification(n); },
             .child = make<MediaQuery>({.data = data, .child = p.body})});
    }

    ViewPtr appBar(const MediaQueryData& media) const
    {
        const Scaffold::Props& p = scaffoldProps();
        if (!p.appBar)
            return nullptr;
        // Only a primary app bar grows by the window's top padding. A preferred height of 56 with
        // a padding of 24 allows up to 80.
        const double topPadding = p.primary ? media.padding.top : 0;
        if (const std::optional<Size> preferred = preferredSizeOf(p.appBar)) {
            return make<ConstrainedBox>(
                {.constraints = BoxConstraints{0, kInfinity, 0, preferred->height + topPadding},
                 .child = p.appBar});
        }
        // An app bar that states no preferred size gets exactly the standard toolbar height plus
        // the padding, where the branch above merely sets a maximum.
        return make<SizedBox>({.height = m3::kToolbarHeight + topPadding, .child = p.appBar});
    }

    ViewPtr drawer(DrawerAlignment alignment)
    {
        const Scaffold::Props& p = scaffoldProps();
        const bool atStart = alignment == DrawerAlignment::start;
        const ViewPtr& child = atStart ? p.drawer : p.endDrawer;
        if (!child)
            return nullptr;
        // The two keys are fields of this state, so a rebuild hands each controller the same key
        // and open() and close() can find it. atStart is captured to tell drawerChanged() which
        // flag and callback to use.
        return make<DrawerController>(
            {.key = atStart ? m_drawerKey : m_endDrawerKey,
             .alignment = alignment,
             .scrimColor = p.drawerScrimColor,
             .edgeDragWidth = p.drawerEdgeDragWidth,
             .enableOpenDragGesture =
                 atStart ? p.drawerEnableOpenDragGesture : p.endDrawerEnableOpenDragGesture,
             .drawerCallback = [this, atStart](bool opened) { drawerChanged(atStart, opened); },
             .child = child});
    }

    void drawerChanged(bool atStart, bool opened)
    {
        (atStart ? m_drawerOpen : m_endDrawerOpen) = opened;
        const Scaffold::Props& p = scaffoldProps();
        const auto& callback = atStart ? p.onDrawerChanged : p.onEndDrawerChanged;
        // Runs after the flag is stored, so a callback that asks isDrawerOpen() or
        // isEndDrawerOpen() gets the new answer.
        if (callback)
            callback(opened);
    }

    bool onNotification(const Notification& n)
    {
        const auto* scroll = dynamic_cast<const ScrollNotification*>(&n);
        // A scroll view nested in another one has a greater depth and does not count.
        if (!scroll || scroll->depth != 0)
            return false;
        const ScrollMetrics& m = scroll->metrics;
        // The flag tells whether content lies hidden above the visible part. Scrolling down, that
        // is the extent before the position; in an upward list, which starts at the bottom, it is
        // the extent after it. Sideways scrolling leaves the flag as it was.
        if (m.axisDirection == AxisDirection::down)
            m_scrolledUnder.setValue(m.extentBefore() > 0);
        else if (m.axisDirection == AxisDirection::up)
            m_scrolledUnder.setValue(m.extentAfter() > 0);
        return false;
    }

    // Shared with each ScaffoldLayout that build() makes, so listeners can stay on one notifier
    // while the delegates come and go.
    std::shared_ptr<ScaffoldGeometryNotifier> m_geometry =
        std::make_shared<ScaffoldGeometryNotifier>();
    quorl::ValueNotifier<bool> m_scrolledUnder{false};
    KeyPtr m_drawerKey = std::make_shared<GlobalKey>(QStringLiteral("scaffold drawer"));
    KeyPtr m_endDrawerKey = std::make_shared<GlobalKey>(QStringLiteral("scaffold end drawer"));
    bool m_drawerOpen = false;
    bool m_endDrawerOpen = false;
};

} // namespace

std::unique_ptr<StateBase> Scaffold::createState() const
{
    return std::make_unique<ScaffoldStateImpl>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Scaffold)
