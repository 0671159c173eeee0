#pragma once

// The studio's elements for one window. registerAiUiBuilders makes the window's AiShellController
// (over the key map, the project lists and the window's key-value storage, or an in-memory one),
// keeps the shell's listeners told of every change of the project history, installs the
// window-wide shell action entry (studioActionHook) and adds the elements "AiAppShell",
// "NavData", "SidebarData", "TopbarData", "ChromeData" and "CommandPaletteData", the sample
// screens and their data elements (sample_screen_elements.h) (and, with screen services, the
// home, projects and templates screens and their data elements, studio_screen_elements.h) to the
// renderer's register, after the editor's own.
//
// The "AiAppShell" element builds the studio shell around its child with the current route and
// full-screen flag of the routed view it stands in ("/home" outside any).
//
// Engine thread only; the registration lives as long as the value returned.

#include "ai_ui/data/studio_shell_data.h"
#include "ai_ui/screens/product_data.h"
#include "ai_ui/screens/studio_screen_services.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/ai_shell_services.h"

#include "async/subscription.h"

#include <functional>
#include <memory>

namespace tk {
class BuildContext;
}

namespace quorl {

class KeymapController;
class QuorlStorageInterface;

struct AiUiRegistration {
    std::shared_ptr<KeymapController> keymap{};
    std::shared_ptr<QuorlStorageInterface> storage{};
    AiShellController::ProjectsSource recentProjects{};
    AiShellController::ProjectsSource knownProjects{};
    // Notifies when the recent projects change; none: the shell is told only at its own changes.
    ChangeNotifier* projectHistory = nullptr;
    std::shared_ptr<PlatformAuthCubit> auth{};
    std::shared_ptr<PlatformWorkspaceController> workspaces{};
    std::shared_ptr<PlatformBillingController> billing{};
    std::shared_ptr<NotificationsController> notifications{};
    std::shared_ptr<HomeConversationController> home{};
    ChromeMarkupLoader chromeLoader{};
    ChromeStringLoader chromeStrings{};
    std::function<void(const QString& path)> openProject{};
    std::function<void()> openFromDisk{};
    // What the home, projects and templates screens use besides the shell's services (which
    // the registration fills in); none: those screens are not registered.
    std::shared_ptr<StudioScreenServices> screens{};
};

struct AiUiRegistered {
    std::shared_ptr<AiShellController> shell;
    std::shared_ptr<const AiShellServices> services;
    Subscription recents;
};

[[nodiscard]] AiUiRegistered registerAiUiBuilders(AiUiRegistration registration);

// The window-wide shell action entry (the shell's action table with a palette opener that does
// nothing), for the project window's top bar; answers false before the studio was registered.
[[nodiscard]] bool studioActionHook(tk::BuildContext& context, const QString& action);

} // namespace quorl
