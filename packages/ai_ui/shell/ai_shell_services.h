#pragma once

// What the studio shell and its parts are made with: the window's state holders, the platform
// account, workspace and billing controllers, the reader of the editor's chrome documents and
// the project callbacks. The studio's element registration fills it once per window.
//
// Engine thread only.

#include "async/task.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AiShellController;
class HomeConversationController;
class NotificationsController;
class PlatformAuthCubit;
class PlatformBillingController;
class PlatformWorkspaceController;

// The text of a chrome document by its key without extension ("chrome/sidebar"), or none.
using ChromeMarkupLoader = std::function<Task<std::optional<QString>>(QString key)>;

struct AiShellServices {
    std::shared_ptr<AiShellController> shell{};
    std::shared_ptr<PlatformAuthCubit> auth{};
    std::shared_ptr<NotificationsController> notifications{};
    std::shared_ptr<PlatformWorkspaceController> workspaces{};
    std::shared_ptr<PlatformBillingController> billing{};
    std::shared_ptr<HomeConversationController> home{};
    ChromeMarkupLoader chromeLoader{};
    // Opens a project folder from the studio.
    std::function<void(const QString& path)> openProject{};
    // Lets the person pick a project folder and opens it.
    std::function<void()> openFromDisk{};
};

} // namespace quorl
