#pragma once

// PreviewPanelCore: what a live preview panel does apart from drawing. It starts the guest
// engine (a preview process of our own executable) with its bridge and back-end, restarts it when
// asked and, when the guest is lost, by itself (at most three times a minute); sends the guest a
// render of the entry with the editor's unsaved buffers after each change's quiet time, unless
// nothing it would show changed; keeps the status log, the guest's errors and warnings; files
// runtime errors and screen findings in the diagnostics hub; holds the source, device, appearance
// and language settings; and links the guest's selection to the code editor and the inspector.
//
// Owned by the preview panel's view state (or a test), which hands it new inputs and disposes it;
// it tells `onChanged` when what the panel shows changed. The services belong to the window and
// outlive it. Engine thread only.

#include "preview/live_preview_backend.h"
#include "preview/pending_render.h"
#include "preview/preview_agent_handlers.h"
#include "preview/preview_cover_snapshot.h"
#include "preview/preview_overrides.h"
#include "preview/preview_settings.h"
#include "preview/screen_checks.h"
#include "preview/web_preview_launcher.h"

#include "editor_builders/services/editor_scopes.h"
#include "timeline/scene_preview_audio.h"
#include "web_render/compile_warning.h"

#include "async/lifetime.h"
#include "async/subscription.h"
#include "async/task.h"
#include "diagnostics/quorl_issue.h"
#include "engine/timer.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

struct BuildConfiguration;
class DiagnosticsHub;
class EditSelectionController;
class EditSessionController;
class EditorFileSystem;
class EditorProjectState;
class EditorToolSlots;
class GuestInspectorBus;
class GuestViewBridge;
class GuestViewEngine;
class ProjectService;
class QuorlPreviewAudio;
class PreviewToolService;
class QuorlAudioSourceInterface;
class SceneClockController;
struct ProjectManifest;
class WebPageScreencast;
class WebPreviewServer;
struct BridgeEvent;

struct PreviewPanelInputs {
    // The previewed file's text as the editor holds it; empty when none.
    QString sourceText;
    // The active editor tab's file.
    std::optional<QString> filePath;
    // The quiet time after a change before a render.
    int debounceMs = 300;
    // Polls the guest's element tree also outside edit mode.
    bool inspectAlways = false;
    // The panel offers the Live/Edit toggle, the device frame look and the live editing overlay.
    bool editingEnabled = false;
};

struct PreviewPanelServices {
    EditorFileSystem* fileSystem = nullptr;
    ProjectService* project = nullptr;
    EditorProjectState* projectState = nullptr;
    DiagnosticsHub* diagnostics = nullptr;
    GuestInspectorBus* inspectorBus = nullptr;
    EditSelectionController* selection = nullptr;
    // The inspector's edit session: while visual editing lives, the panel lends it the source
    // reader and the edit runner, so the inspector lists and changes the picked element's
    // parameters.
    EditSessionController* editSession = nullptr;
    // The code editor's navigation (selecting a picked element's source).
    EditorToolSlots* editorTools = nullptr;
    // The editor's open tabs, their buffers and the project's files; empty without an editor.
    std::function<QStringList()> openFiles{};
    std::function<std::optional<QString>(const QString& path)> bufferOf{};
    std::function<QStringList()> projectFiles{};
    // Writes a visual edit of a file open in the editor through its buffer (one undo step there)
    // and saves it; nothing when the file is not open.
    std::function<Task<std::optional<Result<void>>>(QString path, QString text)> writeOpenBuffer{};
    // The project folder when there is no project service (a folder of files).
    std::optional<QString> projectRoot{};
    // A file's last modification; none when it cannot be read.
    std::function<std::optional<QDateTime>(const QString& path)> modifiedAt{};
    ScreenChecks screenChecks = visionScreenChecks;
    // The system's preferred locales, first the most wanted.
    QStringList systemLocales{};
    // Wall-clock time (tests give a fake one).
    std::function<QDateTime()> now{};
    // The system save dialog for a PNG: the chosen path, none when cancelled.
    std::function<Task<Result<std::optional<QString>>>(QString suggestedName)> choosePngPath{};
    // Shows a short message in the window's snack bar; absent where there is none.
    std::function<void(const QString& message)> showMessage{};
    // Opens the problems list (the issues badge and the "issues" action).
    std::function<void()> showProblems{};
    // Opens an address in the user's default browser.
    std::function<void(const QString& url)> openUrl{};
    // The editor's chrome documents by key ("chrome/preview_toolbar"); none when unreadable.
    std::function<Task<std::optional<QString>>(QString key)> loadChromeMarkup{};
    // The interface speaks Russian (the snack bars' texts).
    bool russian = false;
    // The window's scene clock, whose position the guest shows while no film export holds it;
    // none outside a motion configuration.
    SceneClockController* sceneClock = nullptr;
    // The window's player of the scene's sound: with a scene clock, the scene's mix is heard as
    // the clock plays. None: the preview is silent.
    std::shared_ptr<QuorlPreviewAudio> previewAudio{};
    // The web preview's limits on what its site reads (the commands' limits); the site's own
    // defaults when none.
    std::optional<qint64> webMarkupBytes{};
    // The window's agent tool service, which the panel fills with its handlers; none: agents
    // cannot reach this preview.
    PreviewToolService* agentTools = nullptr;
    // Decoded sound of the project's files (listening to a file).
    QuorlAudioSourceInterface* soundFiles = nullptr;
    // Completes after the next frame of the panel's window was painted; at once without one.
    std::function<Task<>()> paintedFrame{};
    // Decode a still picture into the window's image cache before it is shown, and drop it there.
    std::function<Task<bool>(std::shared_ptr<const QByteArray>)> decodeImage{};
    std::function<void(const std::shared_ptr<const QByteArray>&)> evictImage{};
    // Told when edit mode turns on or off, and off when the panel goes while editing (the
    // window's panels beside the preview show the layers while it edits).
    std::function<void(bool editing)> onEditModeChanged{};
};

// A tree the guest measured in the pixels of the window it draws in, turned into the units of
// the design laid out at `designWidth` and scaled into that window; as it is without a design
// width or a screen size.
void inDesignUnits(PreviewTree& tree, double designWidth);

class PreviewPanelCore {
public:
    // How often the guest is restarted by itself after it was lost, per minute.
    static constexpr int kRestartsPerMinute = 3;

    PreviewPanelCore(PreviewPanelServices services, PreviewPanelInputs inputs,
                     std::function<void()> onChanged);
    ~PreviewPanelCore();
    PreviewPanelCore(const PreviewPanelCore&) = delete;
    PreviewPanelCore& operator=(const PreviewPanelCore&) = delete;

    // Wires the triggers and starts the guest (without waiting for it).
    void start();
    // New inputs from the panel's parent.
    void update(PreviewPanelInputs inputs);
    // Ends the guest and every subscription; nothing runs afterwards.
    void dispose();

    // ---- What the panel shows

    [[nodiscard]] const std::shared_ptr<GuestViewEngine>& engine() const { return m_engine; }
    [[nodiscard]] const std::shared_ptr<GuestViewBridge>& bridge() const { return m_bridge; }
    // The back-end every operation goes to: the web back-end while a website is previewed, the
    // guest while it is edited.
    [[nodiscard]] LivePreviewBackend* backend() const { return activeBackend(); }
    // ---- The web preview (a "website" configuration)
    [[nodiscard]] bool usesExternalBackend() const;
    // The served page shows, not the guest: a website edited is shown by the guest, under the
    // layout overlay.
    [[nodiscard]] bool showsWebPreview() const { return usesExternalBackend() && !m_editMode; }
    [[nodiscard]] WebPreviewServer* webServer() const { return m_webServer.get(); }
    // The served site's base address; none while it is not served.
    [[nodiscard]] const std::optional<QString>& webUrl() const { return m_webUrl; }
    // The page the preview target shows, else the base address.
    [[nodiscard]] std::optional<QString> webTargetUrl() const;
    [[nodiscard]] const std::vector<CompileWarning>& webWarnings() const { return m_webWarnings; }
    // Counts up when the web page view must start anew (a restart).
    [[nodiscard]] int webEpoch() const { return m_webEpoch; }
    // Starts, updates or stops the web preview for the effective configuration.
    [[nodiscard]] Task<> syncWebPreview();
    // A one-time address of the target page for a page view; none while nothing is served.
    [[nodiscard]] std::optional<QString> webOpenAddress();
    // The page view's screencast, which captures take their pictures from (null: none).
    void setWebScreencast(WebPageScreencast* screencast) { m_webScreencast = screencast; }
    // The embedded page's browser could not start: the panel shows the runtime-missing notice
    // until the web preview restarts or serves the site anew.
    // The reason is shown under the notice: a browser that is there but would not start (as root
    // without its sandbox, a missing library) is not a missing browser.
    void setWebPageFailed(const QString& reason);
    [[nodiscard]] const QString& webPageFailure() const { return m_webPageFailure; }
    [[nodiscard]] bool webPageFailed() const { return m_webPageFailedEpoch == m_webEpoch; }
    [[nodiscard]] const QStringList& statusLog() const { return m_statusLog; }
    [[nodiscard]] const QStringList& errors() const { return m_errors; }
    [[nodiscard]] const QStringList& warnings() const { return m_warnings; }
    [[nodiscard]] bool restarting() const { return m_restarting; }
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] const PreviewSettings& settings() const { return m_settings; }
    [[nodiscard]] const QStringList& availableLocales() const { return m_availableLocales; }
    [[nodiscard]] const std::optional<QString>& sourceWarning() const { return m_sourceWarning; }
    [[nodiscard]] const PreviewPanelInputs& inputs() const { return m_inputs; }
    // The size the preview is shown at; none: the panel's own size.
    [[nodiscard]] std::optional<PreviewSize> effectiveSize() const;
    [[nodiscard]] std::optional<QString> effectiveLocale() const;
    [[nodiscard]] std::optional<QString> projectRoot() const;
    [[nodiscard]] QStringList configurationNames() const;
    // The project's build configurations in manifest order; empty without a manifest.
    [[nodiscard]] std::vector<BuildConfiguration> configurations() const;
    // The source is the active tab and no tab is open.
    [[nodiscard]] bool nothingToShow() const;
    [[nodiscard]] const PreviewPanelServices& services() const { return m_services; }
    // The configuration the preview shows (the source's, else the project's selected one).
    [[nodiscard]] const BuildConfiguration* effectiveConfiguration() const
    {
        return effectiveConfig();
    }
    // The project's selected configuration; none without a project service.
    [[nodiscard]] const BuildConfiguration* selectedConfiguration() const;
    // Where the edit board starts: the entry point of the configuration the preview shows (the
    // source's, else the project's selected one); none when there is none or it does not resolve.
    [[nodiscard]] Task<std::optional<QString>> boardEntryPath();
    // The screen facts of what the preview shows, with the shown configuration's platform target
    // added; the nothing-to-show hint as an error map; none without a back-end or an answer.
    [[nodiscard]] Task<Result<std::optional<Value>>> screenFacts();

    // ---- Agents and captures
    [[nodiscard]] PreviewAgentHandlers& agentHandlers() { return *m_agent; }
    [[nodiscard]] PreviewCoverSnapshot& coverSnapshot() { return *m_cover; }
    [[nodiscard]] const PreviewCoverSnapshot& coverSnapshot() const { return *m_cover; }

    // ---- Rendering

    // Asks for a render after the quiet time; a forced one is sent even when nothing changed.
    void renderPreview(bool force = false);
    // While `paused` answers true (the edit board shows in edit mode), the main preview is not
    // rendered; a render asked for then is made once it answers false and a render is asked for.
    void setRenderPaused(std::function<bool()> paused) { m_renderPaused = std::move(paused); }
    // A film export holds the scene clock and no render reaches the guest meanwhile; once the
    // export ends, this asks for the render that was held back (nothing when none was).
    void renderAfterExport();
    // Waits (at most 3 s) until the preview shows what is on disk and in the buffers.
    [[nodiscard]] Task<> previewCaughtUp();
    // A new guest; false while a restart runs.
    [[nodiscard]] Task<Result<bool>> hotRestartPreview();

    // ---- Settings

    void selectPreviewConfig(std::optional<QString> source);
    // Applies a changed setting, stores the settings and tells the guest.
    void changeSettings(const std::function<void(PreviewSettings&)>& change);
    [[nodiscard]] Task<> refreshAvailableLocales();

    // ---- Selection

    void setSelectMode(bool enabled);
    [[nodiscard]] bool selectMode() const { return m_selectMode; }

    // ---- The toolbar's operations

    // What the toolbar shows, from the current state.
    [[nodiscard]] PreviewToolbarFacts toolbarFacts() const;
    // Runs one "preview:..." action of the toolbar; unknown ones do nothing.
    void onPreviewToolbarAction(const QString& action);
    // Select mode on, or (while the picker is active) off with the highlight cleared.
    void toggleSelectMode();
    // Select mode is on or the inspector holds a highlighted element.
    [[nodiscard]] bool pickerActive() const;
    // Captures the preview at pixel ratio 2 and saves it where the person chooses; a second
    // request while one runs is ignored.
    [[nodiscard]] Task<> captureAndSave();
    [[nodiscard]] Task<> openWebWindow();
    void openWebInBrowser();
    [[nodiscard]] bool capturing() const { return m_capturing; }
    void setEditMode(bool on);
    [[nodiscard]] bool editMode() const { return m_editMode; }
    // The width the guest lays the previewed screen out at: the project's design width, else the
    // device's; 0 when the screen takes the window's.
    [[nodiscard]] double designWidth() const;
    // In edit mode the layout overlay draws the selection, so the guest selects without its own
    // outline and badge, which would lie over the overlay's label.
    [[nodiscard]] HighlightLook highlightLook() const
    {
        return m_editMode ? HighlightLook::unmarked : HighlightLook::marked;
    }
    // Chooses a preset ("Responsive" also turns landscape off) and persists it.
    void choosePreset(const QString& name);
    void setLandscape(bool landscape);
    void toggleBrightness();
    // None follows the system's language again.
    void setPreviewLocale(std::optional<QString> code);
    void cyclePreviewLocale();
    void cyclePreviewSource();
    // The locale the locale selector shows: the effective one, else the first available.
    [[nodiscard]] std::optional<QString> selectorLocale() const;

private:
    struct RuntimeIssues;

    [[nodiscard]] Task<> initEmbeddedEngine();
    [[nodiscard]] LivePreviewBackend* activeBackend() const
    {
        return m_webBackend && !m_editMode ? m_webBackend.get() : m_backend.get();
    }
    void stopWebPreview();
    [[nodiscard]] Task<> reloadWeb();
    void onWebPageRendered();
    void onWebElementSelected(const Value& message);
    void onWebWarnings();
    void onBridgeEvent(const BridgeEvent& event);
    void onGuestLost(const QString& reason);
    // Ends the current guest and forgets it with its bridge and back-end.
    void forgetGuest();
    void onReady();
    void onWarning(const Value& data);
    void onError(const Value& data);
    void onSelected(const Value& data);

    [[nodiscard]] Task<> renderNow();
    [[nodiscard]] PreviewOverrides buildOverrides();
    [[nodiscard]] Task<bool> diskAheadOfPreview();
    [[nodiscard]] FileReader fileReader() const;

    void subscribeProject();
    void noteDiskNewer(const QStringList& paths);
    void onSourceChanges(const QStringList& paths);
    void onAmbientChange();
    void onAssetChanges(const QStringList& paths);
    void onManifestChanged();
    void healPreviewSource();
    // The status line of a project.json that does not read ("[error] ..."); none for empty.
    void showManifestError(const QString& error);
    void onProjectLoaded();
    [[nodiscard]] Task<std::optional<QString>> resolveConfigEntryPath();
    [[nodiscard]] const BuildConfiguration* effectiveConfig() const;
    // The configuration the source names, whose kind decides the back-end; none for the active
    // tab.
    [[nodiscard]] const BuildConfiguration* sourceConfig() const;
    // The project service's manifest, else the one read from the project folder at start.
    [[nodiscard]] const ProjectManifest* manifest() const;

    void seedFromProjectState();
    void persistPreviewSettings();
    void sendAppearance();
    void pushEnvironment();

    void rememberRuntimeIssue(QString message, std::optional<QString> file,
                              std::optional<int> offset, QString code);
    [[nodiscard]] Task<> addRuntimeIssue(QString message, std::optional<QString> file,
                                         std::optional<int> offset, QString code);
    void publishRuntimeIssues();
    [[nodiscard]] Task<> publishScreenIssues(PreviewOverrides renderedWith);
    // The screen facts once two looks agree (at most a few looks apart).
    [[nodiscard]] Task<Result<std::optional<Value>>> settledScreenFacts();
    // Publishes the screen's issues once the frame drawn with these texts has settled.
    void checkScreenOnceSettled(PreviewOverrides renderedWith);
    void publishOrigin(IssueOrigin origin, std::map<QString, std::vector<QuorlIssue>> byFile,
                       const QStringList& keep = {});
    [[nodiscard]] std::optional<QString> relativeToRoot(const std::optional<QString>& path) const;
    [[nodiscard]] Task<std::optional<QString>> readSource(QString path);

    void bindInspectorBus();
    void unbindInspectorBus();
    void startInspectPolling();
    void stopInspectPolling();
    [[nodiscard]] Task<> pollInspectTree();
    void openCodeForSelectedElement(const Value& source);
    void publishGuestSelection(const QString& id, const Value& source, const Value& chain,
                               std::optional<QString> name);
    void onInspectorBusChanged();
    [[nodiscard]] Task<> publishHighlightedFromPreview(QString id);
    static void logPublishedSelection(const EditSelectionController& selection);
    void onSelectionChainStep();
    // Sends the scene clock's position to the guest when it moved.
    void onSceneClock();
    // With a scene clock and a player, the scene's sound follows the clock.
    void attachSceneAudio();
    // The guest mixes the scene's whole sound into the WAV file at the path.
    [[nodiscard]] Task<Result<std::optional<ScenePreviewTrack>>> mixSceneAudio(QString path);
    void sendSceneTime();
    // A panel layout is dragged, or the studio's own layout changes: the live view waits behind
    // the still picture until both are over.
    void onLayoutBusyChanged();

    void appendLog(const QString& line);
    void removeLogLines(QStringView tag);
    void warnOnce(const QString& line);
    // Takes a line out of the status log, when it is there.
    void forgetLogLine(const QString& line);
    void changed();

    PreviewPanelServices m_services;
    PreviewPanelInputs m_inputs;
    std::function<void()> m_onChanged;

    std::shared_ptr<GuestViewEngine> m_engine;
    std::shared_ptr<GuestViewBridge> m_bridge;
    std::unique_ptr<LivePreviewBackend> m_backend;
    Subscription m_bridgeEvents;
    Subscription m_bridgeLost;
    std::optional<SharedOutcome<bool>> m_readyOutcome;
    bool m_ready = false;
    bool m_restarting = false;
    std::deque<QDateTime> m_lostRestarts;

    QStringList m_statusLog;
    QStringList m_warnings;
    QStringList m_errors;

    Timer m_renderTimer;
    Timer m_settleTimer;
    bool m_force = false;
    // A render came while a film export held the scene clock.
    bool m_renderDeferred = false;
    PendingRender m_pendingRender;
    DiskNewerBuffers m_diskNewer;
    std::optional<QString> m_lastEntryPath;
    std::optional<PreviewOverrides> m_lastOverrides;
    std::optional<QDateTime> m_lastRenderTime;

    PreviewSettings m_settings;
    QStringList m_availableLocales;
    std::optional<QString> m_sourceWarning;

    std::vector<std::pair<QString, QuorlIssue>> m_runtimeIssues;
    QStringList m_publishedRuntimeKeys;
    QStringList m_publishedScreenKeys;

    Timer m_pollTimer;
    bool m_pollRunning = false;
    std::optional<QString> m_lastHighlightedId;
    int m_chainStep = 0;
    bool m_selectMode = false;
    bool m_editMode = false;
    bool m_capturing = false;
    // Shows a served site in a browser app window; stopped with the panel.
    WebPreviewLauncher m_webLauncher;
    // Read from the project folder when there is no project service (a folder of files).
    std::shared_ptr<const ProjectManifest> m_folderManifest;
    std::unique_ptr<WebPreviewServer> m_webServer;
    WebPageScreencast* m_webScreencast = nullptr;
    std::unique_ptr<LivePreviewBackend> m_webBackend;
    std::optional<QString> m_webUrl;
    std::vector<CompileWarning> m_webWarnings;
    QStringList m_webWarningKeys;
    int m_webEpoch = 0;
    std::optional<int> m_webPageFailedEpoch;
    QString m_webPageFailure;
    Subscription m_webMessages;
    Subscription m_webWarningsListener;

    Subscription m_sourceChanges;
    Subscription m_ambientChanges;
    Subscription m_assetChanges;
    Subscription m_manifestListener;
    Subscription m_manifestErrorListener;
    QString m_manifestErrorLine;
    Subscription m_projectLoaded;
    Subscription m_busListener;
    Subscription m_selectionListener;
    std::unique_ptr<PreviewAgentHandlers> m_agent;
    std::unique_ptr<PreviewCoverSnapshot> m_cover;
    std::function<bool()> m_renderPaused;
    Subscription m_sceneClockListener;
    Subscription m_panelResizeListener;
    Subscription m_layoutBusyListener;
    std::optional<double> m_sentSceneTime;
    std::unique_ptr<ScenePreviewAudio> m_sceneAudio;
    bool m_disposed = false;
    LifetimeToken m_lifetime;
};

} // namespace quorl
