#include "analyzer/semantic_tokens.h"

#include "analyzer/analysis_result.h"
#include "analyzer/line_text.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/markup/element.h"

#include <QHash>
#include <QStringView>

#include <memory>

namespace quorl {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isAsciiCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The class of an element line's name.
SemanticTokenType classifyName(const QString& name)
{
    if (name == u"import" || name == u"Chain" || name == u"Macros")
        return SemanticTokenType::keyword;
    if (name.startsWith(u'@'))
        return SemanticTokenType::macro;
    if (name.startsWith(u'$')) {
        if (name.size() == 1)
            return SemanticTokenType::variable;
        // Upper case in the Unicode sense: "$Äpfel" calls a macro as "$Card" does.
        const QChar next = name[1];
        const bool upper = next != next.toLower() && next == next.toUpper();
        return upper ? SemanticTokenType::macro : SemanticTokenType::variable;
    }
    if (name.startsWith(u'#') || name.startsWith(u":#"))
        return SemanticTokenType::operator_;
    return SemanticTokenType::element;
}

// Collects the scanned tokens of one line, which carry no offsets.
class LineScanner {
public:
    LineScanner(QStringView line, int lineNumber, std::vector<SemanticToken>& out)
        : m_line(line)
        , m_lineNumber(lineNumber)
        , m_out(out)
    {}

    void scanLine(int start)
    {
        const int length = int(m_line.size());
        int pos = start;
        while (pos < length) {
            const QChar c = m_line[pos];
            if (isSpaceOrTab(c)) {
                ++pos;
                continue;
            }
            if (c == u'/' && pos + 1 < length && m_line[pos + 1] == u'/') {
                emit(pos, length, SemanticTokenType::comment);
                return;
            }
            if (c == u'{') {
                const int end = matchBrace(pos);
                if (end >= 0) {
                    emit(pos, end, SemanticTokenType::expression);
                    pos = end;
                    continue;
                }
            }
            if (c == u'$' && pos + 1 < length && isQuoteChar(m_line[pos + 1])) {
                const int end = scanTemplateString(pos);
                emit(pos, end, SemanticTokenType::string);
                pos = end;
                continue;
            }
            if (isQuoteChar(c)) {
                const int end = scanQuotedString(pos);
                emit(pos, end, SemanticTokenType::string);
                pos = end;
                continue;
            }
            pos = scanBareToken(pos);
        }
    }

private:
    // One past the "}" that closes the "{" at `open`, or -1. Only braces are counted.
    int matchBrace(int open) const
    {
        int depth = 0;
        for (int i = open; i < m_line.size(); ++i) {
            if (m_line[i] == u'{') {
                ++depth;
            } else if (m_line[i] == u'}') {
                if (--depth == 0)
                    return i + 1;
            }
        }
        return -1;
    }

    // One past the next occurrence of the quote at `open`, or the end of the line; no escapes.
    int scanQuotedString(int open) const
    {
        const int close = int(m_line.indexOf(m_line[open], open + 1));
        return close < 0 ? int(m_line.size()) : close + 1;
    }

    // A template string at the "$" in `dollar` followed by a quote: one past its closing quote, or
    // the end of the line. Its "${...}" parts may hold the quote.
    int scanTemplateString(int dollar) const
    {
        const QChar quote = m_line[dollar + 1];
        const int length = int(m_line.size());
        int i = dollar + 2;
        while (i < length) {
            const QChar c = m_line[i];
            if (c == quote)
                return i + 1;
            if (c == u'$' && i + 1 < length && m_line[i + 1] == u'{') {
                const int end = matchBrace(i + 1);
                // Without a closing brace the "{" is an ordinary character.
                i = end >= 0 ? end : i + 1;
                continue;
            }
            ++i;
        }
        return length;
    }

    // Emits the token that starts at `pos` and returns where it ends: up to the next blank, except
    // that a "name:" followed by a quote, a template string or a braced expression runs through
    // it, blanks included.
    int scanBareToken(int pos)
    {
        const int length = int(m_line.size());
        int end = pos;
        while (end < length && !isSpaceOrTab(m_line[end])) {
            if (m_line[end] == u':' && end > pos && end + 1 < length) {
                const int extended = extendAfterColon(end);
                if (extended >= 0) {
                    end = extended;
                    break;
                }
            }
            ++end;
        }
        const int colon = int(m_line.first(end).indexOf(u':', pos));
        if (colon < 0) {
            emitValue(pos, end);
        } else if (colon > pos) {
            emit(pos, colon, SemanticTokenType::parameter);
            emitValue(colon + 1, end);
        }
        return end;
    }

    // Where a bare token ends when the ":" at `colon` opens a quoted, template or braced value;
    // -1 when it does not. An unclosed brace ends the token right after the ":".
    int extendAfterColon(int colon) const
    {
        const int length = int(m_line.size());
        const QChar next = m_line[colon + 1];
        if (isQuoteChar(next))
            return scanQuotedString(colon + 1);
        if (next == u'$' && colon + 2 < length && isQuoteChar(m_line[colon + 2]))
            return scanTemplateString(colon + 1);
        if (next == u'{') {
            const int end = matchBrace(colon + 1);
            return end >= 0 ? end : colon + 1;
        }
        return -1;
    }

    // Classifies a value by its first characters; most bare words give no token.
    void emitValue(int start, int end)
    {
        if (start >= end)
            return;
        const QStringView value = m_line.sliced(start, end - start);
        const QChar first = value[0];
        const QChar second = value.size() > 1 ? value[1] : QChar();
        if (isQuoteChar(first) || (first == u'$' && isQuoteChar(second)))
            emit(start, end, SemanticTokenType::string);
        else if (first == u'$' && value.size() > 1)
            emit(start, end,
                 isAsciiCapital(second) ? SemanticTokenType::macro : SemanticTokenType::variable);
        else if (first == u'{')
            emit(start, end, SemanticTokenType::expression);
        else if (isAsciiDigit(first))
            emit(start, end, SemanticTokenType::number);
        else if (first == u'#' && value.size() >= 4)
            emit(start, end, SemanticTokenType::number);
        else if ((first == u'+' || first == u'-') && isAsciiDigit(second))
            emit(start, end, SemanticTokenType::number);
        else if (value == u"true" || value == u"false")
            emit(start, end, SemanticTokenType::keyword);
    }

    void emit(int start, int end, SemanticTokenType type)
    {
        m_out.push_back({{{0, m_lineNumber, start}, {0, m_lineNumber, end}}, type});
    }

    QStringView m_line;
    int m_lineNumber;
    std::vector<SemanticToken>& m_out;
};

// The column of the line's first character that is not a space.
int skipIndent(QStringView line)
{
    int column = 0;
    while (column < line.size() && line[column] == u' ')
        ++column;
    return column;
}

// Scans every non-empty line from where its element tokens end, or from its indentation.
void scanLines(const QString& source, const QHash<int, int>& elementEnds,
               std::vector<SemanticToken>& out)
{
    const QStringView text(source);
    int lineNumber = 0;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView line = text.sliced(lineStart, lineEnd - lineStart);
        if (!line.isEmpty()) {
            const auto elementEnd = elementEnds.constFind(lineNumber);
            const int start = elementEnd != elementEnds.constEnd() ? *elementEnd : skipIndent(line);
            LineScanner(line, lineNumber, out).scanLine(start);
        }
        lineStart = lineEnd + 1;
        ++lineNumber;
    }
}

Value locationJson(const SourceLocation& location)
{
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("line"), location.line);
    map->insert(QStringLiteral("column"), location.column);
    return Value(std::move(map));
}

} // namespace

Value SemanticToken::toJson() const
{
    auto rangeMap = std::make_shared<ValueMap>();
    rangeMap->insert(QStringLiteral("start"), locationJson(range.start));
    rangeMap->insert(QStringLiteral("end"), locationJson(range.end));
    auto map = std::make_shared<ValueMap>();
    map->insert(QStringLiteral("range"), Value(std::move(rangeMap)));
    map->insert(QStringLiteral("type"), semanticTokenTypeName(type).toString());
    return Value(std::move(map));
}

const SemanticTokensProvider& SemanticTokensProvider::instance()
{
    static const SemanticTokensProvider provider;
    return provider;
}

std::vector<SemanticToken> SemanticTokensProvider::getTokens(const AnalysisResult& analysis,
                                                             const QString& source) const
{
    std::vector<SemanticToken> tokens;
    // Per line, the largest end column of its element tokens: the scan starts there.
    QHash<int, int> elementEnds;
    analysis.forEachElement(
        [&](const std::shared_ptr<QuorlElement>& element, const SourceRange& range) {
            if (!element->hasName())
                return;
            const QString& name = element->name();
            if (name == u"root" || name.trimmed().isEmpty())
                return;
            const int length = int(name.size());
            const SourceLocation end{range.start.offset + length, range.start.line,
                                     range.start.column + length};
            tokens.push_back({{range.start, end}, classifyName(name)});
            int& lineEnd = elementEnds[range.start.line];
            lineEnd = std::max(lineEnd, end.column);
        });
    scanLines(source, elementEnds, tokens);
    return tokens;
}

} // namespace quorl
