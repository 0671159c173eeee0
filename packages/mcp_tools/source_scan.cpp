/*
 * Finds a query in source text and reports where it stands, leaving out hits in line comments.
 * scanSource sends a query with a line break to scanSpan, which searches the whole text and maps
 * offsets back to lines, and searches any other query line by line. Both look in a copy made by
 * lowerSameLength and cut the hit out of the original, which works only because the copy keeps
 * each index. scanSourceRelaxed compares normalized lines instead and so knows the line but not
 * the column.
 */
#include "mcp_tools/source_scan.h"

#include "mcp_tools/text_match.h"

#include <QStringList>

#include <algorithm>

namespace quorl {

QString lowerSameLength(QStringView text)
{
    // The buffer starts uninitialized, so each pass of the loop must write each unit it steps
    // over, both halves of a surrogate pair included.
    QString lower(text.size(), Qt::Uninitialized);
    QChar* out = lower.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate without its partner fails this test and is handled as a single unit below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
            const char32_t folded = QChar::toLower(code);
            // A letter whose lower case leaves its plane would change length: kept as it is.
            const char32_t kept = QChar::requiresSurrogates(folded) ? folded : code;
            out[i] = QChar::highSurrogate(kept);
            out[i + 1] = QChar::lowSurrogate(kept);
            ++i;
            continue;
        }
        out[i] = c.toLower();
    }
    return lower;
}

// The line is judged by itself, with no quote carried over from the line before. A hit that begins
// exactly at the "//" is not in the comment, because the scan stops before `position`; a query for
// "//" can therefore be found.
bool isInComment(QStringView line, qsizetype position)
{
    QChar quote;
    const qsizetype end = std::min(position, line.size());
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and a "//" after it still counts as quoted.
            if (c == u'\\')
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'/')
            return true;
    }
    return false;
}

namespace {

std::vector<SourceHit> scanSpan(const QString& source, const QString& query, const QString& file)
{
    std::vector<SourceHit> hits;
    QString original = source;
    // Both sides get plain "\n" breaks, so a query matches whichever of the two line endings the
    // source uses. Hits are measured in this converted text.
    original.replace(u"\r\n"_qs, u"\n"_qs);
    QString wanted = query;
    wanted.replace(u"\r\n"_qs, u"\n"_qs);
    wanted = lowerSameLength(wanted);
    const QString text = lowerSameLength(original);
    // Offsets in ascending order, as the binary search below requires.
    std::vector<qsizetype> lineStarts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            lineStarts.push_back(i + 1);
    }
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(wanted, from);
        if (at < 0)
            break;
        // Hits do not overlap, and the position moves on before the comment test can skip the
        // rest. The query must not be empty or the loop would never advance; scanSource turns
        // blank queries away.
        from = at + wanted.size();
        const auto next = std::upper_bound(lineStarts.begin(), lineStarts.end(), at);
        const qsizetype lineIndex = (next - lineStarts.begin()) - 1;
        const qsizetype lineStart = lineStarts[std::size_t(lineIndex)];
        qsizetype lineEnd = original.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = original.size();
        const QStringView line = QStringView(original).mid(lineStart, lineEnd - lineStart);
        // Only the start of the span is tested; a comment further down in it does not matter.
        if (isInComment(line, at - lineStart))
            continue;
        hits.push_back({file, int(lineIndex + 1), int(at - lineStart + 1), line.toString(),
                        original.mid(at, wanted.size())});
    }
    return hits;
}

} // namespace

std::vector<SourceHit> scanSource(const QString& source, const QString& query, const QString& file,
                                  bool firstPerLine)
{
    if (query.trimmed().isEmpty())
        return {};
    if (query.contains(u'\n'))
        return scanSpan(source, query, file);
    std::vector<SourceHit> hits;
    const QString wanted = lowerSameLength(query);
    int lineNumber = 0;
    for (const QStringView line : QStringView(source).split(u'\n')) {
        ++lineNumber;
        // Most lines hold no hit: a case-blind search finds those without lower-casing them.
        if (!line.contains(query, Qt::CaseInsensitive) && !line.contains(wanted))
            continue;
        const QString lower = lowerSameLength(line);
        qsizetype from = 0;
        while (true) {
            const qsizetype at = lower.indexOf(wanted, from);
            if (at < 0)
                break;
            from = at + wanted.size();
            if (isInComment(line, at))
                continue;
            hits.push_back({file, lineNumber, int(at + 1), line.toString(),
                            line.mid(at, wanted.size()).toString()});
            if (firstPerLine)
                break;
        }
    }
    return hits;
}

std::vector<SourceHit> scanSourceRelaxed(const QString& source, const QString& query,
                                         const QString& file, bool)
{
    const QString wanted = normalizeForMatch(query);
    // An empty text is contained in every line, so a query that normalizes to nothing must end
    // here.
    if (wanted.isEmpty())
        return {};
    std::vector<SourceHit> hits;
    int lineNumber = 0;
    for (const QStringView line : QStringView(source).split(u'\n')) {
        ++lineNumber;
        // Only lines that are a comment from their start are left out; text after a trailing "//"
        // is still compared.
        if (line.trimmed().startsWith(u"//"))
            continue;
        const QString lineText = line.toString();
        if (normalizeForMatch(lineText).contains(wanted))
            hits.push_back({file, lineNumber, 1, lineText, line.trimmed().toString()});
    }
    return hits;
}

} // namespace quorl
