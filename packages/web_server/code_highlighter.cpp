/*
 * Turns a code block in the "quorl" language into text runs with optional dark and light colours.
 * The hook from makeWebCodeHighlighter passes each call to quorlCodeHighlighter, which asks the
 * span highlighter for spans and colours the typed ones through coloursOf. Other languages get no
 * result, which differs from a result without runs.
 */
#include "web_server/code_highlighter.h"

namespace quorl {

namespace {

struct TokenColours {
    WebArgb dark;
    WebArgb light;
};

TokenColours coloursOf(SemanticTokenType type)
{
    // There is no default case, so a compiler can warn when a new token type lacks colours; the
    // return below covers such a value.
    switch (type) {
    case SemanticTokenType::element:
        return {0xFF569CD6, 0xFF0451A5};
    case SemanticTokenType::parameter:
        return {0xFF9CDCFE, 0xFF001080};
    case SemanticTokenType::variable:
        return {0xFF4EC9B0, 0xFF1B6E84};
    case SemanticTokenType::macro:
    case SemanticTokenType::keyword:
        return {0xFFC586C0, 0xFFAF00DB};
    case SemanticTokenType::string:
        return {0xFFCE9178, 0xFFA31515};
    case SemanticTokenType::number:
        return {0xFFB5CEA8, 0xFF098658};
    case SemanticTokenType::operator_:
        return {0xFFD4D4D4, 0xFF3B3B3B};
    case SemanticTokenType::comment:
        return {0xFF6A9955, 0xFF008000};
    case SemanticTokenType::expression:
        return {0xFFDCDCAA, 0xFF795E26};
    }
    return {0xFFD4D4D4, 0xFF1F1F1F};
}

} // namespace

std::optional<WebHighlightedCode> quorlCodeHighlighter(const QString& language, const QString& code,
                                                       const QuorlSpanHighlighter& highlightQuorl)
{
    if (language.toLower() != u"quorl")
        return std::nullopt;
    WebHighlightedCode highlighted{0xFF1E1E1E, 0xFFD4D4D4, 0xFFF6F6F8, 0xFF1F1F1F, {}};
    // An empty highlighter cannot be called, so the code goes out as one plain run, or none if
    // empty.
    if (!highlightQuorl) {
        if (!code.isEmpty())
            highlighted.runs.push_back({code, std::nullopt, std::nullopt});
        return highlighted;
    }
    for (const QuorlHighlightSpan& span : highlightQuorl(code)) {
        WebCodeRun run{span.text, std::nullopt, std::nullopt};
        // A span without a type leaves both colours unset.
        if (span.type) {
            const TokenColours colours = coloursOf(*span.type);
            run.dark = colours.dark;
            run.light = colours.light;
        }
        highlighted.runs.push_back(std::move(run));
    }
    return highlighted;
}

WebAssetHooks::CodeHighlighter makeWebCodeHighlighter(QuorlSpanHighlighter highlightQuorl)
{
    // The hook owns the moved highlighter, so it may outlive this call.
    return
        [highlightQuorl = std::move(highlightQuorl)](const QString& language, const QString& code) {
            return quorlCodeHighlighter(language, code, highlightQuorl);
        };
}

} // namespace quorl
