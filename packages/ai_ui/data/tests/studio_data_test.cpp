// The studio's data elements in real documents: the palette's rows and selection, the shell
// documents' navigation and theme data.

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/data/ai_ui_builders.h"
#include "ai_ui/data/command_palette_data.h"
#include "ai_ui/data/studio_shell_data.h"
#include "ai_ui/shell/command_palette_controller.h"
#include "ai_ui/shell/command_palette_view.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/shell/notifications_controller.h"
#include "ai_ui/shell/platform_account.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "render/scope_views.h"

#include "render/element_register.h"

#include "toolkit/material/theme.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

#include <QFile>

namespace quorl::testing {
namespace {

// Reads a document from the editor's own UI folder, so the tests run on the real file and not on a
// copy. A path that cannot be opened gives an empty string instead of an error, and the mistake
// then shows up as absent texts in the test that asked for it.
QString shippedDocument(const char* path)
{
    // QUORL_EDITOR_UI_DIR has to expand to a string literal, because it is joined to "/quorl/" at
    // compile time. Paths are therefore given from below that folder, as in "chrome/topbar.quorl".
    QFile file(QStringLiteral(QUORL_EDITOR_UI_DIR "/quorl/") + QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString paletteDocument()
{
    return shippedDocument("chrome/components/command_palette.quorl");
}

// Fixture that mounts the palette document with a live controller. The data builder takes no
// arguments, so the controller reaches the document through CommandPaletteScope, and a test can
// drive it directly and read the result back with shownTexts().
class PaletteDocumentTest : public ::testing::Test {
protected:
    PaletteDocumentTest()
    {
        // The register is a process-wide singleton, while gtest makes a new fixture for each test,
        // so this runs again before each one. The builder holds nothing of the fixture; what
        // differs between tests comes in through the scope.
        QuorlRegister::instance().addAllBuilders({std::make_shared<CommandPaletteDataBuilder>()});
    }

    // Reads `palette` at the moment of the call, so a test that wants another catalogue must
    // replace the pointer first. `variables` are handed to the document by name, which is how a
    // test sets `language` to "ru".
    void show(const QString& document, std::vector<std::pair<QString, Value>> variables = {})
    {
        tester.pumpView(tk::make<tk::AppRoot>(
            {.child = tk::make<CommandPaletteScope>(
                 {.controller = palette,
                  // A new document is a new surface.
                  .child = tk::make<ChromeSurface>(
                      {.key = tk::valueKey(Value(document)),
                       .load = [document]() -> Task<std::optional<QString>> { co_return document; },
                       .fallback =
                           [](tk::BuildContext&) {
                               // A marker word: finding "native" among the shown texts means the
                               // surface gave up on the document and drew its fallback.
                               return tk::make<tk::Text>({.data = u"native"_qs});
                           },
                       .path = u"chrome/components/command_palette.quorl"_qs,
                       .variables = std::move(variables),
                       .onAction =
                           [this](const QString& action) {
                               return handlePaletteAction(action, *palette,
                                                          [this] { closed = true; });
                           }})})}));
        settle();
    }

    // A few frames: the focused query field's caret keeps asking for more.
    void settle()
    {
        // Five frames of 16 ms move the clock on by 80 ms. The number is fixed because waiting
        // until no more frames are asked for would not end while the caret blinks.
        for (int i = 0; i < 5; ++i)
            tester.pump(Duration::fromMilliseconds(16));
    }

    // Lists what is painted, one entry for each RichText, in the finder's order. A view without a
    // text adds an empty string, so positions in the list still match the elements found.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
            texts << element->view().shownText().value_or(QString());
        return texts;
    }

    tk::ViewTester tester;
    QStringList calls;
    bool closed = false;
    // The default catalogue has one recent project, "shop", and no known project. The callbacks
    // capture the fixture, so this controller must not be used after it.
    std::shared_ptr<CommandPaletteController> palette = std::make_shared<CommandPaletteController>(
        paletteCatalogue(false, {{u"/p/shop"_qs, u"shop"_qs, 0}}, {},
                         {.close = [this] { calls << u"close"_qs; },
                          .goToRoute = [this](const QString& route) { calls << route; },
                          .openProject = [this](const QString& path) { calls << path; },
                          .openFromDisk = {}}));
};

// Checks both ends of the chain: the texts prove that the document drew fixed rows and project
// rows, and the controller tells the number of rows and the selection before any key is pressed.
TEST_F(PaletteDocumentTest, TheDocumentListsEveryRowAndSelectsTheFirst)
{
    show(paletteDocument());
    const QStringList texts = shownTexts();
    EXPECT_TRUE(texts.contains(u"Home"_qs)) << texts.join(u" | "_qs).toStdString();
    EXPECT_TRUE(texts.contains(u"shop"_qs));
    // With no search typed the whole catalogue is shown: the one recent project and nine further
    // rows from paletteCatalogue. Adding or dropping a row there changes this number.
    EXPECT_EQ(palette->shown().size(), 10u);
    EXPECT_EQ(palette->selected(), 0);
}

// Checks each caption twice, as present in Russian and as absent in English, since a document
// translated only in part would pass the first check for the captions it does translate. The
// search at the end covers the notice that shows only when no row is left.
TEST_F(PaletteDocumentTest, TheDocumentSpeaksRussian)
{
    // A recent and a known project, so that every group's caption shows.
    palette = std::make_shared<CommandPaletteController>(paletteCatalogue(
        true, {{u"/p/shop"_qs, u"shop"_qs, 0}}, {{u"/p/site"_qs, u"site"_qs, 0}}, {}));
    show(paletteDocument(), {{u"language"_qs, Value(u"ru"_qs)}});
    QStringList texts = shownTexts();
    // Joined once, so that a failed check prints everything that was on screen.
    const std::string all = texts.join(u" | "_qs).toStdString();
    EXPECT_FALSE(texts.contains(u"native"_qs));
    EXPECT_TRUE(texts.contains(u"Главная"_qs)) << all;
    for (const QString& text :
         {u"Поиск экранов, действий и проектов…"_qs, u"Перейти"_qs, u"Действие"_qs, u"Недавний"_qs,
          u"Проект"_qs, u"↑↓ — выбрать, ↩ — открыть, Esc — закрыть"_qs})
        EXPECT_TRUE(texts.contains(text)) << text.toStdString() << " in " << all;
    // The English counterparts of the six texts above, in the same order.
    for (const QString& text :
         {u"Search screens, actions and projects…"_qs, u"Go to"_qs, u"Action"_qs, u"Recent"_qs,
          u"Project"_qs, u"↑↓ to move, ↩ to open, Esc to close"_qs})
        EXPECT_FALSE(texts.contains(text)) << text.toStdString();

    // The search goes straight to the controller and not through the query field, so the document
    // has to follow a change it did not cause itself. "zzz" matches no row, which brings up the
    // notice.
    palette->search(u"zzz"_qs);
    tester.pump(Duration::fromMilliseconds(16));
    // shownTexts() returns a snapshot, so it has to be taken again after the search.
    texts = shownTexts();
    EXPECT_TRUE(texts.contains(u"Ничего не подходит"_qs)) << texts.join(u" | "_qs).toStdString();
    EXPECT_FALSE(texts.contains(u"Nothing matches"_qs));
}

// An account whose state the test writes by hand. Signing in, out or over does nothing, and
// writing `current` tells no listener, so it has to be set before the document is shown. Despite
// the name it starts with a default AccountState, which the Russian test uses as a guest.
class SignedInAccount final : public PlatformAuthCubit {
public:
    AccountState state() const override { return current; }
    QStringList storedAccountKeys() const override { return keys; }
    void signIn(tk::BuildContext&, bool) override {}
    void addAccount(tk::BuildContext&) override {}
    void signOut() override {}
    void switchAccount(const QString&) override {}
    AccountState current;
    QStringList keys;
};

// The shell documents' data elements over a document that shows what they publish.
class ShellDataTest : public ::testing::Test {
protected:
    ShellDataTest()
    {
        // The recent projects are given as a callback that reads `recents` when asked, so a test
        // can fill the vector after the fixture is built.
        services->shell = std::make_shared<AiShellController>(
            nullptr, nullptr,
            AiShellController::Sources{.recentProjects = [this] { return recents; },
                                       .knownProjects = {},
                                       .systemIsDark = {}});
        services->auth = auth;
        services->notifications = std::make_shared<NotificationsController>();
        // The builders share the one services object filled in above. They are registered anew for
        // each test, so the documents see this test's account, shell and notifications.
        QuorlRegister::instance().addAllBuilders(
            {std::make_shared<NavDataBuilder>(services),
             std::make_shared<TopbarDataBuilder>(services),
             std::make_shared<ChromeDataBuilder>(
                 [this](QString path) -> Task<std::optional<QString>> {
                     // QHash::value gives an empty string for an unknown path, so an asset that
                     // was never inserted arrives as present but empty text and not as an absent
                     // optional.
                     co_return assets.value(path);
                 })});
    }

    // The document on a page of a Material app, where its menus open.
    void show(const QString& document, const QString& route = u"/home"_qs,
              std::vector<std::pair<QString, Value>> variables = {})
    {
        // The route is supplied by a scope around the surface, so a document can be shown as if
        // the studio stood on any screen, without real navigation.
        const tk::ViewPtr surface = tk::make<RoutePathScope>(
            {.path = route,
             // A new document is a new surface.
             .child = tk::make<ChromeSurface>(
                 {.key = tk::valueKey(Value(document)),
                  .load = [document]() -> Task<std::optional<QString>> { co_return document; },
                  .fallback =
                      [](tk::BuildContext&) { return tk::make<tk::Text>({.data = u"native"_qs}); },
                  .path = u"chrome/test.quorl"_qs,
                  .variables = std::move(variables),
                  .onAction =
                      [this](const QString& action) {
                          // Actions are only recorded and reported as handled. Nothing navigates
                          // or changes, so a test can compare the whole list with what it expects.
                          actions << action;
                          return true;
                      }})});
        auto page = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [surface](tk::BuildContext&, const tk::AnimationPtr&) { return surface; }});
        // The key joins route and document because one test shows the same document on two routes.
        // With the document alone the key would not change, and the Navigator could keep the page
        // made for the first route.
        tester.pumpView(tk::make<tk::MaterialApp>(
            {.home = tk::make<tk::Navigator>(
                 {.key = tk::valueKey(Value(route + document)), .initialRoutes = {page}})}));
        tester.pumpAndSettle();
    }

    // Some tests compare the entire list or pick an entry by position, so here the order of the
    // texts matters as well as their presence.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
            texts << element->view().shownText().value_or(QString());
        return texts;
    }

    tk::ViewTester tester;
    QStringList actions;
    std::vector<RecentProjectInfo> recents;
    QHash<QString, QString> assets;
    std::shared_ptr<SignedInAccount> auth = std::make_shared<SignedInAccount>();
    std::shared_ptr<AiShellServices> services = std::make_shared<AiShellServices>();
};

// The document prints one line for each navigation item: label, a star if active, badge and
// action. With one recent project the badge of Projects is 1 and the others are 0.
TEST_F(ShellDataTest, NavDataFollowsTheRoutedScreenAndTheRecents)
{
    recents.push_back({u"/p/a"_qs, u"a"_qs, 0});
    const QString document =
        u"NavData items:@items count:@count\n  Column\n    Repeat values:$items\n"
        "      @Macros id:itemBuilder index:0\n"
        "        Text {items[index].label + (items[index].active ? ' *' : '') + ' ' + "
        "items[index].badge + ' ' + items[index].action}\n"_qs;
    // A path below a screen still belongs to it: "/projects/x" marks Projects with the star.
    show(document, u"/projects/x"_qs);
    EXPECT_EQ(shownTexts(),
              (QStringList{u"Home 0 navigate:/home"_qs, u"Projects * 1 navigate:/projects"_qs,
                           u"Templates 0 navigate:/templates"_qs,
                           u"Publications 0 navigate:/publications"_qs}));
    // "/projectsx" begins with the same letters but is another path, so Projects loses its star.
    // Matching by plain prefix would wrongly keep it.
    show(document, u"/projectsx"_qs);
    EXPECT_EQ(shownTexts().at(1), u"Projects 1 navigate:/projects");
}

TEST_F(ShellDataTest, TopbarDataPublishesTheAccountTheThemeAndTheNotifications)
{
    // The account key is the account, a space and the server's address. The document is expected
    // to show only the host as the place. An account that must sign in again is published as
    // "expired" but still counts as signed in.
    auth->current = {.status = AccountStatus::needsReauth,
                     .account = u"ann.lee@example.com"_qs,
                     .accountKey = u"ann.lee@example.com https://own.example"_qs};
    // The second key is expected at accounts[0], so the current account does not lead the list of
    // accounts to switch to.
    auth->keys = {u"ann.lee@example.com https://own.example"_qs, u"bo@example.com"_qs};
    // The third argument is what comes back in the action: "s1" gives "notification:s1".
    services->notifications->post(u"home-session:s1"_qs, u"shop"_qs, u"s1"_qs, u"Done"_qs);
    show(u"TopbarData user:@user accounts:@accounts unread:@unread themeMode:@themeMode "
         "themes:@themes notifications:@notifications\n"
         "  Column\n"
         "    Text {user.status + ' ' + user.initials + ' ' + user.signedIn + ' ' + user.place}\n"
         "    Text {accounts[0].email + ' ' + accounts[0].action}\n"
         "    Text {'' + unread + ' ' + notifications[0].action + ' ' + "
         "notifications[0].minutesAgo}\n"
         "    Text {themeMode + ' ' + themes[1].action + ' ' + themes[1].current}\n"_qs);
    // The initials are AN, the first two letters of the name, not one letter from each side of the
    // dot. The notification was posted just now, so its age is 0 minutes. The theme mode is "dark"
    // without having been set here.
    EXPECT_EQ(
        shownTexts(),
        (QStringList{u"expired AN true own.example"_qs, u"bo@example.com switch:bo@example.com"_qs,
                     u"1 notification:s1 0"_qs, u"dark set-theme:dark true"_qs}));
    // Only the controller changes and the document is not shown again, so the new text proves that
    // the data element listens to the shell.
    services->shell->setThemeMode(u"light"_qs);
    tester.pumpAndSettle();
    EXPECT_EQ(shownTexts().at(3), u"light set-theme:dark false");
}

// Follows a notification from post to action: the button opens a menu, the menu shows a heading
// and a detail line for each entry, and tapping a heading sends that entry's action.
TEST_F(ShellDataTest, TheTopBarsMenuListsEachNotificationAndOpensTheOneChosen)
{
    services->notifications->post(u"home-session:s1"_qs, u"A shop"_qs, u"s1"_qs, u"Done"_qs);
    // This one has an empty first argument, so the menu also has to list a notification that names
    // no session.
    services->notifications->post({}, u"No project folder at /gone."_qs, u"n2"_qs,
                                  u"The project did not open"_qs);
    show(shippedDocument("chrome/topbar.quorl"));
    // The dot belongs to the label while something is unread. With nothing posted the label stands
    // without it, as the Russian test finds.
    tester.tap(tk::Finder::byPaintedText(u"● Notifications"_qs));
    tester.pumpAndSettle();
    const QStringList texts = shownTexts();
    for (const QString& expected : {u"Mark all read"_qs, u"● The project did not open"_qs,
                                    u"No project folder at /gone."_qs, u"● Done"_qs, u"A shop"_qs})
        EXPECT_TRUE(texts.contains(expected))
            << expected.toStdString() << " in " << texts.join(u" | "_qs).toStdString();
    tester.tap(tk::Finder::byPaintedText(u"● Done"_qs));
    tester.pumpAndSettle();
    // The whole list is compared, so this also shows that opening the menu sends no action of its
    // own.
    EXPECT_EQ(actions, QStringList{u"notification:s1"_qs});
}

TEST_F(ShellDataTest, TheSidebarAndTheTopBarSpeakRussian)
{
    // The sidebar's builder is added here because the fixture registers only the navigation, top
    // bar and asset builders.
    QuorlRegister::instance().addAllBuilders({std::make_shared<SidebarDataBuilder>(services)});
    const std::vector<std::pair<QString, Value>> russian = {{u"language"_qs, Value(u"ru"_qs)}};

    // Signed out: the sidebar offers the sign-in where the workspace switcher stands.
    show(shippedDocument("chrome/sidebar.quorl"), u"/home"_qs, russian);
    QStringList texts = shownTexts();
    EXPECT_FALSE(texts.contains(u"native"_qs));
    for (const QString& text : {u"Войти"_qs, u"+  Новый проект"_qs, u"Помощь"_qs, u"Настройки"_qs})
        EXPECT_TRUE(texts.contains(text))
            << text.toStdString() << " in " << texts.join(u" | "_qs).toStdString();
    for (const QString& text : {u"Sign in"_qs, u"+  New project"_qs, u"Help"_qs, u"Settings"_qs})
        EXPECT_FALSE(texts.contains(text)) << text.toStdString();

    show(shippedDocument("chrome/topbar.quorl"), u"/home"_qs, russian);
    texts = shownTexts();
    EXPECT_FALSE(texts.contains(u"native"_qs));
    EXPECT_TRUE(texts.contains(u"Поиск…"_qs)) << texts.join(u" | "_qs).toStdString();
    EXPECT_TRUE(texts.contains(u"Уведомления"_qs));
    EXPECT_FALSE(texts.contains(u"Search…"_qs));
    EXPECT_FALSE(texts.contains(u"Notifications"_qs));

    // Nothing was posted in this test, so the menu opens on its empty notice.
    tester.tap(tk::Finder::byPaintedText(u"Уведомления"_qs));
    tester.pumpAndSettle();
    EXPECT_TRUE(shownTexts().contains(u"Нет уведомлений"_qs))
        << shownTexts().join(u" | "_qs).toStdString();
    EXPECT_FALSE(shownTexts().contains(u"No notifications"_qs));
    // The menu has to be closed before the next tap, which is meant for the account button in the
    // bar beneath it.
    tester.sendKey(tk::LogicalKeyboardKey::escape);
    tester.pumpAndSettle();

    // The account menu of a guest.
    tester.tap(tk::Finder::byPaintedText(u"?"_qs));
    tester.pumpAndSettle();
    texts = shownTexts();
    // The sign-in and settings entries were also in the sidebar, but the top bar is now shown
    // alone, so here they can only come from the bar and its open menu.
    for (const QString& text :
         {u"Гость"_qs, u"Войти"_qs, u"Зарегистрироваться"_qs, u"Настройки"_qs})
        EXPECT_TRUE(texts.contains(text))
            << text.toStdString() << " in " << texts.join(u" | "_qs).toStdString();
    for (const QString& text : {u"Guest"_qs, u"Sign in"_qs, u"Register"_qs, u"Settings"_qs})
        EXPECT_FALSE(texts.contains(text)) << text.toStdString();
}

// Separates three outcomes: a list gives its length, an object gives data with a count of 0, and
// text that does not decode gives null data with a count of 0.
TEST_F(ShellDataTest, ChromeDataDecodesItsAssetOrPublishesNothing)
{
    assets.insert(u"data/list.json"_qs, u"[1, 2, 3]"_qs);
    assets.insert(u"data/object.json"_qs, u"{\"a\": 1}"_qs);
    assets.insert(u"data/blank.json"_qs, u"   "_qs);
    assets.insert(u"data/broken.json"_qs, u"{nope"_qs);
    const struct {
        const char16_t* src;
        const char16_t* shown;
    } cases[] = {
        {u"data/list.json", u"3"},         {u"data/object.json", u"0"},
        {u"data/blank.json", u"0 none"},   {u"data/broken.json", u"0 none"},
        {u"data/missing.json", u"0 none"}, {u"", u"0 none"},
    };
    // Each source makes a different document text and so a different key, which mounts a new
    // surface and loads the asset afresh on each turn.
    for (const auto& c : cases) {
        // The count alone cannot tell an object from a failed decode, as both give 0. The added "
        // none" for null data does: "0" for the object, "0 none" for broken text.
        show(
            u"ChromeData src:'"_qs + QString::fromUtf16(c.src) +
            u"' data:@data count:@count\n  Text {'' + count + (data == null ? ' none' : '')}\n"_qs);
        EXPECT_EQ(shownTexts(), QStringList{QString::fromUtf16(c.shown)})
            << QString::fromUtf16(c.src).toStdString();
    }
}

TEST(AiUiRegistrationTest, TheWindowWideActionEntryRunsTheShellTableOnceRegistered)
{
    tk::ViewTester tester;
    // An empty box is enough: the test needs a mounted element only for the BuildContext that the
    // action entry takes.
    tester.pumpView(tk::make<tk::SizedBox>({.key = tk::valueKey(Value(u"here"_qs))}));
    tk::BuildContext& context = *tester.element(tk::Finder::byKey(Value(u"here"_qs)));
    // Holds only while nothing in this process has registered the studio yet. The same call with
    // the same text succeeds after registerAiUiBuilders below.
    EXPECT_FALSE(studioActionHook(context, u"set-theme:light"_qs));

    ChangeNotifier history;
    int recents = 0;
    AiUiRegistered studio =
        registerAiUiBuilders({.recentProjects =
                                  [&] {
                                      ++recents;
                                      return std::vector<RecentProjectInfo>{};
                                  },
                              .projectHistory = &history,
                              .auth = std::make_shared<SignedInAccount>(),
                              .notifications = std::make_shared<NotificationsController>()});
    EXPECT_TRUE(QuorlRegister::instance().getBuilder(u"AiAppShell"_qs));
    EXPECT_TRUE(QuorlRegister::instance().getBuilder(u"CommandPaletteData"_qs));
    EXPECT_TRUE(studioActionHook(context, u"set-theme:light"_qs));
    // The return value says only that the action was taken; the theme mode shows that it reached
    // the shell.
    EXPECT_EQ(studio.shell->themeMode(), u"light");
    // The project window's top bar has no palette: the entry takes the string and does nothing.
    EXPECT_TRUE(studioActionHook(context, u"open-palette"_qs));
    // Being registered does not make the entry accept everything: a navigation action is turned
    // down, so the caller learns that it was not handled.
    EXPECT_FALSE(studioActionHook(context, u"navigate:/home"_qs));

    int told = 0;
    Subscription listening = studio.shell->addListener([&] { ++told; });
    // A change in the project history must be passed on by the shell to its own listeners, once
    // for each notice: `told` goes from 0 to 1.
    history.notifyListeners();
    EXPECT_EQ(told, 1);
}

} // namespace
} // namespace quorl::testing
