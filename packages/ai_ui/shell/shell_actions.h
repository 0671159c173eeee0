#pragma once

// The studio's action strings and navigation destinations. handleShellAction is the one routing
// function for studio-wide strings ("open-palette", "toggle-theme", "set-theme:" + mode, the key
// map's "keymap:..." strings, "switch:" + account key, "notification:" + id,
// "notifications:read-all", "home-session:" + id, "account:" + word); the sidebar's own strings
// go through handleSidebarAction first. Navigation goes to the window's router through the
// navigator's route hook.
//
// Engine thread only.

#include <QString>

#include <functional>
#include <vector>

namespace tk {
class BuildContext;
}

namespace quorl {

class AiShellController;
class HomeConversationController;
class NotificationsController;
class PlatformAuthCubit;
class PlatformWorkspaceController;

// Navigates the window's router to the route.
void navigateStudio(const QString& route);

struct ShellActionContext {
    tk::BuildContext& context;
    PlatformAuthCubit& auth;
    AiShellController& shell;
    std::function<void()> openPalette;
    NotificationsController& notifications;
};

// Answers whether it handled the string; one it does not handle travels on to the next action
// scope ("home-session:" + id navigates home and still travels on, to the home screen).
[[nodiscard]] bool handleShellAction(const ShellActionContext& on, const QString& action);

struct SidebarActionContext {
    tk::BuildContext& context;
    PlatformAuthCubit& auth;
    PlatformWorkspaceController& workspaces;
    HomeConversationController& home;
};

// "home-session-new", "workspace:" + id, "sign-in" and "workspaces-retry"; anything else (the
// "navigate:" + route of the destinations among them) is left to the scopes above.
[[nodiscard]] bool handleSidebarAction(const SidebarActionContext& on, const QString& action);

struct NavDestination {
    QString route;
    QString icon;
    QString labelKey;
    QString english;
    QString russian;
    int badge = 0;
};

// The destinations the sidebar shows, in order: home, projects (badged with the number of recent
// projects), templates, publications.
[[nodiscard]] std::vector<NavDestination> navDestinationsFor(AiShellController& shell);

// Whether a destination is the active one for the route: the same route, or one below it.
[[nodiscard]] bool isNavActive(const QString& currentRoute, const QString& destination);

} // namespace quorl
