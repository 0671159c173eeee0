/*
 * Composes a banner from stock views: a Material around a column that holds the message row,
 * possibly a separate line of actions, and a closing divider. Each optional prop falls back to the
 * colour scheme or the shared metrics, except the shadow and tint colours, which go to Material
 * unresolved.
 */
#include "toolkit/material/material_banner.h"

#include "toolkit/material/divider.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/overflow_bar.h"
#include "toolkit/material/theme.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

namespace tk {

ViewPtr MaterialBanner::build(BuildContext& context) const
{
    const Props& p = m_props;
    const ThemeData theme = Theme::of(context);
    const ColorScheme& scheme = theme.colorScheme;
    // One action shares the message row and two or more go below it. Without actions, and unless
    // forced below, neither place is filled.
    const bool actionsBelow = p.forceActionsBelow || p.actions.size() > 1;
    TextStyle style = theme.textTheme.bodyMedium;
    style.color = scheme.onSurface;

    std::vector<ViewPtr> row;
    if (p.leading) {
        row.push_back(
            make<Padding>({.padding = p.leadingPadding.value_or(
                               EdgeInsetsDirectional::only(0, 0, m3::kBannerLeadingEndPadding, 0)),
                           .child = p.leading}));
    }
    // Expanded takes the width the other parts leave, which pushes a single action to the end of
    // the row. Missing content becomes an empty box, so that space is still held.
    row.push_back(make<Expanded>(
        {.child = DefaultTextStyle::merge(
             {.style = style, .child = p.content ? p.content : SizedBox::shrink()})}));
    ViewPtr actions =
        make<Padding>({.padding = EdgeInsets::all(m3::kBannerActionsPadding),
                       .child = make<OverflowBar>({.spacing = m3::kBannerActionsPadding,
                                                   .alignment = MainAxisAlignment::end,
                                                   .overflowAlignment = OverflowBarAlignment::end,
                                                   .children = p.actions})});
    // Copies the pointer, while the branch below moves it. The two conditions exclude each other,
    // so the actions view has just one parent.
    if (!actionsBelow && !p.actions.empty())
        row.push_back(actions);

    // No padding at the end or bottom by default, since the actions bring their own 8 on every
    // side.
    std::vector<ViewPtr> column{
        make<Padding>({.padding = p.padding.value_or(EdgeInsetsDirectional::only(
                           m3::kBannerStartPadding, m3::kBannerTopPadding, 0, 0)),
                       .child = make<Row>({.children = std::move(row)})})};
    if (actionsBelow)
        column.push_back(make<Align>(
            {.alignment = AlignmentDirectional::centerEnd(), .child = std::move(actions)}));
    // Zero space keeps the divider from adding height between the content and the banner's edge.
    column.push_back(
        make<Divider>({.space = 0.0, .color = p.dividerColor.value_or(scheme.outlineVariant)}));
    return make<Material>({.elevation = p.elevation.value_or(0.0),
                           .color = p.backgroundColor.value_or(scheme.surfaceContainerLow),
                           .shadowColor = p.shadowColor,
                           .surfaceTintColor = p.surfaceTintColor,
                           .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                                  .children = std::move(column)})});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::MaterialBanner)
