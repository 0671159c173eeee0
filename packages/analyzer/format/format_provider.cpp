#include "analyzer/format/format_provider.h"

#include "analyzer/analysis_result.h"
#include "element_parser/markup/element.h"

#include <QHash>

#include <algorithm>

namespace quorl {

namespace {

constexpr int kMaxDepth = 999;

// From a 0-based line to the depth of the first element the parse reports on it. The parse says
// which lines are element lines; an element line is attached to the nearest element line above
// it that starts further left. The tree's own depths are not used: macro expansion and the
// promotion of a one-child element move lines into other elements after they were read, so those
// depths would depend on what a use expands to, and formatting twice could differ.
QHash<int, int> depthsByLine(const QString& source)
{
    const AnalysisResult result = AnalyzingParser::parse(source);
    QHash<int, int> depths;
    std::vector<int> openColumns;
    result.forEachElement([&](const std::shared_ptr<QuorlElement>&, const SourceRange& range) {
        if (depths.contains(range.start.line))
            return;
        while (!openColumns.empty() && openColumns.back() >= range.start.column)
            openColumns.pop_back();
        depths.insert(range.start.line, std::min(int(openColumns.size()), kMaxDepth));
        openColumns.push_back(range.start.column);
    });
    return depths;
}

bool opensQuoteAfter(QChar previous)
{
    return previous.isSpace() || previous == u':' || previous == u'$' || previous == u'(' ||
           previous == u'[' || previous == u',' || previous == u'{' || previous == u'=';
}

// Follows quoted strings across a line: `open` is the quote still open at the line's end (or
// null). A quote opens where a value may begin, so an apostrophe inside a word opens nothing; a
// "//" outside a string ends the line's scan.
void followQuotes(QStringView line, qsizetype from, QChar& open)
{
    for (qsizetype i = from; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!open.isNull()) {
            if (c == u'\\')
                ++i;
            else if (c == open)
                open = QChar();
            continue;
        }
        if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'/' &&
            (i == from || line[i - 1].isSpace()))
            return;
        if ((c == u'"' || c == u'\'') && (i == from || opensQuoteAfter(line[i - 1])))
            open = c;
    }
}

struct ScanState {
    bool seenElement = false;
    int elementDepth = 0;
    qsizetype elementIndent = 0;
};

} // namespace

const FormatProvider& FormatProvider::instance()
{
    static const FormatProvider provider;
    return provider;
}

QString FormatProvider::format(const QString& source) const
{
    const QHash<int, int> depths = depthsByLine(source);
    QString out;
    out.reserve(source.size() + source.size() / 8);
    ScanState state;
    QChar openQuote;
    int lineNumber = 0;
    qsizetype lineStart = 0;
    while (true) {
        qsizetype lineEnd = source.indexOf(u'\n', lineStart);
        const bool last = lineEnd < 0;
        if (last)
            lineEnd = source.size();
        const QStringView line = QStringView(source).mid(lineStart, lineEnd - lineStart);
        qsizetype indent = 0;
        while (indent < line.size() && line[indent].isSpace())
            ++indent;
        const QStringView rest = line.mid(indent);
        if (!openQuote.isNull()) {
            out += line;
            followQuotes(line, 0, openQuote);
        } else if (rest.isEmpty()) {
            // Whitespace only: written empty, keeping the carriage return of a "\r\n" ending.
            if (line.endsWith(u'\r'))
                out += u'\r';
        } else if (const auto depth = depths.constFind(lineNumber); depth != depths.constEnd()) {
            out += QString(2 * *depth, u' ');
            out += rest;
            state = {true, *depth, indent};
            followQuotes(line, indent, openQuote);
        } else {
            const int level = state.seenElement && indent > state.elementIndent
                                  ? state.elementDepth + 1
                                  : int(indent / 2);
            out += QString(2 * level, u' ');
            out += rest;
            followQuotes(line, indent, openQuote);
        }
        if (last)
            break;
        out += u'\n';
        lineStart = lineEnd + 1;
        ++lineNumber;
    }
    return out;
}

} // namespace quorl
