/*
 * Builds the preview toolbar's controls as trees of toolkit views, coloured from the editor theme
 * of the build context. A button first works out whether it is enabled and its ink, then picks a
 * spinner or an icon, and wraps that in padding, an ink well, a material and, given a text, a
 * tooltip. The views hold no state of their own: a change shows when they are built with new
 * properties.
 */
#include "preview/toolbar_controls.h"

#include "design_tokens/quorl_editor_theme.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/material/tooltip.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl {

using tk::make;
using tk::ViewPtr;

tk::IconData editorGlyph(char32_t codePoint)
{
    return tk::IconData::lucide(codePoint);
}

ViewPtr ToolbarIconButton::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    // Busy disables the button even with onPressed set, so a tap during the work does not call it
    // again.
    const bool enabled = m_props.onPressed && !m_props.busy;
    // Active comes first: an active button that is disabled still has the primary colour.
    const tk::Color ink = m_props.active ? colors.primary
                          : enabled      ? colors.textSecondary
                                         : colors.textFaint;
    ViewPtr content;
    if (m_props.busy)
        content = make<tk::SizedBox>(
            {.width = 14,
             .height = 14,
             .child = make<tk::CircularProgressIndicator>(
                 {.color = colors.textMuted, .strokeWidth = 2})});
    else
        content = make<tk::Icon>({.icon = m_props.icon, .size = m_props.iconSize, .color = ink});
    const auto radius = tk::BorderRadius::circular(6);
    // The default icon of 16 with 6 of padding on both sides makes 28, just the minimum side. The
    // spinner makes only 14 + 12 = 26 and is raised to 28, so the button keeps its size when it
    // turns busy.
    ViewPtr button = make<tk::Material>(
        {.type = tk::MaterialType::transparency,
         .color = m_props.active ? colors.primarySoft : tk::Color::transparent(),
         .borderRadius = radius,
         .child = make<tk::InkWell>(
             {.child = make<tk::ConstrainedBox>(
                  {.constraints = tk::BoxConstraints{.minWidth = kMinSide, .minHeight = kMinSide},
                   .child = make<tk::Center>({.widthFactor = 1.0,
                                              .heightFactor = 1.0,
                                              .child = make<tk::Padding>(
                                                  {.padding = tk::EdgeInsets::all(6),
                                                   .child = std::move(content)})})}),
              .onTap = enabled ? m_props.onPressed : std::function<void()>{},
              .borderRadius = radius,
              .focusColor = colors.shadowFocus,
              .hoverColor = colors.backgroundHover})});
    if (m_props.tooltip.isEmpty())
        return button;
    return make<tk::Tooltip>({.message = m_props.tooltip, .child = std::move(button)});
}

ViewPtr ToolbarBox::build(tk::BuildContext& context) const
{
    const QuorlColors& colors = QuorlEditorTheme::of(context).colors();
    return make<tk::Container>(
        {.padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::symmetric(2, 0)),
         .decoration = tk::BoxDecoration::make(
             {.border = tk::Border::all(tk::BorderSide{.color = colors.border}),
              .borderRadius = tk::BorderRadius::circular(6)}),
         .child = m_props.child});
}

TK_DEFINE_VIEW_FACTORY(quorl::ToolbarIconButton)
TK_DEFINE_VIEW_FACTORY(quorl::ToolbarBox)

} // namespace quorl
