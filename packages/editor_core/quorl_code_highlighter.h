#pragma once

// Colours for "quorl" code blocks in Markdown: the analyzer's semantic highlighting of the code,
// one colour per token class, from a dark or a light palette. The preview guest application
// installs makeQuorlCodeHighlighter(...) as the Markdown view's code highlighter.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// Token classes of the analyzer's semantic highlighting.
enum class SemanticTokenType {
    Element,
    Parameter,
    Variable,
    Macro,
    String,
    Number,
    Keyword,
    Operator,
    Comment,
    Expression,
};

// One piece of highlighted text; the pieces of a text, joined, give the whole text.
struct HighlightSpan {
    QString text;
    // None for text between tokens.
    std::optional<SemanticTokenType> type;
};

// The analyzer's highlighting of markup source (highlightQuorl): spans in text order; the whole
// text as one span without a class when it cannot analyse it; no spans for empty text.
using QuorlSpanHighlighter = std::function<std::vector<HighlightSpan>(const QString& code)>;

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
