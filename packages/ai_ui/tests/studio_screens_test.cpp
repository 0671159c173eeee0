// The home, projects and templates screens: their action tables, the home greeting and banner,
// the projects screen's controls, and the native bodies shown when a document is missing.

#include "ai_ui/projects/cover_palette.h"
#include "ai_ui/screens/ai_home_screen.h"
#include "ai_ui/screens/ai_projects_screen.h"
#include "ai_ui/screens/ai_templates_screen.h"
#include "ai_ui/screens/home_actions.h"
#include "ai_ui/screens/home_generation.h"
#include "ai_ui/screens/projects_screen_model.h"
#include "ai_ui/screens/screen_focus_scope.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/tests/studio_fakes.h"

#include "editor_core/home_session_store.h"
#include "editor_ui/kit/quorl_kit.h"

#include "toolkit/material/ink_well.h"
#include "toolkit/material/theme.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Records what the home screen asks of the agent.
class RecordingGeneration final : public HomeGeneration {
public:
    std::optional<QString> startHomeGeneration(const QString& prompt) override
    {
        calls << u"start "_qs + prompt;
        // The call is logged even when it is refused, so tests can tell a refused launch from one
        // that was never made.
        return refuse ? std::nullopt : std::optional(u"h_1"_qs);
    }
    std::optional<QString> resumeHomeSession(const QString& id) override
    {
        calls << u"resume "_qs + id;
        return resumeText;
    }
    void removeHomeSession(const QString& id) override { calls << u"remove "_qs + id; }

    QStringList calls;
    bool refuse = false;
    // Left empty, resuming gives no prompt, which stands for a session whose project is opened
    // instead.
    std::optional<QString> resumeText;
};

// Wires the screens' services to logs: the project, backend and template callbacks write to
// `calls`, the agent's requests go to `generation->calls`, and the account and workspace fakes
// keep their own. Services that are not set here, such as the catalogue and template loaders, stay
// empty until a test sets them.
class StudioScreensTest : public ::testing::Test {
protected:
    StudioScreensTest()
    {
        // The sources read `recents` on each call, so a test may fill the list after the fixture
        // is built, as long as it does so before showing the screen.
        shell->shell = std::make_shared<AiShellController>(
            nullptr, nullptr,
            AiShellController::Sources{.recentProjects = [this] { return recents; },
                                       .knownProjects = {},
                                       .systemIsDark = {}});
        shell->auth = auth;
        shell->home = conversation;
        shell->workspaces = workspaces;
        shell->openProject = [this](const QString& path) { calls << u"open "_qs + path; };
        shell->openFromDisk = [this] { calls << u"open-from-disk"_qs; };
        services->shell = shell;
        services->generation = generation;
        services->recentProjects = [this] { return recents; };
        services->removeRecent = [this](const QString& path) { calls << u"forget "_qs + path; };
        services->selectBackend = [this](const QString& id) { calls << u"backend "_qs + id; };
        // Id and name go into one line, so `use app as My shop` checks both arguments and their
        // order.
        services->useTemplate = [this](const QString& id, const QString& name) {
            calls << u"use "_qs + id + u" as "_qs + name;
        };
    }

    // Puts the screen under an app root in a fixed 1200 by 900 window, then lets its first loads
    // and rebuilds run before the test looks at it.
    void show(tk::ViewPtr screen)
    {
        tester.pumpView(tk::make<tk::AppRoot>({.child = std::move(screen)}), tk::Size{1200, 900});
        settle();
    }
    // Pumps six frames of 16 ms, 96 ms in all. The number is fixed, so a screen that keeps asking
    // for frames cannot hold a test up.
    void settle()
    {
        for (int i = 0; i < 6; ++i)
            tester.pump(Duration::fromMilliseconds(16));
    }
    bool shows(const QString& text) const { return !tester.findAll(label(text)).empty(); }
    // Matches `Text` views whose whole shown text is equal. Text typed into a field is not a
    // `Text` view, so it does not count as a label.
    static tk::Finder label(const QString& text)
    {
        return tk::Finder::byPredicate(u"label "_qs + text, [text](const tk::Element& e) {
            return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
        });
    }
    // Gives the controller of the first text field found in the tree. At least one field must be
    // showing, and with a modal open there are several, so tests that need a certain one choose it
    // themselves.
    tk::TextEditingController& firstField()
    {
        tk::Element* field = tester.element(tk::Finder::byType<tk::EditableText>());
        return *static_cast<const tk::EditableText&>(field->view()).props().controller;
    }

    tk::ViewTester tester;
    std::vector<RecentProjectInfo> recents;
    QStringList calls;
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    std::shared_ptr<FakeWorkspaces> workspaces = std::make_shared<FakeWorkspaces>();
    std::shared_ptr<HomeConversationController> conversation =
        std::make_shared<HomeConversationController>();
    std::shared_ptr<RecordingGeneration> generation = std::make_shared<RecordingGeneration>();
    std::shared_ptr<AiShellServices> shell = std::make_shared<AiShellServices>();
    std::shared_ptr<StudioScreenServices> services = std::make_shared<StudioScreenServices>();
};

// ---- Home

TEST_F(StudioScreensTest, HomeActionsTable)
{
    // Blank prompts are taken but start nothing, and a real one is trimmed to `a shop`. Arguments
    // are cut at the first colon, so /a:b/c arrives whole. Actions without an argument match
    // exactly, which is why `home-session-newer` is refused. In these rows just the two removals
    // ask for a rebuild.
    const struct {
        const char16_t* action;
        bool handled;
        bool rebuild;
        const char16_t* call;
    } cases[] = {
        {u"submit-prompt:   ", true, false, nullptr},
        {u"submit-prompt:\n \n", true, false, nullptr},
        {u"submit-prompt:  a shop ", true, false, u"start a shop"},
        {u"open-project:/a:b/c", true, false, u"open /a:b/c"},
        {u"agent-backend:local", true, false, u"backend local"},
        {u"remove-project:/x", true, true, u"forget /x"},
        {u"home-session:h_9", true, false, u"resume h_9"},
        {u"home-session-remove:h_9", true, true, u"remove h_9"},
        {u"home-session-new", true, false, nullptr},
        {u"storage-access-pick", true, false, nullptr},
        {u"use-template:app", false, false, nullptr},
        {u"home-session-newer", false, false, nullptr},
    };
    for (const auto& c : cases) {
        calls.clear();
        generation->calls.clear();
        const HomeActionResult result = handleHomeAction(*services, QString::fromUtf16(c.action));
        // Both logs are joined, so a row also fails if its action reaches the wrong service as
        // well as the right one.
        const QStringList all = calls + generation->calls;
        EXPECT_EQ(result.handled, c.handled) << QString::fromUtf16(c.action).toStdString();
        EXPECT_EQ(result.rebuild, c.rebuild) << QString::fromUtf16(c.action).toStdString();
        EXPECT_EQ(all, c.call ? QStringList{QString::fromUtf16(c.call)} : QStringList{})
            << QString::fromUtf16(c.action).toStdString();
    }
}

TEST_F(StudioScreensTest, HomeConversationFollowsSubmitResumeAndRemove)
{
    (void)handleHomeAction(*services, u"submit-prompt:a shop"_qs);
    // The id comes from the generation, whose fake answers `h_1`.
    EXPECT_EQ(conversation->id(), u"h_1");
    generation->refuse = true;
    (void)handleHomeAction(*services, u"submit-prompt:again"_qs);
    EXPECT_EQ(conversation->id(), u"home") << "a refused launch still opens the conversation";
    EXPECT_EQ(conversation->prompt(), u"again");

    // Removing a session that is not open keeps the open one.
    (void)handleHomeAction(*services, u"home-session-remove:h_other"_qs);
    EXPECT_EQ(conversation->id(), u"home");
    (void)handleHomeAction(*services, u"home-session-remove:home"_qs);
    // Removing the session that is open closes the conversation too.
    EXPECT_FALSE(conversation->id().has_value());

    // A session with a project opens it instead of the conversation.
    generation->resumeText.reset();
    (void)handleHomeAction(*services, u"home-session:h_2"_qs);
    // The resume gave no text, so no conversation was opened.
    EXPECT_FALSE(conversation->id().has_value());
    generation->resumeText = u"Earlier idea"_qs;
    (void)handleHomeAction(*services, u"home-session:h_3"_qs);
    EXPECT_EQ(conversation->id(), u"h_3");
    EXPECT_EQ(conversation->prompt(), u"Earlier idea");
    (void)handleHomeAction(*services, u"home-session-new"_qs);
    EXPECT_FALSE(conversation->id().has_value());
}

TEST(HomeGreeting, PartsOfDayInBothLanguages)
{
    // The hours sit on both sides of each boundary: English changes at 12 and at 18. Russian uses
    // one phrase from 11 to 17 here and changes at 18 with the English one.
    const struct {
        int hour;
        const char16_t* english;
        const char16_t* russian;
    } cases[] = {
        {11, u"Good morning, ann", u"Добрый день, ann"},
        {12, u"Good afternoon, ann", u"Добрый день, ann"},
        {17, u"Good afternoon, ann", u"Добрый день, ann"},
        {18, u"Good evening, ann", u"Добрый вечер, ann"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(homeGreeting(c.hour, u"ann@example.com"_qs, false),
                  QString::fromUtf16(c.english));
        EXPECT_EQ(homeGreeting(c.hour, u"ann@example.com"_qs, true), QString::fromUtf16(c.russian));
    }
    // With nothing before the @ there is no name to greet, so the plain welcome appears whatever
    // the hour.
    EXPECT_EQ(homeGreeting(9, u"@x"_qs, false), u"Welcome");
    EXPECT_EQ(homeGreeting(9, QString(), true), u"Добро пожаловать");
}

TEST(HomeBannerTest, FollowsTheAccountState)
{
    AccountState state;
    // A default account state already asks for a sign-in, so no status has to be set first.
    EXPECT_EQ(homeAccountBanner(state, false).kind, HomeBannerKind::warning);
    EXPECT_EQ(homeAccountBanner(state, false).button, u"Sign in");
    state.status = AccountStatus::needsReauth;
    EXPECT_EQ(homeAccountBanner(state, true).button, u"Войти снова");
    state.status = AccountStatus::signedIn;
    EXPECT_EQ(homeAccountBanner(state, false).kind, HomeBannerKind::none);
    // The status is still signed in, so being offline is enough for a banner; it is neutral and
    // has no button, as there is nothing to press.
    state.offline = true;
    EXPECT_EQ(homeAccountBanner(state, false).kind, HomeBannerKind::neutral);
    EXPECT_TRUE(homeAccountBanner(state, false).button.isEmpty());
    EXPECT_FALSE(homePromptSubmittable(u" \n \t"_qs));
    EXPECT_TRUE(homePromptSubmittable(u" x "_qs));
}

TEST_F(StudioScreensTest, NativeHomeShowsThreeRecentsAndSubmitsOnEnter)
{
    // Five projects for a list that shows three: `three` must appear and `four` must not. The zero
    // time makes a row show its path in place of a time.
    for (const char16_t* name : {u"one", u"two", u"three", u"four", u"five"})
        recents.push_back({.path = u"/p/"_qs + QString::fromUtf16(name),
                           .name = QString::fromUtf16(name),
                           .openedAt = 0});
    show(tk::make<AiHomeScreen>({.services = services}));
    // The screen itself reports that it is visible; the test never sets this.
    EXPECT_TRUE(conversation->homeVisible());
    EXPECT_TRUE(shows(u"Where shall we start?"_qs));
    EXPECT_TRUE(shows(u"Welcome"_qs));
    EXPECT_TRUE(shows(u"three"_qs));
    EXPECT_FALSE(shows(u"four"_qs));
    EXPECT_TRUE(shows(u"/p/one"_qs)) << "a row without a time shows its path";

    firstField().setText(u"  \n "_qs);
    settle();
    // The key counts as handled even though the blank prompt starts nothing.
    EXPECT_TRUE(tester.sendKey(tk::LogicalKeyboardKey::enter));
    settle();
    EXPECT_TRUE(generation->calls.isEmpty()) << "blanks start nothing";
    firstField().setText(u"a todo app"_qs);
    settle();
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    settle();
    EXPECT_EQ(generation->calls, QStringList{u"start a todo app"_qs});
    EXPECT_EQ(conversation->prompt(), u"a todo app");

    tester.tap(label(u"two"_qs));
    settle();
    EXPECT_EQ(calls, QStringList{u"open /p/two"_qs});
    // Replacing the tree removes the home screen, and its removal has to clear the visible flag.
    tester.pumpView(tk::make<tk::AppRoot>({.child = tk::make<tk::Text>({.data = u"gone"_qs})}));
    EXPECT_FALSE(conversation->homeVisible());
}

TEST_F(StudioScreensTest, NativeHomeReachesItsRecentProjectsByKeyboard)
{
    recents.push_back({.path = u"/p/one"_qs, .name = u"one"_qs, .openedAt = 0});
    show(tk::make<AiHomeScreen>({.services = services}));
    // From the prompt, Tab walks the prompt card's controls and then the recent project's row
    // and its remove button; Enter presses each one reached.
    int presses = 0;
    // The limit of 20 turns a broken Tab order into a failed comparison rather than an endless
    // loop. Opening the project is only logged, so the screen stays up and the walk can go on to
    // the remove button.
    while (!calls.contains(u"forget /p/one"_qs) && presses < 20) {
        ++presses;
        tester.sendKey(tk::LogicalKeyboardKey::tab);
        settle();
        tester.sendKey(tk::LogicalKeyboardKey::enter);
        settle();
    }
    // The order shows that the row comes before its remove button. It also shows that pressing the
    // prompt card's controls on the way logged nothing here.
    EXPECT_EQ(calls, (QStringList{u"open /p/one"_qs, u"forget /p/one"_qs}));
}

TEST(ScreenFocusScopeTest, TabLeavesTheScreenAtItsEndsAndWalksInsideIt)
{
    tk::ViewTester tester;
    // The debug label is how `focused()` tells the nodes apart, so each one needs its own.
    const auto node = [](const char16_t* name) {
        return std::make_shared<tk::FocusNode>(
            tk::FocusNode::Options{.debugLabel = QString::fromUtf16(name)});
    };
    const tk::FocusNodePtr outside = node(u"outside");
    const tk::FocusNodePtr first = node(u"first");
    const tk::FocusNodePtr last = node(u"last");
    const auto button = [](const tk::FocusNodePtr& focus, bool autofocus = false) {
        return tk::make<tk::InkWell>({.child = tk::make<tk::SizedBox>({.width = 40, .height = 20}),
                                      .onTap = [] {},
                                      .focusNode = focus,
                                      .autofocus = autofocus});
    };
    // One button stands outside the scope and two inside it, so Tab has somewhere to go when it
    // leaves the screen at either end.
    tester.pumpView(tk::make<tk::AppRoot>(
                        {.child = tk::make<tk::Column>(
                             {.children = {button(outside),
                                           screenFocusScope(std::make_shared<tk::FocusScopeNode>(),
                                                            tk::make<tk::Column>(
                                                                {.children = {button(first, true),
                                                                              button(last)}}))}})}),
                    tk::Size{400, 300});
    tester.pump();
    // Gives an empty string when nothing has the focus, so a lost focus shows up as a failed
    // comparison.
    const auto focused = [&tester] {
        const tk::FocusNode* primary = tester.binding().focusManager().primaryFocus();
        return primary ? primary->debugLabel() : QString();
    };
    ASSERT_EQ(focused(), u"first") << "the screen's own autofocus holds";
    const auto press = [&tester](int modifiers = 0) {
        tester.sendKey(tk::LogicalKeyboardKey::tab, 0, modifiers);
        tester.pump();
    };
    press();
    EXPECT_EQ(focused(), u"last");
    press();
    EXPECT_EQ(focused(), u"outside") << "Tab past the last control leaves the screen";
    // From outside, Tab enters the scope at the control it remembers. That was `last`, so the walk
    // does not start over at `first`.
    press();
    EXPECT_EQ(focused(), u"last") << "coming back restores what had the focus inside";
    press(tk::kShiftModifier);
    EXPECT_EQ(focused(), u"first");
    press(tk::kShiftModifier);
    EXPECT_EQ(focused(), u"outside") << "Shift+Tab before the first control leaves it too";
    press();
    // The focus left from `first` this time, so `first` is what coming back restores.
    EXPECT_EQ(focused(), u"first");
}

// ---- Projects

TEST(ProjectsScreenModelTest, PillsAndTheNewProjectModal)
{
    ProjectsScreenModel model;
    model.tapPill(ProjectVertical::ui);
    EXPECT_EQ(model.typeFilter, ProjectVertical::ui);
    // Tapping the selected pill clears the filter, so the pill works as a switch.
    model.tapPill(ProjectVertical::ui);
    EXPECT_EQ(model.typeFilter, std::nullopt) << "UI tapped twice gives All";
    model.tapPill(ProjectVertical::carousel);
    // An empty vertical stands for the All pill and clears the filter whichever pill was chosen.
    model.tapPill(std::nullopt);
    EXPECT_EQ(model.typeFilter, std::nullopt);

    model.openNewModal();
    model.newProjectName = u"Shop"_qs;
    model.newProjectType = ProjectVertical::carousel;
    model.closeNewModal();
    EXPECT_EQ(model.newProjectName, u"Shop") << "closing keeps the name until the next opening";
    // Opening is what resets the form: the name becomes empty and the type goes back from carousel
    // to ui.
    model.openNewModal();
    EXPECT_TRUE(model.newProjectName.isEmpty());
    EXPECT_EQ(model.newProjectType, ProjectVertical::ui);
    // The names are compared as full text with their prefix, so renaming the enum values must not
    // change these strings.
    EXPECT_EQ(sortOrderName(CatalogSortOrder::usage), u"_SortOrder.usage");
    EXPECT_EQ(viewModeName(ProjectsViewMode::list), u"_ViewMode.list");
}

TEST_F(StudioScreensTest, ProjectsActionsTable)
{
    EXPECT_TRUE(handleProjectsAction(*services, u"open-from-disk"_qs));
    // The path is cut off at the first colon alone, so the later ones in /a:b/c:d survive.
    EXPECT_TRUE(handleProjectsAction(*services, u"open-project:/a:b/c:d"_qs));
    EXPECT_TRUE(handleProjectsAction(*services, u"remove-project:/x"_qs));
    // Without a loader or a downloader the download is taken and does nothing.
    EXPECT_TRUE(handleProjectsAction(*services, u"download-project:c1"_qs));
    // Matched as a whole, so a longer action that merely begins with `open-from-disk` is left for
    // others.
    EXPECT_FALSE(handleProjectsAction(*services, u"open-from-disk-now"_qs));
    EXPECT_FALSE(handleProjectsAction(*services, u"use-template:app"_qs));
    EXPECT_EQ(calls, (QStringList{u"open-from-disk"_qs, u"open /a:b/c:d"_qs, u"forget /x"_qs}));

    QStringList downloads;
    // The loader finishes without suspending, so the download below is already logged when the
    // action returns.
    services->catalogLoader = []() -> Task<std::vector<ProjectListItem>> {
        co_return std::vector<ProjectListItem>{ProjectListItem{.name = u"a"_qs, .id = u"c1"_qs},
                                               ProjectListItem{.name = u"b"_qs, .id = u"c2"_qs}};
    };
    services->downloadProject = [&](const ProjectListItem& item) { downloads << item.name; };
    EXPECT_TRUE(handleProjectsAction(*services, u"download-project:c2"_qs));
    // An id missing from the catalogue is still taken, but nothing is downloaded, so the log holds
    // `b` alone.
    EXPECT_TRUE(handleProjectsAction(*services, u"download-project:nope"_qs));
    EXPECT_EQ(downloads, QStringList{u"b"_qs});
}

TEST_F(StudioScreensTest, NativeCatalogueCountsBeforeFilteringAndCreatesFromTheModal)
{
    // Counts the loader's runs, which shows both that the first display loads once and that a
    // workspace change loads exactly once more.
    int loads = 0;
    services->catalogLoader = [&]() -> Task<std::vector<ProjectListItem>> {
        ++loads;
        co_return std::vector<ProjectListItem>{
            ProjectListItem{.name = u"Alpha"_qs, .path = u"/p/alpha"_qs},
            ProjectListItem{.name = u"Beta"_qs, .path = u"/p/beta"_qs}};
    };
    show(tk::make<AiProjectsScreen>({.services = services}));
    EXPECT_EQ(loads, 1) << "the native catalogue loads when it first shows";
    EXPECT_TRUE(shows(u"2 projects"_qs));
    EXPECT_TRUE(shows(u"Alpha"_qs));
    EXPECT_TRUE(shows(u"Local"_qs));

    firstField().setText(u"zzz"_qs);
    settle();
    EXPECT_TRUE(shows(u"2 projects"_qs)) << "the count is taken before the search";
    EXPECT_TRUE(shows(u"No projects yet"_qs));
    // The search ignores case and surrounding blanks: ` BET ` finds Beta and hides Alpha.
    firstField().setText(u" BET "_qs);
    settle();
    EXPECT_FALSE(shows(u"Alpha"_qs));
    tester.tap(label(u"Beta"_qs));
    settle();
    EXPECT_EQ(calls, QStringList{u"open /p/beta"_qs});

    tester.tap(label(u"New project"_qs));
    settle();
    ASSERT_TRUE(shows(u"Project name"_qs));
    tester.tap(label(u"Create"_qs));
    settle();
    EXPECT_FALSE(shows(u"Project name"_qs)) << "Create with an empty name only closes";
    // The one call is the earlier opening of Beta, so the empty name created nothing.
    EXPECT_EQ(calls.size(), 1);
    tester.tap(label(u"New project"_qs));
    settle();
    for (tk::Element* e : tester.findAll(tk::Finder::byType<tk::EditableText>())) {
        tk::TextEditingController* c =
            static_cast<const tk::EditableText&>(e->view()).props().controller;
        // With the modal open there are two kinds of field in the tree. The search field still
        // holds ` BET `, so any field with another text belongs to the modal.
        if (c->text() != u" BET ")
            c->setText(u"My shop"_qs);
    }
    settle();
    tester.tap(label(u"Create"_qs));
    settle();
    // The default type, ui, starts the `app` template, and the typed name goes along with it.
    EXPECT_EQ(calls.last(), u"use app as My shop");

    // The fake does not notify by itself, so the test plays the part of a workspace change.
    workspaces->notifyListeners();
    settle();
    EXPECT_EQ(loads, 2) << "a workspace change reloads the catalogue";
}

// A keyboard user opens the new-project modal from its button: the name field takes the typed
// keys (the button behind the scrim had kept them), Tab stays in the modal, Escape closes it and
// the focus is back on the button, so Enter opens it again.
TEST_F(StudioScreensTest, TheNewProjectModalTakesTheKeyboardAndGivesItBack)
{
    show(tk::make<AiProjectsScreen>({.services = services}));
    tk::FocusManager& focus = tester.binding().focusManager();
    // The texts shown inside the control that has the focus.
    const auto focusedLabel = [&]() -> QString {
        const tk::FocusNode* primary = focus.primaryFocus();
        // No focus, or a node that is not attached to the tree, gives an empty label.
        if (!primary || !primary->context())
            return {};
        QStringList texts;
        for (tk::Element* e : tester.findAll(tk::Finder::byType<tk::Text>())) {
            if (e->isDescendantOf(*primary->context()))
                texts << e->view().shownText().value_or(QString());
        }
        return texts.join(u' ');
    };
    const auto press = [this](std::uint64_t key) {
        tester.sendKey(key);
        settle();
    };
    // Tabs until the button is reached, at most 12 times, so a button that cannot be reached fails
    // the assertion below.
    for (int i = 0; i < 12 && focusedLabel() != u"New project"; ++i)
        press(tk::LogicalKeyboardKey::tab);
    ASSERT_EQ(focusedLabel(), u"New project");
    // Taken while the search field is the sole field. Once the modal is open, `firstField()` could
    // find the modal's field instead.
    tk::TextEditingController& search = firstField();
    press(tk::LogicalKeyboardKey::enter);
    ASSERT_TRUE(shows(u"Project name"_qs));
    for (const QChar c : u"My shop"_qs) {
        // The logical key is the lower-case letter while the character keeps its case: M is sent
        // as the code of m with the text M.
        const tk::KeyEvent down{.kind = tk::KeyEventKind::down,
                                .logical = std::uint64_t(c.toLower().unicode()),
                                .character = QString(c)};
        // The text is committed only if no handler takes the key press. A control that keeps the
        // keys would therefore also keep the letters from the name field.
        if (!tester.sendKeyEvent(down))
            tester.binding().handleTextInput({.commit = QString(c)});
        tester.sendKeyEvent({.kind = tk::KeyEventKind::up, .logical = down.logical});
        tester.pump();
    }
    EXPECT_TRUE(search.text().isEmpty()) << "the search field behind took the keys";

    // Every Tab stop while it is open is one of the modal's, and they come round again.
    QStringList stops;
    // Twelve Tabs make two rounds of the six stops, which lets the halves be compared below.
    for (int i = 0; i < 12; ++i) {
        press(tk::LogicalKeyboardKey::tab);
        stops << focusedLabel();
    }
    const QString walk = stops.join(u" | ");
    // `Open` and `New project` are buttons of the screen behind, so meeting either one means that
    // the focus got out of the modal.
    EXPECT_FALSE(stops.contains(u"Open"_qs)) << walk.toStdString();
    EXPECT_FALSE(stops.contains(u"New project"_qs)) << walk.toStdString();
    EXPECT_TRUE(stops.contains(u"Cancel"_qs)) << walk.toStdString();
    EXPECT_TRUE(stops.contains(u"Create"_qs)) << walk.toStdString();
    EXPECT_EQ(stops.mid(0, 6), stops.mid(6, 6)) << "six stops: " << walk.toStdString();

    press(tk::LogicalKeyboardKey::escape);
    EXPECT_FALSE(shows(u"Project name"_qs)) << "Escape closes the modal";
    EXPECT_EQ(focusedLabel(), u"New project") << "the focus is back where the modal opened";
    // Closing with Escape must not create anything, even though a name had been typed.
    EXPECT_TRUE(calls.isEmpty());

    // Opened again, the typed name is created with Enter.
    press(tk::LogicalKeyboardKey::enter);
    ASSERT_TRUE(shows(u"Project name"_qs));
    // Committed straight into the focused field. The result below is `Cafe` alone, so reopening
    // had cleared `My shop`.
    tester.binding().handleTextInput({.commit = u"Cafe"_qs});
    tester.pump();
    press(tk::LogicalKeyboardKey::enter);
    EXPECT_EQ(calls, QStringList{u"use app as Cafe"_qs});
}

// ---- Templates

TEST_F(StudioScreensTest, TemplatesStartOnlyListedIdsAndShowTheirCards)
{
    // The second id contains a colon, to check that the action is cut at its first colon and not
    // at its last.
    services->loadTemplates = []() -> Task<std::vector<TemplateInfo>> {
        co_return std::vector<TemplateInfo>{
            {.id = u"app"_qs, .name = u"App"_qs, .description = u"A page"_qs, .tags = {}},
            {.id = u"a:b"_qs, .name = u"Colon"_qs, .description = {}, .tags = {}}};
    };
    EXPECT_TRUE(handleTemplatesAction(*services, u"use-template:app"_qs));
    EXPECT_TRUE(handleTemplatesAction(*services, u"use-template:a:b"_qs));
    // An unlisted id is taken by the table but starts nothing, so the flag alone does not show
    // that a template was used.
    EXPECT_TRUE(handleTemplatesAction(*services, u"use-template:../../etc"_qs));
    EXPECT_FALSE(handleTemplatesAction(*services, u"open-project:/x"_qs));
    EXPECT_EQ(calls, (QStringList{u"use app as App"_qs, u"use a:b as Colon"_qs}))
        << "an unknown id is refused, never passed on as a name";
    // The same id has to give the same cover colour each time it is asked for.
    EXPECT_EQ(templateCoverPalette(u"app"_qs).from, templateCoverPalette(u"app"_qs).from);

    // The first half used the same log, so it is emptied before the screen is tested.
    calls.clear();
    // One template this time, so a single card is shown and one Use button is there to tap.
    services->loadTemplates = []() -> Task<std::vector<TemplateInfo>> {
        co_return std::vector<TemplateInfo>{
            {.id = u"app"_qs, .name = u"App"_qs, .description = u"A page"_qs, .tags = {}}};
    };
    show(tk::make<AiTemplatesScreen>({.services = services}));
    EXPECT_TRUE(shows(u"Templates"_qs));
    EXPECT_TRUE(shows(u"A page"_qs));
    // Looks for the label inside a button, so the same word elsewhere on the screen would not be
    // tapped.
    tester.tap(tk::Finder::descendant(tk::Finder::byType<QuorlButton>(), label(u"Use"_qs)));
    settle();
    EXPECT_EQ(calls, QStringList{u"use app as App"_qs});
}

// The fixture's tester gives the store the engine it runs on.
TEST_F(StudioScreensTest, ScratchGenerationRecordsThePromptAsASessionAndResumesIt)
{
    // Declared before the store, so the folder is removed only after the store is gone.
    QTemporaryDir dir;
    HomeSessionStore store({.root = dir.path()});
    // Hides the fixture's conversation of the same name; the generation below works on this one.
    HomeConversationController conversation;
    QStringList opened;
    // It is given plain pointers, so the store and the conversation are declared first and outlive
    // it.
    ScratchHomeGeneration generation({.sessions = &store,
                                      .conversation = &conversation,
                                      .openProject = [&](const QString& path) { opened << path; }});
    const std::optional<QString> id = generation.startHomeGeneration(u"a shop"_qs);
    ASSERT_TRUE(id);
    EXPECT_EQ(conversation.id(), id);
    EXPECT_EQ(store.entries().front().prompt, u"a shop");
    // Without a project the session gives back its stored prompt, which the home can show again.
    EXPECT_EQ(generation.resumeHomeSession(*id), u"a shop");
    EXPECT_EQ(generation.resumeHomeSession(u"h_unknown"_qs), std::nullopt);
    store.attachProject(*id, u"/p/shop"_qs);
    // Once a project is attached the same call opens it and gives no text. An unknown id gives no
    // text either, so `opened` is what tells the two apart.
    EXPECT_EQ(generation.resumeHomeSession(*id), std::nullopt);
    EXPECT_EQ(opened, QStringList{u"/p/shop"_qs});
    generation.removeHomeSession(u"h_unknown"_qs);
    // Removing an unknown id leaves the recorded session in place.
    EXPECT_EQ(store.entries().size(), 1u);
    generation.removeHomeSession(*id);
    EXPECT_TRUE(store.entries().empty());
}

} // namespace
} // namespace quorl::testing
