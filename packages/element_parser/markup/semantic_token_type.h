#pragma once

// The token classes of markup highlighting and the highlighted pieces of a markup text. The
// analyzer cuts a text into these; the code editor, the editor's Markdown code blocks and the web
// site's code blocks each map the classes to colours of their own. They live with the markup
// model so that every one of them, above or below the analyzer, speaks of the same classes.

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// In this order (colour tables are indexed by it); there are no modifiers.
enum class SemanticTokenType {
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

inline constexpr int kSemanticTokenTypeCount = int(SemanticTokenType::expression) + 1;

// The class's name as written in the JSON form of tokens: the enumerator's own spelling, so
// "operator_" keeps its underscore.
[[nodiscard]] constexpr QStringView semanticTokenTypeName(SemanticTokenType type)
{
    switch (type) {
    case SemanticTokenType::element:
        return u"element";
    case SemanticTokenType::parameter:
        return u"parameter";
    case SemanticTokenType::variable:
        return u"variable";
    case SemanticTokenType::macro:
        return u"macro";
    case SemanticTokenType::string:
        return u"string";
    case SemanticTokenType::number:
        return u"number";
    case SemanticTokenType::keyword:
        return u"keyword";
    case SemanticTokenType::operator_:
        return u"operator_";
    case SemanticTokenType::comment:
        return u"comment";
    case SemanticTokenType::expression:
        return u"expression";
    }
    return u"";
}

// One piece of a highlighted text. The pieces of a text, joined, give the text back.
struct QuorlHighlightSpan {
    QString text;
    // None for plain text between tokens.
    std::optional<SemanticTokenType> type;

    friend bool operator==(const QuorlHighlightSpan&, const QuorlHighlightSpan&) = default;
};

// The markup highlighter (the analyzer's highlightQuorl), handed down to the code-block painters
// that sit below the analyzer: spans in text order; for an empty text no span.
using QuorlSpanHighlighter = std::function<std::vector<QuorlHighlightSpan>(const QString& code)>;

} // namespace quorl
