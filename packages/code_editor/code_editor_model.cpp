/*
 * Ties the tabs, the open documents and the chosen views together. A tab change starts a switch
 * that lets go of documents without a tab, activates the wanted one and listens to it; without a
 * tab or a text view, a placeholder document stands in. Changes flow back through
 * onDocumentChanged and syncDerived to the host callbacks, the find bar, the outline and the
 * diagnostics hub. Switches share m_switchGeneration and m_inFlight, so a stale one can tell that
 * a newer has begun. Coroutines wait through m_lifetime and stop when the model has gone.
 */
#include "code_editor/code_editor_model.h"
#include "base/value_map.h"
#include "code_editor/subtitle_draft.h"

#include "assets/paths.h"
#include "base/log_sink.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/editor_state_controller.h"
#include "code_editor/editor_tool_slots.h"
#include "code_editor/fold_state.h"
#include "code_editor/syntax_highlighter.h"
#include "editor_core/editor_file_system.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/file_entry.h"
#include "engine/microtask_queue.h"

#include <QDir>
#include <QFileInfo>

namespace quorl {

// m_options must be declared before m_readOnly and m_measurer, whose initialisers read it. The
// measurer is moved out, so m_options.measurer is empty from here on.
CodeEditorModel::CodeEditorModel(Options options)
    : m_options(std::move(options))
    , m_readOnly(m_options.readOnly)
    , m_measurer(m_options.measurer ? std::move(m_options.measurer)
                                    : std::make_unique<FixedPitchLineMeasurer>(8, 19.5))
{
    // No switch is running yet; without this, settled would wait for one that never started.
    m_inFlight.set(true);
    m_open = std::make_unique<OpenDocuments>([this] { return newDocument(); });
    m_tabsListening = m_tabs.addListener([this] { onTabChanged(); });
    // The placeholder is the document on hand until a tab opens, so it is listened to like a file.
    listenTo(*m_open->placeholder());
    m_autocompleteListening = m_autocomplete.addListener([this] { notifyListeners(); });
    m_hoverListening = m_hover.addListener([this] { notifyListeners(); });
    // The welcome page lists the recent files.
    if (m_options.projectState)
        m_recentFilesListening = m_options.projectState->recentFiles().files().addListener(
            [this] { notifyListeners(); });
    if (m_options.mcpService) {
        m_options.mcpService->setEditorNavHandler(
            [watch = m_lifetime.watch(), this](QString op, Value args) -> Task<Value> {
                // The service can hold the handler longer than the editor lives, so the watch is
                // tested before this is used.
                if (!watch.alive()) {
                    Value reply = Value::map();
                    reply.toMap()->insert(Value(u"error"), Value(u"editor disposed"));
                    co_return reply;
                }
                auto handling = handleNav(std::move(op), std::move(args));
                co_return co_await std::move(handling);
            });
        m_options.mcpService->setGetActiveEditorHandler(
            [watch = m_lifetime.watch(), this]() -> Task<Value> {
                if (!watch.alive())
                    co_return Value::map();
                co_return activeEditorReply();
            });
    }
}

CodeEditorModel::~CodeEditorModel()
{
    detachStateController();
    m_blinkTimer.cancel();
    m_mlTimer.cancel();
    // After dispose the handlers are already cleared and may since have been set by another editor
    // on the same service, so they are left alone.
    if (m_options.mcpService && !m_disposed) {
        m_options.mcpService->setEditorNavHandler({});
        m_options.mcpService->setGetActiveEditorHandler({});
    }
}

// Ends the editor's work while its documents can still be waited for. A second call returns at
// once.
Task<> CodeEditorModel::dispose()
{
    if (m_disposed)
        co_return;
    m_disposed = true;
    // Comes first, while the active document and its scroll offset are still there.
    saveScrollPosition();
    detachStateController();
    m_blinkTimer.cancel();
    m_mlTimer.cancel();
    if (m_options.mcpService) {
        m_options.mcpService->setEditorNavHandler({});
        m_options.mcpService->setGetActiveEditorHandler({});
    }
    // The listeners go before the documents, so that closing those does not call back into a
    // half-closed model.
    m_tabsListening.cancel();
    m_documentListening.cancel();
    m_documentTextListening.cancel();
    auto releasing = m_lifetime.guard(m_open->disposeAll());
    (void)co_await std::move(releasing);
}

std::unique_ptr<EditorDocument> CodeEditorModel::newDocument()
{
    auto document = std::make_unique<EditorDocument>(m_options.documents);
    EditorDocument* made = document.get();
    made->onExternalChange = m_lifetime.bind([this, made] { (void)handleExternalChange(made); });
    // Answered after the document's own step has ended: closing the tab releases the document.
    made->onFileLost = [this, made, watch = m_lifetime.watch()](const Error& error) {
        scheduleMicrotask([this, made, watch, error] {
            if (watch.alive())
                (void)handleLostFile(made, error);
        });
    };
    made->onSaveError = [](const Error& error) {
        logEvent(LogLevel::Warning, u"Autosave", QString(u"write failed: "_qs + error.message));
    };
    return document;
}

// The reference is good until another document becomes active, so a coroutine has to fetch it
// again after a wait.
EditorDocument& CodeEditorModel::document() const
{
    return *m_open->active()->document;
}

OpenFileState& CodeEditorModel::activeState() const
{
    return *m_open->active();
}

// ---- Tabs and switching

Task<> CodeEditorModel::loadFile(QString path)
{
    logEvent(LogLevel::Debug, u"CodeEditor", QString(u"_loadFile: "_qs + path + u", fs=true"_qs));
    // What the user opens is recent; a tab that comes to the front because its neighbour closed
    // is not.
    if (m_options.projectState)
        m_options.projectState->recentFiles().record(path);
    // Opening a tab can call onTabChanged, which starts a switch. Comparing the index and the
    // count shows whether the tabs really changed.
    const int before = m_tabs.activeIndex();
    const int tabsBefore = m_tabs.count();
    m_tabs.openFile(path);
    const bool tabsChanged = m_tabs.activeIndex() != before || m_tabs.count() != tabsBefore;
    // The tab was already in front, so no switch has started; the file is compared with the disk
    // instead, unless a switch is still running, which is then simply awaited.
    if (!tabsChanged) {
        if (m_inFlight.isSet())
            trackSwitch(switchTo(path, true));
    }
    auto waiting = settled();
    co_await std::move(waiting);
}

// A line of 0 or less opens the file without moving the caret.
Task<> CodeEditorModel::openFileAtLine(QString path, int line)
{
    auto loading = m_lifetime.guard(loadFile(path));
    if (!co_await std::move(loading))
        co_return;
    // Another tab may have come to the front during the wait; its caret must not be moved.
    if (line > 0 && document().path() == path)
        goToLine(line);
}

Task<> CodeEditorModel::settled()
{
    // A newer switch may start while this one runs: wait for whichever is last.
    while (true) {
        // A copy is held, because trackSwitch puts a new outcome into the member. If the member is
        // unset after the wait, a newer switch has begun and the loop goes round again.
        SharedOutcome<bool> current = m_inFlight;
        auto waiting = current.wait();
        co_await std::move(waiting);
        if (m_inFlight.isSet())
            co_return;
    }
}

void CodeEditorModel::trackSwitch(Task<> switching)
{
    SharedOutcome<bool> done;
    // Stored before the task starts, so whoever calls settled during its first step already waits
    // for this switch.
    m_inFlight = done;
    (void)runTracked(std::move(switching), done);
}

// Sets the outcome it was given and not m_inFlight, which may belong to a later switch by now.
// Those waiting for an overtaken switch are woken too.
Task<> CodeEditorModel::runTracked(Task<> switching, SharedOutcome<bool> done)
{
    co_await std::move(switching);
    done.set(true);
}

void CodeEditorModel::onTabChanged()
{
    if (m_options.mcpService)
        m_options.mcpService->notifyEditorChanged();
    // Must precede the switch: the active state is still that of the file being left.
    saveScrollPosition();
    const EditorTab* active = m_tabs.activeTab();
    m_currentTabPath = active ? std::optional<QString>(active->path) : std::nullopt;
    trackSwitch(applyTabs(m_currentTabPath));
    // The tab names the new file at once, while its document may still be loading. Until then the
    // host hears that no text is shown; switchTo reports the text when it has arrived.
    if (active && document().path() != active->path)
        reportFileIsText(false);
    if (m_options.onActiveFileChanged)
        m_options.onActiveFileChanged(active ? active->path : QString());
    persistTabState();
    notifyListeners();
}

// Documents without a tab are released first, then the wanted file is activated. An empty path
// means that no tab is left, and the placeholder takes over.
Task<> CodeEditorModel::applyTabs(std::optional<QString> path)
{
    auto retaining = m_lifetime.guard(m_open->retain(m_tabs.paths()));
    if (!co_await std::move(retaining))
        co_return;
    if (!path) {
        auto leaving = m_lifetime.guard(m_open->deactivate());
        if (!co_await std::move(leaving))
            co_return;
        listenTo(*m_open->placeholder());
        resetPerFileState();
        // The outline shows nothing without a tab.
        if (m_controller)
            m_controller->analysis().setValue(nullptr);
        notifyListeners();
        co_return;
    }
    auto switching = m_lifetime.guard(switchTo(*path, false));
    (void)co_await std::move(switching);
}

Task<> CodeEditorModel::switchTo(QString path, bool refresh)
{
    // Each switch takes a number. If one file takes 4 and the next click takes 5, the first finds
    // 4 unequal to 5 after its wait and leaves the display to the second.
    const std::uint64_t generation = ++m_switchGeneration;
    if (viewFor(path) != FileView::source) {
        showNonText();
        co_return;
    }
    // The document is already active, so selection, search and scrolling are kept. Only loadFile
    // asks for the comparison with the disk.
    if (m_open->activePath() == path) {
        reportFileIsText(true);
        if (refresh) {
            auto reconciling = m_lifetime.guard(document().reconcileWithDisk());
            (void)co_await std::move(reconciling);
        }
        co_return;
    }
    // Called while document() still returns the file being left.
    publishToDiagnosticsHub();
    EditorDocument* outgoing = &document();
    const std::optional<QString> outgoingPath = outgoing->path();
    // onDocumentChanged works on the active document, so notices from the outgoing one must stop
    // before the active one changes.
    m_documentListening.cancel();
    m_documentTextListening.cancel();
    m_listened = nullptr;
    resetPerFileState();
    // Has to be asked before the activation, which opens the file. The answer decides below
    // whether the remembered scroll line applies.
    const bool wasOpen = m_open->find(path) != nullptr;
    auto activating = m_lifetime.guard(m_open->activate(path));
    std::optional<Result<OpenDocuments::Entry>> activated = co_await std::move(activating);
    // Two layers of failure: an empty optional ends the switch without touching the model, while
    // an error inside it says that the file could not be read as text.
    if (!activated)
        co_return;
    if (!*activated) {
        // Not text: the binary notice from now on, saying why the text was not read.
        m_viewChoice[path] = FileView::binary;
        m_loadErrors[path] = activated->error();
        // An overtaken switch still records the failure but leaves the view to the newer one.
        if (generation == m_switchGeneration)
            showNonText();
        co_return;
    }
    const OpenDocuments::Entry entry = **activated;
    m_loadErrors.erase(path);
    // The file may have been renamed or overtaken while loading. The listeners were cancelled
    // above, so whichever document is active now gets them back.
    if (entry->path != path || generation != m_switchGeneration) {
        listenTo(*m_open->active());
        notifyListeners();
        co_return;
    }
    // The outgoing file may have been written while nobody listened to it, so its tab's dirty mark
    // is cleared here.
    if (outgoingPath && m_tabs.indexOf(*outgoingPath) >= 0) {
        const OpenDocuments::Entry left = m_open->find(*outgoingPath);
        if (left && !left->document->isDirty())
            m_tabs.markClean(*outgoingPath);
    }
    listenTo(*entry);
    // A document that stayed open carries its own scroll offset; the remembered line is for one
    // opened anew.
    if (!wasOpen)
        seedScrollFromProjectState(*entry);
    // Whether a ".jsonl" file holds subtitles is decided once per path, on its first text.
    if (path.toLower().endsWith(u".jsonl") && !m_subtitleFlags.contains(path)) {
        const Result<std::shared_ptr<SubtitleDraft>> draft =
            SubtitleDraft::fromJsonl(entry->document->text());
        // A text that parses but holds no lines does not count as subtitles.
        m_subtitleFlags[path] = draft && !(*draft)->lines().empty();
    }
    reportFileIsText(true);
    syncDerived();
    publishSaveStatus();
    restoreScrollPosition();
    // The tab's notice came before its file was read: what shows the document (the text, the
    // status row) hears now that the document is this file's.
    notifyListeners();
}

// Puts the document away for a view that does not show text, while the tab stays. The placeholder
// becomes the listened document, so the methods that use document() still have one.
void CodeEditorModel::showNonText()
{
    reportFileIsText(false);
    publishToDiagnosticsHub();
    m_documentListening.cancel();
    m_documentTextListening.cancel();
    resetPerFileState();
    (void)m_open->deactivate();
    listenTo(*m_open->placeholder());
    // An image, a video or a binary file has no outline.
    if (m_controller)
        m_controller->analysis().setValue(nullptr);
    notifyListeners();
}

void CodeEditorModel::listenTo(OpenFileState& state)
{
    m_listened = state.document.get();
    m_documentListening = m_listened->addListener([this] { onDocumentChanged(); });
    m_documentTextListening = m_listened->addTextListener([this] { onDocumentTextChanged(); });
    // The cached visible lines belong to the previous document.
    m_visibleStale = true;
}

void CodeEditorModel::onDocumentTextChanged()
{
    m_visibleStale = true;
    recomputeLongestLine();
}

void CodeEditorModel::onDocumentChanged()
{
    OpenFileState& state = activeState();
    EditorDocument& doc = *state.document;
    syncDerived();
    if (m_options.mcpService)
        m_options.mcpService->notifyEditorChanged();
    ensureCursorVisible();
    if (doc.path()) {
        if (doc.isDirty())
            m_tabs.markDirty(*doc.path());
        else
            m_tabs.markClean(*doc.path());
    }
    publishSaveStatus();
    // A step from dirty to clean is what triggers onSave. The flag lives in the per-file state, so
    // switching between a dirty and a clean file is not mistaken for such a step.
    if (state.wasDirty && !doc.isDirty() && m_options.onSave)
        m_options.onSave(doc.text());
    state.wasDirty = doc.isDirty();
    resetCursorBlink();
    notifyListeners();
}

// Brings everything computed from the active document up to date, after a change as well as after
// a switch. The find bar is tested here because updateSearchContent relies on it.
void CodeEditorModel::syncDerived()
{
    emitText();
    if (m_search)
        updateSearchContent();
    if (m_controller)
        m_controller->analysis().setValue(document().analysisResult());
    publishToDiagnosticsHub();
    scheduleAgentAnalysis();
}

void CodeEditorModel::emitText()
{
    const EditorTab* active = m_tabs.activeTab();
    // During a switch the tab is ahead of the document; without this test the old file's text
    // would be sent out as the new file's.
    if (active && (viewFor(active->path) != FileView::source || document().path() != active->path))
        return;
    reportFileIsText(true);
    ++m_textEmissions;
    // While a value is previewed, the preview stands for the text.
    if (m_options.onChanged)
        m_options.onChanged(m_previewOverride ? *m_previewOverride : document().text());
}

void CodeEditorModel::reportFileIsText(bool isText)
{
    // The host hears about changes alone, so callers may report the same state repeatedly.
    if (m_lastFileIsText == isText)
        return;
    m_lastFileIsText = isText;
    if (m_options.onFileIsText)
        m_options.onFileIsText(isText);
}

void CodeEditorModel::publishSaveStatus()
{
    const EditorDocument& doc = document();
    if (m_options.onSaveStatus)
        m_options.onSaveStatus(doc.saveError().has_value(), doc.path().has_value(), doc.isDirty());
}

// Clears what belongs to the file being left. The find bar itself stays open; syncDerived gives it
// the new text, and it then reports new matches.
void CodeEditorModel::resetPerFileState()
{
    m_searchMatches.clear();
    m_currentMatch = -1;
    m_lastQuery.clear();
    m_dragSelecting = false;
    m_dragAnchor.reset();
    m_columnSelecting = false;
    m_columnAnchor.reset();
    m_panDecided = m_panVertical = m_panHorizontal = false;
    m_panDx = m_panDy = 0;
    m_preedit.clear();
    m_visibleStale = true;
    m_mlTimer.cancel();
    dismissCompletion();
    dismissHover();
    dismissAffordanceEditor();
}

// A clean document is reloaded without a question. One with unsaved edits has its autosave
// stopped, and the user chooses between the two texts.
Task<> CodeEditorModel::handleExternalChange(EditorDocument* changed)
{
    // The pointer is compared before it is used, because the document it names may already be
    // gone.
    if (m_disposed || changed != &document())
        co_return;
    if (!changed->isDirty()) {
        auto reloading = m_lifetime.guard(changed->reloadFile());
        const std::optional<Result<void>> reloaded = co_await std::move(reloading);
        if (reloaded && *reloaded && changed->path())
            logEvent(LogLevel::Info, u"CodeEditor",
                     QString(*changed->path() + u": reloaded after another program changed it"_qs));
        co_return;
    }
    // Stopped before the question is put, so no timer writes the file while the user decides.
    changed->cancelAutosave();
    // Without anyone to ask, the edits stay unsaved until a save or the exit writes them; the
    // other program's text is not written over by a timer.
    if (!m_options.dialogs || !changed->path() || m_asking.contains(changed))
        co_return;
    const QString path = *changed->path();
    // One question at a time per document: further changes on disk during the dialog find the
    // entry and return.
    m_asking.insert(changed);
    auto asking =
        m_lifetime.guard(m_options.dialogs->askReloadAfterExternalChange(fileNameOfPath(path)));
    const std::optional<bool> reload = co_await std::move(asking);
    if (!reload)
        co_return;
    m_asking.remove(changed);
    const OpenDocuments::Entry entry = m_open->find(path);
    // The tab may have been closed, or the path opened again as another document, while the dialog
    // was up.
    if (!entry || entry->document.get() != changed)
        co_return;
    if (!*reload) {
        // The user keeps the edits, so they may be saved again over the other program's text.
        changed->releaseAutosaveHold();
        co_return;
    }
    auto reloading = m_lifetime.guard(changed->reloadFile());
    (void)co_await std::move(reloading);
}

// Tells the user that a file can no longer be used at its place and lets them keep or drop the
// text. It shares m_asking with handleExternalChange, so the two do not ask about one document at
// the same time.
Task<> CodeEditorModel::handleLostFile(EditorDocument* lost, Error error)
{
    // The document may have gone since it told of the loss.
    const QStringList openPaths = m_open->paths();
    const bool stillOpen =
        std::any_of(openPaths.begin(), openPaths.end(), [this, lost](const QString& openPath) {
            const OpenDocuments::Entry entry = m_open->find(openPath);
            return entry && entry->document.get() == lost;
        });
    // The pointer is followed only after it was found among the open documents; the order of these
    // tests matters.
    if (m_disposed || !stillOpen || !lost->path())
        co_return;
    const QString path = *lost->path();
    logEvent(LogLevel::Warning, u"CodeEditor", QString(path + u": "_qs + error.message));
    if (!m_options.dialogs || m_asking.contains(lost))
        co_return;
    m_asking.insert(lost);
    // A deleted file is passed on with an empty message, other failures with their own text.
    const bool deleted = error.kind == u"fs.not_found";
    auto asking = m_lifetime.guard(m_options.dialogs->askKeepAfterFileLost(
        fileNameOfPath(path), deleted ? QString() : error.message));
    const std::optional<bool> keep = co_await std::move(asking);
    if (!keep)
        co_return;
    m_asking.remove(lost);
    const OpenDocuments::Entry entry = m_open->find(path);
    if (!entry || entry->document.get() != lost || m_disposed)
        co_return;
    // Keeping lets autosave run again; otherwise fileDeleted closes the tab without writing.
    if (*keep)
        lost->releaseAutosaveHold();
    else
        fileDeleted(path);
}

Task<> CodeEditorModel::requestCloseTab(int index)
{
    if (index < 0 || index >= m_tabs.count())
        co_return;
    // A copy, because the tabs may change while the question is open; for the same reason the tab
    // is closed by path and not by index.
    const EditorTab tab = m_tabs.tabs()[std::size_t(index)];
    const OpenDocuments::Entry entry = m_open->find(tab.path);
    // Only a dirty tab whose document reports a failed save leads to a question. Other tabs close
    // at once.
    if (!tab.isDirty || !entry || !entry->document->saveError() || !m_options.dialogs) {
        m_tabs.closeByPath(tab.path);
        co_return;
    }
    auto asking = m_lifetime.guard(
        m_options.dialogs->askAfterSaveFailure(tab.label, entry->document->saveError()->message));
    const std::optional<QString> answer = co_await std::move(asking);
    if (!answer)
        co_return;
    if (*answer == u"save") {
        auto saving = m_lifetime.guard(entry->document->saveFile());
        if (!co_await std::move(saving))
            co_return;
        m_tabs.closeByPath(tab.path);
    } else if (*answer == u"discard") {
        m_tabs.closeByPath(tab.path);
    }
}

FileViews CodeEditorModel::viewsFor(const QString& path) const
{
    const auto flag = m_subtitleFlags.find(path);
    const QSet<QString> kinds = m_options.projectKinds ? m_options.projectKinds() : QSet<QString>();
    FileViews views = fileViewsFor(path, flag != m_subtitleFlags.end() && flag->second, kinds);
    const auto chosen = m_viewChoice.find(path);
    const bool offersSubtitles = std::find(views.offered.begin(), views.offered.end(),
                                           FileView::subtitles) != views.offered.end();
    // A chosen subtitle view must be offered, or viewFor would ignore the choice. The flag is set
    // when the text is first read, so a file opened straight into this view has none yet.
    if (chosen != m_viewChoice.end() && chosen->second == FileView::subtitles && !offersSubtitles &&
        path.toLower().endsWith(u".jsonl"))
        views.offered.push_back(FileView::subtitles);
    return views;
}

FileView CodeEditorModel::viewFor(const QString& path) const
{
    const FileViews views = viewsFor(path);
    const auto chosen = m_viewChoice.find(path);
    if (chosen != m_viewChoice.end()) {
        // Binary is accepted even when not offered, since switchTo records it for a file that
        // failed to load. Other choices hold only while they are offered; otherwise the initial
        // view applies.
        if (chosen->second == FileView::binary ||
            std::find(views.offered.begin(), views.offered.end(), chosen->second) !=
                views.offered.end())
            return chosen->second;
    }
    return views.initial;
}

void CodeEditorModel::setView(const QString& path, FileView view)
{
    if (viewFor(path) == view)
        return;
    m_viewChoice[path] = view;
    // The text may have to be loaded, so this runs as a tracked switch that settled can wait for.
    // The other views just put the document away.
    if (view == FileView::source)
        trackSwitch(switchTo(path, false));
    else
        showNonText();
    notifyListeners();
}

// The path test covers the time of a switch, when the tab already names a file whose document is
// not active yet.
bool CodeEditorModel::showsText() const
{
    const EditorTab* active = m_tabs.activeTab();
    return active && viewFor(active->path) == FileView::source && document().path() == active->path;
}

Task<bool> CodeEditorModel::save()
{
    auto saving = m_lifetime.guard(document().saveFile());
    const std::optional<bool> saved = co_await std::move(saving);
    // An empty result, left when the model has gone, counts as not saved.
    co_return saved.value_or(false);
}

// The documents are renamed before the tab. Should the tab's change start a switch, it then finds
// the open document under its new path and does not read the file afresh.
void CodeEditorModel::fileRenamed(const QString& oldPath, const QString& newPath)
{
    m_open->rename(oldPath, newPath);
    if (m_currentTabPath == oldPath)
        m_currentTabPath = newPath;
    m_tabs.updateTabPath(oldPath, newPath);
}

void CodeEditorModel::reanalyzeOpenDocuments()
{
    for (const QString& path : m_open->paths()) {
        if (const OpenDocuments::Entry entry = m_open->find(path); entry && entry->document)
            entry->document->reanalyze();
    }
}

void CodeEditorModel::fileDeleted(const QString& path)
{
    if (const OpenDocuments::Entry entry = m_open->find(path))
        entry->document->cancelAutosave();
    // Releasing would write the edits and so create the file again.
    m_open->releaseWithoutWriting(path);
    // Comes last: closing the tab makes applyTabs retain the remaining documents, and by then this
    // one has already been released without a write.
    m_tabs.closeByPath(path);
}

// ---- The editor state controller

void CodeEditorModel::attachStateController(EditorStateController* controller)
{
    // Attaching the same controller again changes nothing, and a disposed editor accepts none.
    if (controller == m_controller || m_disposed)
        return;
    detachStateController();
    if (!controller)
        return;
    m_controller = controller;
    // The controller keeps the callbacks below, so each of them tests the watch before it touches
    // the model.
    const LifetimeWatch watch = m_lifetime.watch();
    const auto alive = [watch] { return watch.alive(); };
    controller->attach({.closeTab =
                            [this, alive] {
                                if (alive() && m_tabs.activeIndex() >= 0)
                                    (void)requestCloseTab(m_tabs.activeIndex());
                            },
                        .fileDeleted =
                            [this, alive](const QString& path) {
                                if (alive())
                                    fileDeleted(path);
                            },
                        .fileRenamed =
                            [this, alive](const QString& oldPath, const QString& newPath) {
                                if (alive())
                                    fileRenamed(oldPath, newPath);
                            },
                        .openFileAtLine =
                            [this, alive](const QString& path, int line) {
                                if (alive())
                                    (void)openFileAtLine(path, line);
                            },
                        .openFileInView =
                            [this, alive](const QString& path, const QString& viewName) {
                                if (alive())
                                    openFileInView(path, viewName);
                            },
                        .revealInFile =
                            [this, alive](const QString& path, const QString& snippet) {
                                if (alive())
                                    (void)revealInFile(path, snippet);
                            },
                        .goToLine =
                            [this, alive](int line) {
                                if (alive())
                                    goToLine(line);
                            },
                        .executeCommand =
                            [this, alive](const QString& id) {
                                if (alive())
                                    executeCommand(id);
                            }},
                       [this] { m_controller = nullptr; });
    // Requests made before any editor was there: the choice is kept, the file is not opened.
    for (const auto& [path, viewName] : controller->takePendingViews())
        if (const std::optional<FileView> view = fileViewFromName(viewName))
            m_viewChoice[path] = *view;
    // The outline gets the present result at once and need not wait for the next change.
    controller->analysis().setValue(document().analysisResult());
}

void CodeEditorModel::detachStateController()
{
    if (!m_controller)
        return;
    m_controller->detach();
    m_controller = nullptr;
}

void CodeEditorModel::openFileInView(const QString& path, const QString& viewName)
{
    const std::optional<FileView> view = fileViewFromName(viewName);
    if (!view)
        return;
    const EditorTab* active = m_tabs.activeTab();
    // The file in front changes its view in place, without loading again.
    if (active && active->path == path) {
        setView(path, *view);
        return;
    }
    // Recorded before the load, because switchTo asks viewFor whether to open the file as text. An
    // unknown view name was turned away above.
    m_viewChoice[path] = *view;
    (void)loadFile(path);
}

// The first non-empty root wins: the controller's scanned tree, then the host's file tree, then
// the configured project root. The result can still be empty.
QString CodeEditorModel::workspaceRoot() const
{
    if (m_controller) {
        if (const std::optional<FileEntry> root = m_controller->scannedTree();
            root && !root->path.isEmpty())
            return root->path;
    }
    if (m_options.fileTree) {
        if (const std::optional<FileEntry> root = m_options.fileTree();
            root && !root->path.isEmpty())
            return root->path;
    }
    return m_options.documents.projectRoot;
}

QString CodeEditorModel::resolveProjectPath(const QString& path) const
{
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    const QString root = workspaceRoot();
    // With the root "/work/app", the path "src/../main.txt" becomes "/work/app/main.txt". Without
    // a root the path stays relative.
    return QDir::cleanPath(root.isEmpty() ? path : root + u'/' + path);
}

// ---- Tab and scroll memory

QStringList CodeEditorModel::recentFiles() const
{
    if (!m_options.projectState)
        return {};
    const RecentFiles& recent = m_options.projectState->recentFiles();
    QStringList relative;
    for (const QString& file : recent.files().value())
        relative << paths::relativeTo(file, recent.root());
    return relative;
}

Task<bool> CodeEditorModel::openRecentFile(QString path)
{
    if (!m_options.projectState)
        co_return false;
    RecentFiles& recent = m_options.projectState->recentFiles();
    // Remembered so that it can be compared after each wait. If the project has changed meanwhile,
    // the list belongs to another one, and nothing is opened or forgotten.
    const QString root = recent.root();
    if (root.isEmpty())
        co_return false;
    const QString absolute = paths::absoluteFrom(path, root);
    auto resolving = m_lifetime.guard(fileSystem()->resolveInside(root, absolute));
    const std::optional<Result<QString>> inside = co_await std::move(resolving);
    if (!inside || recent.root() != root)
        co_return false;
    // A path that does not resolve inside the project is dropped from the list, as is a file that
    // no longer exists further down.
    if (!*inside) {
        logEvent(LogLevel::Warning, u"CodeEditor",
                 QString(u"recent file not opened: "_qs + inside->error().message));
        recent.forget(absolute);
        co_return false;
    }
    auto checking = m_lifetime.guard(fileSystem()->exists(**inside));
    const std::optional<bool> present = co_await std::move(checking);
    if (!present || recent.root() != root)
        co_return false;
    if (!*present) {
        logEvent(LogLevel::Info, u"CodeEditor", QString(u"recent file is gone: "_qs + absolute));
        recent.forget(absolute);
        co_return false;
    }
    auto loading = m_lifetime.guard(loadFile(absolute));
    co_return co_await std::move(loading);
}

void CodeEditorModel::persistTabState()
{
    if (!m_options.projectState)
        return;
    EditorViewState& view = m_options.projectState->view();
    view.openTabs = m_tabs.paths();
    view.activeTabIndex = m_tabs.activeIndex();
    m_options.projectState->scheduleSave();
}

// Without replaceExisting, tabs are restored only into an empty editor. With it, the open tabs and
// their documents are closed first.
Task<> CodeEditorModel::restoreTabsFromProjectState(bool replaceExisting)
{
    EditorProjectState* state = m_options.projectState;
    if (!state)
        co_return;
    if (!replaceExisting && (state->view().openTabs.isEmpty() || !m_tabs.isEmpty()))
        co_return;
    // Copied, because persistTabState overwrites the remembered list once the tabs change.
    const QStringList remembered = state->view().openTabs;
    const int rememberedActive = state->view().activeTabIndex;
    // Silent while the tabs are filled: ten files would otherwise start ten switches and save a
    // half-filled list. onTabChanged is called once by hand at the end.
    m_tabsListening.cancel();
    if (replaceExisting) {
        m_tabs.closeAll();
        m_documentListening.cancel();
        m_documentTextListening.cancel();
        auto releasing = m_lifetime.guard(m_open->retain({}));
        if (!co_await std::move(releasing))
            co_return;
        listenTo(*m_open->placeholder());
    }
    for (const QString& path : remembered) {
        auto checking = m_lifetime.guard(m_options.documents.fileSystem->exists(path));
        const std::optional<bool> exists = co_await std::move(checking);
        if (!exists)
            co_return;
        if (*exists)
            m_tabs.openFile(path);
    }
    if (rememberedActive >= 0 && rememberedActive < m_tabs.count())
        m_tabs.setActive(rememberedActive);
    m_tabsListening = m_tabs.addListener([this] { onTabChanged(); });
    onTabChanged();
    auto waiting = m_lifetime.guard(settled());
    (void)co_await std::move(waiting);
}

Task<> CodeEditorModel::projectStateLoaded()
{
    EditorProjectState* state = m_options.projectState;
    if (!state || !state->ready().value())
        co_return;
    const QString root = state->projectRoot().value_or(QString());
    // The first load does not replace anything, and neither does a reload with the same root. A
    // different root exchanges the tabs of the old project for those of the new.
    const bool replace = m_lastRememberedRoot && *m_lastRememberedRoot != root;
    m_lastRememberedRoot = root;
    auto restoring = m_lifetime.guard(restoreTabsFromProjectState(replace));
    (void)co_await std::move(restoring);
}

void CodeEditorModel::saveScrollPosition()
{
    OpenFileState& state = activeState();
    if (!state.document->path() || state.document->path()->isEmpty())
        return;
    if (!m_options.projectState)
        return;
    auto& lines = m_options.projectState->view().scrollTopLines;
    // Stored as a line, not as pixels, so it survives a change of line height. An offset of 400
    // with lines of 19.5 is kept as 20 and comes back as 390.
    lines[*state.document->path()] = std::int64_t(state.scrollOffset / lineHeight());
    // The memory keeps every open tab's line and as many others as the bound leaves room for.
    if (lines.size() > kMaxRememberedScrollLines) {
        const QStringList open = m_tabs.paths();
        // Entries without a tab are erased until the bound is met; the active file's entry stays
        // as well. If the open tabs alone exceed the bound, they are all kept.
        for (auto it = lines.begin();
             it != lines.end() && lines.size() > kMaxRememberedScrollLines;)
            it = open.contains(it->first) || it->first == *state.document->path() ? std::next(it)
                                                                                  : lines.erase(it);
    }
    m_options.projectState->scheduleSave();
}

// The offset may lie beyond the end of a file that has become shorter; restoreScrollPosition
// clamps it afterwards.
void CodeEditorModel::seedScrollFromProjectState(OpenFileState& state)
{
    if (!m_options.projectState || !state.document->path())
        return;
    const auto& lines = m_options.projectState->view().scrollTopLines;
    const auto found = lines.find(*state.document->path());
    if (found != lines.end() && found->second > 0)
        state.scrollOffset = double(found->second) * lineHeight();
}

void CodeEditorModel::restoreScrollPosition()
{
    OpenFileState& state = activeState();
    // An offset of 3900 in a text that scrolls no further than 1000 becomes 1000, and a negative
    // one becomes 0.
    state.scrollOffset = std::max(0.0, std::min(state.scrollOffset, maxScrollExtent()));
}

} // namespace quorl
