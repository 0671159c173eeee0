/*
 * Builds the dialog surfaces by composing smaller views; nothing here opens, closes or routes a
 * dialog. The alert and simple dialogs each collect their parts into a list of sections from top
 * to bottom, stack them in a column as wide as its widest part, and hand that to Dialog, which
 * adds the surface, the centring and the window inset. Each section pads its own top and sides,
 * and the last one supplies the space at the bottom. Lengths and colours left out of the props
 * fall back to the material metrics and the theme.
 */
#include "toolkit/material/dialog.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/overflow_bar.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/layout_views.h"

namespace tk {

namespace {

// Merges rather than replaces, so whatever `style` leaves unset still comes from the text style
// around the dialog.
ViewPtr styled(ViewPtr child, TextStyle style)
{
    return DefaultTextStyle::merge({.style = std::move(style), .child = std::move(child)});
}

ViewPtr padded(ViewPtr child, EdgeInsetsGeometry padding)
{
    return make<Padding>({.padding = padding, .child = std::move(child)});
}

} // namespace

ViewPtr Dialog::build(BuildContext& context) const
{
    const DialogSurface& s = m_props.surface;
    const ColorScheme& scheme = Theme::of(context).colorScheme;
    const std::shared_ptr<const ShapeBorder> shape =
        s.shape ? s.shape
                : std::make_shared<RoundedRectangleBorder>(
                      BorderSide::none(), BorderRadius::circular(m3::kDialogRadius));
    ViewPtr surface =
        make<Material>({.elevation = s.elevation.value_or(m3::kDialogElevation),
                        .color = s.backgroundColor.value_or(scheme.surfaceContainerHigh),
                        .shadowColor = s.shadowColor.value_or(scheme.shadow),
                        .surfaceTintColor = s.surfaceTintColor,
                        .shape = shape,
                        .clipBehavior = s.clipBehavior,
                        .child = m_props.child});
    // The inset is outermost, so centring happens in the room it leaves: a window 400 wide with
    // insets of 40 leaves 320 for the surface. The minimum width applies to the surface alone,
    // inside the centring.
    return padded(make<Center>({.child = make<ConstrainedBox>(
                                    {.constraints = BoxConstraints{.minWidth = m3::kDialogMinWidth},
                                     .child = std::move(surface)})}),
                  s.insetPadding.value_or(
                      EdgeInsets::symmetric(m3::kDialogHorizontalInset, m3::kDialogVerticalInset)));
}

ViewPtr AlertDialog::build(BuildContext& context) const
{
    const Props& p = m_props;
    const ThemeData theme = Theme::of(context);
    const ColorScheme& scheme = theme.colorScheme;
    const double pad = m3::kDialogPadding;
    const double gap = m3::kDialogSectionGap;
    // Order matters here: each section is appended below the one before, and its top padding
    // depends on which parts came earlier.
    std::vector<ViewPtr> sections;
    if (p.icon) {
        sections.push_back(padded(
            make<Center>({.child = IconTheme::merge(
                              {.size = m3::kDialogIconSize, .color = scheme.secondary}, p.icon)}),
            EdgeInsets::fromLTRB(pad, pad, pad, 0)));
    }
    if (p.title) {
        TextStyle style = theme.textTheme.headlineSmall;
        style.color = scheme.onSurface;
        // Under an icon the title needs only the gap between sections; as the first section it
        // needs the full dialog padding. A given titlePadding replaces all four sides, this top
        // included.
        const double top = p.icon ? gap : pad;
        sections.push_back(padded(styled(p.title, style),
                                  p.titlePadding.value_or(EdgeInsets::fromLTRB(pad, top, pad, 0))));
    }
    if (p.content) {
        TextStyle style = theme.textTheme.bodyMedium;
        style.color = scheme.onSurfaceVariant;
        // Reads as (title or icon) ? gap : pad, so either part above is enough for the smaller
        // space.
        const double top = p.title || p.icon ? gap : pad;
        // The content is the only flexible section, so it is the one that gives up height when the
        // window is short, while the icon, title and actions keep theirs. The clip cuts off what
        // no longer fits.
        sections.push_back(make<Flexible>(
            {.child = padded(make<ClipRect>({.child = styled(p.content, style)}),
                             p.contentPadding.value_or(EdgeInsets::fromLTRB(pad, top, pad, 0)))}));
    }
    if (!p.actions.empty()) {
        sections.push_back(padded(
            make<OverflowBar>({.spacing = m3::kDialogActionSpacing,
                               .alignment = p.actionsAlignment.value_or(MainAxisAlignment::end),
                               .overflowSpacing = m3::kDialogActionSpacing,
                               .overflowAlignment = OverflowBarAlignment::end,
                               .children = p.actions}),
            p.actionsPadding.value_or(EdgeInsets::fromLTRB(pad, pad, pad, pad))));
    } else {
        // The sections above have no bottom padding by default, so without actions this box
        // supplies the space under the last of them.
        sections.push_back(make<SizedBox>({.height = pad}));
    }
    // IntrinsicWidth gives the column the width of its widest section. Stretching then makes the
    // sections equally wide, which gives the action bar room to align its buttons within.
    return make<Dialog>(
        {.surface = p.surface,
         .child = make<IntrinsicWidth>(
             {.child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                     .crossAxisAlignment = CrossAxisAlignment::stretch,
                                     .children = std::move(sections)})})});
}

ViewPtr SimpleDialog::build(BuildContext& context) const
{
    const Props& p = m_props;
    const ThemeData theme = Theme::of(context);
    const double pad = m3::kDialogPadding;
    std::vector<ViewPtr> sections;
    if (p.title) {
        TextStyle style = theme.textTheme.headlineSmall;
        style.color = theme.colorScheme.onSurface;
        sections.push_back(padded(styled(p.title, style),
                                  p.titlePadding.value_or(EdgeInsets::fromLTRB(pad, pad, pad, 0))));
    }
    // The default side padding is zero because SimpleDialogOption pads itself, so an option's ink
    // reaches both edges of the dialog. Other children have to bring their own side padding.
    if (!p.children.empty()) {
        sections.push_back(make<Flexible>(
            {.child = padded(
                 make<ClipRect>(
                     {.child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                             .crossAxisAlignment = CrossAxisAlignment::stretch,
                                             .children = p.children})}),
                 p.contentPadding.value_or(EdgeInsets::fromLTRB(
                     0, m3::kSimpleDialogContentTop, 0, m3::kSimpleDialogContentBottom)))}));
    } else {
        // Keeps the same space at the bottom as the default content padding would, so a dialog
        // with only a title does not end right under its text.
        sections.push_back(make<SizedBox>({.height = m3::kSimpleDialogContentBottom}));
    }
    return make<Dialog>(
        {.surface = p.surface,
         .child = make<IntrinsicWidth>(
             {.child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                     .crossAxisAlignment = CrossAxisAlignment::stretch,
                                     .children = std::move(sections)})})});
}

ViewPtr SimpleDialogOption::build(BuildContext&) const
{
    // The InkWell is outside the padding, so the padded area responds to taps as well as the
    // child.
    return make<InkWell>(
        {.child = padded(m_props.child ? m_props.child : SizedBox::shrink(),
                         m_props.padding.value_or(EdgeInsets::symmetric(
                             m3::kDialogPadding, m3::kSimpleDialogOptionVertical))),
         .onTap = m_props.onPressed});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Dialog)
TK_DEFINE_VIEW_FACTORY(tk::AlertDialog)
TK_DEFINE_VIEW_FACTORY(tk::SimpleDialog)
TK_DEFINE_VIEW_FACTORY(tk::SimpleDialogOption)
