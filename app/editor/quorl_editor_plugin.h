#pragma once

// The editor's plug-in object of one engine (one per editor window, and one in a preview guest):
// it owns the window's editor services and is where the editor's code finds them. The entry point
// sets the window manager and the launch command before the plug-ins start; initialize() links
// the window to the machine's owner, sets the window's title and registers the window's shutdown
// steps. Services below "Made at first use" come into being at their first read.
//
// One per engine (an engine slot; instance()); never replaced, destroyed with the engine. Engine
// thread only.

#include "editor/app_menu.h"
#include "editor/deep_link_router.h"
#include "editor/editor_initialization.h"
#include "editor/editor_link_runner.h"
#include "editor/editor_shutdown.h"
#include "editor/editor_window_services.h"
#include "editor/editor_window_sessions.h"
#include "editor/machine_owner_link.h"
#include "editor/platform_wiring.h"

#include "agent_api/api_chat_client.h"
#include "agent_model/agent_message_context.h"
#include "ai_ui/brandkit/brand_kit_services.h"
#include "ai_ui/data/ai_ui_builders.h"
#include "ai_ui/publications/ai_publications_screen.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/shell/notifications_controller.h"
#include "editor_builders/agent_backends_data.h"

#include "async/lifetime.h"
#include "editor_core/editor_link_command.h"
#include "editor_core/platform_sync_service.h"
#include "editor_core/project_builds_session.h"
#include "editor_core/project_index.h"
#include "editor_core/project_window_manager.h"
#include "engine/engine_context.h"
#include "plugin_manager/plugin_interfaces.h"
#include "project/named_entries.h"

#include <chrono>
#include <memory>
#include <optional>

namespace quorl {

class AgentInterface;
class AgentLogWriter;
class AnalysisResult;
struct AgentProjectConsent;
class BuiltinSkillCache;
class EditorAgentToolInvoker;
class GenerationLauncher;
class HomeChat;
class HomeGeneration;
class HomeSessionStore;
class ServiceTurns;
class SceneTimelineSession;
class StudioMediaGuard;
struct InstallableSkill;
class PreviewCaptureFolder;
class AttachmentController;
class ChatImageStore;
class ChatMediaController;
class ChromeAssetLoader;
class ChromeContentSource;
class DebugControlHost;
class DebugControlServer;
class DiagnosticsHub;
class EditorDiagnostics;
class ProjectBuildsOperations;
class ProjectGate;
class ProjectConsentGate;
class AgentGitTools;
class HomePhaseWatch;
struct ProjectHolder;
class ProjectIndex;
class ProjectTemplateRepository;
class ProjectsDirectory;
struct ScaffoldRequest;
class EmbeddedMcpService;
struct EditorBuilderServices;
class GitAuthorPrefs;
class GitService;
class GitSessionView;
class QuorlStringsController;
class BuilderRegistry;
class QuorlThemeController;
class EditorFileSystem;
class EditorProjectState;
class FolderWatcher;
class ProjectHistory;
class ProjectService;
class WindowWorkspace;
class WorkspaceTrustStore;

// What opening a folder in this window came to.
struct OpenProjectAnswer {
    std::optional<QString> error;
    // The person was asked and did not agree (the error says so).
    bool declined = false;
    // Another window holds the folder; it was brought to the front.
    bool openElsewhere = false;
};

class QuorlEditorPlugin final : public PluginManagerInterface, public QuorlInterface {
public:
    // The current engine's plug-in, made at the first call (without registering it).
    [[nodiscard]] static QuorlEditorPlugin& instance();
    [[nodiscard]] static std::shared_ptr<QuorlEditorPlugin> shared();
    // Registers the instance with the engine's plug-in manager.
    static void registerWith();

    QuorlEditorPlugin();
    ~QuorlEditorPlugin() override;

    // The window's start-up, in a fixed order: guest engines, project history, menu, element
    // vocabulary, owner link, updates, MCP service, agent, debug control, then the project and
    // the shutdown. A preview guest skips the editor-only steps. A failing awaited step ends it.
    [[nodiscard]] Task<Result<void>> initialize() override;
    [[nodiscard]] QString displayName() const override
    {
        return QStringLiteral("Studio: the editor, its screens and the agents' tool server");
    }
    // What the start-up needs of subsystems outside this library; set by the application.
    EditorSubsystems subsystems;

    // ---- Set by the entry point
    // A manager that does nothing until the entry point sets the window's own.
    std::shared_ptr<ProjectWindowManager> windowManager =
        std::make_shared<NoopProjectWindowManager>();
    // What the launch arguments asked for.
    std::optional<EditorLinkCommand> launchCommand;
    // The window's agents' tool service; none in a preview guest or a test. Its start is
    // subsystems.startMcpService; the plug-in stops it in the "mcp" shutdown step and follows
    // the project root with it.
    std::shared_ptr<EmbeddedMcpService> mcpService;

    // ---- Made with the plug-in
    std::shared_ptr<EditorFileSystem> fileSystem;
    EditorSaveStatus saveStatus;
    EditorWindowTitle windowTitle;
    StoreNotice storeNotice;
    ValueNotifier<std::optional<ModelsProblem>> modelsProblem;
    NamedEntries<QString> localeSources;
    std::optional<QString> defaultLocale;
    bool cleanupStarted = false;

    // ---- The studio
    // The window's key map, made at first use over the window's key-value storage (in memory
    // before the storage is registered).
    [[nodiscard]] KeymapController& keymap();
    [[nodiscard]] const std::shared_ptr<KeymapController>& sharedKeymap();
    const std::shared_ptr<NotificationsController> notifications =
        std::make_shared<NotificationsController>();
    const std::shared_ptr<HomeConversationController> homeConversation =
        std::make_shared<HomeConversationController>();
    const std::shared_ptr<StorageAccess> storageAccess = std::make_shared<StorageAccess>();
    // The studio's shell controller once its elements are registered; none before.
    [[nodiscard]] AiShellController* studioShell() const { return m_studio.shell.get(); }
    // Closes the home conversation and shows the studio's project route.
    void showStudio();
    // Lets the person pick a project folder and opens it here.
    void openProjectFromDisk();
    // Opens a project folder from a studio screen; anything but an absolute path is refused in
    // a toast.
    void openStudioProject(const QString& path);
    // Tells the person, in a toast, why a project did not open.
    void sayProjectNotOpened(const QString& error);

    // ---- Made at first use
    [[nodiscard]] ProjectHistory& projectHistory();
    [[nodiscard]] EditorProjectState& projectState();
    [[nodiscard]] ProjectService& projectService();
    // The window's git service, made on the first call (at start).
    [[nodiscard]] GitService& gitService();
    // The agents' git tool, made on first use over the git service and the consent gate.
    [[nodiscard]] AgentGitTools& agentGit();
    [[nodiscard]] std::shared_ptr<GitSessionView> gitReadSide();
    // The window's one folder watcher: the project service's and the code editors' watches.
    [[nodiscard]] FolderWatcher& folderWatcher();
    // The window's diagnostics: the hub, the project sweeper, the fix service and the agents'
    // handlers; made on first use.
    [[nodiscard]] EditorDiagnostics& editorDiagnostics();
    [[nodiscard]] ResidentWatch& resident();
    // The chat's one attachment list, shared by its views and staged in the open project.
    [[nodiscard]] const std::shared_ptr<AttachmentController>& homeAttachmentController();
    // The window's one chat image store, over the messages of the chat panels on screen.
    [[nodiscard]] const std::shared_ptr<ChatImageStore>& chatImages();
    // The window's one chat media controller (the chat's players, the studio's media guard);
    // made on first use, never disposed by the plug-in.
    [[nodiscard]] const std::shared_ptr<ChatMediaController>& chatMedia();
    // The platform sign-in state the studio shows; none before the studio's screens register.
    [[nodiscard]] const std::shared_ptr<PlatformAuthCubit>& authCubit() const { return m_account; }
    // The folders the person let an agent work in.
    [[nodiscard]] WorkspaceTrustStore& workspaceTrust();
    // The window's scene clock and its timeline's filmstrip and peaks caches.
    [[nodiscard]] SceneTimelineSession& sceneTimeline();
    // The preferences over the renderer's storage; none without one.
    [[nodiscard]] std::optional<EditorAppPrefs> preferences() const;

    // ---- Projects (quorl_editor_plugin_projects.cpp)
    // Where new projects go: the "projectsBaseDir" preference, else "QuorlProjects" in the
    // documents folder; its access is mirrored into storageAccess.
    [[nodiscard]] const std::shared_ptr<ProjectsDirectory>& projectsDirectory();
    // The language of the editor's texts ("en", "ru").
    [[nodiscard]] QString editorLanguage() const;
    // Every project the person has, read from its file at first use.
    [[nodiscard]] ProjectIndex& projectIndex();
    // The index's local projects that are there, in index order, named by their labels.
    [[nodiscard]] std::vector<RecentProjectInfo> knownProjects();
    // The index's label of every folder it lists.
    [[nodiscard]] QHash<QString, QString> projectLabels();
    // The agents' search: refreshes the index and answers {"projects": [row, ...]} for the
    // entries that match the arguments' "query".
    [[nodiscard]] Task<Value> findProjects(Value arguments);
    // The agents' project control: "find_projects" and "create_project" (asked of the person
    // first); other acts answer that this window does not offer them.
    [[nodiscard]] Task<std::optional<Value>> projectControl(QString op, Value arguments);
    // The agent's "create project": plans the folder, asks the person and, when they agree,
    // makes the project and opens it here.
    [[nodiscard]] Task<Value> createProjectFromTemplate(Value arguments);
    // The built-in templates of the running content.
    [[nodiscard]] ProjectTemplateRepository templateRepository() const;
    // Makes a project from a built-in template: in the request's folder, else a fresh folder of
    // the projects folder; trusted for agents, created in the editor's language with the name as
    // title, the plan in "PLAN.md"; opened here when `open`. Answers the folder.
    [[nodiscard]] Task<Result<QString>> scaffoldProject(ScaffoldRequest request, bool open = true);
    // Makes the project of a built-in template in a folder the person picked, named after the
    // folder's last piece, in the editor's language (the template picker's creation).
    [[nodiscard]] Task<Result<void>> makeProjectInFolder(QString templateId, QString folder);
    // Lets the person pick a project folder to open; a folder without "project.json" is answered
    // only once the template picker has made a project in it. None when nothing is to open.
    [[nodiscard]] Task<std::optional<QString>> pickProjectToOpen();

    // ---- Agents at work (quorl_editor_plugin_agents.cpp)
    // The window's home sessions (the prompt-to-project conversations), made at first use.
    [[nodiscard]] const std::shared_ptr<HomeSessionStore>& homeSessions();
    // Where attachments are staged: the agents' working root, else the draft folder.
    [[nodiscard]] QString agentStagingRoot();
    // Where agents work: the project, else the open home conversation's folder; none else.
    [[nodiscard]] std::optional<QString> agentWorkingRoot();
    // Points the tool service at the folder (not awaited); nothing while it is not running.
    void announceAgentWorkspace(const QString& dir);
    // The agent's own files of the folder, then the ignore file's lines.
    [[nodiscard]] Task<> prepareAgentWorkspace(QString dir);
    // The editor's built-in skills, read once from its content.
    [[nodiscard]] Task<std::vector<InstallableSkill>> loadBundledAssetSkills();
    // Installs the built-in skills into the folder; failures are dropped.
    [[nodiscard]] Task<> ensureProjectSkills(QString dir);
    // The agents' folder became `root` (a folder the person opened or agreed to): its skills,
    // its ignore file and the agent log follow.
    void agentRootChanged(const QString& root);
    // The host tools of in-process agents, made at first use.
    [[nodiscard]] const std::shared_ptr<EditorAgentToolInvoker>& agentToolInvoker();
    // Gives the agent the host tools and the definitions of every tool it may call.
    void installAgentTools(AgentInterface& agent);
    // Whether the studio's platform account is signed in.
    [[nodiscard]] bool accountSignedIn() const;
    // The signed-in platform account's access token; none when signed out.
    [[nodiscard]] std::optional<QString> platformAccessToken();
    // The platform account's token as API clients ask for it (the stale token they hand back is
    // not needed: the account refreshes on its own); none while signed out.
    [[nodiscard]] ApiTokenProvider apiTokenProvider();
    // Starts the agent log anew for the project when debug control is on.
    void restartAgentLog();
    // Shows the consent card's question in the window and hands the answer to the gate.
    bool askProjectConsent(const AgentProjectConsent& consent);
    // Switches the agent back-end and saves the choice; true when it switched.
    bool selectAgentBackend(const QString& id);
    // The active back-end's id; none without an agent.
    [[nodiscard]] std::optional<QString> activeAgentBackendId() const;
    // The back-ends a picker offers and the notifier raised on every switch.
    [[nodiscard]] AgentBackendsSource agentBackendsSource();
    // The home screen's chat: a screen hands it the composer's text (send) and actions.
    [[nodiscard]] HomeChat& homeChat();
    // Starts home generations (made at first use).
    [[nodiscard]] GenerationLauncher& generationLauncher();
    // Stages the home attachments and launches a generation with the prompt (not awaited).
    void startHomeGeneration(const QString& prompt,
                             std::optional<QString> sessionId = std::nullopt);
    // Watches the registered agent's phase for the ends of its turns (once, after it started).
    void watchAgentPhase();
    // Before an agent opens or creates the project at `projectPath` during a home conversation:
    // carries the session's attachments and generations there and attaches the project to the
    // session; answers the session's id. Nothing for the person's own opening.
    [[nodiscard]] Task<std::optional<QString>> homeConversationMovesTo(QString projectPath,
                                                                       bool byAgent);
    // Once the hand-off has finished: the session's agent log goes into its project and the
    // session's scratch folder is released.
    [[nodiscard]] Task<> homeConversationLanded(std::optional<QString> sessionId);
    // The messages the editor itself sends to the agent, made at first use.
    [[nodiscard]] const std::shared_ptr<ServiceTurns>& serviceTurns();
    // The tool service's project control: "get", "open", "list_templates", "find_projects",
    // "download_project", "create_project", "list_macros".
    [[nodiscard]] Task<std::optional<Value>> handleProjectControl(QString op, Value args);
    // {"root", "isProject", "projectName", "note" | "entry", "configurations",
    // "selectedConfiguration", "brandKit", "previewReady"}.
    [[nodiscard]] Task<Value> projectSummary(std::optional<bool> previewReady);

    // ---- The owner
    // None in a preview guest, in a test run, or before initialize().
    [[nodiscard]] MachineOwnerLink* ownerLink() const { return m_ownerLink.get(); }
    // How the link starts an owner when none runs; none: the window cannot start one.
    std::function<Task<Result<void>>()> startOwner;
    // Takes the link, clears it and closes it; nothing without one.
    [[nodiscard]] Task<> leaveMachineOwner();
    [[nodiscard]] Task<Result<void>> disposeGit();
    // "this window has no machine owner" without a link.
    [[nodiscard]] Task<QString> describeOwner();

    // Refreshes the project's string files ("data/strings") and its default locale.
    [[nodiscard]] Task<> refreshLocaleSources();

    // ---- The open project's vocabulary, catalogues and theme (window_workspace.h)
    [[nodiscard]] WindowWorkspace& workspace();
    // The start-up's vocabulary steps: the built-in vocabulary, then the project's.
    [[nodiscard]] Task<Result<void>> loadBuiltinVocabulary();
    [[nodiscard]] Task<Result<void>> loadProjectVocabulary(std::optional<QString> projectPath);

    // The window's seven shutdown steps over its services.
    [[nodiscard]] EditorShutdownActions shutdownActions();

    // ---- Element builders
    // Adds the editor's 25 elements to the renderer's table and sets up the platform's link
    // handlers. May be called again: the elements are added again, nothing else is made twice.
    [[nodiscard]] Result<void> registerQuorlBuilders() override;
    // Grows when the window's theme, strings or the project's ambient files change.
    ValueNotifier<int> ambientRevision{0};
    // A workspace the person has open beside the project (the brand kit being edited), which
    // the agent's prompts describe; none when there is none.
    ValueNotifier<std::optional<WorkspaceContext>> workspaceContext{};
    // What the element builders are made with (the window's services; made once).
    [[nodiscard]] EditorBuilderServices builderServices();
    // The reader of the editor's own screens and their assets (made at first use).
    [[nodiscard]] ChromeAssetLoader& chromeAssets();
    // The text of the editor's chrome document with the key ("chrome/export"), or none.
    [[nodiscard]] Task<std::optional<QString>> loadChromeMarkup(QString key);
    // What the export, builds, history and design system screens read; none while closed.
    EditorWindowSessions windowSessions;

    // ---- Application menu and updates
    [[nodiscard]] AppMenuPublisher& appMenu();
    // The recent projects, newest first, named by the project index's labels.
    [[nodiscard]] std::vector<RecentProjectInfo> recentProjects();
    // Grows at every change of the update channel.
    ValueNotifier<int> updateChannelRevision{0};
    // The effective update channel ("stable" when it cannot be read).
    [[nodiscard]] QString updateChannelName() const;
    // Stores the channel for this user; an invalid name fails and changes nothing.
    [[nodiscard]] Result<void> changeUpdateChannel(const QString& channel);
    // Whether this window updates the application (never for a distribution's package).
    [[nodiscard]] bool hasAppUpdates() const { return false; }
    // Starts the install sequence (installAppUpdate) and returns at once: the question in the
    // window when local work would be cut short, then the update service's install; nothing
    // without a service. Called by the update and build screens.
    void applyAppUpdate();

    // ---- Platform
    // Registers the referral and editor link handlers and starts the link router; once.
    void setUpPlatform();
    [[nodiscard]] bool platformCreated() const { return m_platformCreated; }
    [[nodiscard]] EditorReferralCodeStore& referralCodes();
    AccountCloudFollower accountFollower;
    // The open project's cloud twin over the window's platform account (signed out until the
    // platform client signs people in; a local platform in development builds); made at first
    // use.
    [[nodiscard]] PlatformSyncService& platformSync();
    // Makes the window's platform account in place of the build's own choice (tests); read once,
    // when the sync service is made.
    std::function<std::shared_ptr<PlatformAccountPort>()> makePlatformAccount;
    // The version history's view of the sync service.
    [[nodiscard]] PlatformVersionHistorySync& versionHistorySync();
    // The builds window's session with its cloud builds controller and artifact transfers, over
    // the sync service; made at first use and kept for the window's life.
    [[nodiscard]] const std::shared_ptr<ProjectBuildsOperations>& projectBuilds();
    // Loads the catalogue of the history's folders and refreshes the project index when its
    // cloud-only projects changed.
    [[nodiscard]] Task<> refreshCloudProjects();
    // Downloads a cloud project of the catalogue into `folder` (a fresh folder of the projects
    // folder when none), trusts and opens it; its progress goes into the transfers under the
    // project's id. Whether the project arrived.
    [[nodiscard]] Task<bool> downloadProjectFromProduct(ProjectListItem item,
                                                        std::shared_ptr<Transfers> transfers,
                                                        std::optional<QString> folder = std::nullopt);
    // The window's downloads in progress, shared by the studio's screens and the agents.
    [[nodiscard]] const std::shared_ptr<Transfers>& cloudTransfers();

    // ---- Debug control (only when enabled)
    // What the server drives; it outlives the server, which is declared after it.
    std::unique_ptr<DebugControlHost> debugControlHost;
    std::unique_ptr<DebugControlServer> debugControl;
    // The editor's hooks: "editor.open", "owner.status", "editor.close", "editor.menu",
    // "editor.link", "editor.frames".
    void registerEditorDebugHooks(DebugControlServer& server);

    // ---- Links and launch commands
    // Serves the window channel's links once started (by the platform set-up).
    DeepLinkRouter deepLinks;
    [[nodiscard]] EditorLinkRunner& linkCommands();
    // Acts on a link's command; a link sent to every window only when this window claims it.
    [[nodiscard]] Task<> takeEditorLink(EditorLinkCommand command, LinkDelivery delivery);
    // Opens the folder here, in a new window, or only brings it forward. A folder named by a link
    // (not one the person picked) opens only after the person agreed.
    [[nodiscard]] Task<> serveOpenProjectLink(QString path, bool fromLink = true);
    // After the first frame: opens the window's project, else runs a pick-project launch command.
    [[nodiscard]] Task<> openLaunchProject();
    // Opens the folder in this window. A folder that came from a link (any program may send one)
    // is opened only after the person agreed; a folder another window holds is brought forward
    // there instead.
    [[nodiscard]] Task<OpenProjectAnswer> openProjectControl(QString path, bool fromLink);
    // A launch or a link that did not open its folder: the debug line, and a notification unless
    // the person declined it (a window started from a file manager has no terminal to read).
    void reportProjectNotOpened(const QString& origin, const QString& path,
                                const OpenProjectAnswer& answer);
    // Whether another window of this process may open (or holds) the folder; a holder is brought
    // to the front and the person told.
    [[nodiscard]] Task<bool> mayOpenWindowFor(QString path);
    // Asks the person before an agent creates, opens or downloads a project or uses git's
    // network; the card goes through the first agent.
    [[nodiscard]] ProjectConsentGate& projectConsentGate();
    // What the git tools ask before a network act ("push", "pull", "clone"): the consent gate's
    // answer for the same act on the folder; `run` runs when the person agrees.
    [[nodiscard]] Value deferGitNetwork(const QString& act, const QString& path,
                                        std::function<Task<Result<void>>()> run);
    // Tells the first agent, as a turn of its own, what became of a consent request.
    void deliverConsentOutcome(const QString& outcome);
    // One window per project: the claims of this window's project folders.
    [[nodiscard]] ProjectGate& projectGate();
    // Tells the person, in a notice naming the folder, that the project is open in another window.
    void sayProjectOpenElsewhere(const QString& path);
    // Lets the window that holds a project come to the front.
    static void letProjectHolderForward(const ProjectHolder& holder);

    // How the window does what it cannot do by itself; tests replace them.
    // Claims a link for this window (link_claims.h, on a file worker).
    std::function<Task<bool>(QString key, std::chrono::seconds lifetime)> claimLink;
    // Completes after the window's next frame.
    std::function<Task<>()> nextFrame;
    // Asks the person whether to open a folder that a link named.
    std::function<Task<bool>(QString path)> confirmLinkedProject;
    // Asks the person, in the window, whether an agent may do what the question says; none: the
    // window's own question dialog.
    std::function<Task<bool>(QString path, QString question)> confirmAgentRequest;
    // Lets the person pick a project folder; none when cancelled.
    std::function<Task<std::optional<QString>>()> pickProjectFolder;
    // Opens a folder from a control of this window (not awaited by callers).
    std::function<void(QString path)> openFromProduct;
    // Opens an address outside the editor with the desktop's handler (web, mail and telephone
    // addresses only); none: nothing is opened.
    std::function<void(QString address)> openExternalAddress;
    // Shows a file in the desktop's file manager; none: nothing is shown.
    std::function<void(QString path)> revealFile;
    // Shows the editor's home page.
    std::function<void()> goHome;

private:
    // Loads the built-in element vocabulary once, for the inspector's rows.
    [[nodiscard]] Task<> loadBuiltinRegistry();
    // The studio's elements for this window (once the editor's own are in).
    void registerStudioBuilders();
    // What the home, projects and templates screens use (quorl_editor_plugin_home.cpp).
    [[nodiscard]] std::shared_ptr<StudioScreenServices> makeStudioScreenServices();
    [[nodiscard]] std::shared_ptr<PublicationsServices> makePublicationsServices();
    // The brand kit screens' library, font and icon libraries (quorl_editor_plugin_brand_kits.cpp).
    [[nodiscard]] std::shared_ptr<BrandKitServices> makeBrandKitServices();
    // Creates a project from the template in the projects folder, titled `name`, and opens it.
    [[nodiscard]] Task<> useTemplateFromProduct(QString templateId, QString name);
    [[nodiscard]] Task<> openPickedProject();
    // Opens the folder from a studio control and, once it is this window's project, shows the
    // studio.
    [[nodiscard]] Task<> openFromStudio(QString path);
    void onProjectPathChanged();
    // The sweeper follows the project root; its analyzer issues of the project before go.
    void followProjectDiagnostics();
    [[nodiscard]] Task<Result<void>> initializeAgent();
    [[nodiscard]] Task<Result<void>> startDebugControl();
    void setLinkDefaults();
    void runLaunchCommand();

    void onOwnerState();

    // Project control's parts (quorl_editor_plugin_agents.cpp).
    [[nodiscard]] Task<Value> openProjectForAgent(Value args);
    // Opens the folder the person agreed to (or the open one again) and answers the summary.
    [[nodiscard]] Task<Value> openProjectAsked(QString path);
    // Whether the preview came up within 5 s (then after a further 300 ms).
    [[nodiscard]] Task<bool> waitForPreviewCapture();
    [[nodiscard]] Task<Value> listTemplatesForAgent(Value args);
    [[nodiscard]] Task<Value> downloadProjectForAgent(Value args);
    [[nodiscard]] Task<Value> listMacros();

    std::unique_ptr<FolderWatcher> m_watcher;
    std::shared_ptr<HomeSessionStore> m_homeSessions;
    std::shared_ptr<BuiltinSkillCache> m_builtinSkills;
    std::shared_ptr<EditorAgentToolInvoker> m_toolInvoker;
    std::shared_ptr<PreviewCaptureFolder> m_previewCaptures;
    std::unique_ptr<AgentLogWriter> m_agentLog;
    std::unique_ptr<HomeChat> m_homeChat;
    std::shared_ptr<ChangeNotifier> m_agentBackendRevision = std::make_shared<ChangeNotifier>();
    // The studio's home generation, which the home chat starts its prompts with.
    std::weak_ptr<HomeGeneration> m_homeGeneration;
    std::unique_ptr<GenerationLauncher> m_generationLauncher;
    std::shared_ptr<ServiceTurns> m_serviceTurns;
    Subscription m_serviceTurnPhase;
    // The end of each agent turn for the home flow: replies recorded, the person told.
    std::unique_ptr<HomePhaseWatch> m_homePhaseWatch;
    Subscription m_homePhase;
    // The window's problems of every origin, and the active document's latest analysis.
    std::shared_ptr<DiagnosticsHub> m_diagnostics;
    std::unique_ptr<EditorDiagnostics> m_editorDiagnostics;
    std::optional<QString> m_diagnosticsRoot;
    std::shared_ptr<ValueNotifier<std::shared_ptr<const AnalysisResult>>> m_activeAnalysis;
    // The built-in vocabulary; none until loaded.
    std::shared_ptr<const BuilderRegistry> m_builtinRegistry;
    std::unique_ptr<WindowWorkspace> m_workspace;
    // The project's vocabulary, theme or files changed: the problems of every file are checked
    // again against them.
    Subscription m_factsSweep;
    std::unique_ptr<ChromeContentSource> m_chromeSource;
    std::unique_ptr<ChromeAssetLoader> m_chromeAssets;
    std::unique_ptr<ProjectHistory> m_projectHistory;
    std::unique_ptr<EditorProjectState> m_projectState;
    std::shared_ptr<AttachmentController> m_homeAttachments;
    std::shared_ptr<ChatImageStore> m_chatImages;
    std::shared_ptr<ChatMediaController> m_chatMedia;
    std::unique_ptr<WorkspaceTrustStore> m_workspaceTrust;
    std::unique_ptr<SceneTimelineSession> m_sceneTimeline;
    // Made with the timeline session; it listens to the session's clock, the project path and the
    // chat's player, so it is declared after them and goes first.
    std::unique_ptr<StudioMediaGuard> m_mediaGuard;
    std::shared_ptr<ProjectsDirectory> m_projectsDirectory;
    Subscription m_projectsFolderAccess;
    std::unique_ptr<ProjectIndex> m_projectIndex;
    std::unique_ptr<ProjectGate> m_projectGate;
    std::unique_ptr<ProjectConsentGate> m_projectConsentGate;
    std::unique_ptr<ProjectService> m_projectService;
    std::shared_ptr<GitAuthorPrefs> m_gitAuthorPrefs;
    std::unique_ptr<GitService> m_gitService;
    std::unique_ptr<AgentGitTools> m_agentGit;
    std::shared_ptr<GitSessionView> m_gitReadSide;
    std::unique_ptr<ResidentWatch> m_resident;
    std::unique_ptr<MachineOwnerLink> m_ownerLink;
    std::unique_ptr<EditorLinkRunner> m_linkCommands;
    std::unique_ptr<AppMenuPublisher> m_appMenu;
    std::shared_ptr<KeymapController> m_keymap;
    std::shared_ptr<PlatformAuthCubit> m_account;
    std::shared_ptr<PlatformWorkspaceController> m_workspaces;
    std::shared_ptr<PlatformBillingController> m_billing;
    AiUiRegistered m_studio;
    std::unique_ptr<EditorReferralCodeStore> m_referralCodes;
    Subscription m_menuHistory;
    Subscription m_menuIndex;
    Subscription m_indexFollow;
    Subscription m_indexFolderFollow;
    Subscription m_projectPathFollow;
    std::optional<QString> m_lastProjectPath;
    bool m_platformCreated = false;
    std::shared_ptr<PlatformAccountPort> m_platformAccount;
    std::unique_ptr<PlatformSyncService> m_platformSync;
    std::unique_ptr<PlatformVersionHistorySync> m_versionHistorySync;
    std::shared_ptr<ProjectBuildsOperations> m_projectBuilds;
    // The cloud projects of the last catalogue that have no folder here, for the index.
    std::vector<ProjectIndexEntry> m_cloudOnlyProjects;
    Subscription m_cloudAccountFollow;
    std::shared_ptr<Transfers> m_cloudTransfers;
    Subscription m_ownerState;
    Subscription m_projectHolding;
    // This window's engine.
    EngineId m_window = 0;
    LifetimeToken m_lifetime;
};

} // namespace quorl
