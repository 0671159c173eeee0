#pragma once

// screenButton: a control of the studio's native screens that the keyboard reaches (the editor's
// pressable area, with the screens' rounder corners).
//
// Engine thread only.

#include "design_tokens/editor_pressable.h"

#include <functional>

namespace quorl {

[[nodiscard]] inline tk::ViewPtr screenButton(tk::ViewPtr child, std::function<void()> onTap,
                                              double radius = 8)
{
    return editorPressable(
        {.child = std::move(child), .onTap = std::move(onTap), .radius = radius});
}

} // namespace quorl
