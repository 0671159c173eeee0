/*
 * Runs the find bar's searches and tracks the current match. Query edits, toggles and new content
 * lead to performSearch, which rebuilds the matches, picks the current index and reports the
 * matches before the index. Next and previous only move the index. Replacing changes no text here:
 * it asks the editor through onReplace, and the changed document comes back through updateContent.
 */
#include "code_editor/find_bar_model.h"

#include "editor_ui/l10n/editor_localizations.h"

namespace quorl {

FindBarModel::FindBarModel(bool showReplace, Callbacks callbacks)
    : m_callbacks(std::move(callbacks))
    , m_showReplace(showReplace)
{}

void FindBarModel::setQuery(const QString& text)
{
    m_query = text;
    performSearch(true);
}

void FindBarModel::editQuery(const QString& text)
{
    // A hint left by a replacement belongs to the old query; kept, it would make the new search
    // start there instead of at the first match.
    m_positionHint.reset();
    m_query = text;
    performSearch(true);
}

void FindBarModel::setReplacement(const QString& text)
{
    if (text == m_replacement)
        return;
    m_replacement = text;
    if (m_callbacks.onReplacementChanged)
        m_callbacks.onReplacementChanged();
}

void FindBarModel::toggleRegex()
{
    m_regex = !m_regex;
    performSearch(true);
}

void FindBarModel::toggleMatchCase()
{
    m_ignoreCase = !m_ignoreCase;
    performSearch(true);
}

bool FindBarModel::isWithoutResults() const
{
    return !m_query.isEmpty() && (m_matches.empty() || m_errorMessage.has_value());
}

QString FindBarModel::counterText(const EditorLocalizations& texts) const
{
    if (m_errorMessage)
        return texts.text(u"searchRegexError");
    if (!m_matches.empty()) {
        return texts.text(u"searchCounter")
            .replace(u"{current}"_qs, QString::number(m_current + 1))
            .replace(u"{count}"_qs, QString::number(m_matches.size()));
    }
    return m_query.isEmpty() ? QString() : texts.text(u"searchNoMatches");
}

void FindBarModel::updateContent(const DocumentLines& lines, const void* source, quint64 version)
{
    // The source is compared as well because two documents can have equal version numbers. The
    // stored version starts unset, so the first call searches even with a null source and version
    // 0.
    if (source == m_contentSource && m_contentVersion == version)
        return;
    m_content = lines;
    m_contentSource = source;
    m_contentVersion = version;
    performSearch(false);
}

void FindBarModel::navigateNext()
{
    if (m_matches.empty())
        return;
    // Wraps at the end: with 3 matches, index 2 goes to 0.
    navigateTo((m_current + 1) % int(m_matches.size()));
}

void FindBarModel::navigatePrev()
{
    if (m_matches.empty())
        return;
    const int count = int(m_matches.size());
    // Adding the count first keeps the sum from going negative: with 3 matches, index 0 gives (0 +
    // 3 - 1) % 3 = 2.
    navigateTo((m_current + count - 1) % count);
}

void FindBarModel::replaceCurrent()
{
    if (m_matches.empty() || m_current < 0)
        return;
    const SearchMatch& current = m_matches[std::size_t(m_current)];
    // Points just past the new text, so a match inside the replacement is not picked next: 3
    // characters put in at column 4 give column 7. Set before the callback, which may hand over
    // the new content at once.
    m_positionHint = DocPositionHint{current.line, current.start + int(m_replacement.size())};
    if (m_callbacks.onReplace)
        m_callbacks.onReplace(m_query, m_replacement, false);
}

void FindBarModel::replaceAll()
{
    if (m_callbacks.onReplace)
        m_callbacks.onReplace(m_query, m_replacement, true);
}

void FindBarModel::reportEmpty()
{
    // Cleared before the callbacks run, so the editor receives an empty list and can remove its
    // old highlights.
    m_matches.clear();
    m_current = -1;
    if (m_callbacks.onSearchChanged)
        m_callbacks.onSearchChanged(m_matches);
    if (m_callbacks.onCurrentMatchChanged)
        m_callbacks.onCurrentMatchChanged(-1);
}

void FindBarModel::navigateTo(int index)
{
    m_current = index;
    if (m_callbacks.onSearchNavigate)
        m_callbacks.onSearchNavigate(index);
    if (m_callbacks.onCurrentMatchChanged)
        m_callbacks.onCurrentMatchChanged(index);
}

void FindBarModel::performSearch(bool navigate)
{
    ++m_searches;
    if (m_query.isEmpty()) {
        m_errorMessage.reset();
        reportEmpty();
        return;
    }
    const Result<CompiledSearch> compiled = compileSearch(m_query, !m_ignoreCase, m_regex);
    if (!compiled) {
        m_errorMessage = compiled.error().message;
        reportEmpty();
        return;
    }
    m_errorMessage.reset();
    m_matches.clear();
    for (const SearchHit& hit : compiled->findInLines(m_content))
        m_matches.push_back({hit.line, hit.start, hit.end});

    if (m_matches.empty()) {
        m_current = -1;
    } else if (m_positionHint) {
        m_current = 0;
        for (int i = 0; i < int(m_matches.size()); ++i) {
            const SearchMatch& match = m_matches[std::size_t(i)];
            if (match.line > m_positionHint->line ||
                (match.line == m_positionHint->line && match.start >= m_positionHint->column)) {
                m_current = i;
                break;
            }
        }
        m_positionHint.reset();
    } else if (navigate || m_current < 0 || m_current >= int(m_matches.size())) {
        // Without navigation an index still in range is kept as a number, so after an edit it may
        // stand for a different match.
        m_current = 0;
    }

    if (m_callbacks.onSearchChanged)
        m_callbacks.onSearchChanged(m_matches);
    if (m_current < 0) {
        if (m_callbacks.onCurrentMatchChanged)
            m_callbacks.onCurrentMatchChanged(-1);
        return;
    }
    // Content updates search without navigation, so an edit refreshes the matches and the counter
    // but does not move the selection.
    if (navigate && m_callbacks.onSearchNavigate)
        m_callbacks.onSearchNavigate(m_current);
    if (m_callbacks.onCurrentMatchChanged)
        m_callbacks.onCurrentMatchChanged(m_current);
}

} // namespace quorl
