#pragma once

// The builders of the elements that put text and glyphs on screen: plain text (with an optional
// outline), text made of styled runs, icons, count badges and round avatars.

#include "render/builder_kinds.h"
#include "render/builders/box_builders.h"
#include "render/builders/flex_builders.h"

namespace quorl {

QUORL_SINGLE_CHILD_BUILDER(QuorlTextBuilder)
QUORL_MULTI_CHILD_BUILDER(QuorlRichTextBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlIconBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlBadgeBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlCircleAvatarBuilder)

// The text builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makeTextBuilder(const QString& name);

} // namespace quorl
