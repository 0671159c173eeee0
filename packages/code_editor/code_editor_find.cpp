// The code editor's find bar and go-to-line bar (the editor's side of them), the command table
// and revealing a snippet.

#include "code_editor/code_editor_model.h"

#include <QStringList>

#include <map>

namespace quorl {

// ---- Find bar

void CodeEditorModel::openSearch(bool replace)
{
    // Taken before anything is opened, because the selection decides the query further down. An
    // empty optional means nothing is selected.
    EditorDocument& doc = document();
    const std::optional<QString> selected =
        doc.hasSelection() ? std::optional<QString>(doc.selectedText()) : std::nullopt;
    m_replaceMode = replace;
    // The bar is built on the first call and reused while it stays open, so a repeated call can
    // change the mode and the query but keeps the bar. The callbacks capture this, and the model
    // owns the bar through m_search.
    if (!m_search) {
        m_search = std::make_unique<FindBarModel>(
            replace, FindBarModel::Callbacks{
                         .onSearchChanged =
                             [this](const std::vector<SearchMatch>& matches) {
                                 // The model keeps its own copy. The painting lookup by line and
                                 // the navigation by index both read it, so indexes reported by
                                 // the bar refer to this vector.
                                 m_searchMatches = matches;
                                 notifyListeners();
                             },
                         .onSearchNavigate = [this](int index) { onSearchNavigate(index); },
                         .onCurrentMatchChanged =
                             [this](int index) {
                                 m_currentMatch = index;
                                 notifyListeners();
                             },
                         .onReplace = [this](const QString& query, const QString& replacement,
                                             bool all) { onReplace(query, replacement, all); },
                         .onReplacementChanged = [this] { notifyListeners(); },
                     });
    }
    // The bar gets the present text before a query is set, so the query below is matched against
    // current lines.
    updateSearchContent();
    // A one-line selection wins: with "foo" selected, "foo" becomes the query. A selection
    // spanning two lines contains a line feed and is passed over; the query remembered by
    // closeSearch then comes back, but only into an empty field.
    if (selected && !selected->isEmpty() && !selected->contains(u'\n'))
        m_search->setQuery(*selected);
    else if (!m_lastQuery.isEmpty() && m_search->query().isEmpty())
        m_search->setQuery(m_lastQuery);
    barMovesText();
    notifyListeners();
}

// A bar that opens or closes above the text moves it: a card shown over the text would point at
// another line.
void CodeEditorModel::barMovesText()
{
    dismissHover();
    dismissCompletion();
}

void CodeEditorModel::closeSearch()
{
    // The query has to be read before the reset below destroys the bar that holds it.
    m_lastQuery = m_search ? m_search->query() : QString();
    m_search.reset();
    m_searchMatches.clear();
    // -1 means no current match; onReplace tests for it before it indexes the matches.
    m_currentMatch = -1;
    barMovesText();
    if (onRequestFocus)
        onRequestFocus();
    notifyListeners();
}

std::vector<SearchMatch> CodeEditorModel::searchMatchesForLine(int line) const
{
    // The matches are in document order: find the line's run.
    const auto first =
        std::lower_bound(m_searchMatches.begin(), m_searchMatches.end(), line,
                         [](const SearchMatch& match, int wanted) { return match.line < wanted; });
    std::vector<SearchMatch> onLine;
    for (auto it = first; it != m_searchMatches.end() && it->line == line; ++it)
        onLine.push_back(*it);
    return onLine;
}

// Needs an open bar, since m_search is used unchecked: openSearch calls it after building one, and
// syncDerived tests first.
void CodeEditorModel::updateSearchContent()
{
    const EditorDocument& doc = document();
    m_search->updateContent(doc.lines(), &doc, doc.textVersion());
}

void CodeEditorModel::onSearchNavigate(int index)
{
    if (index < 0 || index >= int(m_searchMatches.size()))
        return;
    const SearchMatch& match = m_searchMatches[std::size_t(index)];
    document().setSelection({{match.line, match.start}, {match.line, match.end}});
}

void CodeEditorModel::onReplace(const QString& query, const QString& replacement, bool all)
{
    if (query.isEmpty() || m_readOnly)
        return;
    EditorDocument& doc = document();
    if (!all) {
        if (m_currentMatch < 0 || m_currentMatch >= int(m_searchMatches.size()))
            return;
        // A copy, not a reference: the edit below can reach onDocumentChanged, which refreshes the
        // bar, and the bar may then assign a new m_searchMatches.
        const SearchMatch match = m_searchMatches[std::size_t(m_currentMatch)];
        doc.setSelection({{match.line, match.start}, {match.line, match.end}});
        doc.replaceSelection(replacement);
        return;
    }
    // Exactly the matches the bar shows, as one step; nothing at all when there are none.
    if (m_searchMatches.empty())
        return;
    // Grouping keeps the document order within a line, which the backward loop below depends on.
    std::map<int, std::vector<SearchMatch>> byLine;
    for (const SearchMatch& match : m_searchMatches)
        byLine[match.line].push_back(match);
    // The edits go into a copy of the lines, so the match positions stay valid until setText puts
    // the whole result in place.
    QStringList lines = doc.lines().toList();
    for (auto& [line, matches] : byLine) {
        if (line >= lines.size())
            continue;
        QString& text = lines[line];
        // Right to left, so a replacement does not shift the matches still to come. In "a b a",
        // replacing both "a" by "xyz" from the left would move the second one from column 4 to 6.
        for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
            if (it->end <= text.size())
                text.replace(it->start, it->end - it->start, replacement);
        }
    }
    doc.setText(lines.join(u'\n'));
}

// ---- Go to line

void CodeEditorModel::openGoToLine()
{
    m_goToLineOpen = true;
    barMovesText();
    notifyListeners();
}

void CodeEditorModel::closeGoToLine()
{
    m_goToLineOpen = false;
    barMovesText();
    if (onRequestFocus)
        onRequestFocus();
    notifyListeners();
}

void CodeEditorModel::submitGoToLine(const QString& text)
{
    bool ok = false;
    const int line = text.trimmed().toInt(&ok);
    if (ok && line >= 1 && line <= document().lineCount())
        goToLine(line);
    closeGoToLine();
}

// Takes a line counted from 1 and clamps it: in a document of 10 lines, 12 goes to index 9 and 0
// to index 0. Extra cursors are replaced by a single one.
void CodeEditorModel::goToLine(int line)
{
    EditorDocument& doc = document();
    const int target = std::max(0, std::min(line - 1, doc.lineCount() - 1));
    doc.setCursors({CursorState::at({target, 0})});
    ensureCursorVisible();
    notifyListeners();
}

// The strings are taken by value because the coroutine still needs them after it has been
// suspended.
Task<> CodeEditorModel::revealInFile(QString path, QString snippet)
{
    auto loading = m_lifetime.guard(loadFile(path));
    if (!co_await std::move(loading))
        co_return;
    EditorDocument& doc = document();
    const QString wanted = snippet.trimmed();
    // The first line containing the trimmed snippet wins. An empty snippet, or one found on no
    // single line, leaves the top of the file.
    int line = 0;
    if (!wanted.isEmpty()) {
        for (int i = 0; i < doc.lineCount(); ++i) {
            if (doc.lineAt(i).contains(wanted)) {
                line = i;
                break;
            }
        }
    }
    doc.setCursor({line, 0});
    centerLineVertically(line);
}

// ---- Commands

void CodeEditorModel::executeCommand(const QString& id)
{
    EditorDocument& doc = document();
    // Without a text on show, document() is not the file of the active tab, so the editing
    // commands are held back then as well as in a read-only editor.
    const bool editable = !m_readOnly && showsText();
    if (id == u"toggleComment" && editable)
        doc.toggleComment();
    else if (id == u"deleteLine" && editable)
        doc.deleteLine();
    else if (id == u"duplicateLine" && editable)
        doc.duplicateLine();
    else if (id == u"indentLines" && editable)
        doc.indentLines();
    else if (id == u"dedentLines" && editable)
        doc.dedentLines();
    else if (id == u"openSearch")
        openSearch(false);
    else if (id == u"openReplace")
        openSearch(true);
    else if (id == u"findInFiles" && m_options.onFindInFiles)
        m_options.onFindInFiles();
    else if (id == u"save")
        (void)save();
    else if (id == u"requestFocus" && onRequestFocus)
        onRequestFocus();
}

} // namespace quorl
