/*
 * Holds the reading, cursor and bookkeeping side of the document's text model. Cursor operations
 * end the typed run, compute new carets against m_lines, merge cursors that meet and notify.
 * Around an edit, pushUndo has to run while the old lines and cursors are still in place, and
 * finishEdit afterwards sets the dirty state, schedules autosave and analysis and tells the
 * listeners. The undo stack, autosave scheduler and file watcher are made on first use and reach
 * the document through callbacks; the analysis scheduler exists from construction on. After
 * dispose, listeners are no longer called.
 */
#include "code_editor/editor_document.h"

#include "analyzer/analysis_result.h"
#include "code_editor/autosave_scheduler.h"
#include "code_editor/editor_document_text_utils.h"
#include "code_editor/exit_flush.h"
#include "code_editor/file_watcher.h"
#include "code_editor/undo_stack.h"
#include "editor_core/editor_file_system.h"

#include <QDir>

#include <algorithm>

namespace quorl {

EditorDocument::EditorDocument(EditorDocumentContext context)
    : m_context(std::move(context))
{
    // The import callback carries this watch by value and asks it before touching the document, as
    // an import may be requested after the document is gone.
    const LifetimeWatch alive = m_lifetime.watch();
    m_analysis = std::make_unique<AnalysisScheduler>(
        m_context.providers, [this] { return text(); }, [this] { return m_path; },
        [this, alive](QString importPath) -> Task<Result<std::optional<QString>>> {
            if (!alive.alive())
                return []() -> Task<Result<std::optional<QString>>> {
                    // This inner coroutine captures nothing, as its closure is a temporary that
                    // does not live as long as the task; the answer is an empty optional, not an
                    // error.
                    co_return std::optional<QString>();
                }();
            return loadImport(std::move(importPath));
        },
        [this] { notifyIfAlive(); });
    m_exitRegistration = registerForExitFlush(*this);
}

EditorDocument::~EditorDocument()
{
    dispose();
}

void EditorDocument::dispose()
{
    if (m_disposed)
        return;
    // Set before the schedulers stop, so a notification they cause on the way is already silenced,
    // and a second call (the destructor makes one) returns at once.
    m_disposed = true;
    if (m_autosave)
        m_autosave->dispose();
    m_analysis->dispose();
    if (m_watcher)
        m_watcher->dispose();
    m_exitRegistration.cancel();
}

// ---- Reading

QString EditorDocument::lineAt(int index) const
{
    return index >= 0 && index < m_lines.size() ? m_lines.at(index) : QString();
}

bool EditorDocument::hasSelection() const
{
    return std::any_of(m_cursors.begin(), m_cursors.end(),
                       [](const CursorState& c) { return !c.isCollapsed(); });
}

// Positions are clamped first because setSelection stores its ends unchecked, and textBetween
// indexes the lines directly.
QString EditorDocument::selectedText() const
{
    QStringList parts;
    for (const CursorState& cursor : m_cursors) {
        if (!cursor.isCollapsed())
            parts << textBetween(clampPosition(cursor.start()), clampPosition(cursor.end()));
    }
    return parts.join(u'\n');
}

QString EditorDocument::textBetween(DocPosition first, DocPosition last) const
{
    if (first.line == last.line)
        return m_lines.at(first.line).mid(first.column, last.column - first.column);
    QStringList pieces{m_lines.at(first.line).mid(first.column)};
    for (int line = first.line + 1; line < last.line; ++line)
        pieces << m_lines.at(line);
    pieces << m_lines.at(last.line).left(last.column);
    return pieces.join(u'\n');
}

AnalysisScheduler::ResultRef EditorDocument::analysisResult() const
{
    return m_analysis->result();
}

AnalysisScheduler::ResultRef EditorDocument::importScope() const
{
    return m_analysis->importScope();
}

DocPosition EditorDocument::wordBoundaryLeft(DocPosition position) const
{
    // The qualified name is needed: inside the class, the member of the same name hides the free
    // function.
    return quorl::wordBoundaryLeft(m_lines, clampPosition(position));
}

DocPosition EditorDocument::wordBoundaryRight(DocPosition position) const
{
    return quorl::wordBoundaryRight(m_lines, clampPosition(position));
}

std::optional<DocPosition> EditorDocument::findMatchingBracket(DocPosition position) const
{
    return quorl::findMatchingBracket(m_lines, clampPosition(position));
}

Subscription EditorDocument::addTextListener(std::function<void()> listener)
{
    return m_textChanges.addListener(std::move(listener));
}

// ---- Cursor placement

void EditorDocument::setCursor(DocPosition position)
{
    // Placing the caret ends the typed run, so the next typed character begins an undo step of its
    // own.
    m_typedRun.reset();
    m_cursors = {CursorState::at(clampPosition(position))};
    notifyIfAlive();
}

void EditorDocument::setSelection(DocSelection selection)
{
    m_typedRun.reset();
    m_cursors = {selection.toCursor()};
    notifyIfAlive();
}

void EditorDocument::setCursors(std::vector<CursorState> cursors)
{
    // Reset before the check for an empty list, so even an ignored call ends the typed run.
    m_typedRun.reset();
    if (cursors.empty())
        return;
    for (CursorState& cursor : cursors) {
        cursor.position = clampPosition(cursor.position);
        cursor.anchor = clampPosition(cursor.anchor);
    }
    m_cursors = std::move(cursors);
    mergeCursors();
    notifyIfAlive();
}

void EditorDocument::addCursorAt(DocPosition position)
{
    m_typedRun.reset();
    // The new cursor goes to the back, but merging sorts by caret: one added above the others
    // becomes the front, and so the primary cursor.
    m_cursors.push_back(CursorState::at(clampPosition(position)));
    mergeCursors();
    notifyIfAlive();
}

void EditorDocument::reduceToPrimaryCursor()
{
    m_typedRun.reset();
    if (m_cursors.size() <= 1)
        return;
    m_cursors.resize(1);
    notifyIfAlive();
}

// Searches the joined text, so a selection that spans lines is found too. Matches do not overlap:
// "aa" occurs once in "aaa". The first match in the text becomes the primary cursor.
void EditorDocument::selectAllOccurrences()
{
    m_typedRun.reset();
    const CursorState primary = m_cursors.front();
    const QString needle = primary.isCollapsed() ? wordAt(m_lines, clampPosition(primary.position))
                                                 : textBetween(clampPosition(primary.start()),
                                                               clampPosition(primary.end()));
    if (needle.isEmpty())
        return;
    const QString whole = text();
    // Matches come in text order: the walk over the lines goes on from the previous one.
    int line = 0;
    qsizetype lineStart = 0;
    const auto positionOf = [&](qsizetype offset) -> DocPosition {
        while (line + 1 < m_lines.size() && offset > lineStart + m_lines.at(line).size()) {
            lineStart += m_lines.at(line).size() + 1;
            ++line;
        }
        return {line, int(std::min(offset - lineStart, qsizetype(m_lines.at(line).size())))};
    };
    std::vector<CursorState> found;
    for (qsizetype at = whole.indexOf(needle); at >= 0;
         at = whole.indexOf(needle, at + needle.size())) {
        // The start is worked out before the end, as positionOf only moves forward. The end
        // becomes the caret and the start the anchor.
        const DocPosition start = positionOf(at);
        found.push_back({positionOf(at + needle.size()), start});
    }
    if (found.empty())
        return;
    m_cursors = std::move(found);
    mergeCursors();
    notifyIfAlive();
}

// ---- Cursor moves

void EditorDocument::moveCursorLeft(bool selecting)
{
    moveAllCursors(selecting, [this](DocPosition caret) -> DocPosition {
        if (caret.column > 0)
            return {caret.line, previousCharacterBoundary(m_lines.at(caret.line), caret.column)};
        if (caret.line > 0)
            return {caret.line - 1, int(m_lines.at(caret.line - 1).size())};
        return caret;
    });
}

void EditorDocument::moveCursorRight(bool selecting)
{
    moveAllCursors(selecting, [this](DocPosition caret) -> DocPosition {
        const QString& line = m_lines.at(caret.line);
        if (caret.column < line.size())
            return {caret.line, nextCharacterBoundary(line, caret.column)};
        if (caret.line + 1 < m_lines.size())
            return {caret.line + 1, 0};
        return caret;
    });
}

void EditorDocument::moveCursorUp(bool selecting)
{
    moveAllCursors(selecting, [this](DocPosition caret) -> DocPosition {
        if (caret.line == 0)
            return caret;
        const QString& above = m_lines.at(caret.line - 1);
        // The column comes from the caret's present one, not from a remembered one: going from
        // column 20 through a line of 5 characters leaves it at 5 on the next longer line.
        return {caret.line - 1,
                clampToCharacterBoundary(above, std::min(caret.column, int(above.size())))};
    });
}

void EditorDocument::moveCursorDown(bool selecting)
{
    moveAllCursors(selecting, [this](DocPosition caret) -> DocPosition {
        if (caret.line + 1 >= m_lines.size())
            return caret;
        const QString& below = m_lines.at(caret.line + 1);
        return {caret.line + 1,
                clampToCharacterBoundary(below, std::min(caret.column, int(below.size())))};
    });
}

void EditorDocument::moveCursorWordLeft(bool selecting)
{
    moveAllCursors(selecting,
                   [this](DocPosition caret) { return quorl::wordBoundaryLeft(m_lines, caret); });
}

void EditorDocument::moveCursorWordRight(bool selecting)
{
    moveAllCursors(selecting,
                   [this](DocPosition caret) { return quorl::wordBoundaryRight(m_lines, caret); });
}

void EditorDocument::moveCursorToLineStart(bool selecting)
{
    moveAllCursors(selecting, [](DocPosition caret) { return DocPosition{caret.line, 0}; });
}

void EditorDocument::moveCursorToLineEnd(bool selecting)
{
    moveAllCursors(selecting, [this](DocPosition caret) {
        return DocPosition{caret.line, int(m_lines.at(caret.line).size())};
    });
}

// Goes to the first character that is not a space, or to column 0 when already there: in "  ab" a
// caret at 4 goes to 2, then to 0, then to 2 again. A blank line counts as having no indentation.
void EditorDocument::moveCursorToSmartLineStart(bool selecting)
{
    moveAllCursors(selecting, [this](DocPosition caret) {
        const QString& line = m_lines.at(caret.line);
        int first = 0;
        while (first < line.size() && line[first].isSpace())
            ++first;
        if (first == line.size())
            first = 0;
        return DocPosition{caret.line, caret.column == first ? 0 : first};
    });
}

// The mirror of the smart start: in "ab  " the caret goes to 2, and from 2 to 4. On a line of
// spaces only, the end is the full length.
void EditorDocument::moveCursorToSmartLineEnd(bool selecting)
{
    moveAllCursors(selecting, [this](DocPosition caret) {
        const QString& line = m_lines.at(caret.line);
        int end = int(line.size());
        while (end > 0 && line[end - 1].isSpace())
            --end;
        if (end == 0)
            end = int(line.size());
        return DocPosition{caret.line, caret.column == end ? int(line.size()) : end};
    });
}

void EditorDocument::moveCursorToDocStart(bool selecting)
{
    moveAllCursors(selecting, [](DocPosition) { return DocPosition{0, 0}; });
}

void EditorDocument::moveCursorToDocEnd(bool selecting)
{
    moveAllCursors(selecting, [this](DocPosition) {
        return DocPosition{m_lines.size() - 1, int(m_lines.last().size())};
    });
}

// ---- Cursors

DocPosition EditorDocument::clampPosition(DocPosition position) const
{
    const int line = std::clamp(position.line, 0, m_lines.size() - 1);
    return {line, std::clamp(position.column, 0, int(m_lines.at(line).size()))};
}

// Sorts the cursors by caret and joins neighbours that share a caret or whose selections overlap.
// Selections of columns 0 to 4 and 2 to 6 become one from 0 to 6, with the caret at its end
// whatever the direction before. Selections that merely touch, such as 0 to 2 and 2 to 4, stay
// apart.
void EditorDocument::mergeCursors()
{
    if (m_cursors.size() <= 1)
        return;
    std::stable_sort(
        m_cursors.begin(), m_cursors.end(),
        [](const CursorState& a, const CursorState& b) { return a.position < b.position; });
    std::vector<CursorState> merged{m_cursors.front()};
    for (std::size_t i = 1; i < m_cursors.size(); ++i) {
        const CursorState& next = m_cursors[i];
        CursorState& last = merged.back();
        const bool sameCaret = next.position == last.position;
        const bool overlapping = !next.isCollapsed() && !last.isCollapsed() &&
                                 last.start() < next.end() && next.start() < last.end();
        if (!sameCaret && !overlapping) {
            merged.push_back(next);
            continue;
        }
        const DocPosition start = std::min(last.start(), next.start());
        const DocPosition end = std::max(last.end(), next.end());
        last = CursorState{end, start};
    }
    m_cursors = std::move(merged);
}

void EditorDocument::moveAllCursors(bool selecting,
                                    const std::function<DocPosition(DocPosition)>& move)
{
    m_typedRun.reset();
    for (CursorState& cursor : m_cursors) {
        // Clamped before the move, which indexes lines by the caret, and again after it. The move
        // starts from the caret even when there is a selection, so a plain step left does not jump
        // to the selection's start.
        const DocPosition caret = clampPosition(move(clampPosition(cursor.position)));
        cursor.position = caret;
        if (!selecting)
            cursor.anchor = caret;
    }
    mergeCursors();
    notifyIfAlive();
}

// ---- Edit frame

void EditorDocument::pushUndo()
{
    historyStack().push();
}

void EditorDocument::markDirty()
{
    m_dirty = true;
    // Without a path there is nowhere to write, so the scheduler is not even made.
    if (m_path)
        autosave().schedule();
}

void EditorDocument::textChanged()
{
    // Counted up before the listeners run, so one that compares versions already sees the new
    // number.
    ++m_textVersion;
    m_analysis->schedule();
    if (!m_disposed)
        m_textChanges.notifyListeners();
}

void EditorDocument::finishEdit(bool merge)
{
    // Merged first, so that listeners never see cursors the edit has pushed onto each other. Text
    // listeners then hear of the edit before the general ones.
    if (merge)
        mergeCursors();
    markDirty();
    textChanged();
    notifyIfAlive();
}

void EditorDocument::notifyIfAlive()
{
    if (!m_disposed)
        notifyListeners();
}

// ---- Collaborators made on first use

const UndoStack& EditorDocument::history()
{
    return historyStack();
}

UndoStack& EditorDocument::historyStack()
{
    if (!m_history) {
        // The stack knows the document only through these two callbacks: one takes the present
        // state, the other puts a state back. Restoring touches lines and cursors alone; the dirty
        // flag, the version and the notifications are separate.
        m_history = std::make_unique<UndoStack>(
            [this] {
                return DocumentSnapshot{m_lines, m_cursors};
            },
            [this](DocumentSnapshot snapshot) {
                m_lines = std::move(snapshot.lines);
                m_cursors = std::move(snapshot.cursors);
            });
    }
    return *m_history;
}

AutosaveScheduler& EditorDocument::autosave()
{
    if (!m_autosave) {
        m_autosave = std::make_unique<AutosaveScheduler>(
            [this] { return m_dirty && m_path.has_value(); },
            [this]() -> Task<bool> {
                if (!m_path)
                    return []() -> Task<bool> { co_return false; }();
                // Path and text are read when the write starts, not when it was scheduled, so
                // edits made during the wait are included.
                return performSave(*m_path, text());
            });
        // A scheduler first made after dispose is stopped at once, so a late call cannot start
        // timed writes again.
        if (m_disposed)
            m_autosave->dispose();
    }
    return *m_autosave;
}

FileWatcher& EditorDocument::watcher()
{
    if (!m_watcher) {
        m_watcher = std::make_unique<FileWatcher>(m_context.watchHub,
                                                  [this] { (void)handleWatcherEvent(); });
        if (m_disposed)
            m_watcher->dispose();
    }
    return *m_watcher;
}

// Asks the pointer rather than autosave(), so a mere query does not create the scheduler.
bool EditorDocument::isAutosavePending() const
{
    return m_autosave && m_autosave->isPending();
}

bool EditorDocument::isWatching() const
{
    return m_watcher && m_watcher->isWatching();
}

} // namespace quorl
