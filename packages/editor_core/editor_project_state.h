#pragma once

// Which project this editor window has open, and the editor's view state of it.
//
// Switching the project goes through setProjectRoot: it asks the admission check (the
// one-window-per-project gate), loads the new project's ".quorl/state.json" and then tells the
// followers (the project service, the file tree, the tabs, the preview) the new path. The view
// state is written one second after the last change, whole and atomically; a change still
// waiting when the window switches projects is written for the old project first. The project's
// recent files (RecentFiles) are read with the view state.
//
// A damaged state.json never keeps a project from opening: its state starts fresh (logged). A
// project folder that cannot hold a ".quorl" folder opens with its view state in memory only,
// and so does a folder that no longer exists (it is not created again).
//
// One per editor window, owned by the editor plug-in; used on the window's engine thread.
// Publishes `ready`, `projectPath` and the stream of opened project paths.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/stream.h"
#include "async/task.h"
#include "common/app_logger.h"
#include "editor_core/editor_view_state.h"
#include "editor_core/recent_files.h"
#include "engine/timer.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class EditorFileSystem;
class ProjectHistory;

enum class RememberProject { No, Yes };

class EditorProjectState : private LoggerMixin {
public:
    // Asks whether this window may open the project folder at the path.
    using ProjectAdmission = std::function<Task<bool>(QString path)>;
    // Gives back an admission whose switch did not complete (it failed or a later one overtook
    // it).
    using AdmissionRelease = std::function<void(const QString& path)>;

    EditorProjectState(EditorFileSystem& fileSystem, ProjectHistory& projectHistory);
    ~EditorProjectState() override;
    EditorProjectState(const EditorProjectState&) = delete;
    EditorProjectState& operator=(const EditorProjectState&) = delete;

    // Installed by the editor plug-in at start-up; none by default.
    void setProjectAdmission(ProjectAdmission admission, AdmissionRelease release = {});

    // --- The open project

    // Absolute path of the open project; set as soon as a switch begins.
    [[nodiscard]] const std::optional<QString>& projectRoot() const { return m_projectRoot; }
    // False while a switch loads the new project's state. The mutable forms are for adding
    // listeners; only this object sets the values.
    [[nodiscard]] const ValueNotifier<bool>& ready() const { return m_ready; }
    [[nodiscard]] ValueNotifier<bool>& ready() { return m_ready; }
    // The open project's path, set once its state is loaded.
    [[nodiscard]] const ValueNotifier<std::optional<QString>>& projectPath() const
    {
        return m_projectPath;
    }
    [[nodiscard]] ValueNotifier<std::optional<QString>>& projectPath() { return m_projectPath; }
    // Calls `listener` with each newly opened project path; a listener that subscribes while a
    // project is open hears that project's path first.
    [[nodiscard]] Subscription listenProjectPath(std::function<void(const QString&)> listener);

    // Switches the window to the project at `path` and returns whether it did. With
    // RememberProject::Yes, a different project must pass the admission check first, and the
    // project is recorded in (or, when its folder is gone, removed from) the project history.
    [[nodiscard]] Task<bool> setProjectRoot(QString path,
                                            RememberProject remember = RememberProject::Yes);

    // --- The view state

    [[nodiscard]] EditorViewState& view() { return m_view; }
    [[nodiscard]] const EditorViewState& view() const { return m_view; }
    // The files the code editor showed in the open project, loaded with the view state.
    [[nodiscard]] RecentFiles& recentFiles() { return m_recentFiles; }
    [[nodiscard]] const RecentFiles& recentFiles() const { return m_recentFiles; }
    // Whether state.json may be written; cleared by a failure to write it until the next switch.
    [[nodiscard]] bool canPersist() const { return m_canPersist; }

    // Reads the open project's state.json into view(), or resets it when there is none.
    [[nodiscard]] Task<> load();
    // Writes the view state one second after the last call.
    void scheduleSave();
    // Writes the view state now.
    [[nodiscard]] Task<> saveNow();
    // Cancels a waiting save (without writing) and closes the project path stream.
    void dispose();

    // The state.json text of a newly created project whose entry document is `entry`
    // (project-relative): the root and the entry's folder expanded, the entry open and selected,
    // and the preview on the configuration with the device that suits `kind`.
    [[nodiscard]] static QString initialStateJson(const QString& kind,
                                                  const std::optional<QString>& configurationName,
                                                  const QString& entry);
    // root/.quorl/state.json
    [[nodiscard]] static QString stateFilePath(const QString& root);

private:
    [[nodiscard]] Task<> loadFor(std::uint64_t generation);
    [[nodiscard]] Task<> save();
    // Whether no later switch has begun since `generation`.
    [[nodiscard]] bool isCurrent(std::uint64_t generation) const;

    EditorFileSystem& m_fileSystem;
    ProjectHistory& m_projectHistory;
    ProjectAdmission m_projectAdmission;
    AdmissionRelease m_admissionRelease;
    std::optional<QString> m_projectRoot;
    EditorViewState m_view;
    RecentFiles m_recentFiles;
    bool m_canPersist = true;
    ValueNotifier<bool> m_ready{false};
    ValueNotifier<std::optional<QString>> m_projectPath;
    StreamController<QString> m_projectPathChanges;
    Timer m_saveTimer;
    // Counts setProjectRoot calls: a call still waiting for its admission when a later one
    // arrives gives way to it.
    std::uint64_t m_requestGeneration = 0;
    // Counts switches that began: a switch that a later one overtook stops where it is, and a
    // load or a failed save for an earlier project never lands in a later one's state.
    std::uint64_t m_switchGeneration = 0;
    // Ends with the object: its coroutines await through it.
    LifetimeToken m_lifetime;
};

} // namespace quorl
