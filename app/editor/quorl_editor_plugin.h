#pragma once

// The editor's plug-in object of one engine (one per editor window, and one in a preview guest):
// it owns the window's editor services and is where the editor's code finds them. The entry point
// sets the window manager and the launch command before the plug-ins start; initialize() links
// the window to the machine's owner, sets the window's title and registers the window's shutdown
// steps. Services below "Made at first use" come into being at their first read.
//
// One per engine (an engine slot; instance()); never replaced, destroyed with the engine. Engine
// thread only.

#include "editor/editor_shutdown.h"
#include "editor/editor_window_services.h"
#include "editor/machine_owner_link.h"

#include "async/lifetime.h"
#include "editor_core/editor_link_command.h"
#include "editor_core/project_window_manager.h"
#include "plugin_manager/plugin_interfaces.h"
#include "project/named_entries.h"

#include <memory>
#include <optional>

namespace quorl {

class EditorFileSystem;
class EditorProjectState;
class FolderWatcher;
class ProjectHistory;
class ProjectService;

class QuorlEditorPlugin final : public PluginManagerInterface {
public:
    // The current engine's plug-in, made at the first call (without registering it).
    [[nodiscard]] static QuorlEditorPlugin& instance();
    [[nodiscard]] static std::shared_ptr<QuorlEditorPlugin> shared();
    // Registers the instance with the engine's plug-in manager.
    static void registerWith();

    QuorlEditorPlugin();
    ~QuorlEditorPlugin() override;

    // Links the window to the owner, sets the title and registers the shutdown; a preview guest
    // skips all three.
    [[nodiscard]] Task<Result<void>> initialize() override;

    // ---- Set by the entry point
    // A manager that does nothing until the entry point sets the window's own.
    std::shared_ptr<ProjectWindowManager> windowManager =
        std::make_shared<NoopProjectWindowManager>();
    // What the launch arguments asked for.
    std::optional<EditorLinkCommand> launchCommand;

    // ---- Made with the plug-in
    std::shared_ptr<EditorFileSystem> fileSystem;
    EditorSaveStatus saveStatus;
    EditorWindowTitle windowTitle;
    StoreNotice storeNotice;
    ValueNotifier<std::optional<ModelsProblem>> modelsProblem;
    NamedEntries<QString> localeSources;
    std::optional<QString> defaultLocale;
    bool cleanupStarted = false;

    // ---- Made at first use
    [[nodiscard]] ProjectHistory& projectHistory();
    [[nodiscard]] EditorProjectState& projectState();
    [[nodiscard]] ProjectService& projectService();
    [[nodiscard]] ResidentWatch& resident();
    // The preferences over the renderer's storage; none without one.
    [[nodiscard]] std::optional<EditorAppPrefs> preferences() const;

    // ---- The owner
    // None in a preview guest, in a test run, or before initialize().
    [[nodiscard]] MachineOwnerLink* ownerLink() const { return m_ownerLink.get(); }
    // How the link starts an owner when none runs; none: the window cannot start one.
    std::function<Task<Result<void>>()> startOwner;
    // Takes the link, clears it and closes it; nothing without one.
    [[nodiscard]] Task<> leaveMachineOwner();
    // "this window has no machine owner" without a link.
    [[nodiscard]] Task<QString> describeOwner();

    // Refreshes the project's string files ("data/strings") and its default locale.
    [[nodiscard]] Task<> refreshLocaleSources();

    // The window's seven shutdown steps over its services.
    [[nodiscard]] EditorShutdownActions shutdownActions();

private:
    void onOwnerState();

    std::unique_ptr<FolderWatcher> m_watcher;
    std::unique_ptr<ProjectHistory> m_projectHistory;
    std::unique_ptr<EditorProjectState> m_projectState;
    std::unique_ptr<ProjectService> m_projectService;
    std::unique_ptr<ResidentWatch> m_resident;
    std::unique_ptr<MachineOwnerLink> m_ownerLink;
    Subscription m_ownerState;
    LifetimeToken m_lifetime;
};

} // namespace quorl
