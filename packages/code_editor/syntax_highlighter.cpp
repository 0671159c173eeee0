/*
 * Turns analysis tokens into coloured runs for one line and maps code colours between the dark and
 * light editor. highlightLine() computes the token list when it has none, keeps it for the
 * following lines, then cuts out the pieces that touch the requested line and fills the gaps with
 * uncoloured runs. A different analysis result drops the list, and so does a change of text
 * through updateContent() or invalidate(). Colours come out as the dark ones; codeColorOn()
 * translates them for the light palette. leadingTokenColor() works from the line's first word
 * alone, without any tokens.
 */
#include "code_editor/syntax_highlighter.h"

#include "analyzer/analysis_result.h"
#include "design_tokens/quorl_colors.h"

#include <algorithm>

namespace quorl {

std::uint32_t semanticTokenColor(SemanticTokenType type)
{
    switch (type) {
    case SemanticTokenType::element:
        return 0xFF569CD6;
    case SemanticTokenType::parameter:
        return 0xFF9CDCFE;
    case SemanticTokenType::variable:
        return 0xFF4EC9B0;
    case SemanticTokenType::macro:
        return 0xFFC586C0;
    case SemanticTokenType::string:
        return 0xFFCE9178;
    case SemanticTokenType::number:
        return 0xFFB5CEA8;
    case SemanticTokenType::keyword:
        return 0xFFC586C0;
    case SemanticTokenType::operator_:
        return 0xFFD4D4D4;
    case SemanticTokenType::comment:
        return 0xFF6A9955;
    case SemanticTokenType::expression:
        return 0xFFDCDCAA;
    }
    return kPlainCodeColor;
}

// The lookup goes by colour value and not by token type, so a colour changed in
// semanticTokenColor() has to change in this table too; otherwise it is returned as it is and
// drawn on the light background.
std::uint32_t lightCodeColor(std::uint32_t darkColor)
{
    // Each dark token colour and its counterpart with the same role, dark enough to read on the
    // light editor's background.
    struct Pair {
        std::uint32_t dark;
        std::uint32_t light;
    };
    static constexpr Pair pairs[] = {
        {0xFF569CD6, 0xFF0000FF}, // elements
        {0xFF9CDCFE, 0xFF001080}, // parameters
        {0xFF4EC9B0, 0xFF1F6E85}, // variables
        {0xFFC586C0, 0xFFAF00DB}, // macros and keywords
        {0xFFCE9178, 0xFFA31515}, // strings
        {0xFFB5CEA8, 0xFF07754D}, // numbers
        {0xFFD4D4D4, 0xFF383054}, // operators and plain text
        {0xFF6A9955, 0xFF006E00}, // comments
        {0xFFDCDCAA, 0xFF795E26}, // expressions
    };
    for (const Pair& pair : pairs)
        if (pair.dark == darkColor)
            return pair.light;
    return darkColor;
}

std::uint32_t codeColorOn(const QuorlColors& colors, std::uint32_t darkColor)
{
    return colors == QuorlColors::light() ? lightCodeColor(darkColor) : darkColor;
}

SemanticTokenType classifyBareName(const QString& name)
{
    if (name == u"import" || name == u"Chain" || name == u"Macros")
        return SemanticTokenType::keyword;
    if (name.startsWith(u'@'))
        return SemanticTokenType::macro;
    if (name.startsWith(u'$')) {
        // A lone "$" gives a null QChar, which has no case, and so counts as a variable.
        const QChar next = name.size() > 1 ? name[1] : QChar();
        // The first test rules out characters without case: "$Name" is a macro, while "$name",
        // "$_x" and "$1" are variables.
        const bool upperCase = next != next.toLower() && next == next.toUpper();
        return upperCase ? SemanticTokenType::macro : SemanticTokenType::variable;
    }
    if (name.startsWith(u'#') || name.startsWith(u":#"))
        return SemanticTokenType::operator_;
    return SemanticTokenType::element;
}

SyntaxHighlighter::SyntaxHighlighter()
    : SyntaxHighlighter([](const AnalysisResult& result, const QString& text) {
        return SemanticTokensProvider::instance().getTokens(result, text);
    })
{}

SyntaxHighlighter::SyntaxHighlighter(TokenSource tokens)
    : m_tokenSource(std::move(tokens))
{}

void SyntaxHighlighter::updateContent(const QString& text)
{
    // A text set here takes precedence over a followed one until invalidate() clears it.
    m_content = text;
    m_tokens.reset();
    m_result.reset();
}

void SyntaxHighlighter::followText(std::function<QString()> text)
{
    m_followedText = std::move(text);
    invalidate();
}

void SyntaxHighlighter::invalidate()
{
    m_content.reset();
    m_tokens.reset();
    m_result.reset();
}

std::vector<HighlightRun>
SyntaxHighlighter::highlightLine(const QString& line, int lineIndex,
                                 const std::shared_ptr<const AnalysisResult>& result)
{
    if (!result)
        return {{line, std::nullopt}};
    // Results are compared by pointer. Holding m_result keeps the old one alive, so a new result
    // cannot turn up at the same address and pass for it.
    if (result != m_result) {
        m_tokens.reset();
        m_result = result;
    }
    if (!m_tokens) {
        if (!m_content && m_followedText)
            m_content = m_followedText();
        m_tokens = m_tokenSource(*result, m_content.value_or(QString()));
        ++m_computations;
    }

    struct Piece {
        int start;
        int end;
        SemanticTokenType type;
    };
    const int length = int(line.size());
    std::vector<Piece> pieces;
    for (const SemanticToken& token : *m_tokens) {
        const SourceLocation& from = token.range.start;
        const SourceLocation& to = token.range.end;
        if (from.line > lineIndex || to.line < lineIndex)
            continue;
        const int start = std::clamp(from.line < lineIndex ? 0 : from.column, 0, length);
        const int end = std::clamp(to.line > lineIndex ? length : to.column, 0, length);
        if (end > start)
            pieces.push_back({start, end, token.type});
    }
    if (pieces.empty())
        return {{line, std::nullopt}};
    // Stability matters for pieces with the same start: the one the token source gave first is
    // placed first and wins the overlap.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.start < b.start; });

    std::vector<HighlightRun> runs;
    int column = 0;
    for (const Piece& piece : pieces) {
        // Overlapping tokens (a text the analysis no longer matches) start where the last ended.
        const int start = std::max(piece.start, column);
        // This piece lies wholly inside text that is already coloured. For "abcdef" with pieces
        // 0-3, 1-2 and 2-5, the runs are "abc", "de" and an uncoloured "f".
        if (piece.end <= start)
            continue;
        if (start > column)
            runs.push_back({line.mid(column, start - column), std::nullopt});
        runs.push_back({line.mid(start, piece.end - start), semanticTokenColor(piece.type)});
        column = piece.end;
    }
    if (column < length)
        runs.push_back({line.mid(column), std::nullopt});
    return runs;
}

std::uint32_t SyntaxHighlighter::leadingTokenColor(const QString& line) const
{
    int start = 0;
    // Only spaces separate words here; a leading tab becomes part of the word.
    while (start < line.size() && line[start] == u' ')
        ++start;
    int end = start;
    while (end < line.size() && line[end] != u' ')
        ++end;
    if (end == start)
        return kPlainCodeColor;
    return semanticTokenColor(classifyBareName(line.mid(start, end - start)));
}

} // namespace quorl
