#pragma once

// The text search shared by the code editor's find bar and the project search: a query compiled
// once (plain text, or a regular expression) and its matches in a list of lines, line by line.
//
// A plain case-sensitive query is searched as text, and each next search starts one character
// after the previous occurrence, so overlapping occurrences are all found ("aa" in "aaaa": 3).
// Everything else goes through a regular expression (a case-insensitive plain query escaped), whose
// matches do not overlap ("aa" ignoring case in "aaaa": 2); matches of length zero are skipped.
//
// Pure values; any thread.

#include "base/result.h"
#include "code_editor/document_lines.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorl {

struct SearchHit {
    int line = 0;
    // The half-open span [start, end) of the match in its line.
    int start = 0;
    int end = 0;

    friend bool operator==(const SearchHit&, const SearchHit&) = default;
};

class CompiledSearch {
public:
    // Plain text searched case-sensitively.
    static CompiledSearch plain(QString text);
    static CompiledSearch regex(QRegularExpression pattern);

    [[nodiscard]] const std::optional<QString>& text() const { return m_text; }
    [[nodiscard]] const std::optional<QRegularExpression>& pattern() const { return m_pattern; }

    // Calls `found` for every hit in line order, and within a line by position, until it
    // answers false.
    void forEachHit(const QStringList& lines,
                    const std::function<bool(const SearchHit&)>& found) const;
    // The hits of one line.
    void forEachHitInLine(const QString& line, int lineIndex,
                          const std::function<bool(const SearchHit&)>& found) const;
    [[nodiscard]] std::vector<SearchHit> findInLines(const QStringList& lines) const;
    [[nodiscard]] std::vector<SearchHit> findInLines(const DocumentLines& lines) const;

private:
    std::optional<QString> m_text;
    std::optional<QRegularExpression> m_pattern;
};

// An empty query finds nothing. With `regex` an invalid expression fails with the kind
// "search.invalid_regex" and the parser's message. Each line is searched on its own, so "^" and
// "$" match at its start and end.
[[nodiscard]] Result<CompiledSearch> compileSearch(const QString& query, bool caseSensitive,
                                                   bool regex);

} // namespace quorl
