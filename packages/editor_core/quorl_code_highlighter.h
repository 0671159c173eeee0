#pragma once

// Colours for "quorl" code blocks in Markdown: the analyzer's semantic highlighting of the code,
// one colour per token class, from a dark or a light palette. The preview guest application
// installs makeQuorlCodeHighlighter(...) as the Markdown view's code highlighter.

#include "element_parser/markup/semantic_token_type.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// An opaque colour, 0xAARRGGBB.
using Argb = std::uint32_t;

struct QuorlCodeRun {
    QString text;
    // None: drawn in the foreground colour.
    std::optional<Argb> color;

    friend bool operator==(const QuorlCodeRun&, const QuorlCodeRun&) = default;
};

struct QuorlHighlightedCode {
    Argb background = 0;
    // The default text colour.
    Argb foreground = 0;
    // In text order; their texts joined give the whole code.
    std::vector<QuorlCodeRun> runs;

    friend bool operator==(const QuorlHighlightedCode&, const QuorlHighlightedCode&) = default;
};

// The highlighted code, for the language "quorl" (any case) only; nothing for other languages.
// Never fails: without a span highlighter the code is one uncoloured run.
[[nodiscard]] std::optional<QuorlHighlightedCode>
quorlCodeHighlighter(QStringView language, const QString& code, bool dark,
                     const QuorlSpanHighlighter& highlightQuorl);

// The Markdown view's hook: (language, code, dark) -> highlighted code or nothing.
using CodeHighlighterHook = std::function<std::optional<QuorlHighlightedCode>(
    const QString& language, const QString& code, bool dark)>;

[[nodiscard]] CodeHighlighterHook makeQuorlCodeHighlighter(QuorlSpanHighlighter highlightQuorl);

} // namespace quorl
