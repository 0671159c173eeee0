/*
 * Builds the app bar and lays out its toolbar. AppBarState::build settles each colour, size and
 * style, wraps the leading view, title and actions, and passes them to NavigationToolbar, which
 * tags those present with slot ids that ToolbarLayout uses to place them. The bottom view, top
 * padding and flexible space are then wrapped around the toolbar, with a Material outermost. The
 * state keeps the scaffold found in didChangeDependencies: it drives the scrolled-under elevation
 * and supplies the drawer buttons.
 */
#include "toolkit/material/app_bar.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/scaffold.h"
#include "toolkit/material/theme.h"
#include "toolkit/widgets/custom_multi_child_layout.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/localizations.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/stack_views.h"

namespace tk {

namespace {

// These ids tie the LayoutId tags set in NavigationToolbar::build to the lookups in ToolbarLayout,
// so both must use the same values.
enum ToolbarSlot { kToolbarLeading, kToolbarMiddle, kToolbarTrailing };

class ToolbarLayout final : public MultiChildLayoutDelegate {
public:
    ToolbarLayout(bool centerMiddle, double middleSpacing, TextDirection direction)
        : m_centerMiddle(centerMiddle)
        , m_middleSpacing(middleSpacing)
        , m_direction(direction)
    {}

    // The sides are laid out first because the middle view may only use the width they leave.
    // Positions are worked out from the reading start and mirrored for right-to-left text.
    void performLayout(MultiChildLayoutContext& context, Size size) const override
    {
        const bool ltr = m_direction == TextDirection::ltr;
        double leadingWidth = 0;
        if (context.hasChild(kToolbarLeading)) {
            // The height is tight and the width loose, so a side view fills the toolbar's height
            // but chooses its own width.
            const BoxConstraints c{0, size.width, size.height, size.height};
            leadingWidth = context.layoutChild(kToolbarLeading, c).width;
            context.positionChild(kToolbarLeading, {ltr ? 0 : size.width - leadingWidth, 0});
        }
        double trailingWidth = 0;
        if (context.hasChild(kToolbarTrailing)) {
            const BoxConstraints c{0, size.width, size.height, size.height};
            trailingWidth = context.layoutChild(kToolbarTrailing, c).width;
            context.positionChild(kToolbarTrailing, {ltr ? size.width - trailingWidth : 0, 0});
        }
        if (!context.hasChild(kToolbarMiddle))
            return;
        // A side that is absent or has no width still leaves one spacing at the edge. With a
        // spacing of 16, a leading view 56 wide gives a start of 72, and none gives 16.
        const double start = leadingWidth > 0 ? leadingWidth + m_middleSpacing : m_middleSpacing;
        const double end = trailingWidth > 0 ? trailingWidth + m_middleSpacing : m_middleSpacing;
        // Clamped so that wide sides in a narrow bar cannot produce a negative maximum width.
        const double maxWidth = std::max(0.0, size.width - start - end);
        const Size middle =
            context.layoutChild(kToolbarMiddle, BoxConstraints{0, maxWidth, 0, size.height});
        double x = start;
        if (m_centerMiddle) {
            // Centred in the whole bar, pushed aside only as far as the other two need.
            x = (size.width - middle.width) / 2;
            // In a bar 400 wide with start 72 and end 112, a middle view 200 wide would centre at
            // 100, but must end by 288, so x becomes 88. The outer max makes the start limit win
            // if both cannot hold.
            x = std::max(start, std::min(x, size.width - end - middle.width));
        }
        // Mirrors the distance from the start edge into a left coordinate: 88 in the example above
        // becomes 400 - 88 - 200 = 112.
        if (!ltr)
            x = size.width - x - middle.width;
        context.positionChild(kToolbarMiddle, {x, (size.height - middle.height) / 2});
    }

    // NavigationToolbar makes a new delegate at each build, so the values are compared rather than
    // the objects. A field added to the layout must be added here too.
    bool shouldRelayout(const MultiChildLayoutDelegate& old) const override
    {
        const auto& o = static_cast<const ToolbarLayout&>(old);
        return o.m_centerMiddle != m_centerMiddle || o.m_middleSpacing != m_middleSpacing ||
               o.m_direction != m_direction;
    }

private:
    bool m_centerMiddle;
    double m_middleSpacing;
    TextDirection m_direction;
};

class AppBarState final : public StateBase {
public:
    // May run again while the scaffold stays the same, in which case the subscription is kept. For
    // a different scaffold the old handle is dropped first, so none is held when there is no new
    // scaffold.
    void didChangeDependencies() override
    {
        ScaffoldState* scaffold = ScaffoldState::maybeOf(context());
        if (scaffold == m_scaffold)
            return;
        m_scaffold = scaffold;
        m_subscription = {};
        if (scaffold) {
            m_subscription = scaffold->scrolledUnder().addListener([this] { setState(); });
        }
    }

    // The listener captures this state, so its subscription must not outlast it.
    void dispose() override { m_subscription = {}; }

    ViewPtr build(BuildContext& context) override
    {
        const AppBar::Props& p = static_cast<const AppBar&>(viewBase()).props();
        const ThemeData theme = Theme::of(context);
        const ColorScheme& scheme = theme.colorScheme;
        // An explicit property wins, even when false. Outside a scaffold the value is false and
        // the bar stays at its resting elevation.
        const bool scrolledUnder =
            p.scrolledUnder.value_or(m_scaffold && m_scaffold->scrolledUnder().value());
        const Color background =
            p.backgroundColor.value_or(theme.appBarTheme.backgroundColor.value_or(scheme.surface));
        const Color foreground = p.foregroundColor.value_or(
            theme.appBarTheme.foregroundColor.value_or(scheme.onSurface));
        const double elevation =
            scrolledUnder ? p.scrolledUnderElevation.value_or(m3::kAppBarScrolledUnderElevation)
                          : p.elevation.value_or(m3::kAppBarElevation);
        const double toolbarHeight = p.toolbarHeight.value_or(m3::kToolbarHeight);

        const IconThemeData iconTheme =
            p.iconTheme.value_or(IconThemeData{.size = 24.0, .color = foreground});
        // Actions take the bar's iconTheme before their own default, so setting that one property
        // styles both sides. The defaults differ only in colour.
        const IconThemeData actionsIconTheme = p.actionsIconTheme.value_or(
            p.iconTheme.value_or(IconThemeData{.size = 24.0, .color = scheme.onSurfaceVariant}));

        ViewPtr leading = p.leading ? p.leading : impliedLeading(context, p);
        if (leading) {
            // Only the width is fixed here. ToolbarLayout forces the full toolbar height on this
            // slot, and the Center absorbs it so that the button is not stretched.
            leading = IconTheme::merge(
                iconTheme,
                make<ConstrainedBox>({.constraints = BoxConstraints::tightFor(
                                          p.leadingWidth.value_or(m3::kAppBarLeadingWidth), {}),
                                      .child = make<Center>({.child = leading})}));
        }

        ViewPtr title;
        if (p.title) {
            // The caller's style is merged last, so a colour in titleTextStyle overrides the
            // foreground colour.
            const TextStyle titleStyle =
                theme.textTheme.titleLarge.merge(TextStyle{.color = foreground})
                    .merge(p.titleTextStyle.value_or(TextStyle{}));
            title = DefaultTextStyle::merge({.style = titleStyle,
                                             .softWrap = false,
                                             .overflow = TextOverflow::ellipsis,
                                             .maxLines = 1,
                                             .child = p.title});
        }

        std::vector<ViewPtr> actions = p.actions;
        // The end drawer's button appears only when the caller gave no actions; a caller with
        // actions has to supply its own way to open that drawer.
        if (actions.empty() && m_scaffold && m_scaffold->hasEndDrawer() &&
            p.automaticallyImplyLeading)
            actions.push_back(menuButton(context, /*endDrawer=*/true));
        ViewPtr trailing;
        if (!actions.empty()) {
            trailing = IconTheme::merge(actionsIconTheme,
                                        make<Row>({.mainAxisSize = MainAxisSize::min,
                                                   .crossAxisAlignment = CrossAxisAlignment::center,
                                                   .children = std::move(actions)}));
        }

        // Counts the caller's actions, since the local list has been moved into the row. An
        // implied end drawer button therefore does not affect centring.
        const bool center = p.centerTitle.value_or(AppBar::centersTitleByDefault(p.actions.size()));
        ViewPtr toolbar = make<NavigationToolbar>(
            {.leading = leading,
             .middle = title,
             .trailing = trailing,
             .centerMiddle = center,
             .middleSpacing = p.titleSpacing.value_or(m3::kAppBarTitleSpacing)});
        // The title has its own text style deeper in the tree, so this one reaches the other
        // toolbar text. Here the foreground is merged last and overrides a colour in
        // toolbarTextStyle, the reverse of the title.
        toolbar = DefaultTextStyle::merge(
            {.style = p.toolbarTextStyle.value_or(theme.textTheme.bodyMedium)
                          .merge(TextStyle{.color = foreground}),
             .child = toolbar});
        if (p.toolbarOpacity < 1)
            toolbar = make<Opacity>({.opacity = std::max(0.0, p.toolbarOpacity), .child = toolbar});

        // Being flexible, the toolbar can give up height when the bar gets less than it prefers,
        // while the bottom view is not flexible. With height to spare, spaceBetween keeps the
        // toolbar at the top and the bottom view at the lower edge.
        std::vector<ViewPtr> column{make<Flexible>(
            {.child = make<ConstrainedBox>(
                 {.constraints = BoxConstraints{0, kInfinity, 0, toolbarHeight},
                  .child = make<SizedBox>({.height = toolbarHeight, .child = toolbar})})})};
        if (p.bottom) {
            ViewPtr bottom = p.bottom;
            if (p.bottomOpacity < 1)
                bottom =
                    make<Opacity>({.opacity = std::max(0.0, p.bottomOpacity), .child = bottom});
            column.push_back(bottom);
        }
        ViewPtr content = make<Column>(
            {.mainAxisAlignment = MainAxisAlignment::spaceBetween, .children = std::move(column)});
        // The padding goes inside the Material, so the background still extends behind the
        // window's top inset.
        if (p.primary) {
            const double top = MediaQuery::paddingOf(context).top;
            if (top > 0)
                content =
                    make<Padding>({.padding = EdgeInsets::only(0, top, 0, 0), .child = content});
        }
        // Wrapped after the padding so that the flexible space also covers the top inset, and
        // listed first so that it paints behind the content.
        if (p.flexibleSpace) {
            content = make<Stack>({.fit = StackFit::passthrough,
                                   .children = {Positioned::fill(p.flexibleSpace), content}});
        }
        return make<Material>({.elevation = elevation,
                               .color = background,
                               .shadowColor = p.shadowColor.value_or(Color(0x00000000)),
                               .surfaceTintColor = p.surfaceTintColor.value_or(scheme.surfaceTint),
                               .shape = p.shape,
                               .clipBehavior = p.clipBehavior.value_or(Clip::none),
                               .child = content});
    }

private:
    // A drawer takes precedence over going back. Null means no leading view, and the title then
    // starts one spacing from the edge.
    ViewPtr impliedLeading(BuildContext& context, const AppBar::Props& p)
    {
        if (!p.automaticallyImplyLeading)
            return nullptr;
        if (m_scaffold && m_scaffold->hasDrawer())
            return menuButton(context, /*endDrawer=*/false);
        NavigatorState* navigator = Navigator::maybeOf(context);
        if (navigator && navigator->canPop()) {
            return make<IconButton>(
                {.onPressed = [navigator] { navigator->maybePop(); },
                 .icon = make<Icon>({.icon = IconData::material(u"arrow_back"_qs)}),
                 .tooltip = Localizations::stringsOf(context).backButtonTooltip});
        }
        return nullptr;
    }

    // Requires a scaffold: both callers check m_scaffold first, and the callback uses the pointer
    // without a check. The callback holds its own copy of the pointer, not this state.
    ViewPtr menuButton(BuildContext& context, bool endDrawer)
    {
        ScaffoldState* scaffold = m_scaffold;
        return make<IconButton>(
            {.onPressed =
                 [scaffold, endDrawer] {
                     endDrawer ? scaffold->openEndDrawer() : scaffold->openDrawer();
                 },
             .icon = make<Icon>({.icon = IconData::material(u"menu"_qs)}),
             .tooltip = Localizations::stringsOf(context).openAppDrawerTooltip});
    }

    // Not owned. Null until didChangeDependencies finds a scaffold, and whenever the bar has none
    // above it.
    ScaffoldState* m_scaffold = nullptr;
    quorl::Subscription m_subscription;
};

} // namespace

std::unique_ptr<StateBase> AppBar::createState() const
{
    return std::make_unique<AppBarState>();
}

// Computed from the properties alone, so the toolbar height must use the same fallback as build. A
// bottom view that states no preferred size adds 0; one of 48 under a toolbar of 56 gives 104. The
// window's top padding is not included.
Size AppBar::preferredSize() const
{
    const double bottom =
        m_props.bottom ? preferredSizeOf(m_props.bottom).value_or(Size{}).height : 0;
    return {kInfinity, m_props.toolbarHeight.value_or(m3::kToolbarHeight) + bottom};
}

bool AppBar::centersTitleByDefault(std::size_t actionCount)
{
    const TargetPlatform platform = currentTargetPlatform();
    const bool apple = platform == TargetPlatform::iOS || platform == TargetPlatform::macOS;
    return apple && actionCount < 2;
}

// A view that is not given gets no child at all, which is what hasChild tests in the layout. The
// text direction is read here because the delegate receives no build context.
ViewPtr NavigationToolbar::build(BuildContext& context) const
{
    std::vector<ViewPtr> children;
    if (m_props.leading)
        children.push_back(make<LayoutId>({.id = kToolbarLeading, .child = m_props.leading}));
    if (m_props.middle)
        children.push_back(make<LayoutId>({.id = kToolbarMiddle, .child = m_props.middle}));
    if (m_props.trailing)
        children.push_back(make<LayoutId>({.id = kToolbarTrailing, .child = m_props.trailing}));
    return make<CustomMultiChildLayout>(
        {.delegate = std::make_shared<ToolbarLayout>(m_props.centerMiddle, m_props.middleSpacing,
                                                     Directionality::of(context)),
         .children = std::move(children)});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::AppBar)
TK_DEFINE_VIEW_FACTORY(tk::NavigationToolbar)
