#pragma once

// The find bar's state: the query and replacement, the match-case and regular-expression toggles,
// the matches of the last search in the document and the current one, and where to look for the
// next current match after a single replacement. It searches the document's lines it was last
// handed; the editor is told the matches (to paint them), the current index, and when to select
// a match or to replace.
//
// A search runs when the query or a toggle changes (and then the first match of the document
// becomes current), and when the editor hands over the document's content, but only when the
// text really changed: caret moves and selection changes cost nothing here.
//
// One per open find bar (it starts afresh when the bar reopens); used on the editor's thread.

#include "code_editor/document_lines.h"
#include "code_editor/text_search.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class EditorLocalizations;

struct SearchMatch {
    int line = 0;
    int start = 0;
    int end = 0;

    friend bool operator==(const SearchMatch&, const SearchMatch&) = default;
};

struct DocPositionHint {
    int line = 0;
    int column = 0;
};

class FindBarModel {
public:
    struct Callbacks {
        std::function<void(const std::vector<SearchMatch>&)> onSearchChanged{};
        // Select the match at this index in the document.
        std::function<void(int index)> onSearchNavigate{};
        std::function<void(int index)> onCurrentMatchChanged{};
        // Replace the current match (`all` false) or every match the bar shows.
        std::function<void(const QString& query, const QString& replacement, bool all)> onReplace{};
        // The replacement text changed (its field's hint shows only while it is empty).
        std::function<void()> onReplacementChanged{};
    };

    FindBarModel(bool showReplace, Callbacks callbacks);

    [[nodiscard]] const QString& query() const { return m_query; }
    // Puts the text into the query (the view selects it whole) and searches with navigation.
    void setQuery(const QString& text);
    // The user typed in the query field: the replacement hint goes, then a search with navigation.
    void editQuery(const QString& text);
    [[nodiscard]] const QString& replacement() const { return m_replacement; }
    void setReplacement(const QString& text);

    [[nodiscard]] bool showReplace() const { return m_showReplace; }
    void toggleShowReplace() { m_showReplace = !m_showReplace; }
    [[nodiscard]] bool regex() const { return m_regex; }
    // Off by default: searches are case-sensitive and "Match case" shows on.
    [[nodiscard]] bool ignoreCase() const { return m_ignoreCase; }
    void toggleRegex();
    void toggleMatchCase();

    [[nodiscard]] const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    [[nodiscard]] const std::vector<SearchMatch>& matches() const { return m_matches; }
    [[nodiscard]] int currentIndex() const { return m_current; }
    // A non-empty query that found nothing or did not compile.
    [[nodiscard]] bool isWithoutResults() const;
    // "2 of 7", "No matches", "Regex error", or empty for an empty query.
    [[nodiscard]] QString counterText(const EditorLocalizations& texts) const;

    // The document's lines; searched again (without navigation) only when `source` or its
    // `version` differs from the last content handed over.
    void updateContent(const DocumentLines& lines, const void* source, quint64 version);

    void navigateNext();
    void navigatePrev();
    void replaceCurrent();
    void replaceAll();

    // How many searches ran (for tests and benchmarks).
    [[nodiscard]] int searchCount() const { return m_searches; }

private:
    void performSearch(bool navigate);
    void reportEmpty();
    void navigateTo(int index);

    Callbacks m_callbacks;
    QString m_query;
    QString m_replacement;
    bool m_showReplace = false;
    bool m_regex = false;
    bool m_ignoreCase = false;
    std::optional<QString> m_errorMessage;
    std::vector<SearchMatch> m_matches;
    int m_current = -1;
    DocumentLines m_content;
    const void* m_contentSource = nullptr;
    std::optional<quint64> m_contentVersion;
    std::optional<DocPositionHint> m_positionHint;
    int m_searches = 0;
};

} // namespace quorl
