#pragma once

// The web builders of text: "Text" and "SelectableText" as a "span" carrying the element's text
// style, with line clamping and a text binding when the text follows a variable or a reactive
// expression; "RichText" as a "div" around its compiled spans.

#include "web_render/builder_declarations.h"

namespace quorl {

QUORL_DECLARE_WEB_WIDGET_BUILDER(TextWebBuilder);
QUORL_DECLARE_WEB_MULTI_BUILDER(RichTextWebBuilder);

} // namespace quorl
