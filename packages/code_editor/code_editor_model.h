#pragma once

// CodeEditorModel: everything the code editor view shows and does, without the toolkit's views:
// the open documents and their tabs, the view choice per file, the viewport (scroll offsets, rows
// in view, the geometry of columns through the one measurer), pointer selection, the caret
// blink, the key tables and input-method text, the find bar and the go-to-line bar, the command
// table, the agents' navigation and active-editor handlers, publishing findings, and the memory
// of tabs and scroll positions in the project's state. The view (CodeEditorWidget) paints what
// the model says and feeds it input; tests drive the model directly with a fixed-pitch measurer.
//
// It notifies its listeners after every change the view must show; caret blinks are told apart
// (caretBlink) so that only the caret repaints.
//
// One per code editor view; used on its engine's thread. Asynchronous steps (file loads, saves,
// dialogs) re-check after every wait that the model is alive, and file switches drop a result a
// newer switch replaced.

#include "analyzer/language_services.h"
#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/subscription.h"
#include "async/task.h"
#include "base/value.h"
#include "code_editor/analysis_scheduler.h"
#include "code_editor/autocomplete_controller.h"
#include "code_editor/doc_position.h"
#include "code_editor/editor_document.h"
#include "code_editor/editor_key.h"
#include "code_editor/editor_measurer.h"
#include "code_editor/editor_tabs_controller.h"
#include "code_editor/file_views.h"
#include "code_editor/find_bar_model.h"
#include "code_editor/hover_controller.h"
#include "code_editor/open_documents.h"
#include "code_editor/shared_outcome.h"
#include "diagnostics/quorl_issue.h"
#include "diagnostics/source_location.h"
#include "engine/timer.h"

#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tk {
class Clipboard;
}

namespace quorl {

class AgentInterface;
class BuilderRegistry;
class AnalysisResult;
class DiagnosticsHub;
class EditorProjectState;
class EditorStateController;
class EditorToolSlots;
struct FileEntry;

// The questions the code editor asks its user; the view shows them as dialogs.
class CodeEditorDialogs {
public:
    virtual ~CodeEditorDialogs() = default;
    // The file changed on disk while its buffer has unsaved edits: true to reload.
    [[nodiscard]] virtual Task<bool> askReloadAfterExternalChange(QString fileName) = 0;
    // An autosave failed: "save", "discard" or "cancel".
    [[nodiscard]] virtual Task<QString> askAfterSaveFailure(QString label, QString error) = 0;
    // The open file was deleted or moved (an empty `error`), or can no longer be read: true to
    // keep its text open, false to close its tab without writing it back.
    [[nodiscard]] virtual Task<bool> askKeepAfterFileLost(QString fileName, QString error) = 0;
};

// Where a popup's top-left corner stands, from the top-left of the line list.
struct EditorPopupOrigin {
    double left = 0;
    double top = 0;
};

// The kinds of inline values the editor offers editors for, and whether a kind gets an indicator
// (and the gap for it) in front of its values.
using InlineAffordanceKinds = std::map<QString, bool>;
// "color" (with an indicator), "int", "double", "duration", "enum".
[[nodiscard]] InlineAffordanceKinds defaultInlineAffordanceKinds();

// A row of the viewport: a document line and its y from the top of the content.
struct EditorRow {
    int line = 0;
    double y = 0;
};

class CodeEditorModel : public ChangeNotifier {
public:
    // How many files' first visible lines the project's state remembers.
    static constexpr std::size_t kMaxRememberedScrollLines = 500;

    struct Options {
        EditorDocumentContext documents{};
        std::unique_ptr<TextLineMeasurer> measurer{};
        bool readOnly = false;
        // The window's per-project state: remembered tabs and scroll lines. Optional.
        EditorProjectState* projectState = nullptr;
        DiagnosticsHub* diagnosticsHub = nullptr;
        EditorToolSlots* mcpService = nullptr;
        CodeEditorDialogs* dialogs = nullptr;
        // The engine's clipboard (null: copying does nothing, pasting reads nothing).
        std::function<tk::Clipboard*()> clipboard{};
        std::function<QSet<QString>()> projectKinds{};
        // The file tree's root entry, for relative paths and the project files agents list.
        std::function<std::optional<FileEntry>()> fileTree{};
        // Reveals a file in the system's file manager.
        std::function<void(const QString& path)> reveal{};
        std::function<void(const QString& text)> onChanged{};
        std::function<void(const QString& text)> onSave{};
        std::function<void(const QString& path)> onActiveFileChanged{};
        std::function<void(bool isText)> onFileIsText{};
        std::function<void()> onFindInFiles{};
        // The analyzer's definition of what stands at a character offset of the text (joined
        // with "\n"): the range to go to, or none.
        std::function<std::optional<SourceRange>(const AnalysisResult& analysis,
                                                 const QString& text, int offset)>
            findDefinition{};
        // The first registered agent plug-in, whose own analysis of a markup file runs 2 s after
        // its last change; none: no such pass.
        std::function<AgentInterface*()> agent{};
        // The active document: whether its last save failed, whether it has a path, dirty.
        std::function<void(bool hasError, bool hasPath, bool isDirty)> onSaveStatus{};
        // The analyzer's language services for the element vocabulary (the registry of the
        // documents' providers), asked again when the vocabulary is another object. Without a
        // vocabulary, or without a service, there is no completion and no hover, and only
        // colour literals are inline values.
        std::function<std::shared_ptr<const CompletionProvider>(
            const std::shared_ptr<const BuilderRegistry>& registry)>
            completionProvider{};
        std::function<std::shared_ptr<const HoverResolver>(
            const std::shared_ptr<const BuilderRegistry>& registry)>
            hoverResolver{};
        // The values the vocabulary's parameter types mark as editable in place.
        std::function<ValueAffordanceDetector(
            const std::shared_ptr<const BuilderRegistry>& registry)>
            typedAffordances{};
        InlineAffordanceKinds affordanceKinds = defaultInlineAffordanceKinds();
    };

    explicit CodeEditorModel(Options options);
    ~CodeEditorModel() override;
    CodeEditorModel(const CodeEditorModel&) = delete;
    CodeEditorModel& operator=(const CodeEditorModel&) = delete;

    // The view that shows the model's questions (null: none are asked, the safe answer holds).
    void setDialogs(CodeEditorDialogs* dialogs) { m_options.dialogs = dialogs; }
    [[nodiscard]] CodeEditorDialogs* dialogs() const { return m_options.dialogs; }

    // Writes every open document's pending edits and releases them.
    [[nodiscard]] Task<> dispose();

    // ---- Documents and tabs

    [[nodiscard]] EditorDocument& document() const;
    [[nodiscard]] OpenFileState& activeState() const;
    [[nodiscard]] EditorTabsController& tabs() { return m_tabs; }
    [[nodiscard]] const EditorTabsController& tabs() const { return m_tabs; }
    [[nodiscard]] OpenDocuments& openDocuments() { return *m_open; }
    [[nodiscard]] bool readOnly() const { return m_readOnly; }
    [[nodiscard]] DiagnosticsHub* diagnosticsHub() const { return m_options.diagnosticsHub; }
    [[nodiscard]] EditorFileSystem* fileSystem() const { return m_options.documents.fileSystem; }
    [[nodiscard]] const EditorDocumentContext& documentContext() const
    {
        return m_options.documents;
    }

    // Opens the file in a tab and makes it active; completes when it is shown.
    [[nodiscard]] Task<> loadFile(QString path);
    // Opens the file, then puts the caret at the start of the 1-based line (when above 0).
    [[nodiscard]] Task<> openFileAtLine(QString path, int line);
    // The files the editor showed in the open project, newest first, relative to the project
    // with "/" separators; none without a project state. The model notifies when it changes.
    [[nodiscard]] QStringList recentFiles() const;
    // Opens a file of the recent list (absolute, or relative to the project): only while it stays
    // inside the project once links are resolved and is there; otherwise it leaves the list
    // (logged) and false comes back.
    [[nodiscard]] Task<bool> openRecentFile(QString path);
    // The close request of a tab: at once unless its last autosave failed, then as the user says.
    [[nodiscard]] Task<> requestCloseTab(int index);
    // The in-flight switch, completing when the last started switch is done.
    [[nodiscard]] Task<> settled();
    // Why the file's text could not be read when it was last opened ("fs.too_large",
    // "fs.encoding", "fs.read", ...); null when it was read.
    [[nodiscard]] const Error* loadErrorFor(const QString& path) const
    {
        const auto found = m_loadErrors.find(path);
        return found == m_loadErrors.end() ? nullptr : &found->second;
    }
    [[nodiscard]] FileViews viewsFor(const QString& path) const;
    [[nodiscard]] FileView viewFor(const QString& path) const;
    void setView(const QString& path, FileView view);
    // Whether the text (not a file view) of the active tab is in front.
    [[nodiscard]] bool showsText() const;
    [[nodiscard]] Task<bool> save();
    void fileRenamed(const QString& oldPath, const QString& newPath);
    // The file is gone: its tab closes and its unsaved edits are dropped, not written.
    void fileDeleted(const QString& path);
    // The project's catalogues or vocabulary changed: every open document is analysed again.
    void reanalyzeOpenDocuments();
    // Attaches to the nearest editor state controller (null: none), detaching from the one
    // before; queued open-in-view requests become view choices without opening their files.
    void attachStateController(EditorStateController* controller);
    [[nodiscard]] EditorStateController* stateController() const { return m_controller; }
    // The controller's open-in-view request: an unknown view name does nothing.
    void openFileInView(const QString& path, const QString& viewName);
    // A relative path against the file tree's root, else the project root.
    [[nodiscard]] QString resolveProjectPath(const QString& path) const;
    // The file tree's or the project's root.
    [[nodiscard]] QString workspaceRoot() const;

    // ---- Keys and text input

    // Returns whether the key was taken.
    bool handleKey(const EditorKey& key);
    // Input-method text: a commit is typed text (pairs and completion only for one character);
    // a pre-edit is shown at the caret and never enters the document.
    void handleTextInput(const QString& commit, const QString& preedit);
    [[nodiscard]] const QString& preedit() const { return m_preedit; }
    void paste();
    // Puts the text on the clipboard as it stands.
    void copyText(const QString& text);
    // Shows the file in the system's file manager.
    void revealInFileManager(const QString& path);
    void copySelection();
    void cutSelection();
    void selectAll();
    // Puts the caret at the definition of what stands at it, when the analysis knows one.
    void goToDefinition();
    // The character offset of a position in the text joined with "\n" (the column clamped to
    // its line).
    [[nodiscard]] int offsetFromPosition(DocPosition position) const;

    // ---- Completion (markup documents only)

    [[nodiscard]] AutocompleteController& autocomplete() { return m_autocomplete; }
    [[nodiscard]] const std::optional<CompletionAnchor>& completionAnchor() const
    {
        return m_completionAnchor;
    }
    // Asks for proposals at the primary caret (Ctrl+Space, trigger characters, the idle wait).
    void triggerCompletion();
    // Replaces the anchor's prefix with the proposal as one edit; a parameter name asks again.
    void acceptCompletion(const CompletionItem& item);
    // Closes the list, cancels the idle wait and drops the preview.
    void dismissCompletion();
    [[nodiscard]] bool idleCompletionPending() const { return m_idleCompletion.isActive(); }
    // Under the anchor line while the list is visible (top -100 when a fold hides the line).
    [[nodiscard]] std::optional<EditorPopupOrigin> completionPopupOrigin();
    // The whole text last sent as a preview (of a proposal or an inline value), or none.
    [[nodiscard]] const std::optional<QString>& previewOverride() const
    {
        return m_previewOverride;
    }

    // ---- Hover (markup documents only)

    [[nodiscard]] HoverController& hover() { return m_hover; }
    // The pointer is over the line at the column: the tooltip shows what the latest analysis
    // knows there.
    void handleHover(int line, int column);
    // The mouse at x, y from the top-left of the line list: the line and column under it, or
    // below the last line no line at all.
    void pointerHover(double x, double y);
    void dismissHover();
    [[nodiscard]] std::optional<EditorPopupOrigin> hoverOrigin();

    // ---- Inline values

    // The values of the line that the latest analysis found, in detection order.
    // A copy: the cache is rebuilt when the analysis or the vocabulary changes.
    [[nodiscard]] std::vector<ValueAffordance> affordancesForLine(int line);
    // The start columns of the line's values whose kind has an indicator.
    [[nodiscard]] std::vector<int> affordanceGapCols(int line);
    // The value whose hit range holds x (from the gutter's left edge), or none.
    [[nodiscard]] std::optional<ValueAffordance> affordanceAt(int line, double x);
    [[nodiscard]] const InlineAffordanceKinds& affordanceKinds() const
    {
        return m_options.affordanceKinds;
    }
    [[nodiscard]] const std::optional<ValueAffordance>& openAffordance() const
    {
        return m_openAffordance;
    }
    void openAffordanceEditor(const ValueAffordance& affordance);
    // The whole text with the open value replaced goes to onChanged; the document stays as it is.
    void previewAffordance(const QString& text);
    // Replaces the open value as one edit. A value whose text changed since it was found is
    // found again first; when it is gone nothing is replaced.
    void applyAffordance(const QString& text);
    void dismissAffordanceEditor();
    [[nodiscard]] std::optional<EditorPopupOrigin> affordanceEditorOrigin();

    // ---- Commands

    // "toggleComment", "deleteLine", "duplicateLine", "indentLines", "dedentLines", "openSearch",
    // "openReplace", "findInFiles", "save", "requestFocus"; others do nothing.
    void executeCommand(const QString& id);
    // Puts a single caret at column 0 of the 1-based line, clamped, and scrolls it into view.
    void goToLine(int line);
    // Opens the file, puts the caret on the first line containing the trimmed snippet and
    // centres it.
    [[nodiscard]] Task<> revealInFile(QString path, QString snippet);

    // ---- Find bar and go-to-line bar

    [[nodiscard]] bool searchOpen() const { return m_search != nullptr; }
    [[nodiscard]] FindBarModel* search() const { return m_search.get(); }
    [[nodiscard]] bool replaceMode() const { return m_replaceMode; }
    void openSearch(bool replace = false);
    void closeSearch();
    [[nodiscard]] const std::vector<SearchMatch>& searchMatches() const { return m_searchMatches; }
    [[nodiscard]] int currentMatchIndex() const { return m_currentMatch; }
    [[nodiscard]] std::vector<SearchMatch> searchMatchesForLine(int line) const;
    [[nodiscard]] bool goToLineOpen() const { return m_goToLineOpen; }
    void openGoToLine();
    void closeGoToLine();
    // The bar's submit: goes to the line when the text is a number within the document, and
    // closes the bar in every case.
    void submitGoToLine(const QString& text);

    // ---- Viewport and pointer

    [[nodiscard]] EditorMeasurer& measurer() { return m_measurer; }
    [[nodiscard]] double lineHeight() const { return m_measurer.lineHeight(); }
    [[nodiscard]] double gutterWidth() const;
    // Where the text starts: gutter width + separator.
    [[nodiscard]] double textLeft() const { return gutterWidth() + kGutterSeparator; }
    void setViewportSize(double width, double height);
    [[nodiscard]] double viewportWidth() const { return m_viewportWidth; }
    [[nodiscard]] double viewportHeight() const { return m_viewportHeight; }
    [[nodiscard]] double scrollOffset() const { return activeState().scrollOffset; }
    [[nodiscard]] double horizontalOffset() const { return activeState().horizontalScrollOffset; }
    [[nodiscard]] double maxScrollExtent() const;
    [[nodiscard]] double maxHorizontalScrollExtent();
    void jumpTo(double offset);
    void applyHorizontalScroll(double dx);
    // A wheel signal: the vertical list scrolls; with Shift, or a horizontal delta, sideways.
    void scrollBy(double dx, double dy, bool shift);
    // Trackpad pan: the first 6 pixels decide the axis for the whole gesture.
    void panStart();
    void panUpdate(double dx, double dy);
    void panEnd();
    // The lines folding leaves visible, in order.
    [[nodiscard]] const std::vector<int>& visibleLines();
    [[nodiscard]] std::vector<EditorRow> rowsInView();
    [[nodiscard]] int lineIndexFromY(double y);
    [[nodiscard]] double yOfLine(int line);
    [[nodiscard]] double xFromCol(int line, int col);
    // x from the gutter's left edge.
    [[nodiscard]] int colFromX(int line, double x);
    void ensureCursorVisible();
    void centerLineVertically(int line);
    void toggleFold(int line);

    // x, y from the top-left of the line list; time of the press.
    void pointerDown(double x, double y, bool control, bool shift, Duration time);
    void pointerMove(double x, double y);
    void pointerUp();
    [[nodiscard]] int clickCount() const { return m_clickCount; }

    // ---- Focus and caret blink

    void setFocused(bool focused);
    [[nodiscard]] bool focused() const { return m_focused; }
    // Shows the caret now and restarts the blink while focused.
    void resetCursorBlink();
    // True while the caret is drawn; notifies on every blink, without the model's own notice.
    [[nodiscard]] ValueNotifier<bool>& caretBlink() { return m_caretVisible; }
    [[nodiscard]] bool caretShown() const { return m_caretVisible.value(); }
    // Asks the view for the keyboard focus.
    std::function<void()> onRequestFocus;

    // ---- Agents

    // The navigation handler's reply ({"error": ...} on failure).
    [[nodiscard]] Task<Value> handleNav(QString op, Value args);
    [[nodiscard]] Value activeEditorReply() const;
    // An agent's write: an open document takes the text as one undoable edit and is written at
    // once; another file is written to disk. Fails when the write fails.
    [[nodiscard]] Task<Result<void>> applyAgentWrite(QString path, QString text);
    // The hub's key of a path: relative to the project root with "/", else the file name.
    [[nodiscard]] QString hubFileFor(const QString& path) const;
    void publishToDiagnosticsHub();
    // The problems panel's Ignore: writes the analyzer's ignore comment for the issue into its
    // file (through the open buffer when the file is open, as one undoable edit), then moves the
    // hub's issues below an inserted line and filters every list again. Nothing changes when the
    // comment already names the code.
    [[nodiscard]] Task<Result<void>> ignoreIssue(QuorlIssue issue, QString reason);

    // ---- Tab and scroll memory

    void persistTabState();
    [[nodiscard]] Task<> restoreTabsFromProjectState(bool replaceExisting = false);
    // Called when the project state has loaded (again).
    [[nodiscard]] Task<> projectStateLoaded();
    void saveScrollPosition();

    // ---- The agent's analysis pass

    [[nodiscard]] bool agentAnalysisScheduled() const { return m_mlTimer.isActive(); }

    // For tests and benchmarks: how often the text was handed on (onChanged).
    [[nodiscard]] int textEmissions() const { return m_textEmissions; }

private:
    friend class CodeEditorKeyTables;

    std::unique_ptr<EditorDocument> newDocument();
    void onTabChanged();
    [[nodiscard]] Task<> applyTabs(std::optional<QString> path);
    [[nodiscard]] Task<> switchTo(QString path, bool refresh);
    void showNonText();
    void listenTo(OpenFileState& state);
    void onDocumentChanged();
    void onDocumentTextChanged();
    void syncDerived();
    void emitText();
    void reportFileIsText(bool isText);
    void publishSaveStatus();
    void resetPerFileState();
    [[nodiscard]] Task<> handleExternalChange(EditorDocument* document);
    [[nodiscard]] Task<> handleLostFile(EditorDocument* document, Error error);
    void seedScrollFromProjectState(OpenFileState& state);
    void restoreScrollPosition();
    void recomputeLongestLine();
    // Remembers the switch as the one in flight.
    void trackSwitch(Task<> switching);
    [[nodiscard]] Task<> runTracked(Task<> switching, SharedOutcome<bool> done);

    // Keys.
    bool handleControlKey(const EditorKey& key);
    bool handleAltKey(const EditorKey& key);
    bool handlePlainKey(const EditorKey& key);
    bool handleTypedCharacter(const QString& character);
    bool handleAutoClosePair(QChar character);
    void deleteWithPairAwareness();
    void handleEscape();
    [[nodiscard]] static bool isEditingKey(const EditorKey& key);

    // Find.
    void onSearchNavigate(int index);
    // Dismisses the hover card and the completion list, which the bar moved away from.
    void barMovesText();
    void onReplace(const QString& query, const QString& replacement, bool all);
    void updateSearchContent();

    // Blink.
    void syncCursorBlink();

    // The agent's analysis.
    void scheduleAgentAnalysis();
    [[nodiscard]] Task<> runAgentAnalysis();

    // Language services, completion, hover, inline values.
    void syncLanguageServices();
    [[nodiscard]] AnalysisScheduler::ResultRef currentTextAnalysis();
    [[nodiscard]] AnalysisScheduler::ResultRef completionAnalysis();
    void maybeTriggerCompletion(const QString& typed);
    void previewSelectedCompletion();
    bool handleCompletionKey(const EditorKey& key);
    [[nodiscard]] double popupTopBelow(int line);
    void emitTextOf(const QString& text);
    void clearPreviewOverride();
    [[nodiscard]] bool affordanceKindRegistered(const QString& kind) const;
    [[nodiscard]] bool affordanceHasIndicator(const QString& kind) const;
    [[nodiscard]] std::optional<ValueAffordance> findAffordanceAgain(const ValueAffordance& stale);

    // Pointer.
    void startColumnSelection(int line, int col);
    void updateColumnSelection(int line, int col);

    void detachStateController();

    Options m_options;
    bool m_readOnly = false;
    EditorStateController* m_controller = nullptr;
    EditorMeasurer m_measurer;
    std::unique_ptr<OpenDocuments> m_open;
    EditorTabsController m_tabs;
    Subscription m_tabsListening;
    Subscription m_documentListening;
    Subscription m_documentTextListening;
    EditorDocument* m_listened = nullptr;
    std::optional<QString> m_currentTabPath;
    std::map<QString, FileView> m_viewChoice;
    std::map<QString, bool> m_subtitleFlags;
    std::map<QString, Error> m_loadErrors;
    // Set when the last started switch is done.
    SharedOutcome<bool> m_inFlight;
    std::uint64_t m_switchGeneration = 0;
    std::optional<bool> m_lastFileIsText;
    std::optional<QString> m_lastRememberedRoot;

    // Find and go to line.
    std::unique_ptr<FindBarModel> m_search;
    bool m_replaceMode = false;
    std::vector<SearchMatch> m_searchMatches;
    int m_currentMatch = -1;
    QString m_lastQuery;
    bool m_goToLineOpen = false;

    // Viewport.
    double m_viewportWidth = 0;
    double m_viewportHeight = 0;
    std::vector<int> m_visibleLines;
    const EditorDocument* m_visibleFor = nullptr;
    quint64 m_visibleVersion = 0;
    bool m_visibleStale = true;
    bool m_panDecided = false;
    bool m_panVertical = false;
    bool m_panHorizontal = false;
    double m_panDx = 0;
    double m_panDy = 0;

    // Pointer.
    bool m_dragSelecting = false;
    std::optional<DocPosition> m_dragAnchor;
    int m_clickCount = 0;
    std::optional<Duration> m_lastClickTime;
    std::optional<DocPosition> m_lastClickPosition;
    bool m_columnSelecting = false;
    std::optional<DocPosition> m_columnAnchor;

    // Input method and blink.
    QString m_preedit;
    bool m_focused = false;
    ValueNotifier<bool> m_caretVisible{true};
    Timer m_blinkTimer;
    Timer m_mlTimer;

    // Language services.
    bool m_servicesMade = false;
    std::shared_ptr<const BuilderRegistry> m_servicesRegistry;
    const EditorDocument* m_currentAnalysisFor = nullptr;
    quint64 m_currentAnalysisVersion = 0;
    AnalysisScheduler::ResultRef m_currentAnalysis;
    std::optional<QString> m_previewOverride;

    // Completion.
    AutocompleteController m_autocomplete;
    Subscription m_autocompleteListening;
    std::optional<CompletionAnchor> m_completionAnchor;
    Timer m_idleCompletion;

    // Hover.
    HoverController m_hover;
    Subscription m_hoverListening;
    Subscription m_recentFilesListening;

    // Inline values.
    AnalysisScheduler::ResultRef m_affordanceAnalysis;
    const EditorDocument* m_affordancesFor = nullptr;
    std::map<int, std::vector<ValueAffordance>> m_affordancesByLine;
    std::optional<ValueAffordance> m_openAffordance;

    // What was last published to the diagnostics hub.
    struct PublishedAnalysis {
        const EditorDocument* document = nullptr;
        AnalysisScheduler::ResultRef analysis;
        QString fileKey;
        bool operator==(const PublishedAnalysis&) const = default;
    };
    std::optional<PublishedAnalysis> m_lastPublished;

    // The documents whose outside change or lost file is being asked about.
    QSet<const EditorDocument*> m_asking;

    int m_textEmissions = 0;
    bool m_disposed = false;
    LifetimeToken m_lifetime;
};

} // namespace quorl
