/*
 * Draws five kinds of chip through one shared view. The public kinds hold no state of their own:
 * they forward their props to RawChip, differing in the callbacks, checkmark and enabled flag they
 * pass. RawChipState builds the tree from those props, the theme and a pressed flag: a Material
 * around an InkWell around a padded row of leading view, label and delete button. The InkWell
 * reports highlight changes back to the state, whose rebuild then picks the elevation.
 */
#include "toolkit/material/chip.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/localizations.h"

namespace tk {

namespace {

ViewPtr chipIcon(const char* name, Color color)
{
    return make<Icon>({.icon = IconData::material(QString::fromLatin1(name)),
                       .size = m3::kChipIconSize,
                       .color = color});
}

// Holds the pressed flag outside the view, so the flag outlives the build that reads it.
class RawChipState final : public State<RawChip> {
public:
    ViewPtr build(BuildContext& context) override
    {
        const RawChip::Props& p = view().props();
        const ChipStyle& s = p.style;
        const ThemeData theme = Theme::of(context);
        const ColorScheme& scheme = theme.colorScheme;
        // A plain Chip is enabled but has neither callback, so it keeps its normal colours yet
        // gets no tap handler.
        const bool tappable = p.isEnabled && (p.onPressed || p.onSelected);

        // Disabled is tested before selected, here and for the fill below, so a chip that is both
        // takes the faded onSurface, not onSecondaryContainer.
        const Color content = !p.isEnabled
                                  ? scheme.onSurface.withOpacity(m3::kDisabledContentOpacity)
                              : p.selected ? scheme.onSecondaryContainer
                                           : scheme.onSurfaceVariant;
        Color fill = s.backgroundColor.value_or(Color::transparent());
        if (!p.isEnabled)
            fill = s.disabledColor.value_or(Color::transparent());
        else if (p.selected)
            fill = s.selectedColor.value_or(scheme.secondaryContainer);

        std::vector<ViewPtr> row;
        // The checkmark takes the avatar's slot instead of joining it. With showCheckmark off, a
        // selected chip falls to the second branch and keeps its avatar; with neither, the row
        // starts at the label.
        if (p.selected && p.showCheckmark)
            row.push_back(chipIcon("check", s.checkmarkColor.value_or(content)));
        else if (p.avatar)
            row.push_back(make<SizedBox>(
                {.width = m3::kChipIconSize,
                 .height = m3::kChipIconSize,
                 .child =
                     IconTheme::merge({.size = m3::kChipIconSize, .color = content}, p.avatar)}));
        // The content colour is set before the merge, so that the style's own label style is laid
        // over it and not the other way round.
        TextStyle labelStyle = theme.textTheme.labelLarge;
        labelStyle.color = content;
        if (s.labelStyle)
            labelStyle = s.labelStyle->mergedOver(labelStyle);
        row.push_back(make<Padding>(
            {.padding = s.labelPadding.value_or(EdgeInsets::symmetric(m3::kChipLabelPadding, 0)),
             .child = DefaultTextStyle::merge(
                 {.style = labelStyle, .child = p.label ? p.label : SizedBox::shrink()})}));
        // The delete button has its own ink and handler, apart from the chip's tap. A disabled
        // chip still shows it, but with a null handler. The callback is copied because p is only a
        // reference into the view's props.
        if (p.onDeleted) {
            const auto onDeleted = p.onDeleted;
            row.push_back(make<Tooltip>(
                {.message = Localizations::stringsOf(context).deleteButtonTooltip,
                 .child = make<InkResponse>(
                     {.child = IconTheme::merge({.size = m3::kChipIconSize, .color = content},
                                                p.deleteIcon ? p.deleteIcon
                                                             : chipIcon("close", content)),
                      .onTap = p.isEnabled ? std::function<void()>([onDeleted] { onDeleted(); })
                                           : nullptr,
                      .radius = m3::kChipIconSize / 2})}));
        }

        // Density moves only the minimum height: a vertical density of -1 takes one kDensityUnit
        // off kChipHeight.
        const double densityAdjustment =
            s.visualDensity.value_or(theme.visualDensity).vertical * m3::kDensityUnit;
        ViewPtr body = make<ConstrainedBox>(
            {.constraints = BoxConstraints{.minHeight = m3::kChipHeight + densityAdjustment},
             .child = make<Padding>(
                 {.padding = s.padding.value_or(EdgeInsets::symmetric(m3::kChipPadding / 2, 0)),
                  .child = make<Row>(
                      {.mainAxisSize = MainAxisSize::min, .children = std::move(row)})})});

        std::function<void()> onTap;
        if (tappable) {
            const auto onSelected = p.onSelected;
            const auto onPressed = p.onPressed;
            const bool selected = p.selected;
            // onSelected wins when both callbacks are given, and receives the opposite of the
            // value this build saw: false leads to onSelected(true). The else branch can call
            // onPressed unchecked because tappable guarantees that one of the two is set.
            onTap = [onSelected, onPressed, selected] {
                if (onSelected)
                    onSelected(!selected);
                else
                    onPressed();
            };
        }
        const BorderSide side =
            s.side.value_or(p.selected ? BorderSide::none()
                                       : BorderSide{.color = scheme.outlineVariant, .width = 1});
        // The side goes only into the default rounded rectangle; a shape from the style is used as
        // given. The explicit conversion gives both branches a common pointer type.
        std::shared_ptr<const ShapeBorder> shape =
            s.shape ? std::shared_ptr<const ShapeBorder>(s.shape)
                    : std::make_shared<RoundedRectangleBorder>(
                          side, BorderRadius::circular(m3::kChipRadius));
        // Testing tappable again returns a chip to its resting elevation if it is disabled while
        // m_pressed is still true.
        const double elevation = m_pressed && tappable
                                     ? s.pressElevation.value_or(m3::kChipPressElevation)
                                     : s.elevation.value_or(m3::kChipElevation);
        return make<Material>(
            {.elevation = elevation,
             .color = fill,
             .shadowColor = s.shadowColor.value_or(scheme.shadow),
             .surfaceTintColor = s.surfaceTintColor,
             .shape = shape,
             .clipBehavior = Clip::antiAlias,
             .child = make<InkWell>({.child = std::move(body),
                                     .onTap = std::move(onTap),
                                     .onHighlightChanged =
                                         [this](bool pressed) {
                                             // A highlight change can arrive once the state has
                                             // left the tree, so mounted() is checked before
                                             // setState; the comparison avoids a rebuild when
                                             // nothing changed.
                                             if (mounted() && pressed != m_pressed)
                                                 setState([&] { m_pressed = pressed; });
                                         },
                                     .customBorder = shape})});
    }

private:
    bool m_pressed = false;
};

} // namespace

std::unique_ptr<StateBase> RawChip::createState() const
{
    return std::make_unique<RawChipState>();
}

ViewPtr Chip::build(BuildContext&) const
{
    return make<RawChip>({.avatar = m_props.avatar,
                          .label = m_props.label,
                          .deleteIcon = m_props.deleteIcon,
                          .onDeleted = m_props.onDeleted,
                          .style = m_props.style});
}

// Enabled follows from the callback: without onPressed the chip is drawn disabled.
ViewPtr ActionChip::build(BuildContext&) const
{
    return make<RawChip>({.avatar = m_props.avatar,
                          .label = m_props.label,
                          .onPressed = m_props.onPressed,
                          .isEnabled = bool(m_props.onPressed),
                          .style = m_props.style});
}

// Turning the checkmark off leaves the avatar in place while selected, so the fill and the missing
// outline mark the choice.
ViewPtr ChoiceChip::build(BuildContext&) const
{
    return make<RawChip>({.avatar = m_props.avatar,
                          .label = m_props.label,
                          .onSelected = m_props.onSelected,
                          .selected = m_props.selected,
                          .showCheckmark = false,
                          .isEnabled = bool(m_props.onSelected),
                          .style = m_props.style});
}

ViewPtr FilterChip::build(BuildContext&) const
{
    return make<RawChip>({.avatar = m_props.avatar,
                          .label = m_props.label,
                          .onSelected = m_props.onSelected,
                          .selected = m_props.selected,
                          .isEnabled = bool(m_props.onSelected),
                          .style = m_props.style});
}

// Unlike the action, choice and filter kinds, this one leaves isEnabled at its default of true, so
// it looks enabled even with no callbacks.
ViewPtr InputChip::build(BuildContext&) const
{
    return make<RawChip>({.avatar = m_props.avatar,
                          .label = m_props.label,
                          .deleteIcon = m_props.deleteIcon,
                          .onDeleted = m_props.onDeleted,
                          .onSelected = m_props.onSelected,
                          .onPressed = m_props.onPressed,
                          .selected = m_props.selected,
                          .style = m_props.style});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::RawChip)
TK_DEFINE_VIEW_FACTORY(tk::Chip)
TK_DEFINE_VIEW_FACTORY(tk::ActionChip)
TK_DEFINE_VIEW_FACTORY(tk::ChoiceChip)
TK_DEFINE_VIEW_FACTORY(tk::FilterChip)
TK_DEFINE_VIEW_FACTORY(tk::InputChip)
