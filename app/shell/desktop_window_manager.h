#pragma once

// The desktop's project windows: DesktopProjectWindowManager talks to the platform thread over the
// window channel "quorl_editor_plugin/window": "createWindow" (argument: the window argument;
// answers the new window's id, the window hidden), "showWindow" (argument: that id), and
// "raiseWindow", "maximizeWindow" and "closeWindow" for the current window, sent without
// arguments. A window plug-in that does not implement a method makes the call complete silently;
// any other failure reaches the caller as an error.
//
// Engine thread only.

#include "editor_core/project_window_manager.h"

namespace quorl {

class DesktopProjectWindowManager final : public ProjectWindowManager {
public:
    // `leaveOwner`: makes the window leave the machine's owner service before it closes; none
    // when the window has no owner link.
    explicit DesktopProjectWindowManager(std::optional<QString> windowProjectPath,
                                         std::function<Task<>()> leaveOwner = {})
        : m_windowProjectPath(std::move(windowProjectPath))
        , m_leaveOwner(std::move(leaveOwner))
    {}

    [[nodiscard]] std::optional<QString> windowProjectPath() const override
    {
        return m_windowProjectPath;
    }
    [[nodiscard]] bool canOpenWindows() const override { return true; }
    // The empty path opens nothing. Does not ask whether another window holds the project.
    [[nodiscard]] Task<Result<void>> openProjectWindow(QString path) override;
    [[nodiscard]] Task<Result<void>> openNewWindow() override;
    [[nodiscard]] Task<Result<void>> raiseCurrentWindow() override;
    [[nodiscard]] Task<Result<void>> maximizeCurrentWindow() override;
    // Leaves the owner service first (a link already gone changes nothing), then closes.
    [[nodiscard]] Task<Result<void>> closeCurrentWindow() override;

private:
    [[nodiscard]] static Task<Result<void>> openWindow(QString windowArgument);

    std::optional<QString> m_windowProjectPath;
    std::function<Task<>()> m_leaveOwner;
};

} // namespace quorl
