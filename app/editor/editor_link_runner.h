#pragma once

// Runs an editor command (open a project folder, open an empty window, start a new project, pick
// a project folder) in this window or a new one, for a link, a menu entry, a second launch or a
// control inside the window. What it needs of the window comes in as functions, so that it holds
// no window state of its own:
//
//   command        source    action
//   OpenProject    any       openProjectLink(path)
//   NewWindow      any       the window manager's openNewWindow()
//   NewProject     window    goHome()
//   NewProject     system    goHome() when this window shows no project, else a new window
//                            (goHome() where windows cannot be opened)
//   PickProject    any       pickProjectFolder(); none: nothing more; then openProjectLink(folder)
//                            for the system, openFromProduct(folder) (not awaited) for the window
//
// Made by the editor plug-in on first use; engine thread only.

#include "async/task.h"
#include "editor_core/editor_link_command.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class ProjectWindowManager;

// Who asked: the system (a link, a menu, a launch) or a control inside this window.
enum class CommandSource { system, window };

// Where an open-project link is served.
enum class OpenProjectDisposition { here, newWindow, focusOnly };

// No project here: here; the same project: focusOnly; another one: a new window when windows can
// be opened, else here.
[[nodiscard]] OpenProjectDisposition decideOpenProject(bool canOpenWindows,
                                                       const std::optional<QString>& currentPath,
                                                       const QString& requestedPath);

class EditorLinkRunner {
public:
    struct Functions {
        std::function<std::shared_ptr<ProjectWindowManager>()> windowManager{};
        std::function<std::optional<QString>()> currentProjectPath{};
        std::function<Task<>(QString path)> openProjectLink{};
        // Opens a folder the person picked (for the system); openProjectLink when not set.
        std::function<Task<>(QString path)> openPickedFolder{};
        std::function<void(QString path)> openFromProduct{};
        std::function<Task<std::optional<QString>>()> pickProjectFolder{};
        std::function<void()> goHome{};
    };

    explicit EditorLinkRunner(Functions functions)
        : m_functions(std::move(functions))
    {}

    // Whether this window shows a project.
    [[nodiscard]] bool busy() const;

    [[nodiscard]] Task<> run(EditorLinkCommand command, CommandSource source);

private:
    [[nodiscard]] Task<> openNewWindow();
    [[nodiscard]] Task<> pickProject(CommandSource source);

    Functions m_functions;
};

} // namespace quorl
