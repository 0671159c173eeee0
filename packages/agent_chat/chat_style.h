#pragma once

// The chat's colours: the editor's dark tokens, which its Markdown and cards are drawn in.

#include "design_tokens/quorl_colors.h"

namespace quorl {

[[nodiscard]] inline const QuorlColors& chatColors()
{
    return QuorlColors::dark();
}

} // namespace quorl
