// The editor plug-in's studio: the shell of the "/studio" route and the file tree element.

#include "editor/studio_host.h"
#include "editor/window_workspace.h"

#include "editor/editor_builders.h"
#include "editor/editor_diagnostics.h"
#include "editor/quorl_editor_plugin.h"
#include "editor/editor_scene_timeline.h"
#include "editor/embedded_mcp_service.h"
#include "editor/studio/file_tree_widget.h"
#include "editor/studio/studio_hooks.h"
#include "editor/studio/studio_shell_widget.h"
#include "editor/studio_chat_pane.h"
#include "editor/studio_preview_panel.h"

#include "editor/git_window_dialog.h"
#include "editor/platform_link_dialog.h"
#include "editor/platform_toolbar_section.h"
#include "editor/window_platform_auth.h"
#include "editor/project_builds_dialog.h"
#include "editor/project_windows.h"

#include "ai_ui/chrome/chrome_surface.h"
#include "git_session/git_actions.h"
#include "git_session/git_service.h"
#include "ai_ui/keymap/keymap_controller.h"
#include "editing/toolkit_input_target.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/project_builds_actions.h"
#include "editor_core/project_service.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "engine/timer.h"
#include "project/project_files.h"
#include "project/project_manifest.h"
#include "render/components/navigator_controller.h"
#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/host_interfaces.h"
#include "base/value_fields.h"
#include "shell/key_value_storage.h"
#include "timeline/scene_timeline_session.h"
#include "vocabulary/builder_registry.h"

#include "toolkit/widgets/binding.h"

#include <QFileInfo>
#include <QUrl>

namespace quorl {

namespace {

// The git window's links leave the editor only as http or https addresses: a remote's page, a
// host's token settings. Any other scheme could make the desktop run a handler.
void openGitWindowAddress(QuorlEditorPlugin& plugin, const QString& address)
{
    // An address without a scheme, such as "example/path", yields an empty string here, so it
    // fails both comparisons below and is refused. The scheme is compared in lower case, so
    // "HTTPS" counts as "https".
    const QString scheme = QUrl(address).scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") ||
        !QuorlNavigatorController::isExternal(address)) {
        // The message leaves the address out, so a token or password embedded in a remote's
        // address does not reach the log.
        qWarning("[git] not opened: the address is no http or https address");
        return;
    }
    // The opener is an optional function of the plug-in; while it is unset, an accepted address is
    // dropped without a message.
    if (plugin.openExternalAddress)
        plugin.openExternalAddress(address);
}

// The window's preferences as the studio reads them: the renderer's storage, or memory without
// one.
class RendererStoragePrefs final : public KeyValueStorage {
public:
    // Gives a null Value for a key that the memory map does not hold, so callers must treat null
    // as "never set" and apply their own default.
    Value get(const QString& key) const override
    {
        // The hook is looked up at every call rather than kept, so a storage that is installed
        // later takes over from that moment on. From then on the memory map is no longer
        // consulted.
        if (const auto& storage = QuorlRegister::hooks().storage)
            return storage->getValue(key);
        const auto found = m_memory.find(key);
        return found == m_memory.end() ? Value() : found->second;
    }
    void setString(const QString& key, const QString& value) override { set(key, Value(value)); }
    void setBool(const QString& key, bool value) override { set(key, Value(value)); }
    void setInt(const QString& key, std::int64_t value) override { set(key, Value(value)); }
    void setDouble(const QString& key, double value) override { set(key, Value(value)); }
    // Removal is a write of a null Value: the memory map erases the key for it, while a renderer
    // storage is handed the null as it is.
    void remove(const QString& key) override { set(key, Value()); }

private:
    // The one path for all writes, which makes the same choice as get() between storage and
    // memory. The two must keep choosing alike, or a value would be written to one place and read
    // from the other.
    void set(const QString& key, const Value& value)
    {
        if (const auto& storage = QuorlRegister::hooks().storage) {
            storage->setValue(key, value);
            return;
        }
        // Nulls are not stored, so a removed key and a key that was never written look the same to
        // get().
        if (value.isNull())
            m_memory.erase(key);
        else
            m_memory[key] = value;
    }

    // Lives as long as this object and is not copied into a storage that appears later.
    std::map<QString, Value> m_memory;
};

// Holds plain UTF-16 literals so that the table below can be constexpr; studioHostParts turns them
// into QString.
struct KeymapCommandName {
    const char16_t* id;
    const char16_t* label;
};

// The key map's actions the studio runs, as quick open names them.
constexpr KeymapCommandName kStudioKeyCommands[] = {
    {u"search", u"Quick open"},
    {u"toggleMode", u"Switch between Designer and Developer"},
    {u"toggleInspector", u"Show or hide the right panel"},
    {u"toggleChat", u"Show or hide the chat"},
    {u"closeTab", u"Close the tab"},
    {u"openFolder", u"Open a folder"},
};

using ChromeLoader = std::function<Task<std::optional<QString>>(QString key)>;

// The editor's chrome document on its surface, which shows the native view while the document
// cannot be read or built.
tk::ViewPtr studioChromeSurface(const ChromeLoader& loader, const StudioChromeDocument& document,
                                const QString& language)
{
    // Copied out because the load function below runs after this call has returned, when the
    // document reference may no longer be valid.
    const QString key = document.key;
    // The surface gets two ways into the same loader: load asks for the document by its bare key,
    // importLoader passes on whatever path an import names. For the key "a" the surface's own path
    // becomes "a.quorl", though the loader is still asked for "a". Without a loader both answer
    // nullopt, which leaves the surface with the native fallback.
    return tk::make<ChromeSurface>(
        {.load = [loader, key]() -> Task<std::optional<QString>> {
             if (!loader)
                 co_return std::nullopt;
             auto loading = loader(key);
             co_return co_await std::move(loading);
         },
         .fallback = document.fallback,
         .path = key + u".quorl"_qs,
         .importLoader = [loader](QString path) -> Task<std::optional<QString>> {
             if (!loader)
                 co_return std::nullopt;
             auto loading = loader(std::move(path));
             co_return co_await std::move(loading);
         },
         .variables = {{u"language"_qs, Value(language)}},
         .onAction = document.onAction});
}

// A studio document, in the language of the interface around it.
tk::ViewPtr chromeDocumentView(const ChromeLoader& loader, StudioChromeDocument document)
{
    // The same key identifies the document to the loader and keys the view, so views of two
    // different documents carry different keys.
    const QString key = document.key;
    // Every studio document reads the interface's language as "language" ("en", "ru").
    return tk::make<tk::Builder>({.key = tk::valueKey(Value(key)),
                                  .builder = [loader, document](tk::BuildContext& context) {
        // The language is read here and not outside the builder because the lookup needs the
        // context at the place where the view sits. The loader and the document are captured by
        // copy, since the builder runs after chromeDocumentView has returned.
        return studioChromeSurface(loader, document,
                                   EditorLocalizations::of(context).localeName());
    }});
}

// One per plug-in: the services every studio shell of the window shares.
struct StudioHostParts {
    // The services point at this member with a raw pointer, so the struct must stay at one address
    // once it is wired. That is why it is created through make_shared and kept alive by the host
    // function's capture.
    RendererStoragePrefs prefs;
    std::shared_ptr<StudioShellServices> services;
    std::unique_ptr<ToolkitFrameScheduler> frames;
};

// Wires the plug-in's services into one bundle. Most entries are raw pointers into the plug-in or
// functions that capture it by reference, so the plug-in has to outlive the bundle and every shell
// using it. The builders are only a parameter: whatever a function needs from them later is
// captured by copy.
std::shared_ptr<StudioHostParts> studioHostParts(QuorlEditorPlugin& plugin,
                                                 const EditorBuilderServices& builders)
{
    auto parts = std::make_shared<StudioHostParts>();
    auto services = std::make_shared<StudioShellServices>();
    services->fileSystem = plugin.fileSystem.get();
    services->projectService = &plugin.projectService();
    services->projectState = &plugin.projectState();
    services->prefs = &parts->prefs;
    services->folderWatcher = &plugin.folderWatcher();
    // A borrowed pointer: the services take no share in the ownership, so the diagnostics object
    // must be kept alive elsewhere.
    services->diagnostics = builders.diagnostics.get();
    // The plug-in's diagnostics are asked for when a fix is requested, not now, and the issue is
    // moved on because the caller gives it up by value.
    services->fixIssue = [&plugin](QuorlIssue issue) {
        return plugin.editorDiagnostics().fixFromPanel(std::move(issue));
    };
    services->fixAllIssues = [&plugin](std::vector<QuorlIssue> issues) {
        return plugin.editorDiagnostics().fixAllFromPanel(std::move(issues));
    };
    services->analysis = builders.analysis;
    services->vocabulary = builders.builderRegistry;
    // Worked out afresh at each call, so it follows the open project. With no project it is empty;
    // with a manifest title it is that title; otherwise it is the last part of the root, so
    // "/work/demo" gives "demo".
    services->projectTitle = [&plugin] {
        const std::optional<QString> root = plugin.projectState().projectRoot();
        if (!root)
            return QString();
        // The manifest may be null while a root is already set, so it is tested before its title;
        // the folder name then stands in.
        if (const ProjectService::ManifestRef manifest = plugin.projectService().manifest().value();
            manifest && manifest->title)
            return *manifest->title;
        return QFileInfo(*root).fileName();
    };
    services->saveState = builders.saveState;
    services->saveStatus = &plugin.saveStatus;
    services->onSaveStatus = [&plugin](bool hasError, bool hasPath, bool isDirty) {
        plugin.saveStatus.report(hasError, hasPath, isDirty);
    };
    services->activatorFor = [&plugin](const QString& id) {
        return plugin.keymap().activatorFor(id);
    };
    // Asks the key map at each call; an action without a label gives an empty string rather than
    // an error.
    services->keyLabel = [&plugin](const QString& id) {
        return plugin.keymap().labelFor(id).value_or(QString());
    };
    // Takes a snapshot of the key labels: labelFor runs once per command here, whereas keyLabel
    // above asks again each time. The entries keep the order of the table, and their ids must be
    // ones the key map knows for a label to appear.
    for (const KeymapCommandName& command : kStudioKeyCommands) {
        const QString id = QString::fromUtf16(command.id);
        services->keymapCommands.push_back({QString::fromUtf16(command.label),
                                            plugin.keymap().labelFor(id).value_or(QString()), id});
    }
    services->pickFolder = [&plugin] { plugin.openProjectFromDisk(); };
    services->loadChromeMarkup = builders.loadChromeMarkup;
    services->chromeDocument = [loader = builders.loadChromeMarkup](StudioChromeDocument document) {
        return chromeDocumentView(loader, std::move(document));
    };
    services->studioActionHook = [](tk::BuildContext& context, const QString& action) {
        return studioActionHook(context, action);
    };
    // The loader is captured by copy under its own name because the builders reference must not be
    // used once this function has returned. The window functions below do the same.
    services->projectWindowAction = [&plugin, loader = builders.loadChromeMarkup](
                                        tk::BuildContext& context, const QString& action) {
        return openProjectWindow(plugin, context, action, loader);
    };
    services->inspectorBus = builders.inspectorBus;
    services->designSystem = builders.designSystem;
    services->gitSession = builders.gitSession;
    services->showGitWindow = [&plugin, loader = builders.loadChromeMarkup](
                                  tk::BuildContext& context, bool selectChanges,
                                  std::function<void(const QString&, int)> openFile) {
        GitWindowOpeners openers{
            .openFile = [openFile](const QString& path,
                                   std::optional<int> line) { openFile(path, line.value_or(0)); },
            .openUrl = [&plugin](const QString& address) { openGitWindowAddress(plugin, address); }};
        (void)showGitWindowDialog(context, loader, std::move(openers), selectChanges,
                                  plugin.gitService().session());
    };
    services->showBuildsWindow = [&plugin, loader = builders.loadChromeMarkup](
                                     tk::BuildContext& context) {
        ProjectBuildsWindowOpeners openers;
        // The dialog's answer is awaited but dropped, as this opener returns nothing; the
        // toolbar's link opener further down returns it as a bool.
        openers.link = [&plugin](tk::BuildContext& at) -> Task<> {
            auto linking = showPlatformLinkDialog(at, plugin.platformSync());
            (void)co_await std::move(linking);
        };
        (void)showProjectBuildsDialog(context, loader, plugin.projectBuilds(), std::move(openers));
    };
    // Copies showBuildsWindow, so that entry must already be assigned when this line runs; moved
    // above it, the toolbar would capture an empty function. The auth capture is a pointer to an
    // initially empty pointer: a lambda's captures are const when it is called, but the slot
    // behind the outer pointer can still be filled, and copies of the function share it.
    services->platformToolbar = [&plugin, loader = builders.loadChromeMarkup,
                                 showBuilds = services->showBuildsWindow,
                                 auth = std::make_shared<std::shared_ptr<WindowPlatformAuth>>()] {
        // The first toolbar built creates the authentication object, and later toolbars reuse it,
        // so rebuilding the toolbar does not start a second one.
        if (!*auth)
            *auth = std::make_shared<WindowPlatformAuth>(plugin.authCubit(),
                                                         plugin.platformSync().account());
        PlatformToolbarOpeners openers;
        openers.builds = showBuilds;
        openers.link = [&plugin](tk::BuildContext& at) -> Task<bool> {
            auto linking = showPlatformLinkDialog(at, plugin.platformSync());
            const std::optional<bool> linked = co_await std::move(linking);
            // A dialog that ends without an answer counts as not linked.
            co_return linked.value_or(false);
        };
        // Takes the same route as projectWindowAction, with the action fixed to the history
        // window.
        openers.history = [&plugin, loader](tk::BuildContext& at) {
            (void)openProjectWindow(plugin, at, u"studio:history"_qs, loader);
        };
        openers.cloudPublished = [&plugin](const QString& label) {
            (void)plugin.gitService().session()->onCloudPublished(label);
        };
        // Needs the plug-in's builds object and its session to exist by the time the toolbar is
        // built, since both are dereferenced without a test. The openers are moved in last, after
        // all four have been set.
        return tk::make<PlatformToolbarSection>(
            {.sync = &plugin.platformSync(),
             .auth = *auth,
             .builds = plugin.projectBuilds()->session()->controller(),
             .openers = std::move(openers)});
    };
    services->gitHeaderAction = [&plugin](const QString& action,
                                          std::function<void(bool)> openWindow,
                                          std::function<void(const QString&, int)> openFile) {
        // Built for each action, so it works on the session the git service has at that moment.
        GitSessionActions actions(plugin.gitService().session());
        GitActionCallbacks callbacks;
        callbacks.openFile = [openFile](const QString& path, std::optional<int> line) {
            openFile(path, line.value_or(0));
        };
        // The plain "open window" callback carries no argument, so it supplies false; the variant
        // below forwards the flag it is given.
        callbacks.onOpenWindow = [openWindow] { openWindow(false); };
        callbacks.onOpenWindowAt = openWindow;
        return handleGitAction(actions, action, callbacks);
    };
    services->chatPanel = [] { return makeStudioChatPane(); };
    services->previewPanel = makeStudioPreviewPanel(plugin, builders);
    services->previewEditing = plugin.windowSessions.previewEditing;
    services->toolSlots = builders.editorToolSlots;
    // A catalogue supplied by the builders wins; only without one is it derived from the project
    // root.
    services->themeCatalog =
        builders.themeCatalog ? builders.themeCatalog : themeCatalogOfProject(builders.projectRoot);
    services->fontCatalog = builders.fontCatalog;
    services->assetCatalog = builders.assetCatalog;
    services->projectFacts = &plugin.workspace().projectFacts;
    // The local pointer is empty after this move, so further entries have to be assigned above it.
    parts->services = std::move(services);
    return parts;
}

// Lets the person pick a folder for a tree placed by a screen, which decides what to do with it.
Task<> pickTreeFolder(QuorlEditorPlugin& plugin, std::function<void(const QString&)> picked)
{
    // Without a picker the task simply finishes, and the callback is not run.
    if (!plugin.pickProjectFolder)
        co_return;
    auto picking = plugin.pickProjectFolder();
    const std::optional<QString> folder = co_await std::move(picking);
    // A cancelled pick gives no folder, and the tree's root is then left alone. The callback was
    // taken by value, so it is still valid here after the wait.
    if (folder)
        picked(*folder);
}

// Moves a dragged keyframe in its file through the editor (one undoable edit of the file's
// buffer); a refusal is logged.
Task<> moveKeyframe(QuorlEditorPlugin& plugin, QString sourceFile, int line, double seconds)
{
    // The file name is a by-value parameter because the coroutine's caller may be gone before the
    // edit is answered. Only the keyframe's time is set in the edit.
    auto applying = plugin.editorDiagnostics().applyKeyframeEdit(sourceFile, line, {.at = seconds});
    const Value answer = co_await std::move(applying);
    const ValueMap* map = value_fields::mapOf(answer);
    if (const std::optional<QString> error =
            map ? value_fields::textOf(value_fields::field(*map, u"error")) : std::nullopt)
        qWarning("[timeline] the keyframe on line %d was not moved: %s", line + 1,
                 qPrintable(*error));
}

// The studio's scene timeline: the window's clock and caches under the preview of a motion
// configuration, keyframe moves written through the editor, and the film export's cancel.
void installTimelineHooks(QuorlEditorPlugin& plugin, const EditorBuilderServices& builders)
{
    // The slots are shared state outside this plug-in's objects, and the functions stored in them
    // refer to the plug-in, so they must not be called after it is gone.
    StudioHookSlots& hooks = StudioHookSlots::current();
    auto registry = builders.builderRegistry;
    hooks.sceneTimelinePanel = [&plugin, registry](std::shared_ptr<CodeEditorModel> model,
                                                   SceneTimelineCallbacks callbacks,
                                                   std::optional<int> selectedLine) -> tk::ViewPtr {
        // The timeline needs a code model to work on; without one the hook returns a null view.
        if (!model)
            return nullptr;
        ProjectService& project = plugin.projectService();
        // The motion check and the entry path are handed over as functions, so they see the
        // manifest and configuration of the moment they are called. The registry, the selected
        // line and the language are read once, as the panel is built, and change only with a new
        // panel.
        return tk::make<EditorSceneTimeline>(
            {.model = std::move(model),
             .session = &plugin.sceneTimeline(),
             .isMotion = [&project] { return isMotionConfiguration(project.selectedConfiguration()); },
             .motionChanges = {&project.manifest(), &project.selectedConfigurationName()},
             .entryPath = [&project]() -> std::optional<QString> {
                 // Both the manifest and the root are tested because both are dereferenced below;
                 // a project that is not loaded yet has no entry path.
                 const ProjectService::ManifestRef manifest = project.manifest().value();
                 if (!manifest || !project.projectRoot())
                     return std::nullopt;
                 // The entry depends on the selected configuration, not on the manifest alone. A
                 // failed lookup becomes nullopt, so its error text ends here.
                 Result<QString> entry = resolveEntryDocument(*project.projectRoot(), *manifest,
                                                              project.selectedConfiguration());
                 return entry ? std::optional<QString>(*entry) : std::nullopt;
             },
             .registry = registry ? registry() : nullptr,
             .selectedLine = selectedLine,
             .onSelect = std::move(callbacks.select),
             .onMoveKeyframe = std::move(callbacks.moveKeyframe),
             .onStopRender = std::move(callbacks.stopRender),
             .onShowProblems = std::move(callbacks.showProblems),
             .russian = plugin.editorLanguage() == u"ru"});
    };
    // Started without waiting for the result: the hook returns at once, and moveKeyframe logs a
    // refusal itself.
    hooks.keyframeEdit = [&plugin](const QString& sourceFile, int line, double seconds) {
        (void)moveKeyframe(plugin, sourceFile, line, seconds);
    };
    // Read when pressed: the tool service may start after the studio.
    hooks.cancelExport = [&plugin] {
        if (plugin.mcpService)
            plugin.mcpService->cancelExport();
    };
}

} // namespace

// Builds the shared parts once and installs the timeline hooks as a side effect; the returned
// function then only makes shells. Its capture keeps the parts alive, so the preferences and
// services last as long as the host function does.
AiStudioHost makeStudioHost(QuorlEditorPlugin& plugin, const EditorBuilderServices& builders)
{
    std::shared_ptr<StudioHostParts> parts = studioHostParts(plugin, builders);
    installTimelineHooks(plugin, builders);
    return [parts](const std::optional<QString>& order) -> tk::ViewPtr {
        // The key is the same whatever the pane order, so a changed order reaches the shell as
        // data and not as a shell with another identity.
        return tk::make<StudioShellWidget>({.key = tk::valueKey(Value(u"studio:shell"_qs)),
                                            .services = parts->services,
                                            .paneOrder = order});
    };
}

void showStudioOnceRouted(QuorlEditorPlugin& plugin)
{
    // With a route hook already present, the studio opens within this call and no timer is
    // created.
    if (QuorlNavigatorController::hasRouteHook()) {
        plugin.showStudio();
        return;
    }
    // Asked every 50 ms for ten seconds at most; the plug-in outlives its engine's timers.
    constexpr int kTries = 200;
    // The callback holds a copy of this pointer, which keeps the timer alive after the function
    // returns. The counter is shared for a similar reason: the lambda is not mutable, so it could
    // not change a captured int.
    auto timer = std::make_shared<Timer>();
    auto tries = std::make_shared<int>(0);
    *timer = Timer::periodic(Duration::fromMilliseconds(50), [&plugin, timer, tries] {
        const bool routed = QuorlNavigatorController::hasRouteHook();
        // A routed tick does not touch the counter. Otherwise ticks 1 to 199 return here, and tick
        // 200 makes the comparison 200 < 200 false, so it falls through to the warning: 200 times
        // 50 ms is the ten seconds.
        if (!routed && ++*tries < kTries)
            return;
        if (routed)
            plugin.showStudio();
        else
            qWarning("[studio] the editor's screens did not route; the studio stays closed");
        // Breaks the timer's hold on itself.
        std::shared_ptr<Timer> self = timer;
        // Cancelling may release this very closure together with its captured pointer; the local
        // copy keeps the Timer valid until the call has returned.
        self->cancel();
    });
}

FileTreeViewFactory makeStudioFileTree(QuorlEditorPlugin& plugin, const EditorBuilderServices&)
{
    // One scheduler slot shared by all trees this factory makes. A std::function must be copyable
    // and a unique_ptr is not, hence the shared pointer around it.
    auto frames = std::make_shared<std::unique_ptr<ToolkitFrameScheduler>>();
    return [&plugin, frames](FileTreeViewConfig config) -> tk::ViewPtr {
        // The toolkit's binding of this engine lives as long as the plug-in's windows.
        if (!*frames)
            *frames = std::make_unique<ToolkitFrameScheduler>(tk::Binding::current());
        // Stays empty when the screen gave no onRootPicked, so the tree is not handed a picker
        // whose result nobody would receive.
        std::function<void()> pickFolder;
        if (config.onRootPicked) {
            // The callback is copied out of the configuration now, because the configuration is
            // moved into the widget below.
            pickFolder = [&plugin, picked = config.onRootPicked] {
                (void)pickTreeFolder(plugin, picked);
            };
        }
        // The scheduler is passed as a raw pointer owned by the factory's closure, so the factory
        // must outlive the trees it has made.
        return tk::make<FileTreeWidget>({.config = std::move(config),
                                         .fileSystem = plugin.fileSystem.get(),
                                         .projectService = &plugin.projectService(),
                                         .frames = frames->get(),
                                         .projectState = &plugin.projectState(),
                                         .unsavedFiles = {},
                                         .pickFolder = std::move(pickFolder)});
    };
}

} // namespace quorl
