#pragma once

// The chat's colours: the palette of the editor theme the chat is shown under, so the chat turns
// light with a light studio; the dark tokens where no editor theme is above it.

#include "design_tokens/quorl_colors.h"
#include "design_tokens/quorl_editor_theme.h"

namespace quorl {

[[nodiscard]] inline const QuorlColors& chatColors(tk::BuildContext& context)
{
    return QuorlEditorTheme::of(context).colors();
}

} // namespace quorl
