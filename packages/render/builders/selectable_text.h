#pragma once

// "SelectableText": text the user can select by dragging or with the keyboard, with an optional
// caret. The text is the first positional value, else "data"; the style's "textTransform"
// applies to it.

#include "render/builders/box_builders.h"

namespace quorl {

QUORL_SINGLE_CHILD_BUILDER(QuorlSelectableTextBuilder)

} // namespace quorl
