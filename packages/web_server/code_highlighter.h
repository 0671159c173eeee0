#pragma once

// The colours of code blocks written in the project's markup language on web pages: the markup
// highlighter's spans, each coloured by its token type from a dark and a light palette, so the
// block follows the page's colour scheme without script. The span highlighter belongs to the
// analyzer, which sits above the site renderer: the application hands it in.

#include "element_parser/markup/semantic_token_type.h"
#include "web_render/code_highlight.h"
#include "web_render/web_asset_hooks.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// Highlighted code for the language "quorl" (any case), none for every other language. Without a
// span highlighter the code is one run without colours on the fixed background.
[[nodiscard]] std::optional<WebHighlightedCode>
quorlCodeHighlighter(const QString& language, const QString& code,
                     const QuorlSpanHighlighter& highlightQuorl);

// The compile hook made of quorlCodeHighlighter and a span highlighter (possibly empty).
[[nodiscard]] WebAssetHooks::CodeHighlighter
makeWebCodeHighlighter(QuorlSpanHighlighter highlightQuorl);

} // namespace quorl
