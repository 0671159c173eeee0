/*
 * Fits a device frame into the space that shows it, and builds the toolbar control that chooses
 * the frame. The control keeps no state: build derives everything from the props, choices leave
 * through the two callbacks, and the display changes when the parent rebuilds it with new props.
 * Menu items carry a preset's name as their value; menuItems puts it there and presetNamed turns
 * the chosen one back into a preset.
 */
#include "preview/device_size_selector.h"

#include "preview/toolbar_controls.h"

#include "design_tokens/quorl_editor_theme.h"
#include "editor_builders/preview_toolbar_cycles.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/popup_menu_button.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>
#include <cmath>

namespace quorl {

using tk::make;
using tk::ViewPtr;
using namespace toolbar_glyph;

namespace {

constexpr double kDividerHeight = 16;
constexpr double kHeaderHeight = 24;
constexpr double kPresetHeight = 32;
constexpr double kCheckSize = 14;

bool russianIn(tk::BuildContext& context)
{
    return EditorLocalizations::of(context).isRussian();
}

// Names serve as keys, so they need to be unique: the first match wins. An unknown name gives
// null, which the caller must check.
const DeviceSizePreset* presetNamed(const QString& name)
{
    for (const DeviceSizePreset& preset : deviceSizePresets())
        if (preset.name == name)
            return &preset;
    return nullptr;
}

std::vector<tk::PopupMenuItem> menuItems(tk::BuildContext& context, const QString& currentName)
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const tk::TextStyle labelStyle{.color = colors.textPrimary, .fontSize = 13};
    std::vector<tk::PopupMenuItem> items;
    for (const PresetMenuEntry& entry : presetMenuEntries(russianIn(context))) {
        switch (entry.kind) {
        case PresetMenuEntry::Kind::divider:
            // Dividers and headers are disabled and carry no value, so they cannot be taken for a
            // choice.
            items.push_back({.child = make<tk::Center>({.child = make<tk::Container>(
                                                            {.color = colors.border,
                                                             .height = 1})}),
                             .enabled = false,
                             .height = kDividerHeight});
            break;
        case PresetMenuEntry::Kind::header:
            items.push_back(
                {.child = make<tk::Align>(
                     {.alignment = tk::Alignment::centerLeft(),
                      .child = make<tk::Text>(
                          {.data = entry.label,
                           .style = tk::TextStyle{.color = colors.textMuted,
                                                  .fontSize = 11,
                                                  .fontWeight = 600}})}),
                 .enabled = false,
                 .height = kHeaderHeight});
            break;
        case PresetMenuEntry::Kind::preset: {
            // entry.preset is dereferenced in this case alone; the other kinds use at most the
            // label.
            const bool current = entry.preset->name == currentName;
            // The rows without a check get an empty box of the same width, so that all preset
            // labels start at the same place.
            ViewPtr check = current ? make<tk::Icon>({.icon = editorGlyph(kCheckGlyph),
                                                      .size = kCheckSize,
                                                      .color = colors.accent})
                                    : make<tk::SizedBox>({.width = kCheckSize});
            items.push_back(
                {.value = Value(entry.preset->name),
                 .child = make<tk::Row>(
                     {.spacing = 8,
                      .children = {std::move(check),
                                   make<tk::Text>({.data = entry.label, .style = labelStyle})}}),
                 .height = kPresetHeight});
            break;
        }
        }
    }
    return items;
}

} // namespace

double fitDeviceScale(PreviewSize device, PreviewSize available)
{
    // Written as negated comparisons so that a NaN side is caught along with zero and negative
    // ones, before the divisions below.
    if (!(device.width > 0) || !(device.height > 0))
        return 1;
    // A 400 by 800 device in a 300 by 400 area has the ratios 0.75 and 0.5; the smaller one, 0.5,
    // makes both sides fit.
    const double scale =
        std::min(available.width / device.width, available.height / device.height);
    // The lower bound turns a negative available size into scale 0 instead of a mirrored frame.
    return std::min(1.0, std::max(0.0, scale));
}

WebPreviewFit webPreviewFit(PreviewSize device, PreviewSize available)
{
    const double scale = fitDeviceScale(device, available);
    // Avoids scaling the page for a difference of a fraction of a pixel or so. A 1000 by 500
    // device in 999.5 by 600 has the scale 0.9995 and stays unscaled, half a pixel wider than its
    // area; a 400 by 800 device in 300 by 400 becomes 200 by 400 at 0.5.
    if (scale >= 0.999)
        return {device, 1.0};
    return {{device.width * scale, device.height * scale}, scale};
}

ViewPtr DeviceSizeSelector::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    const bool russian = russianIn(context);
    const DeviceSizePreset preset = m_props.preset;
    // The callbacks below capture copies of the props they need, not this view, so they do not
    // depend on it still existing when they run.
    auto onPresetChanged = m_props.onPresetChanged;

    ViewPtr cycle = make<ToolbarIconButton>(
        {.key = tk::valueKey(Value(u"preview-size:cycle"_qs)),
         .icon = editorGlyph(kCycleGlyph),
         .tooltip = russian ? u"Перебрать устройство (следующее)"_qs : u"Cycle device (next)"_qs,
         .onPressed = [onPresetChanged, name = preset.name] {
             if (onPresetChanged)
                 onPresetChanged(nextPreset(name));
         },
         .iconSize = 14});
    // The label is capped at 180 and ends in an ellipsis, so a long preset name cannot stretch the
    // toolbar.
    ViewPtr label = make<tk::Row>(
        {.mainAxisSize = tk::MainAxisSize::min,
         .spacing = 2,
         .children = {make<tk::ConstrainedBox>(
                          {.constraints = tk::BoxConstraints{.maxWidth = 180},
                           .child = make<tk::Text>(
                               {.data = displayLabel(preset, russian),
                                .style = tk::TextStyle{.color = colors.textPrimary,
                                                       .fontSize = 12},
                                .overflow = tk::TextOverflow::ellipsis,
                                .maxLines = 1})}),
                      make<tk::Icon>({.icon = editorGlyph(kChevronGlyph),
                                      .size = 14,
                                      .color = colors.textMuted})}});
    ViewPtr dropdown = make<tk::PopupMenuButton>(
        {.key = tk::valueKey(Value(u"preview-size:menu"_qs)),
         .itemBuilder = [name = preset.name](tk::BuildContext& menuContext) {
             // Uses the context handed to the builder, so colours and language are looked up from
             // the menu's own place in the tree. The captured name decides which row gets the
             // check.
             return menuItems(menuContext, name);
         },
         .onSelected =
             [onPresetChanged](const Value& value) {
                 // A value that matches no preset is ignored, not reported.
                 if (const DeviceSizePreset* chosen = presetNamed(value.toString());
                     chosen && onPresetChanged)
                     onPresetChanged(*chosen);
             },
         .child = make<tk::Padding>(
             {.padding = tk::EdgeInsets::symmetric(6, 4), .child = std::move(label)}),
         .position = tk::PopupMenuPosition::under});

    std::vector<ViewPtr> children{
        make<ToolbarBox>({.child = make<tk::Row>({.mainAxisSize = tk::MainAxisSize::min,
                                                  .children = {std::move(cycle),
                                                               std::move(dropdown)}})})};
    // The toggle needs both sides to be set, and a custom preset does not get one even when it has
    // them.
    const bool sized = preset.width && preset.height && !preset.custom;
    if (sized) {
        const bool landscape = m_props.landscape;
        auto onLandscapeChanged = m_props.onLandscapeChanged;
        children.push_back(make<tk::SizedBox>({.width = 4}));
        children.push_back(make<ToolbarIconButton>(
            {.key = tk::valueKey(Value(u"preview-size:orientation"_qs)),
             .icon = editorGlyph(landscape ? kLandscapeGlyph : kPortraitGlyph),
             .tooltip = landscape ? (russian ? u"Портрет"_qs : u"Portrait"_qs)
                                  : (russian ? u"Ландшафт"_qs : u"Landscape"_qs),
             .onPressed =
                 [onLandscapeChanged, landscape] {
                     // Reports the opposite of the orientation this view was built with. The
                     // button itself flips nothing, so the parent has to pass the new value back
                     // for the next press to go the other way.
                     if (onLandscapeChanged)
                         onLandscapeChanged(!landscape);
                 },
             .iconSize = 14}));
    }
    return make<tk::Row>({.mainAxisSize = tk::MainAxisSize::min, .children = std::move(children)});
}

TK_DEFINE_VIEW_FACTORY(quorl::DeviceSizeSelector)

} // namespace quorl
