/*
 * Turns a code block into coloured runs: the language decides whether it is handled, the dark flag
 * picks the palette, and the supplied highlighter splits the code into spans that become runs in
 * the same order.
 */
#include "editor_core/quorl_code_highlighter.h"

namespace quorl {

namespace {

struct Palette {
    Argb background;
    Argb foreground;
    // Indexed by SemanticTokenType.
    Argb tokens[kSemanticTokenTypeCount];
};

// Token colours stand in enum order, so reordering the enum recolours the code. A type added
// without a colour here would get zero, which is fully transparent.
constexpr Palette kDarkPalette{0xFF1E1E1E,
                               0xFFD4D4D4,
                               {0xFF569CD6, 0xFF9CDCFE, 0xFF4EC9B0, 0xFFC586C0, 0xFFCE9178,
                                0xFFB5CEA8, 0xFFC586C0, 0xFFD4D4D4, 0xFF6A9955, 0xFFDCDCAA}};

constexpr Palette kLightPalette{0xFFF6F6F8,
                                0xFF1F1F1F,
                                {0xFF0451A5, 0xFF001080, 0xFF1B6E84, 0xFFAF00DB, 0xFFA31515,
                                 0xFF098658, 0xFFAF00DB, 0xFF3B3B3B, 0xFF008000, 0xFF795E26}};

} // namespace

std::optional<QuorlHighlightedCode> quorlCodeHighlighter(QStringView language, const QString& code,
                                                         bool dark,
                                                         const QuorlSpanHighlighter& highlightQuorl)
{
    if (language.compare(u"quorl", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const Palette& palette = dark ? kDarkPalette : kLightPalette;
    QuorlHighlightedCode result{palette.background, palette.foreground, {}};
    // Empty code still gets its two base colours, with no runs and no call to the highlighter.
    if (code.isEmpty())
        return result;
    // Without a highlighter the whole code becomes one span with no type, and so no colour.
    const std::vector<QuorlHighlightSpan> spans =
        highlightQuorl ? highlightQuorl(code)
                       : std::vector<QuorlHighlightSpan>{{code, std::nullopt}};
    result.runs.reserve(spans.size());
    for (const QuorlHighlightSpan& span : spans) {
        std::optional<Argb> color;
        if (span.type)
            color = palette.tokens[int(*span.type)];
        result.runs.push_back({span.text, color});
    }
    return result;
}

CodeHighlighterHook makeQuorlCodeHighlighter(QuorlSpanHighlighter highlightQuorl)
{
    // The hook owns the highlighter, so it can outlive this call.
    return [highlightQuorl = std::move(highlightQuorl)](const QString& language,
                                                        const QString& code, bool dark) {
        return quorlCodeHighlighter(language, code, dark, highlightQuorl);
    };
}

} // namespace quorl
