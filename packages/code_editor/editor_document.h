#pragma once

// EditorDocument: the text model behind every file the code editor shows: its lines, one or more
// cursors with selections, the file it belongs to, whether it has unsaved edits, and the
// schedulers that keep it in step with the disk and the analyzer (autosave one second after the
// last edit, a watch of the file's folder tree, analysis 200 ms after a change). Every editing
// command of the editor is one operation of this class; views map input onto them and draw the
// result.
//
// Every edit records one undo step (a snapshot of lines and cursors) before it changes anything,
// except a typed character that continues a typed run (typeCharacter);
// with several cursors it runs from the last cursor to the first. The text is the lines joined
// with "\n"; lines are split at "\n" only, so carriage returns and a final line feed survive a
// load and a save byte for byte (a byte-order mark is kept out of the text and written back).
//
// It notifies its listeners (addListener) after every change of text, cursors, path, dirty state
// or analysis, and its text listeners (textChanges) only when the text changed: work derived from
// the text (highlighting, the longest line, publishing the text) listens there, or compares
// textVersion(), and so never runs on caret moves.
//
// Files are read and written through the editor's file system; writes stay inside the project
// folder and go one at a time. The document registers itself so that the engine's exit writes
// its pending edits first.
//
// Owned by the open documents of the code editor (or a view, for the untitled document); used on
// its engine's thread. Asynchronous operations re-check after every wait that the document is
// alive and not disposed, and that its path did not change meanwhile.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"
#include "code_editor/analysis_scheduler.h"
#include "code_editor/doc_position.h"
#include "code_editor/document_lines.h"
#include "code_editor/editor_language.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class AutosaveScheduler;
class DocumentWatchHub;
class EditorFileSystem;
class FileWatcher;
class UndoStack;

// The largest file a document reads unless the editor's settings say otherwise.
inline constexpr qint64 kDefaultMaxDocumentBytes = qint64(64) << 20;

// What a document needs of its surroundings.
struct EditorDocumentContext {
    // The editor's file access; a document without one cannot load or save.
    EditorFileSystem* fileSystem = nullptr;
    // The project folder: writes and imports stay inside it.
    QString projectRoot;
    // The editor's shared folder watch; without it the document is not watched.
    DocumentWatchHub* watchHub = nullptr;
    AnalysisProviders providers;
    // A larger file fails to load with "fs.too_large".
    qint64 maxFileBytes = kDefaultMaxDocumentBytes;
};

class EditorDocument : public ChangeNotifier {
public:
    explicit EditorDocument(EditorDocumentContext context);
    ~EditorDocument() override;
    EditorDocument(const EditorDocument&) = delete;
    EditorDocument& operator=(const EditorDocument&) = delete;

    // Ends the document: the schedulers stop (a pending autosave is dropped, not written) and
    // later completions no longer notify. Owners flush first when the edits must reach the disk.
    void dispose();
    [[nodiscard]] bool isDisposed() const { return m_disposed; }

    // ---- Reading

    [[nodiscard]] const DocumentLines& lines() const { return m_lines; }
    [[nodiscard]] QString text() const { return m_lines.join(); }
    [[nodiscard]] int lineCount() const { return m_lines.size(); }
    // The line, or an empty string past the end.
    [[nodiscard]] QString lineAt(int index) const;
    // The primary cursor's caret.
    [[nodiscard]] DocPosition cursor() const { return m_cursors.front().position; }
    [[nodiscard]] const std::vector<CursorState>& cursors() const { return m_cursors; }
    [[nodiscard]] int cursorCount() const { return int(m_cursors.size()); }
    [[nodiscard]] bool hasMultipleCursors() const { return m_cursors.size() > 1; }
    [[nodiscard]] bool hasSelection() const;
    [[nodiscard]] DocSelection selection() const { return DocSelection::of(m_cursors.front()); }
    // The selected text of every cursor with a selection, in list order, joined with "\n".
    [[nodiscard]] QString selectedText() const;
    [[nodiscard]] const std::optional<QString>& path() const { return m_path; }
    [[nodiscard]] EditorLanguage language() const { return editorLanguageForPath(m_path); }
    [[nodiscard]] bool isDirty() const { return m_dirty; }
    [[nodiscard]] const std::optional<QString>& savedText() const { return m_savedText; }
    // The error of the last failed write, cleared by the next successful one.
    [[nodiscard]] const std::optional<Error>& saveError() const { return m_saveError; }
    [[nodiscard]] AnalysisScheduler::ResultRef analysisResult() const;
    [[nodiscard]] AnalysisScheduler::ResultRef importScope() const;
    [[nodiscard]] DocPosition wordBoundaryLeft(DocPosition position) const;
    [[nodiscard]] DocPosition wordBoundaryRight(DocPosition position) const;
    [[nodiscard]] std::optional<DocPosition> findMatchingBracket(DocPosition position) const;

    // Grows by one whenever the text changes (edits, undo, redo, load, reload), never otherwise.
    [[nodiscard]] quint64 textVersion() const { return m_textVersion; }
    // Called after every change of the text only.
    [[nodiscard]] Subscription addTextListener(std::function<void()> listener);

    // Called when the file on disk differs from the buffer and the document leaves it to the
    // view; and when a write fails.
    // Timed autosaves wait from a change of a dirty document's file until the owner decides
    // (releaseAutosaveHold), so the other program's text is not written over unasked.
    std::function<void()> onExternalChange;
    std::function<void(const Error&)> onSaveError;
    // Called once when, after a change in its folder, the file can no longer be read: deleted or
    // moved ("fs.not_found"), replaced by a folder, made unreadable. The text stays; timed
    // autosaves wait until the owner decides (releaseAutosaveHold), so the file is not created
    // again behind the user's back. A flush still writes, so nothing typed is lost.
    std::function<void(const Error&)> onFileLost;

    // ---- Cursor placement (no undo step, not dirty; each notifies)

    void setCursor(DocPosition position);
    // Used unchanged: callers pass positions inside the text.
    void setSelection(DocSelection selection);
    // Clamped and merged; an empty list is ignored.
    void setCursors(std::vector<CursorState> cursors);
    void addCursorAt(DocPosition position);
    void reduceToPrimaryCursor();
    // Every occurrence of the primary selection (or of the word at the caret) becomes a cursor.
    void selectAllOccurrences();

    // ---- Cursor moves (with `selecting` the anchors stay)

    void moveCursorLeft(bool selecting = false);
    void moveCursorRight(bool selecting = false);
    void moveCursorUp(bool selecting = false);
    void moveCursorDown(bool selecting = false);
    void moveCursorWordLeft(bool selecting = false);
    void moveCursorWordRight(bool selecting = false);
    void moveCursorToLineStart(bool selecting = false);
    void moveCursorToLineEnd(bool selecting = false);
    void moveCursorToSmartLineStart(bool selecting = false);
    void moveCursorToSmartLineEnd(bool selecting = false);
    void moveCursorToDocStart(bool selecting = false);
    void moveCursorToDocEnd(bool selecting = false);

    // ---- Edits (each one undo step)

    // Typing: a lone "\n" carries the indentation before the caret onto the new line.
    void insertAtCursor(const QString& text);
    // A typed character: inserted as insertAtCursor does, but it joins the undo step of the
    // character typed before it while the run goes on: typed within typedRunPause of it, with
    // nothing else done in between (no other edit, no caret move), and no word begun after the
    // spaces or marks that ended one. So undo takes back a word with the spaces and marks typed
    // after it, or whatever came before a pause. Line breaks and longer texts are steps alone.
    void typeCharacter(const QString& character);
    static constexpr Duration typedRunPause = Duration::fromMilliseconds(1000);
    // Two spaces, which replace a selection.
    void insertTab();
    // Paste, completion, value editors: verbatim; a text of as many lines as there are cursors
    // gives each cursor its own line.
    void replaceSelection(const QString& text);
    void deleteBackward();
    void deleteForward();
    void deleteWordBackward();
    void deleteWordForward();
    void deleteToLineEnd();
    // Nothing (not even an undo step) when no cursor has a selection.
    void deleteSelection();
    void indentLines();
    void dedentLines();
    void toggleComment();
    void duplicateLine();
    void deleteLine();
    void moveLineUp();
    void moveLineDown();
    void setText(const QString& text);
    void undo();
    void redo();

    // ---- Files and services

    // Reads the file into the document. Nothing happens when no file is there (a new document
    // then keeps no path). Unsaved edits of the file loaded before are written first. A failed
    // read ("fs.read", "fs.encoding", "fs.too_large", ...) is returned and changes nothing.
    [[nodiscard]] Task<Result<void>> loadFile(QString path);
    // Replaces the buffer with the file's content as one undoable step.
    [[nodiscard]] Task<Result<void>> reloadFile();
    // Writes now; false without a path or when the write failed.
    [[nodiscard]] Task<bool> saveFile();
    // Reloads a clean document whose file changed; reports the change of a dirty one.
    [[nodiscard]] Task<> reconcileWithDisk();
    // Writes pending edits now (after the write in flight); true when a write happened and
    // succeeded.
    [[nodiscard]] Task<bool> flushAutosave();
    void cancelAutosave();
    // Lets timed autosaves write again after an outside change or a lost file was decided on.
    void releaseAutosaveHold();
    [[nodiscard]] bool isAutosaveHeld() const;
    // The file could not be read after the last outside change (see onFileLost).
    [[nodiscard]] bool isFileLost() const { return m_fileLost; }
    void suspendWatch();
    void resumeWatch();
    [[nodiscard]] bool isWatchSuspended() const { return m_watchSuspended; }
    // Follows a rename: the dirty state and the saved text stay, a pending autosave is dropped.
    void updatePathAfterRename(const QString& newPath);
    // Analyses the current text at once, without imports.
    AnalysisScheduler::ResultRef analyzeNow();
    // What the analysis checks against changed (the project's catalogues or vocabulary): the
    // text is analysed again after the usual delay.
    void reanalyze();

    // For tests and benchmarks.
    [[nodiscard]] const UndoStack& history();
    [[nodiscard]] bool isAutosavePending() const;
    [[nodiscard]] bool isWatching() const;
    [[nodiscard]] const EditorDocumentContext& context() const { return m_context; }

private:
    // Edit frame.
    void pushUndo();
    void markDirty();
    void textChanged();
    void finishEdit(bool merge);
    void notifyIfAlive();

    // Cursors.
    [[nodiscard]] DocPosition clampPosition(DocPosition position) const;
    void mergeCursors();
    void moveAllCursors(bool selecting, const std::function<DocPosition(DocPosition)>& move);
    [[nodiscard]] std::vector<int> affectedLines() const;
    void shiftCursorEnds(const std::function<DocPosition(DocPosition)>& shift);

    // Text primitives: replace a range, moving every other cursor with the text.
    DocPosition replaceRange(int cursorIndex, DocPosition from, DocPosition to,
                             const QStringList& pieces);
    void deleteSelectionAt(int index);
    // Deletes at every cursor, the last first: a selection goes whole; a caret removes the range
    // `rangeAt` gives for it (none when empty) and stays at its start.
    void deleteAtCursors(
        const std::function<std::pair<DocPosition, DocPosition>(DocPosition caret)>& rangeAt);
    void insertAtCursorIndex(int index, const QString& text, bool carryIndentation);
    void insertAtEveryCursor(const QString& text);
    [[nodiscard]] QString textBetween(DocPosition first, DocPosition last) const;

    // Files.
    [[nodiscard]] Task<bool> performSave(QString path, QString text);
    [[nodiscard]] Task<> handleWatcherEvent();
    [[nodiscard]] Task<> reportLostFile(QString path, Error readError);
    void holdAutosave();
    [[nodiscard]] Task<Result<std::optional<QString>>> loadImport(QString importPath);
    // The file's text without a leading byte-order mark, and whether it had one.
    struct DiskText {
        QString text;
        bool byteOrderMark = false;
    };
    [[nodiscard]] Task<Result<DiskText>> readCurrentFile(QString path);

    UndoStack& historyStack();
    AutosaveScheduler& autosave();
    FileWatcher& watcher();

    EditorDocumentContext m_context;
    DocumentLines m_lines;
    std::vector<CursorState> m_cursors{CursorState()};
    std::optional<QString> m_path;
    bool m_dirty = false;
    std::optional<QString> m_savedText;
    // The text of the write of the document's own that is running: what a change heard meanwhile
    // may show.
    std::optional<QString> m_writingText;
    // The file began with a byte-order mark: it is kept out of the text and written back.
    bool m_byteOrderMark = false;
    std::optional<Error> m_saveError;
    quint64 m_textVersion = 0;
    ChangeNotifier m_textChanges;
    std::unique_ptr<UndoStack> m_history;
    std::unique_ptr<FileWatcher> m_watcher;
    std::unique_ptr<AutosaveScheduler> m_autosave;
    std::unique_ptr<AnalysisScheduler> m_analysis;
    bool m_disposed = false;
    bool m_watchSuspended = false;
    bool m_fileLost = false;
    // The run of typed characters the next one may join: the state right after the last of them.
    struct TypedRun {
        quint64 textVersion = 0;
        std::vector<CursorState> cursors;
        std::int64_t typedAtMicros = 0;
        bool endsInWord = false;
    };
    std::optional<TypedRun> m_typedRun;
    Subscription m_exitRegistration;
    LifetimeToken m_lifetime;
};

} // namespace quorl
