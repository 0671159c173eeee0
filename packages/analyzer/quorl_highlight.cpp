/*
 * Cuts a text into painted and plain pieces. highlightQuorl analyses the text, asks the token
 * provider for its tokens and passes them to spansOfTokens, which turns lines and columns into
 * offsets, sorts them and walks the text once, filling the gaps with plain pieces. Exceptions from
 * these steps are logged and answered with the whole text as one plain piece.
 */
#include "analyzer/quorl_highlight.h"

#include "analyzer/analysis_result.h"
#include "analyzer/semantic_tokens.h"
#include "base/log_sink.h"

#include <algorithm>
#include <exception>

namespace quorl {

namespace {

// A token as a half-open range of offsets: `end` is the first position after it.
struct Piece {
    qsizetype start;
    qsizetype end;
    SemanticTokenType type;
};

// Offsets in the text from lines and columns: the scanned tokens carry no offsets of their own.
class LineStarts {
public:
    explicit LineStarts(const QString& text)
        : m_length(text.size())
    {
        m_starts.push_back(0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n')
                m_starts.push_back(i + 1);
        }
    }

    // -1 for a line outside the text; a column past its line stops at the next line's start.
    [[nodiscard]] qsizetype offsetOf(const SourceLocation& location) const
    {
        if (location.line < 0 || std::size_t(location.line) >= m_starts.size())
            return -1;
        const std::size_t line = std::size_t(location.line);
        const qsizetype limit = line + 1 < m_starts.size() ? m_starts[line + 1] : m_length;
        return std::min(m_starts[line] + location.column, limit);
    }

private:
    qsizetype m_length;
    std::vector<qsizetype> m_starts;
};

// Sorted by start, the wider first on a tie.
std::vector<Piece> piecesOf(const QString& source, const std::vector<SemanticToken>& tokens)
{
    const LineStarts lines(source);
    std::vector<Piece> pieces;
    pieces.reserve(tokens.size());
    for (const SemanticToken& token : tokens) {
        const qsizetype start = lines.offsetOf(token.range.start);
        const qsizetype end = lines.offsetOf(token.range.end);
        // Drops tokens whose start lies on no line, and empty or reversed ranges; an end outside
        // the text is -1 and fails the second test.
        if (start >= 0 && start < end)
            pieces.push_back({start, end, token.type});
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    return pieces;
}

} // namespace

std::vector<QuorlHighlightSpan> highlightQuorl(const QString& source)
{
    // Without this, a failure on an empty text would return one empty piece instead of none.
    if (source.isEmpty())
        return {};
    try {
        const AnalysisResult analysis = AnalyzingParser::parse(source);
        return spansOfTokens(source,
                             SemanticTokensProvider::instance().getTokens(analysis, source));
    } catch (const std::exception& error) {
        logEvent(
            LogLevel::Warning, u"highlight",
            QStringLiteral("could not analyse the code: %1").arg(QString::fromUtf8(error.what())));
    } catch (...) {
        logEvent(LogLevel::Warning, u"highlight", u"could not analyse the code");
    }
    return {{source, std::nullopt}};
}

std::vector<QuorlHighlightSpan> spansOfTokens(const QString& source,
                                              const std::vector<SemanticToken>& tokens)
{
    std::vector<QuorlHighlightSpan> spans;
    // All text before `cursor` is already in `spans`, each character once; this is what lets the
    // pieces join back to `source`.
    qsizetype cursor = 0;
    for (const Piece& piece : piecesOf(source, tokens)) {
        // Overlaps lose against the token already placed.
        if (piece.start < cursor)
            continue;
        if (piece.start > cursor)
            spans.push_back({source.sliced(cursor, piece.start - cursor), std::nullopt});
        spans.push_back({source.sliced(piece.start, piece.end - piece.start), piece.type});
        // With tokens at 0–5 and 3–8 in a text of 10 characters, the second starts before cursor 5
        // and is dropped whole, so 5–10 comes out plain.
        cursor = piece.end;
    }
    if (cursor < source.size())
        spans.push_back({source.sliced(cursor), std::nullopt});
    return spans;
}

} // namespace quorl
