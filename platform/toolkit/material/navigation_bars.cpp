/*
 * Builds the bottom bar, the navigation bar and the side rail from their properties, the theme and
 * the media padding. None of them stores the selection: a tap calls the owner's callback with the
 * item's index, and the look changes when the owner supplies a new index. Each state keeps just a
 * guard that brings a bad index into range and reports it once. Shared helpers add the tap target,
 * tooltip and selection indicator, and each bar arranges the resulting items in its own row or
 * column on a Material.
 */
#include "toolkit/material/navigation_bars.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/material/elevation.h"
#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/semantics_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <cmath>

namespace tk {

// Brings the index into range instead of failing, so a bar given a stale index still draws. With 3
// items, 7 becomes 2 and -1 becomes 0. The correction is for display only; the owner's value is
// left alone.
int SelectedIndexGuard::clamp(int index, int count, const char* owner)
{
    // Zero is returned for an empty list too, although no item has that index, so callers check
    // the count before using the result to look one up.
    if (count <= 0)
        return 0;
    const int clamped = std::max(0, std::min(index, count - 1));
    // The flag lives as long as the guard, so a bar that rebuilds often with the same bad index
    // reports it once and not at every build.
    if (clamped != index && !m_reported) {
        m_reported = true;
        reportIssue(IssueKind::Layout, QString::fromLatin1(owner) + u" was given the index "_qs +
                                           QString::number(index) + u" for "_qs +
                                           QString::number(count) + u" items; item "_qs +
                                           QString::number(clamped) + u" is selected"_qs);
    }
    return clamped;
}

namespace {

// Turns an absent view into one of zero size, so that layouts can take it as an ordinary child.
ViewPtr navItemOrEmpty(const ViewPtr& view)
{
    return view ? view : SizedBox::shrink();
}

ViewPtr navWithTooltip(const std::optional<QString>& tooltip, ViewPtr child)
{
    // An empty message counts as none, so no blank tooltip can pop up.
    if (!tooltip || tooltip->isEmpty())
        return child;
    return make<Tooltip>({.message = *tooltip, .child = std::move(child)});
}

// A tap target over `child` that reports `index`, with ink on the bar's Material.
ViewPtr navTappable(const std::function<void(int)>& onTap, int index, bool enabled, bool selected,
                    ViewPtr child, std::optional<BorderRadius> radius = {})
{
    // Stays empty when there is no callback or the item is disabled, which leaves the ink response
    // without a tap action. Otherwise the closure holds its own copies of the callback and index
    // and does not depend on the properties it was built from.
    std::function<void()> tap;
    if (onTap && enabled)
        tap = [onTap, index] { onTap(index); };
    // Tells assistive technology that this is a button and whether it is the current one, which
    // sighted users read from colour and indicator.
    SemanticsProperties semantics;
    semantics.set(SemanticsFlag::selected, selected);
    semantics.set(SemanticsFlag::button, true);
    // The ink is contained in the item's rectangle, so the feedback covers the same area that
    // takes the tap.
    return make<Semantics>({.properties = semantics,
                            .child = make<InkResponse>({.child = std::move(child),
                                                        .onTap = std::move(tap),
                                                        .containedInkWell = true,
                                                        .highlightShape = InkShape::Kind::rectangle,
                                                        .borderRadius = radius})});
}

// ---- BottomNavigationBar ------------------------------------------------------------------

class BottomNavigationBarState final : public StateBase {
public:
    ViewPtr build(BuildContext& context) override
    {
        // The cast relies on BottomNavigationBar::createState being what creates this state; the
        // other two bars pair up in the same way.
        const auto& bar = static_cast<const BottomNavigationBar&>(viewBase());
        const BottomNavigationBar::Props& p = bar.props();
        const ThemeData theme = Theme::of(context);
        const ColorScheme& scheme = theme.colorScheme;
        const int count = int(p.items.size());
        const int selected = m_guard.clamp(p.currentIndex, count, "BottomNavigationBar");
        const bool shifting = bar.effectiveType() == BottomNavigationBarType::shifting;

        Color background = p.backgroundColor.value_or(scheme.surfaceContainer);
        // A shifting bar takes its colour from the selected item, then from the bar, then from the
        // scheme's primary. The count check matters because the guard returns 0 for an empty bar,
        // where there is no item 0 to read.
        if (shifting && count > 0)
            background = p.items[std::size_t(selected)].backgroundColor.value_or(
                p.backgroundColor.value_or(scheme.primary));
        // The defaults follow the background: a shifting bar is primary by default and needs the
        // colours meant to be read on it, while a fixed bar lies on a neutral surface and can use
        // primary itself as the accent.
        const Color selectedColor =
            p.selectedItemColor.value_or(shifting ? scheme.onPrimary : scheme.primary);
        const Color unselectedColor = p.unselectedItemColor.value_or(
            shifting ? scheme.onPrimary.withOpacity(0.7) : scheme.onSurfaceVariant);
        const bool showSelected = p.showSelectedLabels.value_or(true);
        // A shifting bar labels only its selected item unless told otherwise; a fixed one labels
        // them all.
        const bool showUnselected = p.showUnselectedLabels.value_or(!shifting);

        std::vector<ViewPtr> items;
        for (int i = 0; i < count; ++i) {
            const BottomNavigationBarItem& item = p.items[std::size_t(i)];
            const bool isSelected = i == selected;
            const Color color = isSelected ? selectedColor : unselectedColor;
            const bool showLabel = isSelected ? showSelected : showUnselected;
            const double fontSize = isSelected ? p.selectedFontSize : p.unselectedFontSize;
            // Later merges win: the theme's text style first, then this item's colour and size,
            // then the caller's label style. A caller's style that sets a colour therefore
            // overrides the selected or unselected colour for the label but not for the icon.
            TextStyle labelStyle =
                theme.textTheme.bodySmall.merge(TextStyle{.color = color, .fontSize = fontSize});
            if (const auto& own = isSelected ? p.selectedLabelStyle : p.unselectedLabelStyle)
                labelStyle = labelStyle.merge(*own);
            // Size and colour reach the icon through the icon theme, so an item's icon view need
            // not know whether it is selected. An item without an active icon keeps its normal one
            // when selected.
            std::vector<ViewPtr> column{IconTheme::merge(
                IconThemeData{.size = p.iconSize, .color = color},
                navItemOrEmpty(isSelected && item.activeIcon ? item.activeIcon : item.icon))};
            if (showLabel)
                column.push_back(make<Text>({.data = item.label,
                                             .style = labelStyle,
                                             .overflow = TextOverflow::ellipsis,
                                             .maxLines = 1}));
            ViewPtr content = make<Column>(
                {.mainAxisAlignment = MainAxisAlignment::center, .children = std::move(column)});
            // The infinite height is limited by the row to the bar's height, so the whole strip
            // above and below the icon takes taps too, not just the content. The tooltip goes
            // outside the tap target and covers the same area.
            content = navWithTooltip(
                item.tooltip, navTappable(p.onTap, i, true, isSelected,
                                          make<SizedBox>({.height = kInfinity, .child = content})));
            // Flex factors are whole numbers, so both sides are doubled to let a selected factor
            // with a half survive. A factor of 1.5, for example, would become 3 against 2 for each
            // other item: with four items the selected one would get 3 of 9 parts, a third of the
            // width.
            const int flex =
                shifting && isSelected
                    ? int(std::lround(m3::kBottomNavigationBarShiftingSelectedFlex * 2))
                    : 2;
            // Expanded has to be the outermost wrapper, since the row reads the flex from its
            // direct children.
            items.push_back(make<Expanded>({.flex = flex, .child = content}));
        }
        // The inset is added inside the Material, so the bar's colour continues under the system's
        // area while the items stay above it. An inset of 34 makes the bar 34 taller instead of
        // squeezing the items.
        const double bottomInset = MediaQuery::paddingOf(context).bottom;
        return make<Material>(
            {.elevation = p.elevation.value_or(m3::kBottomNavigationBarElevation),
             .color = background,
             .shadowColor = scheme.shadow,
             .child = make<Padding>(
                 {.padding = EdgeInsets::only(0, 0, 0, bottomInset),
                  .child = make<SizedBox>({.height = m3::kBottomNavigationBarHeight,
                                           .child = make<Row>({.children = std::move(items)})})})});
    }

private:
    // Kept in the state and not made in build, so that the report-once flag outlives rebuilds.
    SelectedIndexGuard m_guard;
};

// ---- NavigationBar ------------------------------------------------------------------------

// The pill behind a selected icon, fading in when its destination becomes selected.
ViewPtr navIndicator(bool selected, Color color, double width, double height,
                     quorl::Duration duration)
{
    // The pill is in the tree even when unselected, at zero opacity, so that it can fade both in
    // and out. A radius of half the height rounds the ends completely: a height of 32 gives 16.
    return make<AnimatedOpacity>(
        {.opacity = selected ? 1.0 : 0.0,
         .child = make<Container>(
             {.decoration = BoxDecoration::make(
                  {.color = color, .borderRadius = BorderRadius::circular(height / 2)}),
              .width = width,
              .height = height}),
         .animation = {.duration = duration}});
}

ViewPtr navIconWithIndicator(ViewPtr icon, bool selected, bool useIndicator, Color indicatorColor,
                             double width, double height, quorl::Duration duration)
{
    // The indicator goes in first, so the icon paints over it. The box has the indicator's size
    // even when none is used, so turning it off does not move the icon or the label.
    std::vector<ViewPtr> layers;
    if (useIndicator)
        layers.push_back(navIndicator(selected, indicatorColor, width, height, duration));
    layers.push_back(navItemOrEmpty(std::move(icon)));
    return make<SizedBox>(
        {.width = width,
         .height = height,
         .child = make<Stack>({.alignment = Alignment::center(), .children = std::move(layers)})});
}

class NavigationBarState final : public StateBase {
public:
    ViewPtr build(BuildContext& context) override
    {
        const NavigationBar::Props& p = static_cast<const NavigationBar&>(viewBase()).props();
        const ThemeData theme = Theme::of(context);
        const ColorScheme& scheme = theme.colorScheme;
        const int count = int(p.destinations.size());
        const int selected = m_guard.clamp(p.selectedIndex, count, "NavigationBar");
        const quorl::Duration duration =
            p.animationDuration.value_or(m3::kNavigationBarAnimationDuration);
        // The bar's own property wins over the navigation bar theme, and the colour scheme fills
        // in when neither sets one.
        const Color indicatorColor = p.indicatorColor.value_or(
            theme.navigationBarTheme.indicatorColor.value_or(scheme.secondaryContainer));

        std::vector<ViewPtr> items;
        for (int i = 0; i < count; ++i) {
            const NavigationDestination& d = p.destinations[std::size_t(i)];
            const bool isSelected = i == selected;
            // Disabled is tested before selected, so a destination that is both shows the faded
            // icon colour, though its indicator is still drawn.
            const Color iconColor = !d.enabled
                                        ? scheme.onSurface.withOpacity(m3::kDisabledContentOpacity)
                                    : isSelected ? scheme.onSecondaryContainer
                                                 : scheme.onSurfaceVariant;
            ViewPtr icon = IconTheme::merge(
                IconThemeData{.size = m3::kNavigationBarIconSize, .color = iconColor},
                isSelected && d.selectedIcon ? d.selectedIcon : d.icon);
            std::vector<ViewPtr> column{navIconWithIndicator(
                icon, isSelected, true, indicatorColor, m3::kNavigationBarIndicatorWidth,
                m3::kNavigationBarIndicatorHeight, duration)};
            // Any behaviour other than these two hides the labels. Because the column is centred,
            // an icon without a label sits in the middle of the bar and moves up when its label
            // appears.
            const bool showLabel =
                p.labelBehavior == NavigationDestinationLabelBehavior::alwaysShow ||
                (p.labelBehavior == NavigationDestinationLabelBehavior::onlyShowSelected &&
                 isSelected);
            if (showLabel) {
                const Color labelColor =
                    !d.enabled   ? scheme.onSurface.withOpacity(m3::kDisabledContentOpacity)
                    : isSelected ? scheme.onSurface
                                 : scheme.onSurfaceVariant;
                column.push_back(make<SizedBox>({.height = m3::kNavigationBarLabelGap}));
                column.push_back(make<Text>(
                    {.data = d.label,
                     .style = theme.textTheme.labelMedium.merge(TextStyle{.color = labelColor}),
                     .overflow = TextOverflow::ellipsis,
                     .maxLines = 1}));
            }
            ViewPtr content = make<Column>(
                {.mainAxisAlignment = MainAxisAlignment::center, .children = std::move(column)});
            // The destination's enabled flag decides whether the tap action exists; the stretched
            // box makes the full height of the bar respond.
            content = navTappable(p.onDestinationSelected, i, d.enabled, isSelected,
                                  make<SizedBox>({.height = kInfinity, .child = content}));
            // Since the tooltip wraps the tap target from outside, a disabled destination can
            // still explain itself.
            items.push_back(make<Expanded>({.child = navWithTooltip(d.tooltip, content)}));
        }
        const double bottomInset = MediaQuery::paddingOf(context).bottom;
        // The shadow is transparent unless the caller gives a colour, so raising the elevation
        // alone casts no visible shadow. A height from the caller excludes the bottom inset: 80
        // with an inset of 24 takes up 104.
        return make<Material>(
            {.elevation = p.elevation.value_or(m3::kNavigationBarElevation),
             .color = p.backgroundColor.value_or(
                 theme.navigationBarTheme.backgroundColor.value_or(scheme.surfaceContainer)),
             .shadowColor = p.shadowColor.value_or(Color(0x00000000)),
             .surfaceTintColor = p.surfaceTintColor,
             .child = make<Padding>(
                 {.padding = EdgeInsets::only(0, 0, 0, bottomInset),
                  .child = make<SizedBox>({.height = p.height.value_or(m3::kNavigationBarHeight),
                                           .child = make<Row>({.children = std::move(items)})})})});
    }

private:
    SelectedIndexGuard m_guard;
};

// ---- NavigationRail -----------------------------------------------------------------------

class NavigationRailState final : public StateBase {
public:
    ViewPtr build(BuildContext& context) override
    {
        const NavigationRail::Props& p = static_cast<const NavigationRail&>(viewBase()).props();
        const ThemeData theme = Theme::of(context);
        const ColorScheme& scheme = theme.colorScheme;
        const int count = int(p.destinations.size());
        // Unlike the two bars, a rail may have nothing selected. The guard is consulted only when
        // there is both an index and a destination, so having no selection is not reported as a
        // mistake.
        std::optional<int> selected;
        if (p.selectedIndex && count > 0)
            selected = m_guard.clamp(*p.selectedIndex, count, "NavigationRail");
        const double minWidth = p.minWidth.value_or(m3::kNavigationRailMinWidth);
        // An extended rail is never narrower than a collapsed one: with a minimum of 72 and an
        // extended minimum of 256 it is 256 wide, but with a minimum of 300 it is 300.
        const double width =
            p.extended ? std::max(minWidth,
                                  p.minExtendedWidth.value_or(m3::kNavigationRailMinExtendedWidth))
                       : minWidth;
        const Color indicatorColor = p.indicatorColor.value_or(scheme.secondaryContainer);
        // The caller's theme is merged over the defaults, so it can change just the size, say, and
        // keep the default colour. The label styles below are layered the same way. All four are
        // worked out once, before the loop, as they are the same for every destination.
        const IconThemeData selectedIcons =
            IconThemeData{.size = m3::kNavigationRailIconSize, .color = scheme.onSecondaryContainer}
                .merge(p.selectedIconTheme.value_or(IconThemeData{}));
        const IconThemeData unselectedIcons =
            IconThemeData{.size = m3::kNavigationRailIconSize, .color = scheme.onSurfaceVariant}
                .merge(p.unselectedIconTheme.value_or(IconThemeData{}));
        const TextStyle selectedLabel =
            theme.textTheme.labelMedium.merge(TextStyle{.color = scheme.onSurface})
                .merge(p.selectedLabelTextStyle.value_or(TextStyle{}));
        const TextStyle unselectedLabel =
            theme.textTheme.labelMedium.merge(TextStyle{.color = scheme.onSurfaceVariant})
                .merge(p.unselectedLabelTextStyle.value_or(TextStyle{}));

        std::vector<ViewPtr> group;
        for (int i = 0; i < count; ++i) {
            const NavigationRailDestination& d = p.destinations[std::size_t(i)];
            // An empty optional equals no index, so without a selection every destination takes
            // the unselected look.
            const bool isSelected = selected == i;
            ViewPtr icon = IconTheme::merge(isSelected ? selectedIcons : unselectedIcons,
                                            isSelected && d.selectedIcon ? d.selectedIcon : d.icon);
            icon = navIconWithIndicator(
                icon, isSelected, p.useIndicator, indicatorColor, m3::kNavigationRailIndicatorWidth,
                m3::kNavigationRailIndicatorHeight, m3::kNavigationBarAnimationDuration);
            // A rail's label is a view and not a string, so its style, single line and ellipsis
            // are passed down as text defaults that a Text inside it picks up.
            ViewPtr label =
                DefaultTextStyle::merge({.style = isSelected ? selectedLabel : unselectedLabel,
                                         .softWrap = false,
                                         .overflow = TextOverflow::ellipsis,
                                         .maxLines = 1,
                                         .child = navItemOrEmpty(d.label)});
            ViewPtr content;
            // The icon is centred in a cell as wide as the collapsed rail, so it keeps its
            // horizontal place when the rail extends. The label gets the rest: 184 of a 256-wide
            // rail with a 72-wide cell. The label type plays no part here, as an extended rail
            // always shows its labels.
            if (p.extended) {
                content = make<SizedBox>(
                    {.width = width,
                     .height = m3::kNavigationRailDestinationHeight,
                     .child = make<Row>(
                         {.children = {
                              make<SizedBox>(
                                  {.width = minWidth, .child = make<Center>({.child = icon})}),
                              make<Expanded>({.child = make<Align>(
                                                  {.alignment = AlignmentDirectional::centerStart(),
                                                   .child = label})})}})});
            } else {
                const bool showLabel =
                    p.labelType == NavigationRailLabelType::all ||
                    (p.labelType == NavigationRailLabelType::selected && isSelected);
                std::vector<ViewPtr> column{icon};
                if (showLabel) {
                    column.push_back(make<SizedBox>({.height = m3::kNavigationBarLabelGap}));
                    column.push_back(label);
                }
                // A rail that shows labels gives every destination the labelled height, so the
                // destinations do not move when the selection changes.
                const double height = p.labelType == NavigationRailLabelType::none
                                          ? m3::kNavigationRailDestinationHeight
                                          : m3::kNavigationRailLabelledDestinationHeight;
                content = make<SizedBox>(
                    {.width = width,
                     .height = height,
                     .child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center,
                                            .children = std::move(column)})});
            }
            // Rail destinations carry a `disabled` flag, the opposite of the navigation bar's
            // `enabled`, hence the negation.
            group.push_back(
                navTappable(p.onDestinationSelected, i, !d.disabled, isSelected, content));
        }
        // As part of the group, the trailing view comes right after the last destination and moves
        // with the group's alignment, whereas the leading view stays at the top of the rail.
        if (p.trailing)
            group.push_back(p.trailing);

        std::vector<ViewPtr> column{make<SizedBox>({.height = m3::kNavigationRailVerticalPadding})};
        if (p.leading) {
            column.push_back(p.leading);
            column.push_back(make<SizedBox>({.height = m3::kNavigationRailVerticalPadding}));
        }
        // NaN and infinities fall back to the top, because clamping alone gives no sensible place
        // for NaN. Finite values are limited to the range from top to bottom, so 2 acts as 1.
        const double alignment =
            std::isfinite(p.groupAlignment) ? safeClamp(p.groupAlignment, -1, 1) : -1.0;
        // Expanded gives the alignment all the height left under the leading view: -1 puts the
        // group at its top, 0 in the middle and 1 at the bottom. The inner column must keep to its
        // minimum size, or it would fill that height and leave nothing to align.
        column.push_back(make<Expanded>(
            {.child = make<Align>({.alignment = Alignment{0, alignment},
                                   .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                          .children = std::move(group)})})}));
        return make<Material>(
            {.elevation = p.elevation.value_or(0),
             .color = p.backgroundColor.value_or(scheme.surface),
             .child = make<SizedBox>(
                 {.width = width, .child = make<Column>({.children = std::move(column)})})});
    }

private:
    SelectedIndexGuard m_guard;
};

} // namespace

// An explicit type always wins. Otherwise the number of items decides: three or fewer give a fixed
// bar, four or more a shifting one, so adding a fourth item also changes the default colours,
// labels and widths.
BottomNavigationBarType BottomNavigationBar::effectiveType() const
{
    if (m_props.type)
        return *m_props.type;
    return m_props.items.size() <= 3 ? BottomNavigationBarType::fixed
                                     : BottomNavigationBarType::shifting;
}

// The state casts its view back to this class without a check, so it must be created for no other
// view.
std::unique_ptr<StateBase> BottomNavigationBar::createState() const
{
    return std::make_unique<BottomNavigationBarState>();
}

std::unique_ptr<StateBase> NavigationBar::createState() const
{
    return std::make_unique<NavigationBarState>();
}

std::unique_ptr<StateBase> NavigationRail::createState() const
{
    return std::make_unique<NavigationRailState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::BottomNavigationBar)
TK_DEFINE_VIEW_FACTORY(tk::NavigationBar)
TK_DEFINE_VIEW_FACTORY(tk::NavigationRail)
