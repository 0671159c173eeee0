/*
 * Runs one preview panel: it starts a guest engine, sends it the page with the unsaved text, and
 * turns what comes back into log lines, diagnostics and selections. Triggers such as typing, file
 * changes and a ready guest meet in renderPreview, whose timer leads to renderNow and, once the
 * page has settled, to publishScreenIssues. A configuration whose kind has a registered back-end
 * is also served as a website, and its messages join the same selection and screen check paths.
 * Where a coroutine uses the core after a wait, the wait goes through the lifetime guard; an empty
 * result means the core has gone.
 */
#include "preview/preview_panel_core.h"

#include "preview/preview_agent_tools.h"
#include "timeline/scene_clock_controller.h"

#include "preview/backend_registry.h"
#include "preview/live_preview_backend.h"
#include "preview/preview_agent_replies.h"
#include "preview/preview_source.h"
#include "preview/toolkit_embedded_backend.h"
#include "preview/web_inspect_convert.h"
#include "web_preview/web_page_screencast.h"
#include "web_preview/web_preview_server.h"

#include "code_editor/diagnostics_hub.h"
#include "code_editor/editor_language.h"
#include "code_editor/editor_tool_slots.h"
#include "diagnostics/diagnostic_catalogue.h"
#include "editing/edit_selection_controller.h"
#include "editing/guest_inspector_bus.h"
#include "editing/live_selection.h"
#include "editor_core/editor_file_system.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/issue_paths.h"
#include "editor_core/project_service.h"
#include "editor_core/runtime_issues.h"
#include "guest_view/guest_view_bridge.h"
#include "guest_view/guest_view_engine.h"
#include "project/manifest_file.h"
#include "project/project_files.h"
#include "project/project_manifest.h"
#include "timeline/scene_clock_controller.h"

#include "guest_view/guest_fields.h"
#include "panels_plugins/panel_layout.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/microtask_queue.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorl {

namespace {

using guest_fields::fieldOf;
using guest_fields::mapOf;

constexpr Duration kSettleTime = Duration::fromMilliseconds(400);
// A frame is checked once two looks this far apart agree: a theme or a route still animating
// after the settle time is not the screen the person ends up with. A screen that keeps moving
// (a spinner, a playing scene) is checked at its last look.
constexpr Duration kSettleLookInterval = Duration::fromMilliseconds(250);
// Four looks have three waits between them, so a screen that keeps moving is judged about 400 + 3
// × 250 = 1150 ms after its render, plus the time the looks themselves take.
constexpr int kMostSettleLooks = 4;
// One budget shared by the last two waits of previewCaughtUp: if 1200 ms have passed when a wait
// begins, it gets 1800 ms.
constexpr Duration kCatchUpLimit = Duration::fromMilliseconds(3000);
constexpr Duration kRestartReadyLimit = Duration::fromMilliseconds(8000);
constexpr Duration kPollInterval = Duration::fromMilliseconds(1200);
// waitWithin looks at its outcome at this step, so its answer can come about 20 ms after the
// outcome was set or the limit passed.
constexpr Duration kWaitStep = Duration::fromMilliseconds(20);

// The tags open log lines, trailing space included. removeLogLines finds a group by this prefix,
// so a line appended without its tag would stay behind when the group is replaced.
const QString kEmbeddedTag = QStringLiteral("[embedded] ");
const QString kRenderTag = QStringLiteral("[render] ");
const QString kErrorTag = QStringLiteral("[error] ");
const QString kWarningTag = QStringLiteral("[warning] ");

// Values beyond the range of int are clamped before the cast: 5000000000 gives 2147483647. A field
// that yields no number stays distinct from 0, which callers need to tell a missing line or offset
// from the first one.
std::optional<int> numberField(const Value& map, QStringView key)
{
    const std::optional<std::int64_t> number = value_fields::truncatedInteger(fieldOf(map, key));
    if (!number)
        return std::nullopt;
    return int(std::clamp<std::int64_t>(*number, INT_MIN, INT_MAX));
}

// Measured on the monotonic clock, so that setting the system's time neither cuts a wait short nor
// stretches it.
Duration elapsedSince(std::int64_t startMicros)
{
    return {EngineContext::require().clock().monotonicMicros() - startMicros};
}

std::int64_t nowMicros()
{
    return EngineContext::require().clock().monotonicMicros();
}

// Waits until the outcome is set or the limit passes; whether it was set.
Task<bool> waitWithin(SharedOutcome<bool> outcome, Duration limit)
{
    // The outcome is looked at before the first delay, so one already set, or a limit of zero or
    // less, returns without waiting. It is read again at the end because it may have been set
    // during the last step.
    const std::int64_t started = nowMicros();
    while (!outcome.isSet() && elapsedSince(started) < limit) {
        auto waiting = delay(kWaitStep);
        co_await std::move(waiting);
    }
    co_return outcome.isSet();
}

} // namespace

PreviewPanelCore::PreviewPanelCore(PreviewPanelServices services, PreviewPanelInputs inputs,
                                   std::function<void()> onChanged)
    : m_services(std::move(services))
    , m_inputs(std::move(inputs))
    , m_onChanged(std::move(onChanged))
{
    // The clock and the file times are replaceable services; both get a working default here, so
    // the rest of the core calls them without checking for null.
    if (!m_services.now)
        m_services.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_services.modifiedAt)
        m_services.modifiedAt = [](const QString& path) -> std::optional<QDateTime> {
            const QFileInfo info(path);
            // A missing file has no time, and writtenAfter passes over it: a deleted file alone
            // does not make the disk look newer than the last render.
            if (!info.exists())
                return std::nullopt;
            return info.lastModified();
        };
    // The agent handlers are created before the cover because the cover's freezeShot hook takes
    // its picture through them. The hooks capture this; the core owns the cover, and dispose ends
    // it.
    m_agent = std::make_unique<PreviewAgentHandlers>(*this);
    PreviewCoverSnapshot::Hooks cover;
    cover.coverSnapshot = [this]() -> Task<Result<std::optional<QByteArray>>> {
        LivePreviewBackend* backend = activeBackend();
        // No back-end is answered with an empty picture, not with an error, as the cover's hook
        // expects. The back-end is looked up at each call, since a restart replaces it.
        if (!backend)
            co_return std::optional<QByteArray>();
        auto asking = backend->coverSnapshot();
        co_return co_await std::move(asking);
    };
    cover.freezeShot = [this] { return m_agent->capturePreview(std::nullopt, 2); };
    cover.paintedFrame = m_services.paintedFrame;
    cover.decode = m_services.decodeImage;
    cover.evict = m_services.evictImage;
    cover.editMode = [this] { return m_editMode; };
    cover.changed = [this] { changed(); };
    m_cover = std::make_unique<PreviewCoverSnapshot>(std::move(cover));
}

PreviewPanelCore::~PreviewPanelCore()
{
    dispose();
}

// ---- Start, inputs and the end

void PreviewPanelCore::start()
{
    // Has to come before the syncWebPreview call at the end: that one asks the registry whether
    // the configuration's kind is known, and would take a built-in kind for an unknown one.
    registerBuiltInPreviewBackends();
    // Only a bare folder without a project service has its manifest read here, once. A manifest
    // that cannot be read leaves m_folderManifest null, and the panel then knows no
    // configurations.
    if (!m_services.project && m_services.projectRoot) {
        Result<std::optional<ProjectManifest>> read = readProjectManifest(*m_services.projectRoot);
        if (read && *read)
            m_folderManifest = std::make_shared<const ProjectManifest>(std::move(**read));
    }
    seedFromProjectState();
    (void)refreshAvailableLocales();
    if (m_services.projectState)
        m_projectLoaded = m_services.projectState->ready().addListener([this] {
            if (m_services.projectState->ready().value())
                onProjectLoaded();
        });
    subscribeProject();
    if (m_services.project) {
        m_manifestListener =
            m_services.project->manifest().addListener([this] { onManifestChanged(); });
        m_manifestErrorListener = m_services.project->manifestError().addListener(
            [this] { showManifestError(m_services.project->manifestError().value()); });
        // Shows an error that was there before the listener was added. Should the same error be
        // reported again, showManifestError drops it.
        showManifestError(m_services.project->manifestError().value());
    }
    if (m_services.inspectorBus)
        m_busListener = m_services.inspectorBus->addListener([this] { onInspectorBusChanged(); });
    if (m_services.selection)
        m_selectionListener = m_services.selection->addListener([this] { onSelectionChainStep(); });
    m_agent->installControl();
    // The agent tools keep these two hooks, so each asks the watch whether the core still exists
    // before it touches m_cover.
    if (m_services.agentTools)
        m_services.agentTools->setFreezeHooks(
            [watch = m_lifetime.watch(), this]() -> Task<> {
                if (!watch.alive())
                    co_return;
                auto freezing = m_cover->freezeForCapture();
                co_await std::move(freezing);
            },
            [watch = m_lifetime.watch(), this] {
                if (watch.alive())
                    m_cover->unfreezeAfterCapture();
            });
    if (m_services.sceneClock)
        m_sceneClockListener = m_services.sceneClock->addListener([this] { onSceneClock(); });
    attachSceneAudio();
    m_panelResizeListener =
        panelResizeDragNotifier().addListener([this] { onLayoutBusyChanged(); });
    m_layoutBusyListener =
        previewLayoutBusyNotifier().addListener([this] { onLayoutBusyChanged(); });
    (void)initEmbeddedEngine();
    (void)syncWebPreview();
}

void PreviewPanelCore::update(PreviewPanelInputs inputs)
{
    // The inputs are swapped first, so that everything called below already sees the new ones; the
    // old set serves only for comparison.
    const PreviewPanelInputs old = std::exchange(m_inputs, std::move(inputs));
    if (old.inspectAlways != m_inputs.inspectAlways) {
        // Polling has two users, the inputs' flag and edit mode. Turning the flag off therefore
        // stops it only while edit mode is off too.
        if (m_inputs.inspectAlways)
            startInspectPolling();
        else if (!m_editMode)
            stopInspectPolling();
    }
    // Without a manifest the project has no configuration the source could name, so the panel goes
    // back to previewing the open file.
    if (m_settings.source && m_services.project && !m_services.project->manifest().value()) {
        m_settings.source.reset();
        changed();
    }
    // A guest and a served site alike show the editor's unsaved text.
    if (!m_bridge && !m_webBackend)
        return;
    const bool pathChanged = old.filePath != m_inputs.filePath;
    const bool textChanged = old.sourceText != m_inputs.sourceText;
    // With a source chosen, the page does not follow the tab. Switching tabs changes path and text
    // together and is ignored; typing changes the text alone and renders. Without a source either
    // change renders.
    if (!m_settings.source ? (pathChanged || textChanged) : (textChanged && !pathChanged))
        renderPreview();
}

void PreviewPanelCore::dispose()
{
    // The destructor calls this as well, so a second call has to do nothing.
    if (m_disposed)
        return;
    m_disposed = true;
    // Ended before anything is torn down: coroutines still waiting then get an empty result from
    // their guard and return without using the members released below.
    m_lifetime.end();
    if (m_editMode && m_services.onEditModeChanged)
        m_services.onEditModeChanged(false);
    m_renderTimer.cancel();
    m_settleTimer.cancel();
    stopInspectPolling();
    m_sourceChanges.cancel();
    m_ambientChanges.cancel();
    m_assetChanges.cancel();
    m_manifestListener.cancel();
    m_projectLoaded.cancel();
    m_busListener.cancel();
    m_selectionListener.cancel();
    m_sceneClockListener.cancel();
    if (m_sceneAudio)
        m_sceneAudio->dispose();
    m_panelResizeListener.cancel();
    m_layoutBusyListener.cancel();
    m_agent->unbind();
    m_cover->dispose();
    m_bridgeEvents.cancel();
    m_bridgeLost.cancel();
    // Pick mode is switched off while there is still a back-end to tell; the resets below take it
    // away.
    if (m_selectMode && activeBackend())
        (void)activeBackend()->setSelectMode(false);
    // The bus is the window's and outlives this preview: its callbacks and what it says of this
    // preview's elements (the picked one too) go.
    if (m_services.inspectorBus)
        m_services.inspectorBus->guestGone();
    // With the render timer cancelled and the lifetime ended, no render coroutine will settle this
    // any more. Doing it here completes the outcome that others may be waiting on.
    m_pendingRender.settled();
    if (m_bridge)
        m_bridge->dispose();
    if (m_engine)
        (void)m_engine->dispose();
    // The back-end was built on the bridge and the bridge on the engine, so they are released in
    // that order.
    m_backend.reset();
    m_bridge.reset();
    m_engine.reset();
    // By now m_disposed is set and the guest's back-end is gone, so stopWebPreview neither sends
    // it a pick mode nor reports a change to the panel.
    stopWebPreview();
    m_webLauncher.stop();
}

void PreviewPanelCore::changed()
{
    // Silent after dispose, so the teardown steps may call it freely without reaching an owner
    // that is going away.
    if (!m_disposed && m_onChanged)
        m_onChanged();
}

// ---- The guest engine

Task<> PreviewPanelCore::initEmbeddedEngine()
{
    // A new outcome for each start, made before the first wait: hotRestartPreview waits on it as
    // soon as this coroutine has finished, and must not find the one the previous guest had
    // already set.
    m_readyOutcome.emplace();
    m_ready = false;
    EngineConfig config{{u"--preview"_qs}};
    if (m_inputs.filePath && !m_inputs.filePath->isEmpty())
        config.entryArgs << *m_inputs.filePath;
    auto creating = GuestViewEngine::create(std::move(config));
    auto guarded = m_lifetime.guard(std::move(creating));
    std::optional<Result<std::shared_ptr<GuestViewEngine>>> created = co_await std::move(guarded);
    if (!created) {
        // The panel went while the guest started: end it at once.
        co_return;
    }
    if (!*created) {
        appendLog(kEmbeddedTag + u"Ошибка создания engine: "_qs + created->error().message);
        changed();
        co_return;
    }
    std::shared_ptr<GuestViewEngine> engine = **created;
    if (m_disposed) {
        (void)engine->dispose();
        co_return;
    }
    auto bridge = std::make_shared<GuestViewBridge>(engine);
    // The core listens before it keeps the bridge or does anything else with it, so that an early
    // ready or error event finds a listener.
    m_bridgeEvents =
        bridge->events().listen([this](const BridgeEvent& event) { onBridgeEvent(event); });
    m_bridgeLost = bridge->lost().listen([this](const QString& reason) { onGuestLost(reason); });
    m_engine = engine;
    m_bridge = bridge;
    m_backend = std::make_unique<ToolkitEmbeddedBackend>(bridge);
    // Comes after m_backend is set, because bindInspectorBus does nothing while there is no active
    // back-end.
    bindInspectorBus();
    m_agent->bindGuestHandlers();
    changed();
}

void PreviewPanelCore::onBridgeEvent(const BridgeEvent& event)
{
    if (m_disposed)
        return;
    switch (event.type) {
    case BridgeEventType::ready:
        onReady();
        break;
    case BridgeEventType::warning:
        onWarning(event.data);
        break;
    case BridgeEventType::error:
        onError(event.data);
        break;
    case BridgeEventType::selected:
        onSelected(event.data);
        break;
    default:
        break;
    }
}

void PreviewPanelCore::onReady()
{
    if (m_engine)
        m_engine->activateRendering();
    // An outcome is set at most once; a second ready event from the same guest only repeats the
    // steps below.
    if (m_readyOutcome && !m_readyOutcome->isSet())
        m_readyOutcome->set(true);
    m_ready = true;
    // Forced, because a fresh guest has drawn nothing yet, while m_lastOverrides may still equal
    // the current texts from before a restart; an unforced render would then be skipped. The
    // environment, pick mode and polling are handed to the new guest for the same reason.
    renderPreview(true);
    pushEnvironment();
    if (m_selectMode && activeBackend())
        (void)activeBackend()->setSelectMode(true);
    if (m_inputs.inspectAlways || m_editMode)
        startInspectPolling();
    changed();
}

void PreviewPanelCore::onWarning(const Value& data)
{
    // Accepts either a list in "messages" or a single "message"; the list wins when both are
    // there. An event with neither leaves the list empty and so clears the warnings shown.
    QStringList messages;
    if (const ValueList* list = value_fields::listOf(fieldOf(data, u"messages"))) {
        for (const Value& message : *list)
            messages << (message.isString() ? message.toString()
                                            : value_fields::textOr(message, QString()));
    } else if (const std::optional<QString> message =
                   value_fields::textOf(fieldOf(data, u"message"))) {
        messages << *message;
    }
    m_warnings = messages;
    // The event carries the full set of warnings, so the old lines go before the new ones are
    // added. Appending alone would repeat them at each render.
    removeLogLines(kRenderTag);
    for (const QString& message : messages)
        appendLog(kRenderTag + message);
    changed();
}

void PreviewPanelCore::onError(const Value& data)
{
    // A clear event empties the stored issues first and publishes afterwards, which sends an empty
    // list for each file that had one. The panel is told only if there were error lines to remove.
    if (value_fields::boolOf(fieldOf(data, u"clear")).value_or(false)) {
        m_runtimeIssues.clear();
        publishRuntimeIssues();
        if (!m_errors.isEmpty()) {
            m_errors.clear();
            removeLogLines(kErrorTag);
            changed();
        }
        return;
    }
    const QString message = value_fields::textOr(fieldOf(data, u"message"), QString());
    // A message already listed is dropped, since a failing expression is reported again by each
    // render.
    if (message.isEmpty() || m_errors.contains(message))
        return;
    const QString code = value_fields::textOr(fieldOf(data, u"code"), QString());
    rememberRuntimeIssue(message, value_fields::nonEmptyTextOf(fieldOf(data, u"file")),
                         numberField(data, u"offset"), code);
    const DiagnosticSpec* spec = diagnosticSpecForWire(code);
    // An unknown code counts as an error. The error lines are removed and written again from
    // m_errors, which keeps them together at the end of the log in the order they arrived.
    if (!spec || spec->severity == DiagnosticSeverity::error) {
        m_errors << message;
        removeLogLines(kErrorTag);
        for (const QString& error : std::as_const(m_errors))
            appendLog(kErrorTag + error);
    } else if (m_statusLog.isEmpty() || m_statusLog.last() != kWarningTag + message) {
        // Milder findings are not kept in m_errors, so only a direct repeat of the last log line
        // is held back here.
        appendLog(kWarningTag + message);
    }
    changed();
}

void PreviewPanelCore::onSelected(const Value& data)
{
    const std::optional<QString> id = value_fields::textOf(fieldOf(data, u"id"));
    // The id reaches the bus even if the element has no source. Such a pick is still selected in
    // the inspector, but opens no code and publishes no selection from here.
    if (id && m_services.inspectorBus)
        m_services.inspectorBus->setSelectedId(*id);
    const Value source = fieldOf(data, u"source");
    if (!source.isMap())
        return;
    openCodeForSelectedElement(source);
    if (id)
        publishGuestSelection(*id, source, fieldOf(data, u"chain"),
                              value_fields::textOf(fieldOf(data, u"name")));
}

void PreviewPanelCore::onGuestLost(const QString& reason)
{
    if (m_disposed)
        return;
    appendLog(kEmbeddedTag + reason);
    const QDateTime now = m_services.now();
    // Restarts are kept oldest first, so dropping from the front is enough. A restart at 12:00:00
    // no longer counts for a loss at 12:01:00, as 60 seconds have passed.
    while (!m_lostRestarts.empty() && m_lostRestarts.front().secsTo(now) >= 60)
        m_lostRestarts.pop_front();
    // The guest that starts and dies over and over is given up here. The restarts in the list came
    // after earlier losses, and the present loss is one more, hence the + 1 in the message.
    if (int(m_lostRestarts.size()) >= kRestartsPerMinute) {
        appendLog(kEmbeddedTag +
                  u"the preview stopped %1 times within a minute — restart it to try again"_qs.arg(
                      kRestartsPerMinute + 1));
        // The lost guest shows nothing any more: the panel offers the restart instead.
        forgetGuest();
        changed();
        return;
    }
    // Noted before the restart begins, so that a guest lost again during its start already meets
    // this entry.
    m_lostRestarts.push_back(now);
    changed();
    (void)hotRestartPreview();
}

Task<Result<bool>> PreviewPanelCore::hotRestartPreview()
{
    // One restart at a time: a second call returns false and leaves the running one alone. The
    // flag stays set across the waits below.
    if (m_restarting || m_disposed)
        co_return false;
    m_restarting = true;
    forgetGuest();
    if (m_webBackend) {
        // setWebPageFailed stores the epoch a page failed in; raising the counter makes that
        // record belong to an earlier attempt.
        ++m_webEpoch;
        auto reloading = m_lifetime.guard(reloadWeb());
        if (!co_await std::move(reloading))
            co_return true;
    }
    m_errors.clear();
    m_warnings.clear();
    changed();
    // Returning true here only ends the coroutine after the core has gone; there is no flag left
    // to clear.
    auto starting = m_lifetime.guard(initEmbeddedEngine());
    if (!co_await std::move(starting))
        co_return true;
    // If the engine could not be created there is no bridge, and the wait is skipped. Otherwise a
    // guest that is not ready within 8 seconds still ends the restart, so that m_restarting is
    // cleared and another can be tried.
    if (m_readyOutcome && m_bridge) {
        auto waiting = m_lifetime.guard(waitWithin(*m_readyOutcome, kRestartReadyLimit));
        const std::optional<bool> arrived = co_await std::move(waiting);
        if (!arrived)
            co_return true;
    }
    m_restarting = false;
    changed();
    co_return true;
}

void PreviewPanelCore::forgetGuest()
{
    // The bus callbacks go first, so that a highlight asked for during the teardown does not reach
    // a guest that is being taken apart.
    unbindInspectorBus();
    m_bridgeEvents.cancel();
    m_bridgeLost.cancel();
    // The members are emptied before the old objects are disposed of. Code that runs in response
    // then finds no guest instead of a half-closed one.
    std::shared_ptr<GuestViewEngine> oldEngine = std::exchange(m_engine, nullptr);
    std::shared_ptr<GuestViewBridge> oldBridge = std::exchange(m_bridge, nullptr);
    m_backend.reset();
    m_ready = false;
    if (m_services.inspectorBus && (oldEngine || oldBridge))
        m_services.inspectorBus->guestGone();
    if (oldBridge)
        oldBridge->dispose();
    if (oldEngine)
        (void)oldEngine->dispose();
}

// ---- Rendering

void PreviewPanelCore::renderPreview(bool force)
{
    if ((!m_bridge && !m_webBackend) || m_disposed)
        return;
    // Force adds up over a burst: one forced call followed by plain ones still gives a forced
    // render. It is noted before the pause check, so a forced request made during a pause is not
    // forgotten.
    m_force = m_force || force;
    if (m_renderPaused && m_renderPaused())
        return;
    // Each call starts the wait afresh. With a debounce of 300 ms, calls at 0, 200 and 400 ms give
    // one render at 700 ms.
    m_renderTimer.cancel();
    (void)m_pendingRender.scheduled();
    // The inner coroutine takes the core and the watch as parameters, not captures: parameters
    // live in the coroutine's frame, while the temporary lambda is gone after the call. A negative
    // debounce counts as 0.
    m_renderTimer =
        Timer::singleShot(Duration::fromMilliseconds(std::max(0, m_inputs.debounceMs)), [this] {
            (void)[](PreviewPanelCore * core, LifetimeWatch alive)->Task<>
            {
                auto rendering = alive.guard(core->renderNow());
                // Settled after renderNow returns on whichever path, also when it found nothing to
                // do; otherwise previewCaughtUp would sit out its time limit.
                if (co_await std::move(rendering))
                    core->m_pendingRender.settled();
            }
            (this, m_lifetime.watch());
        });
}

void PreviewPanelCore::renderAfterExport()
{
    // Runs only if a render was put off during the export. Passing false loses nothing, since
    // renderNow left m_force untouched when it deferred.
    if (!std::exchange(m_renderDeferred, false) || m_disposed)
        return;
    renderPreview(false);
}

Task<> PreviewPanelCore::renderNow()
{
    if ((!m_bridge && !m_webBackend) || !activeBackend() || m_disposed)
        co_return;
    // The export draws the scene frame by frame; a render now would change the film midway.
    if (const SceneClockController* clock = m_services.sceneClock; clock && clock->rendering()) {
        m_renderDeferred = true;
        co_return;
    }
    // Taken and reset only after the export check, so that a deferred render keeps its force.
    const bool force = std::exchange(m_force, false);
    std::optional<QString> entryPath;
    if (m_settings.source) {
        auto resolving = m_lifetime.guard(resolveConfigEntryPath());
        std::optional<std::optional<QString>> resolved = co_await std::move(resolving);
        // The outer optional is empty when the core has gone, the inner one when the configuration
        // has no entry. In both cases the guest keeps the page it shows.
        if (!resolved || !*resolved)
            co_return;
        entryPath = **resolved;
    } else {
        entryPath = m_inputs.filePath;
        if (!entryPath || entryPath->isEmpty())
            co_return;
        // A tab of another kind (".gitignore", a JSON file) is no page: the preview keeps the last
        // one it drew rather than show the file's text as markup, with its errors.
        if (editorLanguageForPath(entryPath) != EditorLanguage::quorl)
            co_return;
    }
    PreviewOverrides overrides = buildOverrides();
    // Compared even for a forced render, because the scene's sound below needs to know whether the
    // texts differ.
    auto comparing =
        m_lifetime.guard(overridesEffectivelyEqual(overrides, m_lastOverrides, fileReader()));
    const std::optional<bool> equal = co_await std::move(comparing);
    // Reading files takes time, and the back-end may have gone meanwhile, so it is asked for again
    // before use.
    if (!equal || !activeBackend())
        co_return;
    if (!force && entryPath == m_lastEntryPath && *equal)
        co_return;
    if (m_sceneAudio) {
        // A mix of another page, or of sources that have changed since, is not this scene's.
        if (entryPath != m_lastEntryPath)
            m_sceneAudio->selectSource(entryPath);
        else if (!*equal)
            m_sceneAudio->invalidate();
    }
    // Recorded before the render is sent. The time thus lies before the guest's reading of files,
    // so a file written while it renders counts as newer in diskAheadOfPreview.
    m_lastEntryPath = entryPath;
    m_lastOverrides = overrides;
    m_lastRenderTime = m_services.now();
    auto sending = m_lifetime.guard(activeBackend()->render(*entryPath, overrides));
    const std::optional<Result<void>> sent = co_await std::move(sending);
    if (!sent || !*sent)
        co_return;
    // Sent after the page: appearance and scene time belong to the page now shown, and a scene
    // just built would otherwise start from its own time.
    sendAppearance();
    sendSceneTime();
    if (m_sceneAudio)
        m_sceneAudio->rendered();
    // The texts travel along, because by the time the screen is checked the buffers may have moved
    // on from what was drawn.
    checkScreenOnceSettled(overrides);
}

void PreviewPanelCore::checkScreenOnceSettled(PreviewOverrides renderedWith)
{
    // Holds its own copy of the texts; a later render replaces m_lastOverrides, but not what this
    // check compares with.
    m_settleTimer = Timer::singleShot(
        kSettleTime, [this, renderedWith] { (void)publishScreenIssues(renderedWith); });
}

PreviewOverrides PreviewPanelCore::buildOverrides()
{
    // Takes the open tab's path, not the configuration's entry: the panel's text belongs to the
    // tab, which may be just one of the files the page uses.
    return previewOverrides(
        m_inputs.filePath, m_inputs.sourceText, m_services.bufferOf, m_diskNewer,
        m_services.openFiles ? m_services.openFiles() : QStringList(), std::nullopt);
}

FileReader PreviewPanelCore::fileReader() const
{
    // The reader captures the file system's pointer, not the core, so a comparison that is still
    // reading does not depend on the panel being there.
    EditorFileSystem* files = m_services.fileSystem;
    return [files](QString path) -> Task<Result<QString>> {
        if (!files)
            co_return tl::unexpected(Error(u"fs.unsupported"_qs, u"no file system"_qs));
        auto reading = files->readFile(std::move(path));
        co_return co_await std::move(reading);
    };
}

Task<bool> PreviewPanelCore::diskAheadOfPreview()
{
    const QStringList files = m_services.projectFiles ? m_services.projectFiles() : QStringList();
    auto modifiedAt = m_services.modifiedAt;
    // Before the first render there is no time to compare with, and the answer is false.
    auto checking = writtenAfter(files, m_lastRenderTime,
                                 [modifiedAt](QString path) -> Task<std::optional<QDateTime>> {
                                     co_return modifiedAt(path);
                                 });
    co_return co_await std::move(checking);
}

Task<> PreviewPanelCore::previewCaughtUp()
{
    const std::int64_t started = nowMicros();
    // Can fall below zero once the budget is spent; waitWithin then looks at the outcome once and
    // returns at once.
    const auto left = [started] {
        return Duration{kCatchUpLimit.microseconds - elapsedSince(started).microseconds};
    };
    // Makes the project hand out the file changes it is still holding back, so that they can lead
    // to a render now. The zero delay after it lets work already queued on the engine run before
    // the pending render is looked at.
    if (m_services.project)
        m_services.project->flushSourceChanges();
    auto yielding = m_lifetime.guard(delay(Duration{}));
    if (!co_await std::move(yielding))
        co_return;
    if (!m_pendingRender.isPending()) {
        auto checking = m_lifetime.guard(diskAheadOfPreview());
        const std::optional<bool> ahead = co_await std::move(checking);
        if (!ahead)
            co_return;
        // The disk is newer, but no render has been asked for yet: the change is still on its way.
        // Flushing every 20 ms for up to 50 rounds waits about one second for it, then goes on
        // without it.
        for (int round = 0; *ahead && round < 50 && !m_pendingRender.isPending(); ++round) {
            if (m_services.project)
                m_services.project->flushSourceChanges();
            auto waiting = m_lifetime.guard(delay(kWaitStep));
            if (!co_await std::move(waiting))
                co_return;
        }
    }
    // First the render that has been scheduled, then what the guest reports as settled. The other
    // order could find the guest at rest before the new page was even sent.
    if (std::optional<SharedOutcome<bool>> pending = m_pendingRender.pending()) {
        auto waiting = m_lifetime.guard(waitWithin(*pending, left()));
        if (!co_await std::move(waiting))
            co_return;
    }
    if (m_bridge)
        if (std::optional<SharedOutcome<bool>> settled = m_bridge->settled()) {
            auto waiting = m_lifetime.guard(waitWithin(*settled, left()));
            (void)co_await std::move(waiting);
        }
}

// ---- File and project triggers

void PreviewPanelCore::subscribeProject()
{
    // Old subscriptions are cancelled first, so calling this again leaves one of each, and a core
    // without a project leaves none.
    m_sourceChanges.cancel();
    m_ambientChanges.cancel();
    m_assetChanges.cancel();
    if (!m_services.project)
        return;
    m_sourceChanges = m_services.project->sourceChanges().listen(
        [this](const QStringList& paths) { onSourceChanges(paths); });
    m_ambientChanges = m_services.project->ambientChanges().listen(
        [this](const AmbientChange&) { onAmbientChange(); });
    m_assetChanges = m_services.project->assetChanges().listen(
        [this](const QStringList& paths) { onAssetChanges(paths); });
}

void PreviewPanelCore::noteDiskNewer(const QStringList& paths)
{
    const std::optional<QString>& previewed = m_inputs.filePath;
    if (!previewed || previewed->isEmpty())
        return;
    // Both sides are cleaned before comparing, so "a/./b.quorl" and "a/b.quorl" count as the same
    // file.
    const QString clean = QDir::cleanPath(*previewed);
    for (const QString& path : paths) {
        if (QDir::cleanPath(path) != clean)
            continue;
        // Passes on whether an editor buffer holds the file as well as the panel's text, both of
        // which previewOverrides could otherwise send in place of the newer disk copy.
        const bool held = m_services.bufferOf && m_services.bufferOf(*previewed).has_value();
        m_diskNewer.diskChanged(*previewed, m_inputs.sourceText, held);
        return;
    }
}

void PreviewPanelCore::onSourceChanges(const QStringList& paths)
{
    // Noted before the render is scheduled, so that buildOverrides can leave out a text the disk
    // has overtaken. The render is forced because a changed file need not be in the overrides, in
    // which case the comparison would see no difference.
    noteDiskNewer(paths);
    renderPreview(true);
}

void PreviewPanelCore::onAmbientChange()
{
    // The site and the guest are refreshed independently, as both may be running.
    if (m_webBackend)
        (void)reloadWeb();
    if (m_bridge)
        (void)m_bridge->refreshAmbient();
}

void PreviewPanelCore::onAssetChanges(const QStringList& paths)
{
    // A sound file of the scene may be among them.
    if (m_sceneAudio && !paths.isEmpty())
        m_sceneAudio->invalidate();
    if (m_webBackend && !paths.isEmpty())
        (void)reloadWeb();
    if (paths.isEmpty() || !m_bridge)
        return;
    (void)m_bridge->refreshAssets(QSet<QString>(paths.begin(), paths.end()));
    changed();
}

void PreviewPanelCore::onManifestChanged()
{
    // Healing may select another configuration, which calls back into the project. As a microtask
    // it runs after the current notification is done, and not at all once the core has gone.
    scheduleMicrotask(m_lifetime.bind([this] { healPreviewSource(); }));
    pushEnvironment();
}

void PreviewPanelCore::showManifestError(const QString& error)
{
    // The project's settings are gone until project.json reads again: say why, once.
    const QString line = error.isEmpty() ? QString() : u"[error] "_qs + error;
    // The line is kept as it was written, because forgetLogLine removes by exact text. An empty
    // error gives an empty line, which only takes the old one away.
    if (line == m_manifestErrorLine)
        return;
    if (!m_manifestErrorLine.isEmpty())
        forgetLogLine(m_manifestErrorLine);
    m_manifestErrorLine = line;
    if (!line.isEmpty())
        appendLog(line);
    changed();
}

void PreviewPanelCore::healPreviewSource()
{
    if (!m_services.project || !m_services.project->manifest().value())
        return;
    const std::optional<QString> selected = m_services.project->selectedConfigurationName().value();
    // Without a manifest the method has already returned: a file that is briefly unreadable does
    // not cost the person the chosen source.
    auto healed =
        previewSourceAfterManifestChange(configurationNames(), m_settings.source, selected);
    if (!healed)
        return;
    // Selecting resets m_sourceWarning, so the warning has to be set afterwards or it would vanish
    // at once.
    selectPreviewConfig(healed->first);
    m_sourceWarning = healed->second;
    appendLog(u"[warn] "_qs + healed->second);
    changed();
}

void PreviewPanelCore::onProjectLoaded()
{
    seedFromProjectState();
    (void)refreshAvailableLocales();
    // The stored source wins. The project's selected configuration is used only when there is no
    // open file either, so an opened page is not replaced by it.
    std::optional<QString> source = m_settings.source;
    if (!source && (!m_inputs.filePath || m_inputs.filePath->isEmpty()) && m_services.project)
        source = m_services.project->selectedConfigurationName().value();
    selectPreviewConfig(source);
}

const ProjectManifest* PreviewPanelCore::manifest() const
{
    // With a project service only its manifest counts, even when it is null; the folder's manifest
    // is not a fallback. The pointer returned belongs to the manifest held and ends with it.
    if (m_services.project)
        return m_services.project->manifest().value() ? m_services.project->manifest().value().get()
                                                      : nullptr;
    return m_folderManifest.get();
}

QStringList PreviewPanelCore::configurationNames() const
{
    QStringList names;
    if (const ProjectManifest* project = manifest())
        for (const BuildConfiguration& configuration : project->configurations)
            names << configuration.name;
    return names;
}

std::vector<BuildConfiguration> PreviewPanelCore::configurations() const
{
    const ProjectManifest* project = manifest();
    return project ? project->configurations : std::vector<BuildConfiguration>();
}

bool PreviewPanelCore::nothingToShow() const
{
    return previewTarget(m_settings.source.has_value(), std::nullopt, m_inputs.filePath)
        .nothingToShow;
}

const BuildConfiguration* PreviewPanelCore::sourceConfig() const
{
    const ProjectManifest* project = manifest();
    // Null when the source names a configuration that is not there. effectiveConfig differs in
    // that it falls back to the project's selected one.
    return project && m_settings.source ? project->configurationByName(*m_settings.source) : nullptr;
}

const BuildConfiguration* PreviewPanelCore::selectedConfiguration() const
{
    return m_services.project ? m_services.project->selectedConfiguration() : sourceConfig();
}

const BuildConfiguration* PreviewPanelCore::effectiveConfig() const
{
    if (!m_services.project)
        return sourceConfig();
    // Looks for the configuration the source names, then takes the project's selection. The result
    // may thus carry another name than the source, which resolveConfigEntryPath reports.
    if (m_settings.source)
        if (const auto& manifest = m_services.project->manifest().value())
            if (const BuildConfiguration* named = manifest->configurationByName(*m_settings.source))
                return named;
    return m_services.project->selectedConfiguration();
}

Task<std::optional<QString>> PreviewPanelCore::resolveConfigEntryPath()
{
    if (!m_settings.source)
        co_return std::nullopt;
    const QString source = *m_settings.source;
    const BuildConfiguration* configuration = effectiveConfig();
    if (!configuration) {
        warnOnce(missingConfigurationLine(source));
        co_return std::nullopt;
    }
    if (configuration->name != source)
        warnOnce(standInConfigurationLine(source, configuration->name));
    if (!m_services.project) {
        // A folder of files: the entry as the manifest names it ("quorl/main.quorl" when it
        // names none), found inside the folder.
        const std::optional<QString> root = projectRoot();
        if (!root)
            co_return std::nullopt;
        // Dereferencing the folder's manifest relies on the lookup above: without a project, a
        // configuration can only have come from that manifest.
        const Result<QString> entry = resolveEntryDocument(*root, *m_folderManifest, configuration);
        if (!entry) {
            warnOnce(entryPointNotFoundLine(source));
            co_return std::nullopt;
        }
        forgetLogLine(entryPointNotFoundLine(source));
        co_return *entry;
    }
    auto resolving = m_lifetime.guard(m_services.project->resolveEntryPointPath(configuration));
    std::optional<std::optional<QString>> resolved = co_await std::move(resolving);
    if (!resolved)
        co_return std::nullopt;
    // The whole log is cleared for this one line, since the messages of the page shown before do
    // not concern a source that has no entry.
    if (!*resolved) {
        m_statusLog.clear();
        appendLog(entryPointNotFoundLine(source));
        changed();
    } else {
        // Found again (the file is back, or the manifest names another): the warning is over.
        forgetLogLine(entryPointNotFoundLine(source));
    }
    co_return *resolved;
}

Task<std::optional<QString>> PreviewPanelCore::boardEntryPath()
{
    // Finds the same entry as resolveConfigEntryPath, but writes nothing to the log and does not
    // require a chosen source.
    const BuildConfiguration* configuration = effectiveConfig();
    if (!configuration)
        co_return std::nullopt;
    if (!m_services.project) {
        const std::optional<QString> root = projectRoot();
        if (!root || !m_folderManifest)
            co_return std::nullopt;
        const Result<QString> entry = resolveEntryDocument(*root, *m_folderManifest, configuration);
        co_return entry ? std::optional<QString>(*entry) : std::nullopt;
    }
    auto resolving = m_lifetime.guard(m_services.project->resolveEntryPointPath(configuration));
    std::optional<std::optional<QString>> resolved = co_await std::move(resolving);
    if (!resolved)
        co_return std::nullopt;
    co_return *resolved;
}

void PreviewPanelCore::selectPreviewConfig(std::optional<QString> source)
{
    // The source is set before anyone is told, as the calls below read it from m_settings. The
    // render is forced because the texts may be the same while the page is another.
    m_settings.source = std::move(source);
    m_sourceWarning.reset();
    changed();
    if (m_services.project)
        m_services.project->selectConfigurationFromPreview(m_settings.source);
    persistPreviewSettings();
    (void)syncWebPreview();
    renderPreview(true);
}

// ---- Settings

std::optional<QString> PreviewPanelCore::projectRoot() const
{
    // The project's root comes before the stored state's, and the folder given at creation is the
    // last resort.
    if (m_services.project && m_services.project->projectRoot())
        return m_services.project->projectRoot();
    if (m_services.projectState && m_services.projectState->projectRoot())
        return m_services.projectState->projectRoot();
    return m_services.projectRoot;
}

std::optional<PreviewSize> PreviewPanelCore::effectiveSize() const
{
    // A configuration takes part in the size only with a project service; otherwise the device
    // chosen in the settings decides.
    const BuildConfiguration* selected =
        m_services.project ? m_services.project->selectedConfiguration() : nullptr;
    return previewSizeFor(selected, deviceSizeOf(m_settings));
}

std::optional<QString> PreviewPanelCore::effectiveLocale() const
{
    // A language chosen by hand wins; without one, the page's languages are matched against the
    // system's.
    if (m_settings.locale)
        return m_settings.locale;
    return systemMatchedLocale(m_availableLocales, m_services.systemLocales);
}

void PreviewPanelCore::seedFromProjectState()
{
    if (m_services.projectState)
        m_settings = PreviewSettings::fromViewState(m_services.projectState->view());
}

void PreviewPanelCore::persistPreviewSettings()
{
    // Without a project state nothing is stored, but the environment still goes to the back-ends,
    // since the change may have altered the design's width.
    if (m_services.projectState) {
        m_settings.storeInto(m_services.projectState->view());
        (void)m_services.projectState->saveNow();
    }
    pushEnvironment();
}

void PreviewPanelCore::changeSettings(const std::function<void(PreviewSettings&)>& change)
{
    // No render is sent here: the page stays the same and only its appearance is sent. The screen
    // check uses the texts of the last render, and is left out when there has been none.
    change(m_settings);
    changed();
    persistPreviewSettings();
    sendAppearance();
    // The same page in another brightness, language or size is another screen to check.
    if (m_lastOverrides)
        checkScreenOnceSettled(*m_lastOverrides);
}

Task<> PreviewPanelCore::refreshAvailableLocales()
{
    QStringList locales;
    if (const std::optional<QString> root = projectRoot(); root && m_services.fileSystem) {
        auto listing =
            m_lifetime.guard(m_services.fileSystem->listDirectory(*root + u"/data/strings"_qs, {}));
        std::optional<Result<std::vector<FileEntry>>> entries = co_await std::move(listing);
        if (!entries)
            co_return;
        // A folder that cannot be listed counts as one without languages. Only the core's end,
        // checked above, leaves the old list as it was.
        if (*entries) {
            std::vector<std::pair<QString, bool>> names;
            for (const FileEntry& entry : **entries)
                names.emplace_back(entry.name, entry.isDir);
            locales = localesOfStringFiles(names);
        }
    }
    m_availableLocales = locales;
    // A chosen language that is not in the list is dropped, and effectiveLocale goes back to
    // matching the system's.
    if (m_settings.locale && !locales.contains(*m_settings.locale))
        m_settings.locale.reset();
    changed();
    sendAppearance();
}

void PreviewPanelCore::sendAppearance()
{
    if (activeBackend())
        (void)activeBackend()->setAppearance(m_settings.brightness, effectiveLocale());
}

double PreviewPanelCore::designWidth() const
{
    // The manifest's width comes first, then the width of the device shown. With neither the
    // answer is 0, which inDesignUnits takes as "do not convert".
    if (m_services.project && m_services.project->manifest().value() &&
        m_services.project->manifest().value()->designWidth)
        return *m_services.project->manifest().value()->designWidth;
    if (const std::optional<PreviewSize> size = effectiveSize())
        return size->width;
    return 0;
}

void PreviewPanelCore::pushEnvironment()
{
    const double designWidth = this->designWidth();
    // Both back-ends know it: a website served is also edited on the guest.
    if (m_backend)
        (void)m_backend->setEnvironment(designWidth);
    if (m_webBackend)
        (void)m_webBackend->setEnvironment(designWidth);
    (void)syncWebPreview();
}

// ---- Issues

std::optional<QString> PreviewPanelCore::relativeToRoot(const std::optional<QString>& path) const
{
    const QStringList files = m_services.projectFiles ? m_services.projectFiles() : QStringList();
    return issueFilePath(path, files, projectRoot());
}

Task<std::optional<QString>> PreviewPanelCore::readSource(QString path)
{
    // The open buffer wins over the disk, so positions are worked out in the text the person sees.
    // A file that cannot be read gives no text instead of an error.
    if (m_services.bufferOf)
        if (std::optional<QString> buffer = m_services.bufferOf(path))
            co_return buffer;
    if (!m_services.fileSystem)
        co_return std::nullopt;
    auto reading = m_services.fileSystem->readFile(path);
    const Result<QString> text = co_await std::move(reading);
    if (!text)
        co_return std::nullopt;
    co_return *text;
}

void PreviewPanelCore::rememberRuntimeIssue(QString message, std::optional<QString> file,
                                            std::optional<int> offset, QString code)
{
    (void)addRuntimeIssue(std::move(message), std::move(file), offset, std::move(code));
}

Task<> PreviewPanelCore::addRuntimeIssue(QString message, std::optional<QString> file,
                                         std::optional<int> offset, QString code)
{
    // An issue without a usable file is put on the previewed page, and under "preview" if that has
    // no key either, so it is still listed somewhere.
    std::optional<QString> key = relativeToRoot(file);
    if (!key)
        key = relativeToRoot(m_inputs.filePath);
    const QString fileKey = key.value_or(u"preview"_qs);
    // Stays 0 unless both file and offset are known and the text could be read; the issue is then
    // published without an exact line.
    int line = 0;
    const std::optional<QString> root = projectRoot();
    if (file && offset) {
        // Only sources of the project are read.
        const QString absolute =
            QDir::isAbsolutePath(*file) || !root ? *file : QDir(*root).absoluteFilePath(*file);
        auto reading = m_lifetime.guard(projectSource(
            absolute,
            [this](QString path) -> Task<std::optional<QString>> {
                co_return m_services.bufferOf ? m_services.bufferOf(path) : std::nullopt;
            },
            [this](QString path) { return readSource(std::move(path)); }, root));
        std::optional<std::optional<QString>> text = co_await std::move(reading);
        if (!text)
            co_return;
        if (*text)
            line = lineOfOffset(**text, *offset);
    }
    QuorlIssue issue = runtimeIssue(fileKey, line, message, code, std::nullopt, offset);
    // Each render reports a failing expression again; the store keeps it once.
    for (const auto& [key, known] : m_runtimeIssues)
        if (key == fileKey && known == issue)
            co_return;
    m_runtimeIssues.emplace_back(fileKey, std::move(issue));
    publishRuntimeIssues();
}

void PreviewPanelCore::publishOrigin(IssueOrigin origin,
                                     std::map<QString, std::vector<QuorlIssue>> byFile,
                                     const QStringList& keep)
{
    // Each origin remembers the files it last published for. That list is the only way to find the
    // files whose issues have to be taken back now.
    QStringList& published =
        origin == IssueOrigin::runtime ? m_publishedRuntimeKeys : m_publishedScreenKeys;
    if (!m_services.diagnostics)
        return;
    QStringList now;
    // Published for a, b and c before, with new issues for a and b to be kept: c gets an empty
    // list, b is left as it stands but stays remembered, and a is replaced below. Forgetting b
    // here would leave its issues without anyone to clear them later.
    for (const QString& key : std::as_const(published))
        if (!byFile.contains(key) && !keep.contains(key))
            m_services.diagnostics->publish(origin, key, {});
        else if (keep.contains(key) && !byFile.contains(key))
            now << key;
    for (auto& [key, issues] : byFile) {
        m_services.diagnostics->publish(origin, key, std::move(issues));
        now << key;
    }
    published = now;
}

void PreviewPanelCore::publishRuntimeIssues()
{
    // The issues are stored flat, in order of arrival, and grouped only here. A file with none
    // left is absent from the map, which makes publishOrigin clear it.
    std::map<QString, std::vector<QuorlIssue>> byFile;
    for (const auto& [key, issue] : m_runtimeIssues)
        byFile[key].push_back(issue);
    publishOrigin(IssueOrigin::runtime, std::move(byFile));
}

Task<Result<std::optional<Value>>> PreviewPanelCore::screenFacts()
{
    // The refusal is an ordinary reply that names the configurations on offer, so the one asking
    // can act on it; no back-end at all gives an empty answer.
    if (nothingToShow())
        co_return std::optional<Value>(
            agent_reply::refusal(previewNothingToShowHint(configurationNames())));
    if (!activeBackend())
        co_return std::optional<Value>();
    auto asking = m_lifetime.guard(activeBackend()->inspectScreen());
    std::optional<Result<std::optional<Value>>> facts = co_await std::move(asking);
    if (!facts)
        co_return std::optional<Value>();
    if (!*facts)
        co_return tl::unexpected(facts->error());
    if (!**facts || !(***facts).isMap())
        co_return std::optional<Value>();
    const BuildConfiguration* configuration = effectiveConfiguration();
    if (!configuration || configuration->target.isEmpty())
        co_return **facts;
    // The entries are copied into a new map before the target is added, so the map inside the
    // guest's reply stays as it came.
    Value copy = Value::map();
    for (const auto& [key, value] : *(***facts).toMap())
        copy.toMap()->insert(key, value);
    agent_reply::put(copy, u"target"_qs, Value(configuration->target));
    co_return std::optional<Value>(std::move(copy));
}

Task<Result<std::optional<Value>>> PreviewPanelCore::settledScreenFacts()
{
    // Compared by their text: values compare maps by identity.
    std::optional<QString> previous;
    for (int look = 1;; ++look) {
        auto asking = m_lifetime.guard(screenFacts());
        std::optional<Result<std::optional<Value>>> facts = co_await std::move(asking);
        if (!facts)
            co_return std::optional<Value>();
        // A failure, an empty reply or one with an "error" text will not become steadier by
        // looking again, so it is returned at once.
        if (!*facts || !**facts || fieldOf(***facts, u"error").isString())
            co_return std::move(*facts);
        const QString seen = encodeJson(***facts).value_or(QString());
        // The first look has nothing to compare with and does not match. Looks A, B, B end at the
        // third; A, B, C, D end at the fourth because the limit is reached.
        if (previous == seen || look == kMostSettleLooks)
            co_return std::move(*facts);
        previous = seen;
        auto waiting = m_lifetime.guard(delay(kSettleLookInterval));
        if (!co_await std::move(waiting))
            co_return std::optional<Value>();
    }
}

Task<> PreviewPanelCore::publishScreenIssues(PreviewOverrides renderedWith)
{
    if (!activeBackend())
        co_return;
    auto asking = m_lifetime.guard(settledScreenFacts());
    std::optional<Result<std::optional<Value>>> facts = co_await std::move(asking);
    // No answer says nothing about the page, so the issues already published stay. An empty or
    // refused reply below means there is no screen to judge, and they are cleared.
    if (!facts || !*facts)
        co_return;
    if (!**facts || fieldOf(***facts, u"error").isString()) {
        publishOrigin(IssueOrigin::screen, {});
        co_return;
    }
    const std::vector<ScreenFinding> findings =
        m_services.screenChecks ? m_services.screenChecks(***facts) : std::vector<ScreenFinding>();
    const std::optional<QString> root = projectRoot();
    const QStringList files = m_services.projectFiles ? m_services.projectFiles() : QStringList();
    std::map<QString, std::vector<QuorlIssue>> byFile;
    QStringList stale;
    for (const ScreenFinding& finding : findings) {
        const DiagnosticSpec* spec = diagnosticSpecForWire(finding.check);
        // A finding whose check is not in the catalogue has no severity or code to show, and is
        // passed over.
        if (!spec)
            continue;
        auto locating = m_lifetime.guard(locateFrameFinding(
            files, [this](QString path) { return readSource(std::move(path)); }, root,
            finding.sourceFile, finding.sourceOffset));
        std::optional<FrameFindingLocation> location = co_await std::move(locating);
        if (!location)
            co_return;
        if (location->key && root) {
            const QString absolute = QDir(*root).absoluteFilePath(*location->key);
            auto reading = m_lifetime.guard(readSource(absolute));
            std::optional<std::optional<QString>> current = co_await std::move(reading);
            if (!current)
                co_return;
            // Looked up by absolute path, as the overrides are keyed. If the file was not among
            // them, the empty value tells frameSawSource that the frame had no override for it.
            auto rendered = renderedWith.find(absolute);
            const std::optional<QString> renderedText =
                rendered != renderedWith.end() ? std::optional<QString>(rendered->second)
                                               : std::nullopt;
            // The file has changed since this frame was drawn, so the finding's offset may point
            // at other text. It is skipped, and the file is noted as stale so that publishOrigin
            // keeps its earlier issues until a newer frame is checked.
            if (!frameSawSource(*current, renderedText)) {
                if (!stale.contains(*location->key))
                    stale << *location->key;
                continue;
            }
        }
        const QString key = location->key.value_or(u"preview"_qs);
        QuorlIssue issue;
        issue.file = key;
        // The range is a single point. An unknown offset or line becomes 0, as in the runtime
        // issues.
        const SourceLocation at{finding.sourceOffset.value_or(0), location->line.value_or(0), 0};
        issue.range = {at, at};
        issue.severity = spec->severity;
        issue.code = spec->code;
        issue.message = finding.message;
        issue.messageRu = finding.messageRu;
        issue.origin = IssueOrigin::screen;
        byFile[key].push_back(std::move(issue));
    }
    publishOrigin(IssueOrigin::screen, std::move(byFile), stale);
}

// ---- Selection and the inspector

void PreviewPanelCore::setSelectMode(bool enabled)
{
    // Stored even without a back-end: onReady and syncWebPreview read it to pass the mode on to
    // whatever starts later.
    m_selectMode = enabled;
    if (activeBackend())
        (void)activeBackend()->setSelectMode(enabled);
    changed();
}

void PreviewPanelCore::bindInspectorBus()
{
    GuestInspectorBus* bus = m_services.inspectorBus;
    if (!bus || !activeBackend())
        return;
    // The bus outlives the preview, so each callback carries a watch and asks it before using the
    // core. The back-end is looked up at the time of the call, not when the callback is bound.
    LifetimeWatch alive = m_lifetime.watch();
    bus->onHighlight = [this, alive](QString id) -> Task<> {
        if (alive.alive() && activeBackend()) {
            auto asking = activeBackend()->highlightElement(std::move(id), highlightLook());
            co_await std::move(asking);
        }
    };
    bus->onClearHighlight = [this, alive]() -> Task<> {
        if (alive.alive() && activeBackend()) {
            auto asking = activeBackend()->clearHighlight();
            co_await std::move(asking);
        }
    };
    bus->onSetVariable = [this, alive](QString name, QString value) -> Task<> {
        if (alive.alive() && activeBackend()) {
            auto asking = activeBackend()->setVariable(std::move(name), std::move(value));
            co_await std::move(asking);
        }
    };
    bus->onLoadData = [this, alive]() -> Task<Result<std::optional<GuestInspectorBus::SavedData>>> {
        if (!alive.alive() || !m_bridge)
            co_return std::optional<GuestInspectorBus::SavedData>();
        // A local share of the bridge keeps it alive over both requests, even if a restart empties
        // m_bridge between them.
        std::shared_ptr<GuestViewBridge> bridge = m_bridge;
        auto stating = bridge->inspectState();
        const Result<Value> state = co_await std::move(stating);
        if (!state)
            co_return tl::unexpected(state.error());
        auto listing = bridge->records(u"list"_qs, std::nullopt, std::nullopt);
        const Result<Value> records = co_await std::move(listing);
        if (!records)
            co_return tl::unexpected(records.error());
        co_return std::optional<GuestInspectorBus::SavedData>(GuestInspectorBus::SavedData{
            readInspectorCollectionRows(fieldOf(*records, u"collections")),
            readInspectorStorageRows(fieldOf(*state, u"storage"))});
    };
    bus->onClearCollection = [this, alive](QString name) -> Task<> {
        if (alive.alive() && m_bridge) {
            std::shared_ptr<GuestViewBridge> bridge = m_bridge;
            auto clearing = bridge->records(u"clear"_qs, std::move(name), std::nullopt);
            co_await std::move(clearing);
        }
    };
}

void PreviewPanelCore::unbindInspectorBus()
{
    // All five callbacks set by bindInspectorBus are emptied; one added there needs its line here
    // too, or the bus goes on calling for a lost guest.
    if (GuestInspectorBus* bus = m_services.inspectorBus) {
        bus->onHighlight = {};
        bus->onClearHighlight = {};
        bus->onSetVariable = {};
        bus->onLoadData = {};
        bus->onClearCollection = {};
    }
}

void PreviewPanelCore::startInspectPolling()
{
    if (!activeBackend())
        return;
    // Cancelling first means a second start leaves one timer, not two. The first tree is asked for
    // at once instead of after 1.2 seconds.
    m_pollTimer.cancel();
    (void)pollInspectTree();
    m_pollTimer = Timer::periodic(kPollInterval, [this] { (void)pollInspectTree(); });
}

void inDesignUnits(PreviewTree& tree, double designWidth)
{
    // The negated comparison also turns away NaN. Without a usable design width or screen width
    // there is no ratio, and the tree stays in the window's pixels.
    if (!(designWidth > 0) || !tree.screenSize || !(tree.screenSize->width > 0))
        return;
    // A design 1440 wide shown in a window of 720 × 450 gives 2: a node of 100 × 40 at left 10
    // becomes 200 × 80 at left 20, and the screen 1440 × 900. Heights use the same factor, since
    // the page is scaled evenly.
    const double toDesign = designWidth / tree.screenSize->width;
    if (std::abs(toDesign - 1) < 1e-9)
        return;
    for (InspectorTreeNode& node : tree.nodes) {
        node.width *= toDesign;
        node.height *= toDesign;
        if (node.left)
            *node.left *= toDesign;
        if (node.top)
            *node.top *= toDesign;
    }
    // The width is set, not multiplied, so it equals the design's exactly and a second call finds
    // a ratio of 1 and changes nothing.
    tree.screenSize->width = designWidth;
    tree.screenSize->height *= toDesign;
}

void PreviewPanelCore::stopInspectPolling()
{
    m_pollTimer.cancel();
}

Task<> PreviewPanelCore::pollInspectTree()
{
    // One tree request at a time: a tick that finds one running is dropped.
    if (m_pollRunning || !activeBackend())
        co_return;
    m_pollRunning = true;
    auto asking = m_lifetime.guard(activeBackend()->inspectTree());
    std::optional<Result<PreviewTree>> tree = co_await std::move(asking);
    if (!tree)
        co_return;
    // Released before the reply is examined, so that a failed request costs one tick and does not
    // end the polling.
    m_pollRunning = false;
    if (!*tree || !m_services.inspectorBus)
        co_return;
    // The guest lays a design out at its width and scales it into the window it is shown in,
    // and reports what it drew in the window's pixels; the inspector and the overlay measure in
    // the design's own.
    if (!m_webBackend || m_editMode)
        inDesignUnits(**tree, designWidth());
    m_services.inspectorBus->setData(std::move((*tree)->nodes), std::move((*tree)->variables),
                                     (*tree)->screenSize);
}

void PreviewPanelCore::onSceneClock()
{
    // A film export sets the guest's time itself, frame by frame.
    const SceneClockController& clock = *m_services.sceneClock;
    // The clock also reports changes that leave the position as it is; a time already sent is not
    // sent again.
    if (m_disposed || clock.rendering() || m_sentSceneTime == clock.position())
        return;
    sendSceneTime();
}

void PreviewPanelCore::sendSceneTime()
{
    // After a render too: a freshly built scene starts its own time and would play on its own
    // while the timeline shows the clock's position.
    const SceneClockController* clock = m_services.sceneClock;
    LivePreviewBackend* backend = activeBackend();
    if (!clock || clock->rendering() || !backend)
        return;
    // Remembered before sending, so that the clock's next notice at this position is recognised. A
    // render calls this method directly and gets the time sent even if it is the same.
    m_sentSceneTime = clock->position();
    (void)backend->setSceneTime(clock->position());
}

void PreviewPanelCore::attachSceneAudio()
{
    // Sound needs both the clock and a player; without either, m_sceneAudio stays null, which its
    // users check for.
    if (!m_services.sceneClock || !m_services.previewAudio)
        return;
    // The mixed sound is a file on disk, and the last argument is how ScenePreviewAudio gets rid
    // of one. Only paths produced by mixSceneAudio should reach it, as it deletes what it is
    // given.
    m_sceneAudio = std::make_unique<ScenePreviewAudio>(
        *m_services.sceneClock,
        [this](QString path) { return mixSceneAudio(std::move(path)); },
        m_services.previewAudio, [](const QString& path) { QFile::remove(path); });
    m_sceneAudio->scheduleWarm();
}

Task<Result<std::optional<ScenePreviewTrack>>> PreviewPanelCore::mixSceneAudio(QString path)
{
    LivePreviewBackend* backend = activeBackend();
    const SceneClockController* clock = m_services.sceneClock;
    if (m_disposed || !backend || !clock)
        co_return std::optional<ScenePreviewTrack>();
    // The mix covers the scene from 0 to the clock's whole length, whatever the current position.
    auto mixing = m_lifetime.guard(backend->sceneAudio(path, 0, clock->duration()));
    std::optional<Result<Value>> reply = co_await std::move(mixing);
    if (!reply)
        co_return std::optional<ScenePreviewTrack>();
    if (!*reply)
        co_return tl::unexpected(reply->error());
    // A silent scene writes no file and names none.
    const Value written = (*reply)->isMap() ? (*reply)->toMap()->value(Value(u"path"_qs)) : Value();
    if (!written.isString() || written.toString().isEmpty())
        co_return std::optional<ScenePreviewTrack>();
    co_return std::optional<ScenePreviewTrack>(ScenePreviewTrack{written.toString()});
}

void PreviewPanelCore::onLayoutBusyChanged()
{
    if (m_disposed)
        return;
    // Two sources can keep the layout busy. Their values are joined here, so the cover hears "not
    // busy" only when both have ended.
    m_cover->onLayoutBusyChanged(panelResizeDragNotifier().value() ||
                                 previewLayoutBusyNotifier().value());
}

void PreviewPanelCore::openCodeForSelectedElement(const Value& source)
{
    if (!m_services.editorTools || !m_services.editorTools->editorNavHandler())
        return;
    const std::optional<QString> file = value_fields::textOf(fieldOf(source, u"file"));
    const std::optional<int> line = numberField(source, u"line");
    // The line is required, while a missing column counts as 0. Start and end are the same point,
    // which places the cursor at the element without selecting text.
    if (!file || !line)
        return;
    const int column = numberField(source, u"column").value_or(0);
    (void)m_services.editorTools->callEditorNav(u"set_code_selection"_qs,
                                                mapOf({{u"path"_qs, *file},
                                                       {u"startLine"_qs, *line},
                                                       {u"startCol"_qs, column},
                                                       {u"endLine"_qs, *line},
                                                       {u"endCol"_qs, column}}));
}

void PreviewPanelCore::publishGuestSelection(const QString& id, const Value& source,
                                             const Value& chain, std::optional<QString> name)
{
    if (!m_services.selection)
        return;
    const std::optional<QString> file = value_fields::textOf(fieldOf(source, u"file"));
    const std::optional<int> line = numberField(source, u"line");
    if (!file || !line)
        return;
    // The inspector's tree knows the element's depth and size, so its node is preferred; without
    // it the name comes from the event or the chain, and "?" is the last resort.
    const InspectorTreeNode* found = nullptr;
    if (m_services.inspectorBus)
        for (const InspectorTreeNode& node : m_services.inspectorBus->nodes())
            if (node.id == id) {
                found = &node;
                break;
            }
    // Without a tree from the inspector (live mode), the chain's own link names the element.
    if (!found && !name)
        if (const ValueList* links = value_fields::listOf(chain))
            for (const Value& link : *links)
                if (value_fields::textOf(fieldOf(link, u"id")) == id) {
                    name = value_fields::textOf(fieldOf(link, u"name"));
                    break;
                }
    InspectorTreeNode node;
    node.id = id;
    node.name = found ? found->name : name.value_or(u"?"_qs);
    node.depth = found ? found->depth : 0;
    node.width = found ? found->width : 0;
    node.height = found ? found->height : 0;
    node.source = InspectorNodeSource{*file, *line, numberField(source, u"column").value_or(0),
                                      std::nullopt, std::nullopt};
    node.nonVisual = found && found->nonVisual;
    const std::optional<QString> root = projectRoot();
    // The published list holds just this one node. Relative paths in the chain are made absolute
    // against the project's root, so that a later step along the chain can open the file.
    m_services.selection->publish(
        QString(), std::make_shared<const std::vector<InspectorTreeNode>>(1, node), id,
        selectionChainLinks(chain, [root](const QString& path) {
            return root && !QDir::isAbsolutePath(path) ? QDir(*root).absoluteFilePath(path) : path;
        }));
    // Matches the chain's first link, whose code is already open. onSelectionChainStep acts only
    // when the index differs from this value.
    m_chainStep = 0;
    logPublishedSelection(*m_services.selection);
}

void PreviewPanelCore::onInspectorBusChanged()
{
    GuestInspectorBus* bus = m_services.inspectorBus;
    // The bus also reports new trees from the polling; with the same id selected there is nothing
    // to do.
    if (!bus || bus->selectedId() == m_lastHighlightedId)
        return;
    m_lastHighlightedId = bus->selectedId();
    // In edit mode the overlay publishes the selection with the whole tree (the layers list
    // shows it); a one-node publication here would take the tree away.
    if (!m_editMode && m_services.selection) {
        // What the tree offers is published at once; the back-end is then asked for the selection
        // itself, which arrives later and may bring the chain.
        publishLiveSelection(m_lastHighlightedId, *m_services.selection,
                             std::make_shared<const std::vector<InspectorTreeNode>>(bus->nodes()));
        if (m_lastHighlightedId)
            (void)publishHighlightedFromPreview(*m_lastHighlightedId);
    }
    changed();
}

Task<> PreviewPanelCore::publishHighlightedFromPreview(QString id)
{
    const std::optional<QString> root = projectRoot();
    if (!activeBackend() || !root || !m_services.selection)
        co_return;
    auto asking = m_lifetime.guard(activeBackend()->selection());
    std::optional<Result<std::optional<Value>>> selection = co_await std::move(asking);
    // The person may have picked something else while the back-end was answering. A reply for an
    // id that is no longer selected is dropped, or it would overwrite the newer selection.
    if (!selection || !*selection || !m_services.inspectorBus ||
        m_services.inspectorBus->selectedId() != id)
        co_return;
    const QString base = *root;
    if (publishSelectionFromPreview(
            id, **selection,
            [base](const QString& path) {
                return QDir::isAbsolutePath(path) ? path : QDir(base).absoluteFilePath(path);
            },
            *m_services.selection)) {
        m_chainStep = 0;
        logPublishedSelection(*m_services.selection);
    }
}

// One line for each selection the preview made, with the source it opens: what a person
// following the log (or a window test) sees of a pick.
void PreviewPanelCore::logPublishedSelection(const EditSelectionController& selection)
{
    // Expects a node list to be there, so it is called right after a publication.
    const std::vector<InspectorTreeNode>& nodes = *selection.nodes();
    if (nodes.empty() || !nodes.front().source)
        return;
    const InspectorTreeNode* node = &nodes.front();
    // The numbers are turned into strings first so that one call to arg fills all six places; a
    // "%1" inside an element's name is then not taken for a placeholder.
    qInfo().noquote() << u"[preview] selected %1 %2 at %3:%4:%5, chain of %6"_qs.arg(
        node->id, node->name, node->source->file, QString::number(node->source->line),
        QString::number(node->source->column), QString::number(selection.chain().size()));
}

void PreviewPanelCore::onSelectionChainStep()
{
    EditSelectionController* selection = m_services.selection;
    if (!selection || selection->chainIndex() == m_chainStep)
        return;
    // Stored before the range check, so an index outside the chain is noted once and not examined
    // again at each notice.
    m_chainStep = selection->chainIndex();
    if (m_chainStep < 0 || m_chainStep >= int(selection->chain().size()))
        return;
    const SelectionChainLink& link = selection->chain()[std::size_t(m_chainStep)];
    openCodeForSelectedElement(mapOf({{u"file"_qs, link.source.file},
                                      {u"line"_qs, link.source.line},
                                      {u"column"_qs, link.source.column}}));
    // Code opens for each link, but only a link with an id stands for an element the back-end can
    // highlight.
    if (link.id && activeBackend())
        (void)activeBackend()->highlightElement(*link.id, highlightLook());
}

// ---- The status log

void PreviewPanelCore::appendLog(const QString& line)
{
    m_statusLog << line;
}

void PreviewPanelCore::removeLogLines(QStringView tag)
{
    m_statusLog.removeIf([tag](const QString& line) { return line.startsWith(tag); });
}

void PreviewPanelCore::forgetLogLine(const QString& line)
{
    // Removes each copy of the exact line, and tells the panel only if there was one, so callers
    // may use it without checking first.
    if (m_statusLog.removeAll(line) > 0)
        changed();
}

void PreviewPanelCore::warnOnce(const QString& line)
{
    // Compares with the last line only: the same warning from repeated renders is held back, but
    // appears again once another line has come between.
    if (m_disposed || (!m_statusLog.isEmpty() && m_statusLog.last() == line))
        return;
    appendLog(line);
    changed();
}

// ---- The web preview

bool PreviewPanelCore::usesExternalBackend() const
{
    const BuildConfiguration* config = sourceConfig();
    return config && BackendRegistry::instance().isRegistered(config->kind);
}

std::optional<QString> PreviewPanelCore::webOpenAddress()
{
    const std::optional<QString> target = webTargetUrl();
    // The server turns the page's address into one for opening elsewhere; without a served page
    // there is none.
    return target && m_webServer ? m_webServer->openUrl(*target) : std::nullopt;
}

std::optional<QString> PreviewPanelCore::webTargetUrl() const
{
    if (!m_webServer || !m_webUrl)
        return std::nullopt;
    return m_webUrl;
}

void PreviewPanelCore::stopWebPreview()
{
    // Called whenever no site is wanted, so it returns at once if none is served.
    if (!m_webServer)
        return;
    // Listeners go first, so the teardown causes no more messages. The back-end was given a plain
    // pointer to the server and therefore has to go before it.
    m_webMessages.cancel();
    m_webWarningsListener.cancel();
    m_webBackend.reset();
    m_webServer.reset();
    m_webLauncher.stop();
    // Serving the site again is a new try at its page's browser.
    m_webPageFailedEpoch.reset();
    // The guest shows the preview again: it picks as the toolbar says, whatever it was told
    // before the site was served.
    if (m_backend && !m_disposed)
        (void)m_backend->setSelectMode(m_selectMode);
    m_webWarnings.clear();
    // Web warnings are published under the same origin as the guest's runtime issues. Clearing a
    // file here takes the guest's issues with it, so they are published again afterwards.
    if (!m_webWarningKeys.isEmpty()) {
        for (const QString& key : std::as_const(m_webWarningKeys))
            if (m_services.diagnostics)
                m_services.diagnostics->publish(IssueOrigin::runtime, key, {});
        m_webWarningKeys.clear();
        publishRuntimeIssues();
    }
    m_webUrl.reset();
    changed();
}

Task<> PreviewPanelCore::syncWebPreview()
{
    if (m_disposed)
        co_return;
    const BuildConfiguration* config = sourceConfig();
    const std::optional<QString> root = projectRoot();
    // A source without a configuration, a missing root or a kind nobody registered all mean the
    // guest alone shows the preview.
    if (!config || !root || !BackendRegistry::instance().isRegistered(config->kind)) {
        stopWebPreview();
        co_return;
    }
    const QString kind = config->kind;
    const QString configuration = config->name;
    // Built once and kept: later calls, such as after a changed setting, reuse the server and only
    // refresh the languages and the start below.
    if (!m_webServer) {
        WebPreviewServer::Options options;
        if (m_services.webMarkupBytes)
            options.limits.markupBytes = *m_services.webMarkupBytes;
        m_webServer = std::make_unique<WebPreviewServer>(options);
        BackendBuildContext context;
        context.projectRoot = *root;
        context.readSource = containedSourceReader(*root);
        context.server = m_webServer.get();
        context.launcher = &m_webLauncher;
        // Looks at m_webScreencast when a picture is asked for, not now, so a screencast created
        // later is used; until then the answer is empty.
        context.capture = [this](double pixelRatio, bool lossy)
            -> Task<Result<std::optional<QByteArray>>> {
            if (!m_webScreencast)
                co_return std::optional<QByteArray>();
            auto capturing = m_webScreencast->capture(pixelRatio, lossy);
            co_return co_await std::move(capturing);
        };
        m_webBackend = BackendRegistry::instance().create(kind, context);
        // A pick on the page and a freshly drawn tree are the two messages acted on here; the rest
        // are ignored.
        m_webMessages = m_webServer->messages().listen([this](const Value& message) {
            const QString type = value_fields::textOr(fieldOf(message, u"type"), QString());
            if (type == u"selected")
                onWebElementSelected(message);
            else if (type == u"tree")
                onWebPageRendered();
        });
        m_webWarningsListener = m_webServer->warnings().addListener([this] { onWebWarnings(); });
        // Pick mode outlives the change of source: the served pages pick from their first.
        if (m_selectMode && m_webBackend)
            (void)m_webBackend->setSelectMode(true);
        // A line for the debug log: the panel's own status line is for what needs the person.
        qInfo().noquote() << u"[web-preview] serving the site of the configuration "_qs +
                                 configuration;
    }
    // The effective language leads and the system's follow without repeating it: "ru" with the
    // system's "en" and "ru" gives "ru,en".
    QStringList languages;
    if (const std::optional<QString> locale = effectiveLocale())
        languages << *locale;
    for (const QString& system : m_services.systemLocales)
        if (!languages.contains(system))
            languages << system;
    m_webServer->setDefaultAcceptLanguage(languages.isEmpty() ? std::nullopt
                                                               : std::optional(languages.join(u',')));
    const Result<QString> started = m_webServer->start(*root, configuration);
    if (!started) {
        appendLog(u"[error] the web preview could not serve the site: "_qs + started.error().message);
        // The address is withdrawn, so the panel does not keep showing a site that no longer
        // answers for this configuration. The server object stays, and the next call tries to
        // start it again.
        if (m_webUrl) {
            m_webUrl.reset();
            changed();
        }
        co_return;
    }
    // Starting again may give the same address; only a different one is reported, so the panel
    // does not reload for nothing.
    if (m_webUrl != *started) {
        m_webUrl = *started;
        changed();
    }
}

void PreviewPanelCore::setWebPageFailed(const QString& reason)
{
    // The first failure of an attempt keeps its reason; later ones would only hide what went wrong
    // first.
    if (webPageFailed())
        return;
    m_webPageFailedEpoch = m_webEpoch;
    m_webPageFailure = reason;
    changed();
}

Task<> PreviewPanelCore::reloadWeb()
{
    if (!m_webBackend)
        co_return;
    // An empty result means the core has gone and is passed over; only a reload that really failed
    // leaves a line.
    auto reloading = m_lifetime.guard(m_webBackend->reload());
    const std::optional<Result<void>> reloaded = co_await std::move(reloading);
    if (reloaded && !*reloaded)
        appendLog(u"[error] the web preview could not load the site again: "_qs +
                  reloaded->error().message);
}

void PreviewPanelCore::onWebPageRendered()
{
    // The page settles before its screen is checked, as a guest render does.
    checkScreenOnceSettled(buildOverrides());
}

void PreviewPanelCore::onWebElementSelected(const Value& message)
{
    const std::optional<QString> root = projectRoot();
    if (!root)
        return;
    // Brought into the form of a guest's selection event, so that onSelected opens the code and
    // publishes the selection in one way for both.
    const Value selection = webSelection(message, containedSourceReader(*root), *root);
    onSelected(selection);
}

void PreviewPanelCore::onWebWarnings()
{
    if (!m_webServer)
        return;
    m_webWarnings = m_webServer->warnings().value();
    const QString key = relativeToRoot(m_inputs.filePath).value_or(u"preview"_qs);
    // A warning stands on the line of the element it is about, where the site placed it.
    std::map<QString, std::vector<QuorlIssue>> byFile = placedWebWarningIssues(m_webWarnings, key);
    // Gives the previewed file an entry even without warnings, so that its list is published empty
    // and old warnings disappear.
    byFile.try_emplace(key);
    QStringList keys;
    if (m_services.diagnostics) {
        // Files that had warnings last time and have none now are cleared. The keys are then
        // remembered for the next round and for stopWebPreview.
        for (const QString& old : std::as_const(m_webWarningKeys))
            if (!byFile.contains(old))
                m_services.diagnostics->publish(IssueOrigin::runtime, old, {});
        for (auto& [file, issues] : byFile) {
            m_services.diagnostics->publish(IssueOrigin::runtime, file, std::move(issues));
            keys << file;
        }
    }
    m_webWarningKeys = keys;
    changed();
}

} // namespace quorl
