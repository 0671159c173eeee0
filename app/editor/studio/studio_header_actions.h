#pragma once

// Where the studio header's actions go. The header screen's actions go first to the git window
// actions, then to the project windows, then to the header router (modes and the "studio:" windows), then to the studio action
// hook when one is installed; an action none of them takes is not handled. The chat pane's mode
// strip goes to the header router only.
//
// StudioHeaderActionHandler is the shell's handler of the header router's actions: the modes
// switch the shell controller's mode; a "studio:" window that this build does not have yet shows
// a toast that names it.
//
// Engine thread only.

#include <QString>

#include <functional>

namespace quorl {

class EditorShellController;

struct StudioHeaderRoutes {
    // Answers whether it took the action; none until the git windows exist.
    std::function<bool(const QString& action)> gitWindowActions;
    // The project windows ("studio:history", "studio:export"); answers whether it took the
    // action; none: the header router's toast names them.
    std::function<bool(const QString& action)> projectWindowActions;
    // The shell's handler of the header router's actions.
    std::function<void(const QString& action)> headerAction;
    // The window-wide studio action hook; none when not installed.
    std::function<bool(const QString& action)> studioActionHook;
};

[[nodiscard]] bool routeStudioHeaderAction(const QString& action, const StudioHeaderRoutes& routes);
[[nodiscard]] bool
routeStudioModeStripAction(const QString& action,
                           const std::function<void(const QString&)>& headerAction);

class StudioHeaderActionHandler {
public:
    using ShowToast = std::function<void(const QString& message)>;

    StudioHeaderActionHandler(EditorShellController& shell, ShowToast showToast);

    void operator()(const QString& action) const;

private:
    EditorShellController& m_shell;
    ShowToast m_showToast;
};

} // namespace quorl
