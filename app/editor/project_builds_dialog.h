#pragma once

// The builds window: a modal dialog over the studio that shows the editor's markup screen
// "chrome/project_builds" (ProjectBuildsData reads the window's builds session, its "builds:"
// actions come back to handleProjectBuildsAction), or the native two-pane dialog
// (project_builds_native_dialog.h) when that document cannot be shown. It opens at normal size (960 × 640 inside a margin
// of 40) and "builds:window" maximises it to the screen less 32 (margin 16); the flag lives in
// the session and is reset at every opening. An artifact that does not download shows a toast.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"

#include "async/task.h"

#include "toolkit/widgets/component.h"

#include <functional>
#include <memory>

namespace quorl {

class ProjectBuildsOperations;

struct ProjectBuildsWindowOpeners {
    // Opens the platform link dialog; completes when it closed.
    std::function<Task<>(tk::BuildContext& context)> link{};
    // Opens the billing settings (after the window closed); none: nothing more happens.
    std::function<void()> plans{};
};

// Completes when the dialog has closed.
Task<> showProjectBuildsDialog(tk::BuildContext& context, ChromeMarkupLoader loader,
                               std::shared_ptr<ProjectBuildsOperations> operations,
                               ProjectBuildsWindowOpeners openers);

} // namespace quorl
