// The studio shell on screen: native sidebar and top bar when their documents are missing, the
// active destination, full-screen routes, the palette on its key binding, and key capture.

#include "ai_ui/keymap/keymap_controller.h"
#include "ai_ui/shell/ai_app_shell.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/command_palette_view.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/shell/notifications_controller.h"
#include "ai_ui/tests/studio_fakes.h"

#include "design_tokens/quorl_editor_theme.h"
#include "toolkit/widgets/binding.h"

#include "testing/support/log_capture.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/material/theme.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Fixture that mounts the shell in a 1200 by 800 tester. Its controllers and services live as long
// as one test, so state set through them, such as a rebound key, carries over from one show() to
// the next within that test. Tests judge the shell by the text on screen, the document keys it
// asked for, its log messages and the controllers' own state.
class AiAppShellTest : public ::testing::Test {
protected:
    AiAppShellTest()
    {
        services->shell = shell;
        services->auth = auth;
        services->notifications = std::make_shared<NotificationsController>();
        services->workspaces = std::make_shared<FakeWorkspaces>();
        services->home = std::make_shared<HomeConversationController>();
        // Records every key before answering. QHash::value gives a null string for an unknown key,
        // so the optional is engaged but its text is empty. The recorded keys also serve as the
        // sign that the palette opened, since opening it asks for its document.
        services->chromeLoader = [this](QString key) -> Task<std::optional<QString>> {
            asked << key;
            co_return documents.value(key);
        };
    }
    // Mounts the shell at a route and settles it. Without a screen of its own a test gets the text
    // "the screen" to look for.
    void show(const QString& route, bool fullscreen = false, tk::ViewPtr screen = nullptr)
    {
        const tk::ViewPtr shellView = tk::make<AiAppShell>(
            {.route = route,
             .fullscreen = fullscreen,
             .services = services,
             .screen = screen ? screen : tk::make<tk::Text>({.data = u"the screen"_qs})});
        auto page = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [shellView](tk::BuildContext&, const tk::AnimationPtr&) {
                return shellView;
            }});
        // A new navigator for each route, as the router gives each screen a page of its own.
        tester.pumpView(tk::make<tk::MaterialApp>(
                            {.home = tk::make<tk::Navigator>(
                                 {.key = tk::valueKey(Value(route)), .initialRoutes = {page}})}),
                        tk::Size{1200, 800});
        tester.pumpAndSettle();
    }

    // True for one match or many, wherever it stands, so it can't tell the sidebar from the top
    // bar.
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }

    // Returns what sendKey reported, kept from before the settling. The settling lets whatever the
    // key started finish, so callers can look at asked or the keymap straight after.
    bool pressControl(char16_t letter)
    {
        const bool handled =
            tester.sendKey(tk::LogicalKeyboardKey::letter(letter), 0, tk::kControlModifier);
        tester.pumpAndSettle();
        return handled;
    }

    tk::ViewTester tester;
    // The lambdas capture only this and read their members when called. That matters for recents,
    // which is declared further down and does not exist yet while this initializer runs.
    std::shared_ptr<AiShellController> shell = std::make_shared<AiShellController>(
        nullptr, nullptr,
        AiShellController::Sources{
            .recentProjects = [this] { return recents; },
            .knownProjects = {},
            .systemIsDark =
                [this] {
                    return tester.binding().platformSettings().platformBrightness ==
                           tk::Brightness::dark;
                }});
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    std::shared_ptr<AiShellServices> services = std::make_shared<AiShellServices>();
    // Document text by key. No test here fills it, so every load comes back empty.
    QHash<QString, QString> documents;
    // Mounting the shell adds keys too, so tests clear this just before the key press they want to
    // judge.
    QStringList asked;
    std::vector<RecentProjectInfo> recents;
    // Declared last, so that it is made after the other members and ends before them: it hears
    // the test, not the making and ending of the tester.
    LogCapture chromeLog{u"chrome"_qs};
};

TEST_F(AiAppShellTest, MissingDocumentsShowTheNativeSidebarAndTopBar)
{
    show(u"/home"_qs);
    EXPECT_TRUE(shows(u"the screen"_qs));
    for (const char16_t* text : {u"Home", u"Projects", u"Templates", u"Publications", u"Help",
                                 u"Settings", u"New project", u"Search…", u"Ctrl+K", u"Sign in"})
        EXPECT_TRUE(shows(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
    EXPECT_FALSE(shows(u"Brand Kits"_qs));
    // The Russian text says that the document is empty or not found and the native screen is
    // shown. The list is searched for a whole entry, so any change of wording or punctuation in
    // the log breaks this.
    EXPECT_TRUE(chromeLog.messages().contains(
        u"chrome/sidebar.quorl: пуст или не найден — показан нативный экран"_qs))
        << chromeLog.messages().join(u'\n').toStdString();
    EXPECT_TRUE(chromeLog.messages().contains(
        u"chrome/topbar.quorl: пуст или не найден — показан нативный экран"_qs));
}

TEST_F(AiAppShellTest, AFullScreenRouteShowsTheScreenAloneAndThePaletteStillOpens)
{
    show(u"/home"_qs, true);
    EXPECT_TRUE(shows(u"the screen"_qs));
    // "Projects" is a sidebar entry in the ordinary layout, so its absence shows that the sidebar
    // is gone.
    EXPECT_FALSE(shows(u"Projects"_qs));
    asked.clear();
    EXPECT_TRUE(pressControl(u'k'));
    EXPECT_TRUE(asked.contains(u"chrome/components/command_palette"_qs));
}

TEST_F(AiAppShellTest, ThePaletteFollowsItsBindingAndCaptureTakesTheKeys)
{
    show(u"/home"_qs);
    // A false result means the binding was accepted. "mod" stands for Control here: "mod+l"
    // appears as "Ctrl+L" below.
    ASSERT_FALSE(shell->keymap().assign(u"palette"_qs, u"mod+l"_qs, false));
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"Ctrl+L"_qs));
    asked.clear();
    pressControl(u'k');
    EXPECT_FALSE(asked.contains(u"chrome/components/command_palette"_qs));
    pressControl(u'l');
    EXPECT_TRUE(asked.contains(u"chrome/components/command_palette"_qs));
}

TEST_F(AiAppShellTest, CaptureTakesStrokesAndEscapeCancels)
{
    show(u"/home"_qs);
    shell->keymap().startCapture(u"search"_qs);
    tester.pumpAndSettle();
    asked.clear();
    // Control+K during capture is the new combination, not the palette.
    EXPECT_TRUE(pressControl(u'k'));
    EXPECT_FALSE(asked.contains(u"chrome/components/command_palette"_qs));
    // Control+K already belongs to the palette, so it is refused with an error and the capture
    // stays open for another try. Control+Y is free, so it is taken and ends the capture.
    EXPECT_EQ(shell->keymap().error(), u"Already taken: palette");
    EXPECT_EQ(shell->keymap().capturing(), u"search");
    EXPECT_TRUE(pressControl(u'y'));
    EXPECT_EQ(shell->keymap().capturing(), u"");
    // Index 1 is the "search" action, so this depends on the order of the bindings.
    EXPECT_EQ(shell->keymap().bindings()[1].keys, u"mod+y");

    shell->keymap().startCapture(u"search"_qs);
    // Escape is consumed, ends the capture and leaves the earlier "mod+y" in place.
    EXPECT_TRUE(tester.sendKey(tk::LogicalKeyboardKey::escape));
    EXPECT_EQ(shell->keymap().capturing(), u"");
    EXPECT_EQ(shell->keymap().bindings()[1].keys, u"mod+y");
}

// A refused capture says why in the desktop's language.
TEST_F(AiAppShellTest, ARefusedCaptureSpeaksTheDesktopsLanguage)
{
    // German has no wording of its own and gets the English one. Coming after Russian, it also
    // shows that the language can change back while the shell stays mounted.
    const struct {
        QString locale;
        QString error;
    } cases[] = {{u"en-US"_qs, u"Already taken: palette"_qs},
                 {u"ru-RU"_qs, u"Уже занято: palette"_qs},
                 {u"de-DE"_qs, u"Already taken: palette"_qs}};
    show(u"/home"_qs);
    for (const auto& c : cases) {
        tk::PlatformSettings settings = tester.binding().platformSettings();
        settings.locale = c.locale;
        tester.binding().setPlatformSettings(settings);
        shell->keymap().startCapture(u"search"_qs);
        tester.pumpAndSettle();
        EXPECT_TRUE(pressControl(u'k'));
        EXPECT_EQ(shell->keymap().error(), c.error) << c.locale.toStdString();
        // The refused capture is still open, so it is closed before the next locale starts its
        // own.
        shell->keymap().cancelCapture();
    }
}

TEST_F(AiAppShellTest, CaptureTakesTheKeysBeforeAFocusedScreen)
{
    int screenKeys = 0;
    const auto field = std::make_shared<tk::FocusNode>();
    show(u"/home"_qs, false,
         tk::make<tk::Focus>({.child = tk::make<tk::Text>({.data = u"a field"_qs}),
                              .focusNode = field,
                              .onKeyEvent = [&](tk::FocusNode&, const tk::KeyEvent&) {
                                  // The field claims every key it sees, so a capture that ran
                                  // after the focused view would never get one.
                                  ++screenKeys;
                                  return tk::KeyEventResult::handled;
                              }}));
    field->requestFocus();
    tester.pumpAndSettle();
    pressControl(u'q');
    // Without proof that the field receives keys, the unchanged count further down would mean
    // nothing.
    ASSERT_GT(screenKeys, 0) << "the screen's field does not have the focus";
    const int before = screenKeys;
    shell->keymap().startCapture(u"search"_qs);
    tester.pumpAndSettle();
    EXPECT_TRUE(pressControl(u'y'));
    EXPECT_EQ(screenKeys, before);
    EXPECT_EQ(shell->keymap().bindings()[1].keys, u"mod+y");
}

TEST_F(AiAppShellTest, TabPassesTheShellsOwnFocusBy)
{
    const auto only =
        std::make_shared<tk::FocusNode>(tk::FocusNode::Options{.debugLabel = u"only"_qs});
    show(u"/home"_qs, false,
         tk::make<tk::InkWell>({.child = tk::make<tk::Text>({.data = u"press"_qs}),
                                .onTap = [] {},
                                .focusNode = only}));
    // The shell holds the keys until something takes them, but it is never a stop of Tab's
    // own: Tab walks the top bar's menus and the screen's one control, round and round.
    int landedOnTheControl = 0;
    // Twelve presses pass the control twice only if the round has six stops or fewer. More
    // focusable items in the top bar may call for more presses.
    for (int i = 0; i < 12; ++i) {
        tester.sendKey(tk::LogicalKeyboardKey::tab);
        tester.pump();
        const tk::FocusNode* primary = tester.binding().focusManager().primaryFocus();
        ASSERT_NE(primary, nullptr) << "Tab " << i + 1;
        // The shell's node is recognised by its label alone, so renaming that label would let this
        // pass without checking anything.
        EXPECT_NE(primary->debugLabel(), u"studio shell"_qs) << "Tab " << i + 1;
        landedOnTheControl += only->hasFocus() ? 1 : 0;
    }
    EXPECT_GE(landedOnTheControl, 2) << "Tab comes round to the screen's control again";
}

TEST_F(AiAppShellTest, TheActiveDestinationAndBadgeFollowTheRouteAndRecents)
{
    recents.push_back({u"/p/a"_qs, u"a"_qs, 0});
    recents.push_back({u"/p/b"_qs, u"b"_qs, 0});
    show(u"/projects/x"_qs);
    // The badge counts the two recent projects added before mounting.
    EXPECT_TRUE(shows(u"2"_qs));
    // Gives the weight of the first Text view found, 400 when it sets none, and 0 when there is no
    // such text, so a missing label can't pass for a regular one.
    const auto weightOf = [this](const QString& text) {
        for (const tk::Element* element : tester.findAll(tk::Finder::byText(text))) {
            if (const auto* view = dynamic_cast<const tk::Text*>(&element->view()))
                return view->props().style ? view->props().style->fontWeight.value_or(400) : 400;
        }
        return 0;
    };
    EXPECT_EQ(weightOf(u"Projects"_qs), 600);
    EXPECT_EQ(weightOf(u"Home"_qs), 400);
    // A destination matches whole path segments: "/projects/x" lies under Projects, while
    // "/projectsx" merely begins with the same letters.
    show(u"/projectsx"_qs);
    EXPECT_EQ(weightOf(u"Projects"_qs), 400);
}

TEST_F(AiAppShellTest, WithTheSystemModeTheShellFollowsTheDesktopsBrightness)
{
    shell->setThemeMode(u"system"_qs);
    // Brightness is fixed to light before mounting, so that the later switch to dark is a real
    // change whatever the tester starts with.
    tk::PlatformSettings settings = tester.binding().platformSettings();
    settings.platformBrightness = tk::Brightness::light;
    tester.binding().setPlatformSettings(settings);
    show(u"/home"_qs);
    const auto pageColour = [this] {
        const auto* scope = tester.findAll(tk::Finder::byType<EditorThemeScope>()).front();
        return static_cast<const EditorThemeScope&>(scope->view()).theme().brightness();
    };
    EXPECT_EQ(pageColour(), tk::Brightness::light);
    int notified = 0;
    Subscription listening = shell->addListener([&] { ++notified; });
    settings.platformBrightness = tk::Brightness::dark;
    tester.binding().setPlatformSettings(settings);
    tester.pumpAndSettle();
    // One change of brightness must reach listeners exactly once, not once for each part that
    // hears of it.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(pageColour(), tk::Brightness::dark);
}

} // namespace
} // namespace quorl::testing
