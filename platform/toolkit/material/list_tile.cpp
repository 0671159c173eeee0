/*
 * Builds list rows out of smaller views. A plain tile picks its colours from its state and the
 * theme, wraps its parts in matching text and icon styles, and hands them to the layout view with
 * a config saying which parts are present. Padding, an optional coloured ink layer, an ink well
 * and the semantics then go around that body, from the inside out. The switch, checkbox and radio
 * tiles build their control, place it through a shared helper and return a plain tile whose tap
 * calls the same onChanged as the control.
 */
#include "toolkit/material/list_tile.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/toggles.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/semantics_views.h"

namespace tk {

namespace {

// The resolved colours of one tile; sideText is for text inside the leading and trailing parts,
// icon for the icons of every part.
struct ListTileColors {
    Color title, subtitle, icon, sideText;
};

// The first matching state wins: disabled, then selected, then the tile's own colours. A tile that
// is both disabled and selected therefore looks disabled, and a selected one ignores textColor and
// iconColor.
ListTileColors listTileColors(const ThemeData& theme, const ListTile::Props& p)
{
    const ColorScheme& scheme = theme.colorScheme;
    if (!p.enabled) {
        const Color disabled = scheme.onSurface.withOpacity(m3::kDisabledContentOpacity);
        return {disabled, disabled, disabled, disabled};
    }
    if (p.selected) {
        const Color selected = p.selectedColor.value_or(scheme.primary);
        return {selected, selected, selected, selected};
    }
    // One textColor covers title, subtitle and side text alike; without it the title falls back to
    // a different scheme colour from the other two.
    return {p.textColor.value_or(scheme.onSurface), p.textColor.value_or(scheme.onSurfaceVariant),
            p.iconColor.value_or(scheme.onSurfaceVariant),
            p.textColor.value_or(scheme.onSurfaceVariant)};
}

// A part with its text style and icon colour.
ViewPtr styledPart(const ViewPtr& part, const TextStyle& style, Color iconColor)
{
    // An absent part stays null instead of becoming an empty styled wrapper.
    if (!part)
        return nullptr;
    ViewPtr themed = IconTheme::merge({.color = iconColor}, part);
    return DefaultTextStyle::merge({.style = style, .child = std::move(themed)});
}

} // namespace

ViewPtr ListTile::build(BuildContext& context) const
{
    const ThemeData theme = Theme::of(context);
    const Props& p = m_props;
    const ListTileColors colors = listTileColors(theme, p);
    const TextTheme& text = theme.textTheme;
    // The tile's own density replaces the theme's as a whole; the two are not added.
    const VisualDensity density = p.visualDensity.value_or(theme.visualDensity);

    TextStyle titleStyle = text.bodyLarge;
    titleStyle.color = colors.title;
    TextStyle subtitleStyle = text.bodyMedium;
    subtitleStyle.color = colors.subtitle;
    TextStyle sideStyle = text.labelSmall;
    sideStyle.color = colors.sideText;

    // The three has flags must agree with the parts pushed below, because the render object tells
    // its children apart by these flags and their order. A vertical density of 0 leaves the
    // default row height as it is, a negative one lowers it.
    RenderListTile::Config config{
        .hasLeading = bool(p.leading),
        .hasSubtitle = bool(p.subtitle),
        .hasTrailing = bool(p.trailing),
        .isThreeLine = p.isThreeLine,
        .isDense = p.dense.value_or(false),
        .densityAdjustment = density.vertical * m3::kDensityUnit,
        .horizontalTitleGap = p.horizontalTitleGap.value_or(m3::kListTileHorizontalTitleGap),
        .minVerticalPadding = p.minVerticalPadding.value_or(m3::kListTileMinVerticalPadding),
        .minLeadingWidth = p.minLeadingWidth.value_or(m3::kListTileMinLeadingWidth),
        .titleAlignment = p.titleAlignment.value_or(ListTileTitleAlignment::threeLine),
        .textDirection = Directionality::of(context)};
    // The order is leading, title, subtitle, trailing, with absent parts skipped. A tile with just
    // a title and a trailing icon gives two children, and hasTrailing marks the second as the
    // trailing part.
    std::vector<ViewPtr> parts;
    if (p.leading)
        parts.push_back(styledPart(p.leading, sideStyle, colors.icon));
    // The title slot is filled even when there is no title, since the layout takes a title
    // unconditionally; without the empty box a subtitle would be laid out as the title.
    parts.push_back(styledPart(p.title ? p.title : SizedBox::shrink(), titleStyle, colors.icon));
    if (p.subtitle)
        parts.push_back(styledPart(p.subtitle, subtitleStyle, colors.icon));
    if (p.trailing)
        parts.push_back(styledPart(p.trailing, sideStyle, colors.icon));

    // The padding sits inside the ink and the ink well, so the tile colour and the tap area reach
    // the edges of the row.
    ViewPtr body = make<Padding>(
        {.padding = p.contentPadding.value_or(
             EdgeInsetsDirectional::only(m3::kListTileStartPadding, 0, m3::kListTileEndPadding, 0)),
         .child = make<ListTileLayout>({.config = config, .children = std::move(parts)})});

    // The tile colour is ink on the surface below, so the splash shows above it.
    const std::optional<Color> tileColor =
        p.selected && p.selectedTileColor ? p.selectedTileColor : p.tileColor;
    // A selected tile without a selectedTileColor keeps tileColor; with neither there is no ink
    // layer.
    if (tileColor)
        body = make<Ink>({.color = *tileColor, .child = std::move(body)});

    // The button flag depends on the handlers alone, so a disabled tile that has onTap is still
    // described as a button, but one that is not enabled.
    SemanticsProperties semantics;
    semantics.set(SemanticsFlag::enabled, p.enabled).set(SemanticsFlag::selected, p.selected);
    if (p.onTap || p.onLongPress)
        semantics.set(SemanticsFlag::button, true);
    // Disabling works by withholding: the ink well gets null handlers and may not take focus,
    // while the handlers stay in the props for when the tile is enabled again.
    return make<MergeSemantics>(
        {.properties = semantics,
         .child = make<InkWell>({.child = std::move(body),
                                 .onTap = p.enabled ? p.onTap : nullptr,
                                 .onLongPress = p.enabled ? p.onLongPress : nullptr,
                                 .customBorder = p.shape,
                                 .focusNode = p.focusNode,
                                 .canRequestFocus = p.enabled,
                                 .autofocus = p.autofocus})});
}

// ---- Control tiles -----------------------------------------------------------------------------

namespace {

// The control goes to the end unless asked for at the start.
ListTile::Props controlTile(const ControlTileProps& tile, ViewPtr control, bool enabled,
                            std::function<void()> onTap)
{
    // Anything but an explicit leading, including platform, counts as trailing.
    const bool leading = tile.controlAffinity == ListTileControlAffinity::leading;
    // The control and the secondary part swap sides together. Without onChanged the tile is
    // disabled and its onTap dropped, which matters because the callers' lambdas call onChanged
    // unchecked, and an empty std::function throws when called. Fields not listed keep the
    // ListTile defaults, so a selected control tile shows its content in the primary colour.
    return {.leading = leading ? control : tile.secondary,
            .title = tile.title,
            .subtitle = tile.subtitle,
            .trailing = leading ? tile.secondary : control,
            .isThreeLine = tile.isThreeLine,
            .dense = tile.dense,
            .visualDensity = tile.visualDensity,
            .shape = tile.shape,
            .contentPadding = tile.contentPadding,
            .enabled = enabled,
            .onTap = enabled ? std::move(onTap) : nullptr,
            .selected = tile.selected,
            .tileColor = tile.tileColor,
            .selectedTileColor = tile.selectedTileColor};
}

} // namespace

ViewPtr SwitchListTile::build(BuildContext&) const
{
    const Props& p = m_props;
    // The switch gets onChanged as well, so it can report a change itself besides the row.
    ViewPtr control = make<Switch>({.value = p.value,
                                    .onChanged = p.onChanged,
                                    .activeThumbColor = p.activeThumbColor,
                                    .activeTrackColor = p.activeTrackColor,
                                    .inactiveThumbColor = p.inactiveThumbColor,
                                    .inactiveTrackColor = p.inactiveTrackColor,
                                    .materialTapTargetSize = MaterialTapTargetSize::shrinkWrap});
    // The tap runs after build has returned, so the lambda holds copies rather than a reference to
    // the props. With value false a tap reports true, and a second tap before a rebuild reports
    // true again: the state belongs to the owner, not to the tile.
    const auto onChanged = p.onChanged;
    const bool value = p.value;
    return make<ListTile>(controlTile(p.tile, std::move(control), bool(onChanged),
                                      [onChanged, value] { onChanged(!value); }));
}

ViewPtr CheckboxListTile::build(BuildContext&) const
{
    const Props& p = m_props;
    ViewPtr control = make<Checkbox>({.value = p.value,
                                      .tristate = p.tristate,
                                      .onChanged = p.onChanged,
                                      .activeColor = p.activeColor,
                                      .checkColor = p.checkColor,
                                      .side = p.side,
                                      .materialTapTargetSize = MaterialTapTargetSize::shrinkWrap});
    const auto onChanged = p.onChanged;
    // The value a row tap reports is settled at build time by Checkbox's own rule, so the cycle is
    // not repeated here. It is optional because a tristate box also has the mixed state.
    const std::optional<bool> next = Checkbox::nextValue(p.value, p.tristate);
    return make<ListTile>(controlTile(p.tile, std::move(control), bool(onChanged),
                                      [onChanged, next] { onChanged(next); }));
}

ViewPtr RadioListTile::build(BuildContext&) const
{
    const Props& p = m_props;
    ViewPtr control = make<Radio>({.value = p.value,
                                   .groupValue = p.groupValue,
                                   .onChanged = p.onChanged,
                                   .toggleable = p.toggleable,
                                   .activeColor = p.activeColor,
                                   .materialTapTargetSize = MaterialTapTargetSize::shrinkWrap});
    const auto onChanged = p.onChanged;
    // Being chosen is derived by comparing values and is separate from tile.selected, so choosing
    // the radio does not by itself recolour the row.
    const bool selected = p.value == p.groupValue;
    const bool toggleable = p.toggleable;
    const quorl::Value value = p.value;
    return make<ListTile>(controlTile(p.tile, std::move(control), bool(onChanged),
                                      [onChanged, selected, toggleable, value] {
                                          // With value 2 and groupValue 1 a tap reports 2. With
                                          // groupValue 2 it reports none if toggleable and
                                          // otherwise does nothing, though the row remains
                                          // enabled.
                                          if (!selected)
                                              onChanged(value);
                                          else if (toggleable)
                                              onChanged(std::nullopt);
                                      }));
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::ListTile)
TK_DEFINE_VIEW_FACTORY(tk::SwitchListTile)
TK_DEFINE_VIEW_FACTORY(tk::CheckboxListTile)
TK_DEFINE_VIEW_FACTORY(tk::RadioListTile)
