#pragma once

// A part of the chat that a tap or, once Tab has reached it, Enter or Space activates, with the
// palette's focus colour while it has the focus and its hover colour under the mouse.

#include "design_tokens/quorl_colors.h"

#include "toolkit/widgets/component.h"

#include <functional>

namespace quorl {

[[nodiscard]] tk::ViewPtr chatPressable(const QuorlColors& colors, tk::KeyPtr key, tk::ViewPtr child,
                                        std::function<void()> onTap);

} // namespace quorl
