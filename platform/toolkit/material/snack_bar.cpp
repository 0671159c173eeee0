/*
 * Builds a snack bar as a plain view tree from its props and the theme. The tree grows from the
 * inside out: a row of content and buttons, then padding and a minimum height, then the coloured
 * Material surface. A floating bar gets one more wrapper that sets its width or its margins, while
 * a fixed one returns the surface itself.
 */
#include "toolkit/material/snack_bar.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

namespace tk {

ViewPtr SnackBar::build(BuildContext& context) const
{
    const Props& p = m_props;
    const ThemeData theme = Theme::of(context);
    const ColorScheme& scheme = theme.colorScheme;
    const bool floating = p.behavior == SnackBarBehavior::floating;
    TextStyle style = theme.textTheme.bodyMedium;
    style.color = scheme.onInverseSurface;

    // Expanded gives the message the width the buttons leave, which pushes them to the end of the
    // row. Absent content becomes an empty box, so the buttons keep their place.
    std::vector<ViewPtr> row{make<Expanded>(
        {.child = make<Padding>(
             {.padding = EdgeInsets::symmetric(0, m3::kSnackBarVerticalPadding),
              .child = DefaultTextStyle::merge(
                  {.style = style, .child = p.content ? p.content : SizedBox::shrink()})})})};
    if (p.action) {
        // Copied so that the handler below owns its callback and does not depend on this view
        // staying alive.
        const auto onPressed = p.action->onPressed;
        ButtonStyle actionStyle;
        actionStyle.foregroundColor =
            WidgetStateProperty<Color>::all(p.action->textColor.value_or(scheme.inversePrimary));
        row.push_back(make<TextButton>({.onPressed =
                                            [onPressed] {
                                                if (onPressed)
                                                    onPressed();
                                            },
                                        .style = actionStyle,
                                        .child = make<Text>({.data = p.action->label})}));
    }
    if (p.showCloseIcon) {
        row.push_back(make<IconButton>(
            {.onPressed = p.onClose ? p.onClose : std::function<void()>([] {}),
             .icon = make<Icon>({.icon = IconData::material(QStringLiteral("close"))}),
             .color = p.closeIconColor.value_or(scheme.onInverseSurface),
             .tooltip = QStringLiteral("Close")}));
    }
    // With the message alone, the start padding is used on both sides, so the text is inset
    // evenly.
    const double endPadding =
        p.action || p.showCloseIcon ? m3::kSnackBarEndPadding : m3::kSnackBarStartPadding;
    ViewPtr body = make<ConstrainedBox>(
        {.constraints = BoxConstraints{.minHeight = m3::kSnackBarMinHeight},
         .child = make<Padding>({.padding = p.padding.value_or(EdgeInsetsDirectional::only(
                                     m3::kSnackBarStartPadding, 0, endPadding, 0)),
                                 .child = make<Row>({.children = std::move(row)})})});

    std::shared_ptr<const ShapeBorder> shape = p.shape;
    // A shape from the props applies to both behaviours; the rounded default is for floating bars,
    // and a fixed bar passes Material a null shape.
    if (!shape && floating)
        shape = std::make_shared<RoundedRectangleBorder>(
            BorderSide::none(), BorderRadius::circular(m3::kSnackBarFloatingRadius));
    ViewPtr surface = make<Material>({.elevation = p.elevation.value_or(m3::kSnackBarElevation),
                                      .color = p.backgroundColor.value_or(scheme.inverseSurface),
                                      .shape = shape,
                                      .child = std::move(body)});
    if (!floating)
        return surface;
    // A width takes precedence over the margin, which is then not read. The height factor of 1.0
    // keeps Center as tall as the bar instead of filling the height on offer.
    if (p.width) {
        return make<Center>(
            {.heightFactor = 1.0,
             .child = make<SizedBox>({.width = *p.width, .child = std::move(surface)})});
    }
    return make<Padding>(
        {.padding = p.margin.value_or(EdgeInsets::fromLTRB(m3::kSnackBarFloatingHorizontalMargin, 0,
                                                           m3::kSnackBarFloatingHorizontalMargin,
                                                           m3::kSnackBarFloatingVerticalMargin)),
         .child = std::move(surface)});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::SnackBar)
