/*
 * Turns a query into either a text or a regular expression and runs it over lines. compileSearch
 * chooses the form, and forEachHitInLine does the matching for both. The other searches hand it
 * one line after another and either pass the hits on or collect them.
 */
#include "code_editor/text_search.h"

namespace quorl {

CompiledSearch CompiledSearch::plain(QString text)
{
    CompiledSearch search;
    search.m_text = std::move(text);
    return search;
}

CompiledSearch CompiledSearch::regex(QRegularExpression pattern)
{
    CompiledSearch search;
    search.m_pattern = std::move(pattern);
    return search;
}

void CompiledSearch::forEachHitInLine(const QString& line, int lineIndex,
                                      const std::function<bool(const SearchHit&)>& found) const
{
    if (m_pattern) {
        auto matches = m_pattern->globalMatch(line);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // Skips on instead of stopping, since a longer match may follow: "x*" in "axb" first
            // matches nothing at 0 and then the x at 1.
            if (match.capturedLength() == 0)
                continue;
            const int start = int(match.capturedStart());
            if (!found({lineIndex, start, start + int(match.capturedLength())}))
                return;
        }
        return;
    }
    // An empty text would be found at every position, as hits of length zero.
    if (!m_text || m_text->isEmpty())
        return;
    const int length = int(m_text->size());
    for (qsizetype at = line.indexOf(*m_text); at >= 0; at = line.indexOf(*m_text, at + 1)) {
        if (!found({lineIndex, int(at), int(at) + length}))
            return;
    }
}

void CompiledSearch::forEachHit(const QStringList& lines,
                                const std::function<bool(const SearchHit&)>& found) const
{
    bool going = true;
    // forEachHitInLine returns nothing, so the answer is kept here; without it a false would end
    // the current line and the search would go on with the next.
    const auto forward = [&](const SearchHit& hit) { return going = found(hit); };
    for (int i = 0; i < lines.size() && going; ++i)
        forEachHitInLine(lines[i], i, forward);
}

std::vector<SearchHit> CompiledSearch::findInLines(const QStringList& lines) const
{
    std::vector<SearchHit> hits;
    forEachHit(lines, [&](const SearchHit& hit) {
        hits.push_back(hit);
        return true;
    });
    return hits;
}

std::vector<SearchHit> CompiledSearch::findInLines(const DocumentLines& lines) const
{
    std::vector<SearchHit> hits;
    const auto collect = [&](const SearchHit& hit) {
        hits.push_back(hit);
        return true;
    };
    for (int i = 0; i < lines.size(); ++i)
        forEachHitInLine(lines.at(i), i, collect);
    return hits;
}

Result<CompiledSearch> compileSearch(const QString& query, bool caseSensitive, bool regex)
{
    if (query.isEmpty())
        return CompiledSearch::plain(QString());
    if (!regex && caseSensitive)
        return CompiledSearch::plain(query);
    // Escaping makes the query literal: "a.b" becomes "a\.b", whose dot matches just a dot.
    const QString source = regex ? query : QRegularExpression::escape(query);
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (!caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression pattern(source, options);
    if (!pattern.isValid())
        return fail(u"search.invalid_regex"_qs, pattern.errorString());
    // Compiles the pattern now, not during the first matches.
    pattern.optimize();
    return CompiledSearch::regex(std::move(pattern));
}

} // namespace quorl
