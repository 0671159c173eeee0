/*
 * Turns the action strings of the studio's chrome into calls on the theme, account, notification,
 * workspace and home controllers, and supplies the routes the sidebar lists. Strings with an
 * argument are matched by prefix and cut with mid(), so each offset must equal the length of its
 * prefix. A true result stops the string here; false leaves it to the next scope.
 */
#include "ai_ui/shell/shell_actions.h"

#include "ai_ui/keymap/keymap_actions.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/shell/notifications_controller.h"
#include "ai_ui/shell/platform_account.h"

#include "render/components/navigator_controller.h"

namespace quorl {

void navigateStudio(const QString& route)
{
    QuorlNavigatorController::showRoute(route);
}

bool handleShellAction(const ShellActionContext& on, const QString& action)
{
    if (action == u"open-palette") {
        if (on.openPalette)
            on.openPalette();
        return true;
    }
    if (action == u"toggle-theme") {
        on.shell.toggleTheme();
        return true;
    }
    if (action.startsWith(u"set-theme:")) {
        on.shell.setThemeMode(action.mid(10));
        return true;
    }
    if (action.startsWith(u"keymap:"))
        return handleKeymapAction(action, on.shell.keymap());
    if (action.startsWith(u"switch:")) {
        const QString key = action.mid(7);
        // A bare "switch:" names no account, so it is swallowed as handled and the session stays
        // as it was.
        if (!key.isEmpty())
            on.auth.switchAccount(key);
        return true;
    }
    if (action.startsWith(u"notification:")) {
        const QString id = action.mid(13);
        const AppNotification* found = on.notifications.find(id);
        // The action is copied out before markRead, so nothing reads through found once the
        // notifications have changed. An unknown id gives an empty action.
        const QString inner = found ? found->action : QString();
        on.notifications.markRead(id);
        // The stored action is routed like any other string and its own answer is returned:
        // "account:settings" opens /settings and gives true, while a "home-session:" action gives
        // false and travels on.
        return inner.isEmpty() ? true : handleShellAction(on, inner);
    }
    if (action == u"notifications:read-all") {
        on.notifications.markAllRead();
        return true;
    }
    if (action.startsWith(u"home-session:")) {
        navigateStudio(u"/home"_qs);
        return false;
    }
    if (action.startsWith(u"account:")) {
        const QString word = action.mid(8);
        if (word == u"profile" || word == u"settings")
            navigateStudio(u"/settings"_qs);
        else if (word == u"signin" || word == u"reauth")
            on.auth.signIn(on.context, false);
        else if (word == u"signup")
            on.auth.signIn(on.context, true);
        else if (word == u"add")
            on.auth.addAccount(on.context);
        else if (word == u"signout")
            on.auth.signOut();
        // A word that matches no branch above still counts as handled and goes no further.
        return true;
    }
    return false;
}

bool handleSidebarAction(const SidebarActionContext& on, const QString& action)
{
    if (action == u"home-session-new") {
        on.home.close();
        return true;
    }
    if (action.startsWith(u"workspace:")) {
        on.workspaces.select(action.mid(10));
        return true;
    }
    if (action == u"sign-in") {
        on.auth.signIn(on.context, false);
        return true;
    }
    if (action == u"workspaces-retry") {
        on.workspaces.load();
        return true;
    }
    return false;
}

std::vector<NavDestination> navDestinationsFor(AiShellController& shell)
{
    // "/brand-kits" and "/version-history" are destinations of their own but not shown.
    return {
        {u"/home"_qs, u"house"_qs, u"navHome"_qs, u"Home"_qs, u"Главная"_qs, 0},
        {u"/projects"_qs, u"folder"_qs, u"navProjects"_qs, u"Projects"_qs, u"Проекты"_qs,
         shell.recentProjectCount()},
        {u"/templates"_qs, u"layout_template"_qs, u"navTemplates"_qs, u"Templates"_qs,
         u"Шаблоны"_qs, 0},
        {u"/publications"_qs, u"globe"_qs, u"navPublications"_qs, u"Publications"_qs,
         u"Публикации"_qs, 0},
    };
}

bool isNavActive(const QString& currentRoute, const QString& destination)
{
    // The character after the prefix must be a slash: "/projects/42" lights "/projects", but
    // "/projects-old" does not. The size check comes before the index, which would otherwise run
    // past the end.
    return currentRoute == destination ||
           (currentRoute.startsWith(destination) && currentRoute.size() > destination.size() &&
            currentRoute[destination.size()] == u'/');
}

} // namespace quorl
