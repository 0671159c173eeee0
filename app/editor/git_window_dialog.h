#pragma once

// The git window: a modal dialog over the studio that shows the editor's markup screen
// "chrome/git/window" (GitData reads the session, its "git:" actions come back to
// handleGitAction), or a small native screen with the session's state when that document
// cannot be shown. It opens at normal size (980 × 640 inside a margin of 40) and the screen's
// "git:window" action maximises it to the screen less 32 (margin 16); the flag lives in the
// session and is reset at every opening.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"

#include "async/task.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class GitSession;

struct GitWindowOpeners {
    // Opens a project-relative path in the code editor, at a line when above 0.
    std::function<void(const QString& path, std::optional<int> line)> openFile{};
    // Opens an http or https address with the desktop's handler.
    std::function<void(const QString& url)> openUrl{};
};

// Completes when the dialog has closed.
Task<> showGitWindowDialog(tk::BuildContext& context, ChromeMarkupLoader loader,
                           GitWindowOpeners openers, bool selectChanges,
                           std::shared_ptr<GitSession> session);

// The native screen shown when the markup screen cannot be: the title, the session's state and
// branch, and a close button ("Project versions" or "Версии проекта").
[[nodiscard]] tk::ViewPtr gitWindowFallback(tk::BuildContext& context, const GitSession& session,
                                            std::function<void()> close);

} // namespace quorl
