#pragma once

// The colours of code blocks written in the project's markup language on web pages: the markup
// highlighter's spans, each coloured by its token type from a dark and a light palette, so the
// block follows the page's colour scheme without script. The span highlighter belongs to the
// analyzer, which sits above the site renderer: the application hands it in.

#include "web_render/code_highlight.h"
#include "web_render/web_asset_hooks.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// Token types of the markup highlighter, in its own order.
enum class WebTokenType {
    element,
    parameter,
    variable,
    macro,
    string,
    number,
    keyword,
    operator_,
    comment,
    expression,
};

struct WebHighlightSpan {
    QString text;
    // None for text between tokens.
    std::optional<WebTokenType> type;
};

// The markup highlighter: spans that cover the code in order.
using QuorlSpanSplitter = std::function<std::vector<WebHighlightSpan>(const QString& code)>;

// Highlighted code for the language "quorl" (any case), none for every other language. Without a
// span highlighter the code is one run without colours on the fixed background.
[[nodiscard]] std::optional<WebHighlightedCode>
quorlCodeHighlighter(const QString& language, const QString& code,
                     const QuorlSpanSplitter& highlightQuorl);

// The compile hook made of quorlCodeHighlighter and a span highlighter (possibly empty).
[[nodiscard]] WebAssetHooks::CodeHighlighter
makeWebCodeHighlighter(QuorlSpanSplitter highlightQuorl);

} // namespace quorl
