// The shell's action table, the sidebar's, the navigation destinations and the initials.

#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/shell/notifications_controller.h"
#include "ai_ui/shell/shell_actions.h"
#include "ai_ui/shell/studio_frame_parts.h"
#include "ai_ui/tests/studio_fakes.h"

#include "ai_ui/keymap/keymap_controller.h"

#include "render/components/navigator_controller.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Each test gets a new fixture with an empty route log, a recording account fake and real shell
// and notification controllers. An action's effect is read from `auth.calls`, `routes`,
// `paletteOpened` or the controllers, apart from the handled flag that `run` returns.
class ShellActionsTest : public ::testing::Test {
protected:
    ShellActionsTest()
    {
        // The keyed box is there to give the tests an element. `context()` looks it up by this
        // key, so it has to be pumped before the first `run()`.
        tester.pumpView(tk::make<tk::SizedBox>({.key = tk::valueKey(Value(u"here"_qs))}));
        // The hook keeps `this` and logs the target, dropping the second argument. The returned
        // installation has to be kept, because the destructor needs it to clear the hook.
        m_route = QuorlNavigatorController::installRouteHook(
            [this](const QString& target, const Value&) { routes << target; });
    }
    // This body runs before the members are destroyed, so the hook is gone while `routes` still
    // exists. Left installed, it would write into a dead fixture on the next navigation.
    ~ShellActionsTest() override { QuorlNavigatorController::clearRouteHook(m_route); }

    // The lookup result is dereferenced directly, so the tree must still hold the keyed box when
    // this is called.
    tk::BuildContext& context() { return *tester.element(tk::Finder::byKey(Value(u"here"_qs))); }

    // Gives back the table's handled flag alone. False does not mean that nothing happened:
    // `home-session:s1` navigates to /home and still returns false.
    bool run(const QString& action)
    {
        return handleShellAction({.context = context(),
                                  .auth = auth,
                                  .shell = shell,
                                  .openPalette = [this] { ++paletteOpened; },
                                  .notifications = notifications},
                                 action);
    }

    tk::ViewTester tester;
    FakeAuth auth;
    // With no storage and empty sources the mode starts as dark, which the theme steps below count
    // on.
    AiShellController shell{
        nullptr, nullptr, {.recentProjects = {}, .knownProjects = {}, .systemIsDark = {}}};
    NotificationsController notifications;
    QStringList routes;
    int paletteOpened = 0;

private:
    QuorlNavigatorController::HookInstallation m_route = 0;
};

TEST_F(ShellActionsTest, TableRowsAnswerAndAct)
{
    // A nullptr column means that an empty log is expected, not that the check is skipped. An
    // unknown `account:` verb is taken without effect, while `navigate:/projects` is refused
    // without a recorded route. The `switch:` row keeps everything after its first colon, so the
    // colon in https stays part of the key.
    const struct {
        const char16_t* action;
        bool handled;
        const char16_t* authCall; // nullptr: none
        const char16_t* route;    // nullptr: none
    } cases[] = {
        {u"account:signin", true, u"signIn", nullptr},
        {u"account:reauth", true, u"signIn", nullptr},
        {u"account:signup", true, u"signIn register", nullptr},
        {u"account:add", true, u"addAccount", nullptr},
        {u"account:signout", true, u"signOut", nullptr},
        {u"account:profile", true, nullptr, u"/settings"},
        {u"account:settings", true, nullptr, u"/settings"},
        {u"account:xyz", true, nullptr, nullptr},
        {u"switch:a@b.c https://own.example", true, u"switch a@b.c https://own.example", nullptr},
        {u"switch:", true, nullptr, nullptr},
        {u"home-session:s1", false, nullptr, u"/home"},
        {u"navigate:/projects", false, nullptr, nullptr},
        {u"something", false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // The rows share one fixture, so both logs are emptied first; otherwise a call from an
        // earlier row would show up in this one.
        auth.calls.clear();
        routes.clear();
        const QString action = QString::fromUtf16(c.action);
        EXPECT_EQ(run(action), c.handled) << action.toStdString();
        // The whole list is compared, so a second, unexpected call fails the row just as a missing
        // one does.
        EXPECT_EQ(auth.calls,
                  c.authCall ? QStringList{QString::fromUtf16(c.authCall)} : QStringList{})
            << action.toStdString();
        EXPECT_EQ(routes, c.route ? QStringList{QString::fromUtf16(c.route)} : QStringList{})
            << action.toStdString();
    }
}

TEST_F(ShellActionsTest, ThemeAndPaletteAndKeymapRows)
{
    EXPECT_TRUE(run(u"open-palette"_qs));
    EXPECT_EQ(paletteOpened, 1);
    EXPECT_EQ(shell.themeMode(), u"dark");
    // An unknown mode is still reported as handled, but the mode stays dark.
    EXPECT_TRUE(run(u"set-theme:PURPLE"_qs));
    EXPECT_EQ(shell.themeMode(), u"dark");
    EXPECT_TRUE(run(u"toggle-theme"_qs));
    EXPECT_EQ(shell.themeMode(), u"light");
    EXPECT_TRUE(run(u"set-theme:system"_qs));
    EXPECT_EQ(shell.themeMode(), u"system");

    // Whatever follows the second colon is the id being captured, here `palette`.
    EXPECT_TRUE(run(u"keymap:capture:palette"_qs));
    EXPECT_EQ(shell.keymap().capturing(), u"palette");
    EXPECT_TRUE(run(u"keymap:cancel"_qs));
    EXPECT_EQ(shell.keymap().capturing(), u"");
    // An unknown `keymap:` verb is refused, unlike an unknown `account:` verb, which is taken and
    // ignored.
    EXPECT_FALSE(run(u"keymap:unknown"_qs));
}

TEST_F(ShellActionsTest, OpeningANotificationMarksItReadAndRunsItsAction)
{
    // The arguments run action, body, id, title. The id `s1` is what `notification:s1` looks up,
    // and the first argument is the action that opening it runs.
    notifications.post(u"home-session:s1"_qs, u"body"_qs, u"s1"_qs, u"Done"_qs);
    notifications.post({}, u"plain"_qs, u"n2"_qs, u"Other"_qs);
    // The false comes from the notification's own action: `home-session:s1` returns false in the
    // table too, after routing to /home.
    EXPECT_FALSE(run(u"notification:s1"_qs));
    EXPECT_EQ(routes, QStringList{u"/home"_qs});
    EXPECT_TRUE(notifications.find(u"s1"_qs)->read);

    // This one was posted with an empty action, so there is nothing to pass on and the result is
    // true.
    EXPECT_TRUE(run(u"notification:n2"_qs));
    EXPECT_TRUE(notifications.find(u"n2"_qs)->read);

    int changes = 0;
    // The listener is added after the earlier posts and reads, so `changes` counts just what the
    // unknown id causes.
    Subscription listening = notifications.addListener([&] { ++changes; });
    EXPECT_TRUE(run(u"notification:unknown"_qs));
    EXPECT_EQ(changes, 0);
    // Both earlier notifications are read by now, so a new one is needed for read-all to have
    // something to mark.
    notifications.post({}, u"new"_qs, u"n3"_qs, u"New"_qs);
    EXPECT_TRUE(run(u"notifications:read-all"_qs));
    EXPECT_EQ(notifications.unread(), 0);
}

TEST_F(ShellActionsTest, SidebarRowsLeaveNavigationToTheScopesAbove)
{
    FakeWorkspaces workspaces;
    HomeConversationController home;
    // A conversation is opened first, so that `home-session-new` has an id to clear.
    home.open(u"s1"_qs, u"prompt"_qs);
    const SidebarActionContext on{
        .context = context(), .auth = auth, .workspaces = workspaces, .home = home};
    EXPECT_TRUE(handleSidebarAction(on, u"home-session-new"_qs));
    EXPECT_FALSE(home.id());
    EXPECT_TRUE(handleSidebarAction(on, u"workspace:w1"_qs));
    EXPECT_TRUE(handleSidebarAction(on, u"workspaces-retry"_qs));
    EXPECT_TRUE(handleSidebarAction(on, u"sign-in"_qs));
    // A navigation action comes back unhandled and leaves no call behind, so an enclosing scope
    // can still take it.
    EXPECT_FALSE(handleSidebarAction(on, u"navigate:/projects"_qs));
    // The order counts as well: the workspace row gives `select w1`, and the retry row then gives
    // `load`.
    EXPECT_EQ(workspaces.calls, (QStringList{u"select w1"_qs, u"load"_qs}));
    EXPECT_EQ(auth.calls, QStringList{u"signIn"_qs});
}

TEST(NavDestinationsTest, ActiveRuleAndBadges)
{
    std::vector<RecentProjectInfo> recents;
    // The source captures `recents` by reference, so a later push is seen by the next call without
    // telling the shell.
    AiShellController shell(
        nullptr, nullptr,
        {.recentProjects = [&] { return recents; }, .knownProjects = {}, .systemIsDark = {}});
    std::vector<NavDestination> destinations = navDestinationsFor(shell);
    // An assertion rather than an expectation, because the next lines index up to element 3.
    ASSERT_EQ(destinations.size(), 4u);
    EXPECT_EQ(destinations[3].route, u"/publications");
    EXPECT_EQ(destinations[1].badge, 0);
    recents.push_back({u"/p/a"_qs, u"a"_qs, 0});
    // The badge is worked out when the list is built. The `destinations` made earlier keep 0, so a
    // new list is asked for.
    EXPECT_EQ(navDestinationsFor(shell)[1].badge, 1);

    EXPECT_TRUE(isNavActive(u"/projects"_qs, u"/projects"_qs));
    EXPECT_TRUE(isNavActive(u"/projects/x"_qs, u"/projects"_qs));
    // A route counts as below another only at a slash: /projects/x is under /projects, while
    // /projectsx merely begins with the same letters.
    EXPECT_FALSE(isNavActive(u"/projectsx"_qs, u"/projects"_qs));
    EXPECT_FALSE(isNavActive(u"/home"_qs, u"/projects"_qs));
}

TEST(InitialsTest, LettersOfTheLocalPart)
{
    // The expected values fit taking the first two letters before the @, skipping what does not
    // count as a letter. So `ann.lee` gives AN and not AL, `j.doe` gives JD across the dot, and
    // `a1` has one letter to give. Cyrillic counts but é is passed over, so `éa` gives A. With no
    // letter left the result is a question mark.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"ann.lee@example.com", u"AN"},
        {u"a1@example.com", u"A"},
        {u"123-4@x.y", u"?"},
        {u"иван@почта.рф", u"ИВ"},
        {u"x", u"X"},
        {u"", u"?"},
        {u"j.doe", u"JD"},
        {u"@example.com", u"?"},
        {u"éa@x", u"A"},
    };
    for (const auto& [email, initials] : cases)
        EXPECT_EQ(initialsOf(QString::fromUtf16(email)), QString::fromUtf16(initials));
    EXPECT_EQ(AccountState{}.initials(), u"?");
    EXPECT_EQ(accountLabelOf(u"a@b.c"_qs), u"a@b.c");
    // For an account on its own server the label drops the scheme and the closing slash but keeps
    // the port.
    EXPECT_EQ(accountLabelOf(u"a@b.c https://own.example:8443/"_qs), u"a@b.c · own.example:8443");
}

TEST(MessageAvatarTest, AgentLabelsComeFromTheBrandElseTheRole)
{
    const AgentBrand brand{u"Cl"_qs, tk::Color(0xFFD97757)};
    // The first two rows share a role, which shows that a brand wins over it. `gateway` gives Gw
    // and not Ga, so a label is not simply the role's first two letters. An unknown role and no
    // role both end at AI.
    const struct {
        std::optional<AgentBrand> brand;
        std::optional<QString> role;
        const char16_t* label;
    } cases[] = {
        {brand, u"brain"_qs, u"Cl"},          {std::nullopt, u"brain"_qs, u"Br"},
        {std::nullopt, u"hands"_qs, u"Ha"},   {std::nullopt, u"vision"_qs, u"Vi"},
        {std::nullopt, u"gateway"_qs, u"Gw"}, {std::nullopt, u"poet"_qs, u"AI"},
        {std::nullopt, std::nullopt, u"AI"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(agentAvatarLabel(c.brand, c.role), QString::fromUtf16(c.label));
}

} // namespace
} // namespace quorl::testing
