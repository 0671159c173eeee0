/*
 * Wraps a view in an ink well that takes the tap and the palette's focus and hover colours, inside
 * a transparent Material that gives the ink a surface without painting a background of its own.
 */
#include "agent_chat/chat_pressable.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"

namespace quorl {

tk::ViewPtr chatPressable(const QuorlColors& colors, tk::KeyPtr key, tk::ViewPtr child,
                          std::function<void()> onTap)
{
    return tk::make<tk::Material>(
        {.key = std::move(key),
         .type = tk::MaterialType::transparency,
         .child = tk::make<tk::InkWell>({.child = std::move(child),
                                         .onTap = std::move(onTap),
                                         .focusColor = colors.shadowFocus,
                                         .hoverColor = colors.backgroundHover})});
}

} // namespace quorl
