// The home, projects and templates documents with their data elements: what they publish, the
// action texts they send back and the real documents shown without falling back.

#include "ai_ui/chrome/chrome_surface.h"
#include "ai_ui/chrome/editor_chrome_islands.h"
#include "ai_ui/data/studio_screen_data.h"
#include "ai_ui/data/studio_screen_elements.h"
#include "ai_ui/screens/home_actions.h"
#include "ai_ui/screens/home_generation.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/shell/platform_account.h"
#include "ai_ui/screens/studio_screen_services.h"

#include "editor_core/home_session_store.h"
#include "editor_core/project_builds_session.h"
#include "render/element_register.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/text_field.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// An unreadable file gives an empty string. The names are plain ASCII, so Latin-1 decoding leaves
// them unchanged.
QString editorDocument(const char* name)
{
    QFile file(QStringLiteral(QUORL_EDITOR_UI_DIR "/quorl/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// An account with no stored keys whose actions do nothing. It begins with a default state; a test
// that needs a name writes `current` before showing the document, as no listener hears of the
// change.
class NoAccount final : public PlatformAuthCubit {
public:
    AccountState state() const override { return current; }
    QStringList storedAccountKeys() const override { return {}; }
    void signIn(tk::BuildContext&, bool) override {}
    void addAccount(tk::BuildContext&) override {}
    void signOut() override {}
    void switchAccount(const QString&) override {}
    AccountState current;
};

// The Text view that shows exactly `text`.
tk::Finder label(const QString& text)
{
    // Only Text views count. A RichText can report the same words, and accepting it too would
    // double the matches where a test counts them. The text is captured by value because the
    // finder is used after this function returns.
    return tk::Finder::byPredicate(u"label "_qs + text, [text](const tk::Element& e) {
        return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
    });
}

// Builds a project whose folder follows from its name: "two" lies at "/projects/two". An openedAt
// of 0 stands for never opened, for which the home shows the path in place of a date.
RecentProjectInfo recent(const QString& name)
{
    return {.path = u"/projects/"_qs + name, .name = name, .openedAt = 0};
}

class ScreenDataTest : public ::testing::Test {
protected:
    ScreenDataTest()
    {
        auto shell = std::make_shared<AiShellServices>();
        shell->shell = std::make_shared<AiShellController>(
            nullptr, nullptr,
            AiShellController::Sources{.recentProjects = [this] { return recents; },
                                       .knownProjects = {},
                                       .systemIsDark = {}});
        shell->auth = auth;
        shell->home = conversation;
        // Opening and removing projects is only written down. The lists on screen stay as they
        // were, which lets a test walk on through the same rows after pressing them.
        shell->openProject = [this](const QString& path) { opened << path; };
        services->shell = shell;
        services->sessions = sessions;
        services->generation = generation;
        services->recentProjects = [this] { return recents; };
        services->removeRecent = [this](const QString& path) { removed << path; };
        services->transfers = transfers;
        services->catalogLoader = [this]() -> Task<std::vector<ProjectListItem>> {
            // Counts the loads, so that a test can tell a reload from a mere rebuild even when the
            // catalogue itself is unchanged.
            ++catalogLoads;
            // A copy: the task's result is moved from what co_return names.
            co_return std::vector<ProjectListItem>(catalog);
        };
        services->loadTemplates = [this]() -> Task<std::vector<TemplateInfo>> {
            co_return std::vector<TemplateInfo>(templates);
        };
        // The editor's islands stand in as a prompt field with a send button and a line.
        services->homeComposer = [this](tk::BuildContext&) -> tk::ViewPtr {
            // The field takes the keyboard on its own, and the keyboard tests count their Tab
            // presses from there. The send button follows it in the column and so is the first
            // stop.
            return tk::make<tk::Column>(
                {.children = {tk::make<tk::TextField>(
                                  {.editable = {.controller = &islandPrompt, .autofocus = true}}),
                              tk::make<tk::TextButton>(
                                  {.onPressed =
                                       [this] {
                                           // Recorded before the check for a blank prompt, so a
                                           // press on an empty field still shows as "island-send:"
                                           // although nothing is submitted.
                                           actions << u"island-send:"_qs + islandPrompt.text();
                                           if (!islandPrompt.text().trimmed().isEmpty())
                                               (void)submitHomePrompt(*services,
                                                                      islandPrompt.text());
                                       },
                                   .child = tk::make<tk::Text>({.data = u"Send"_qs})})}});
        };
        services->homeChatPanel = [](tk::BuildContext&) -> tk::ViewPtr {
            return tk::make<tk::Text>({.data = u"the home chat"_qs});
        };
        // The builders hold the shared services object, not a copy of its fields, so a test can
        // still set something like `storageAccess` afterwards, as long as it does so before
        // show().
        QuorlRegister::instance().addAllBuilders(
            {std::make_shared<HomeDataBuilder>(services),
             std::make_shared<ProjectCatalogDataBuilder>(services),
             std::make_shared<TemplatesDataBuilder>(services), hostSlotBuilder(services)});
    }

    void show(const QString& document, std::vector<std::pair<QString, Value>> variables = {})
    {
        // The surface is keyed by the document's text. Showing the same text twice in a row would
        // keep the old surface, so tests that change data behind it add a newline or show another
        // document in between. The fixed window size keeps the layout the same for all tests.
        tester.pumpView(
            tk::make<tk::AppRoot>(
                {.child = tk::make<ChromeSurface>(
                     {.key = tk::valueKey(Value(document)),
                      .load = [document]() -> Task<std::optional<QString>> { co_return document; },
                      .fallback =
                          [](tk::BuildContext&) {
                              return tk::make<tk::Text>({.data = u"native"_qs});
                          },
                      .path = u"chrome/test.quorl"_qs,
                      .variables = std::move(variables),
                      .onAction =
                          [this](const QString& action) {
                              // Recorded first, so `actions` also holds those that
                              // handleHomeAction turns down. Only its verdict goes back to the
                              // surface.
                              actions << action;
                              return handleHomeAction(*services, action).handled;
                          }})}),
            tk::Size{1200, 900});
        settle();
    }

    // A few frames: a focused field's caret keeps asking for more.
    void settle()
    {
        // A bounded 80 ms of frames, enough here for the loaders' tasks to finish and the
        // documents to rebuild.
        for (int i = 0; i < 5; ++i)
            tester.pump(Duration::fromMilliseconds(16));
    }

    // True if at least one Text view shows exactly this string; a longer text containing it does
    // not count.
    bool shows(const QString& text) const { return !tester.findAll(label(text)).empty(); }

    // Moves the keyboard on by Tab and presses Enter on what it reached; the action that sent,
    // or nothing.
    QString tabThenEnter(int tabs = 1)
    {
        // The focus stays where the last call left it, so a row of calls walks the page one
        // control after another.
        for (int i = 0; i < tabs; ++i)
            tester.sendKey(tk::LogicalKeyboardKey::tab);
        settle();
        // Counted after the Tabs and before Enter, so only an action sent by Enter is returned.
        // Without one the result is an empty string, which is what a text field gives.
        const qsizetype before = actions.size();
        tester.sendKey(tk::LogicalKeyboardKey::enter);
        settle();
        // If one press sends more than one action, the last is returned.
        return actions.size() > before ? actions.last() : QString();
    }

    // Texts in the finder's order; tests over small inline documents rely on entry n being the
    // document's nth Text.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::RichText>()))
            texts << element->view().shownText().value_or(QString());
        return texts;
    }

    // The session store writes below this folder, which is removed with the fixture. It is
    // declared before `sessions` because that member's initializer asks for the path.
    QTemporaryDir dir;
    // Declared before the tester, so it is destroyed after it: the mounted prompt field holds a
    // pointer to this controller.
    tk::TextEditingController islandPrompt;
    tk::ViewTester tester;
    std::vector<RecentProjectInfo> recents;
    std::vector<ProjectListItem> catalog;
    std::vector<TemplateInfo> templates;
    int catalogLoads = 0;
    QStringList opened;
    QStringList removed;
    QStringList actions;
    std::shared_ptr<NoAccount> auth = std::make_shared<NoAccount>();
    std::shared_ptr<HomeConversationController> conversation =
        std::make_shared<HomeConversationController>();
    std::shared_ptr<HomeSessionStore> sessions =
        std::make_shared<HomeSessionStore>(HomeSessionStore::Options{.root = dir.path()});
    // Takes plain pointers to the store and the conversation, so both have to be declared above
    // it. Members are built in the order of declaration, and in any other order the pointers would
    // be read too early.
    std::shared_ptr<ScratchHomeGeneration> generation =
        std::make_shared<ScratchHomeGeneration>(ScratchHomeGeneration::Options{
            .sessions = sessions.get(), .conversation = conversation.get()});
    std::shared_ptr<Transfers> transfers = std::make_shared<Transfers>();
    std::shared_ptr<StudioScreenServices> services = std::make_shared<StudioScreenServices>();
};

// Pins the edges of the two rules. Hours 0 to 11 are morning, 12 to 17 afternoon, and evening
// starts at 18.
TEST(HomeDataRules, PartOfDayAndDaysAgo)
{
    EXPECT_EQ(partOfDayName(0), u"morning");
    EXPECT_EQ(partOfDayName(11), u"morning");
    EXPECT_EQ(partOfDayName(12), u"afternoon");
    EXPECT_EQ(partOfDayName(17), u"afternoon");
    EXPECT_EQ(partOfDayName(18), u"evening");
    const std::int64_t day = 24 * 60 * 60 * 1000;
    // A time of 0 means never, so the answer is 0 and not the ten days between the two arguments.
    EXPECT_EQ(daysAgo(0, 10 * day), 0);
    // A time in the future, as after a clock change, gives 0 and not minus 7.
    EXPECT_EQ(daysAgo(10 * day, 3 * day), 0);
    // Two days and 5 ms count as two: only whole days are taken.
    EXPECT_EQ(daysAgo(day, 3 * day + 5), 2);
}

// The sign-in logo is an island in every set built here, while the composer appears only once the
// services supply it.
TEST_F(ScreenDataTest, IslandsAlwaysHoldTheSignInLogoAndTheHomeIslandsGiven)
{
    StudioScreenServices given;
    EXPECT_TRUE(studioIslands(given).contains(u"auth-logo"_qs));
    EXPECT_FALSE(studioIslands(given).contains(u"home-composer"_qs)) << "none given";
    given.homeComposer = [](tk::BuildContext&) { return tk::make<tk::SizedBox>({}); };
    EXPECT_TRUE(studioIslands(given).contains(u"home-composer"_qs));

    // A header island of the same name gives way to the sign-in logo.
    EditorChromeIslands::setToolbar(
        {{u"auth-logo"_qs, [](tk::BuildContext&) { return tk::ViewPtr(); }},
         {u"editor-logo"_qs, [](tk::BuildContext&) { return tk::ViewPtr(); }}});
    // The collection is built while the toolbar islands are in place and is kept as its own value,
    // so the reset on the next line does not empty it.
    const EditorIslands islands = studioIslands(given);
    // The toolbar is static state shared by the whole process, so it is cleared at once and not
    // left for later tests.
    EditorChromeIslands::setToolbar({});
    EXPECT_TRUE(islands.contains(u"editor-logo"_qs));
    tk::ViewPtr logo;
    // An island needs a BuildContext, which exists only while a view is being built, so it is
    // called from a Builder. The header's "auth-logo" returns null, so a result that is not null
    // shows that the sign-in logo won.
    tester.pumpView(tk::make<tk::Builder>({.builder = [&](tk::BuildContext& context) {
        logo = islands.value(u"auth-logo"_qs)(context);
        return tk::make<tk::SizedBox>({});
    }}));
    EXPECT_NE(logo, nullptr);
}

// Checks the published values first and then sends an action, to see that the same mounted
// document follows the new session.
TEST_F(ScreenDataTest, HomeDataPublishesRecentsSessionsAndTheConversation)
{
    auth->current.status = AccountStatus::signedIn;
    auth->current.account = u"ann lee@example.com"_qs;
    recents = {recent(u"alpha"_qs), recent(u"beta"_qs)};
    // The id is made by the store, so the expected action texts are put together from it.
    const QString first = sessions->create(u"claude"_qs, u"a todo app"_qs);
    conversation->open(first, u"a todo app"_qs);
    show(u"HomeData userName:@userName recents:@recents recentCount:@recentCount "
         "sessions:@sessions sessionCount:@sessionCount conversation:@conversation "
         "storage:@storage\n"
         "  Column\n"
         "    Text {userName + ' ' + recentCount + ' ' + recents[1].openAction + ' ' + "
         "recents[1].coverFrom}\n"
         "    Text {sessionCount + ' ' + sessions[0].title + ' ' + sessions[0].openAction}\n"
         "    Text {'' + conversation.open + ' ' + (conversation.id == sessions[0].id) + ' ' + "
         "storage.granted + ' ' + storage.pickAction}\n"_qs);
    const QStringList texts = shownTexts();
    ASSERT_EQ(texts.size(), 3);
    // The user name is the first word of the account, "ann", without the rest or the domain. The
    // cover is checked only by its beginning, so its other digits may change freely.
    EXPECT_TRUE(texts[0].startsWith(u"ann 2 open-project:/projects/beta #FF"))
        << texts[0].toStdString();
    // The session was given no title, so its first prompt serves as one.
    EXPECT_EQ(texts[1], u"1 a todo app home-session:"_qs + first);
    // The fixture sets no storage access, and that counts as granted.
    EXPECT_EQ(texts[2], u"true true true storage-access-pick");

    // A second prompt from the document: a new session at the front, the conversation on it.
    ASSERT_TRUE(handleHomeAction(*services, u"submit-prompt:  a shop  "_qs).handled);
    // The document is not shown again; a few frames must be enough for it to pick up the new
    // session.
    settle();
    // The prompt reaches the generation trimmed of the spaces around it.
    EXPECT_EQ(generation->prompts(), QStringList{u"a shop"_qs});
    EXPECT_EQ(conversation->prompt(), u"a shop");
    // Ten characters cover the count, the title and the first letter of "home-session:". The text
    // is cut there because the new session's id is not known to the test.
    EXPECT_EQ(shownTexts().at(1).left(10), u"2 a shop h");
}

// Runs the real home document through its states: recents with and without a date, two projects of
// one name, a resumed session and a refused storage access.
TEST_F(ScreenDataTest, TheHomeDocumentShowsAndSendsItsActions)
{
    const QString document = editorDocument("chrome/home.quorl");
    // An unreadable document would make each check below fail without saying why, so the test
    // stops here.
    ASSERT_FALSE(document.isEmpty());
    recents = {recent(u"one"_qs), recent(u"two"_qs), recent(u"three"_qs), recent(u"four"_qs),
               recent(u"five"_qs)};
    // Noon in local time lies well away from midnight, so the day shown stays the 7th. The date is
    // written without leading zeros.
    recents[0].openedAt = QDateTime(QDate(2025, 3, 7), QTime(12, 0)).toMSecsSinceEpoch();
    const QString earlier = sessions->create(u"claude"_qs, u"earlier idea"_qs);
    show(document);
    const QStringList texts = shownTexts();
    EXPECT_TRUE(texts.contains(u"Updated 7.3.2025"_qs)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"/projects/two"_qs)) << "a project never opened shows its path";
    EXPECT_FALSE(texts.contains(u"native"_qs));
    EXPECT_TRUE(texts.contains(u"Where shall we start?"_qs));
    EXPECT_TRUE(texts.contains(u"Welcome"_qs));
    EXPECT_TRUE(texts.contains(u"three"_qs));
    EXPECT_FALSE(texts.contains(u"four"_qs)) << "only the three most recent projects show";
    EXPECT_TRUE(texts.contains(u"earlier idea"_qs));

    // Two copies of one template are told apart by their folders.
    recents[1] = {.path = u"/projects/shop_2"_qs, .name = u"three"_qs, .openedAt = 0};
    // Entries 1 and 2 are now both named "three", so each is expected with its folder's name and
    // its path. The added newlines change the key, and the new surface reads the altered recents.
    show(document + u"\n\n"_qs);
    EXPECT_TRUE(shownTexts().contains(u"shop_2 · /projects/shop_2"_qs))
        << shownTexts().join(u'|').toStdString();
    EXPECT_TRUE(shownTexts().contains(u"three · /projects/three"_qs))
        << shownTexts().join(u'|').toStdString();
    // The original project is put back because the tap below looks for "two".
    recents[1] = recent(u"two"_qs);
    show(document);

    tester.tap(label(u"two"_qs));
    settle();
    // One tap opens one project: the list must hold that path and nothing else.
    EXPECT_EQ(opened, QStringList{u"/projects/two"_qs});
    // The session's title line (its first prompt, as it has no title).
    tester.tap(label(u"earlier idea"_qs));
    settle();
    EXPECT_EQ(conversation->id(), earlier) << "a session without a project resumes";
    EXPECT_EQ(conversation->prompt(), u"earlier idea");
    EXPECT_TRUE(actions.contains(u"home-session:"_qs + earlier));
    EXPECT_FALSE(shows(u"Choose folder"_qs)) << "the storage notice shows only while refused";

    auto access = std::make_shared<StorageAccess>();
    services->storageAccess = access;
    access->refused();
    // The surface on screen was built without a storage access, so a document of another length is
    // shown to mount a new one that sees the refusal.
    show(document + u"\n"_qs);
    ASSERT_TRUE(shows(u"Choose folder"_qs));
    tester.tap(label(u"Choose folder"_qs));
    settle();
    EXPECT_TRUE(actions.contains(u"storage-access-pick"_qs));
}

// The order of the calls is the order of the controls on the page. Each step depends on the one
// before it, so adding or moving a control in the home document shifts the expectations that
// follow.
TEST_F(ScreenDataTest, TheHomeDocumentIsUsableByKeyboardAlone)
{
    recents = {recent(u"one"_qs), recent(u"two"_qs)};
    const QString earlier = sessions->create(u"claude"_qs, u"earlier idea"_qs);
    auto access = std::make_shared<StorageAccess>();
    services->storageAccess = access;
    // Refused before the document is shown, so the storage notice is there from the start and has
    // its place in the walk.
    access->refused();
    show(editorDocument("chrome/home.quorl"));
    ASSERT_TRUE(shows(u"Choose folder"_qs));

    // The prompt has the keyboard when the home shows; from it Tab walks every control in
    // reading order, and Enter presses the one it reached.
    EXPECT_EQ(tabThenEnter(), u"island-send:") << "the composer's send";
    EXPECT_TRUE(generation->prompts().isEmpty()) << "a blank prompt starts nothing";
    EXPECT_EQ(tabThenEnter(), u"navigate:/projects");
    EXPECT_EQ(tabThenEnter(), u"open-project:/projects/one");
    EXPECT_EQ(tabThenEnter(), u"remove-project:/projects/one");
    EXPECT_EQ(tabThenEnter(), u"open-project:/projects/two");
    EXPECT_EQ(tabThenEnter(), u"remove-project:/projects/two");
    // Enter on a session resumes it, and the walk goes on to its remove button.
    EXPECT_EQ(tabThenEnter(), u"home-session:"_qs + earlier);
    EXPECT_EQ(conversation->id(), earlier);
    EXPECT_EQ(tabThenEnter(), u"home-session-remove:"_qs + earlier);
    // The order shows that each press reached its own row, and that no project was opened or
    // removed twice.
    EXPECT_EQ(opened, (QStringList{u"/projects/one"_qs, u"/projects/two"_qs}));
    EXPECT_EQ(removed, (QStringList{u"/projects/one"_qs, u"/projects/two"_qs}));

    // Past the last row the keyboard comes round to the storage notice, then to the prompt.
    EXPECT_EQ(tabThenEnter(), u"storage-access-pick");
    // Tab without Enter, as the next stop is the prompt field and it should only take the focus.
    tester.sendKey(tk::LogicalKeyboardKey::tab);
    settle();
    // Commits the text to whatever has the focus, so this also proves that the Tab above landed in
    // the prompt.
    tester.binding().handleTextInput({.commit = u"a shop"_qs});
    settle();
    EXPECT_EQ(tabThenEnter(), u"island-send:a shop") << "send takes the typed prompt";
    EXPECT_EQ(generation->prompts(), QStringList{u"a shop"_qs});

    // The conversation opened: its chat shows above the composer, and "New conversation"
    // closes it.
    settle();
    EXPECT_TRUE(shows(u"the home chat"_qs));
    tester.tap(label(u"New conversation"_qs));
    settle();
    // Closing clears the conversation's id, and the chat panel goes with it.
    EXPECT_FALSE(conversation->id().has_value());
    EXPECT_FALSE(shows(u"the home chat"_qs));
}

// The island's name can be given by position or as `name:`, and both forms draw it. An unknown
// name and an empty one draw nothing and do not make the surface fall back.
TEST_F(ScreenDataTest, HostSlotShowsANamedIslandAndNothingForOthers)
{
    show(u"Column\n  HostSlot 'home-chat'\n  HostSlot name:'home-chat'\n  HostSlot 'nowhere'\n"
         "  HostSlot ''\n"_qs);
    EXPECT_EQ(tester.findAll(label(u"the home chat"_qs)).size(), 2u);
    EXPECT_FALSE(shows(u"native"_qs));
}

// Follows one local and one cloud project through the catalogue: counts, the actions each offers,
// and the download's progress from start to end.
TEST_F(ScreenDataTest, ProjectCatalogDataPublishesActionsPhasesAndFollowsTheQuery)
{
    // No state is given, and it is published as localOnly, the default of ProjectListItem.
    ProjectListItem local{.name = u"Site"_qs, .path = u"/p/site"_qs};
    ProjectListItem cloud{.name = u"Cloud shop"_qs,
                          .state = ProjectListItemState::cloudOnly,
                          .orgId = u"o1"_qs,
                          .workspaceName = u"Team"_qs,
                          .id = u"c1"_qs};
    catalog = {local, cloud};
    transfers->start(u"c1"_qs);
    // 50 of 200 bytes or units done gives the published fraction of 0.25.
    transfers->progress(u"c1"_qs, 50, 200);
    // The document's own variable feeds the query. It is empty, so nothing is filtered out and
    // shownCount equals count.
    show(u"@q: ''\n"
         "ProjectCatalogData query:$q items:@items count:@count shownCount:@shown "
         "deviceCount:@device workspaceCount:@workspace\n"
         "  Column\n"
         "    Text {'' + count + ' ' + shown + ' ' + device + ' ' + workspace}\n"
         "    Text {items[0].openAction + '|' + items[0].removeAction + '|' + "
         "items[0].downloadAction + '|' + items[0].state}\n"
         "    Text {items[1].openAction + '|' + items[1].downloadAction + '|' + "
         "items[1].downloadPhase + '|' + items[1].downloadFraction}\n"_qs);
    const QStringList texts = shownTexts();
    ASSERT_EQ(texts.size(), 3);
    // Two projects in all, both shown, one on the device and one in a workspace.
    EXPECT_EQ(texts[0], u"2 2 1 1");
    // A project on the device can be opened and removed but has no download action.
    EXPECT_EQ(texts[1], u"open-project:/p/site|remove-project:/p/site||localOnly");
    // A project that is only in the cloud cannot be opened yet, so its open action is empty and it
    // offers the download.
    EXPECT_EQ(texts[2], u"|download-project:c1|TransferPhase.running|0.25");
    EXPECT_EQ(catalogLoads, 1);
    // Changing the revision's value is the signal to load again; the surface stays mounted and the
    // load count goes from 1 to 2.
    services->catalogRevision->setValue(1);
    settle();
    EXPECT_EQ(catalogLoads, 2) << "a forgotten project reloads the catalogue";
    transfers->done(u"c1"_qs);
    settle();
    // Once the transfer is done the phase is empty and the fraction is back at 0.0. The download
    // action stays, because the catalogue given by the test still lists the project as cloud only.
    EXPECT_EQ(shownTexts().at(2), u"|download-project:c1||0.0");
}

// A template's category is its first tag. "b" has the tags app and x and adds only app, and "site"
// has none, so three templates give one category.
TEST_F(ScreenDataTest, TemplatesDataPublishesTemplatesAndCategories)
{
    templates = {{.id = u"app"_qs, .name = u"App"_qs, .description = u"d"_qs, .tags = {u"app"_qs}},
                 {.id = u"site"_qs, .name = u"Site"_qs, .description = {}, .tags = {}},
                 {.id = u"b"_qs, .name = u"B"_qs, .description = {}, .tags = {u"app"_qs, u"x"_qs}}};
    show(u"TemplatesData templates:@templates categories:@categories count:@count "
         "categoryCount:@categoryCount\n"
         "  Column\n"
         "    Text {'' + count + ' ' + categoryCount + ' ' + categories[0]}\n"
         "    Text {templates[0].action + ' ' + templates[0].category + ' [' + "
         "templates[1].category + ']'}\n"_qs);
    // The empty brackets are the category of the template without tags: an empty text, not null.
    EXPECT_EQ(shownTexts(), (QStringList{u"3 1 app"_qs, u"use-template:app app []"_qs}));
}

TEST_F(ScreenDataTest, TheProjectsAndTemplatesDocumentsAreUsableByKeyboardAlone)
{
    // Two projects, because with one alone the order of cards and remove buttons could not be told
    // apart from row by row.
    catalog = {ProjectListItem{.name = u"Site"_qs, .path = u"/p/site"_qs},
               ProjectListItem{.name = u"Shop"_qs, .path = u"/p/shop"_qs}};
    templates = {{.id = u"app"_qs, .name = u"App"_qs, .description = u"One page"_qs, .tags = {}}};
    show(editorDocument("chrome/projects.quorl"));
    EXPECT_EQ(tabThenEnter(), u"open-from-disk");
    EXPECT_EQ(tabThenEnter(), u"navigate:/templates") << "New project";
    EXPECT_EQ(tabThenEnter(), QString()) << "Enter in the search field sends nothing";
    // Each card, then its remove button, though the buttons of a row sit below all its cards.
    EXPECT_EQ(tabThenEnter(), u"open-project:/p/site");
    EXPECT_EQ(tabThenEnter(), u"remove-project:/p/site");
    EXPECT_EQ(tabThenEnter(), u"open-project:/p/shop");
    EXPECT_EQ(tabThenEnter(), u"remove-project:/p/shop");

    // Another document is a new surface, so the focus starts over and the first Tab reaches the
    // only template.
    show(editorDocument("chrome/templates.quorl"));
    EXPECT_EQ(tabThenEnter(), u"use-template:app");
}

// A template or project name on screen shows that the data arrived, while the absence of "native"
// alone would also hold for an empty page.
TEST_F(ScreenDataTest, TheProjectsAndTemplatesDocumentsShowWithoutFallingBack)
{
    catalog = {ProjectListItem{.name = u"Site"_qs, .path = u"/p/site"_qs}};
    templates = {{.id = u"app"_qs, .name = u"App"_qs, .description = u"One page"_qs, .tags = {}}};
    show(editorDocument("chrome/projects.quorl"));
    EXPECT_FALSE(shownTexts().contains(u"native"_qs));
    EXPECT_TRUE(shownTexts().contains(u"Site"_qs));
    show(editorDocument("chrome/templates.quorl"));
    EXPECT_FALSE(shownTexts().contains(u"native"_qs));
    EXPECT_TRUE(shownTexts().contains(u"App"_qs));
}

// Runs the three documents in Russian with data chosen so that each translated caption has a
// reason to show: a recent project, an earlier session, a refused storage access and a cloud
// project.
TEST_F(ScreenDataTest, TheHomeProjectsAndTemplatesDocumentsSpeakRussian)
{
    auth->current.status = AccountStatus::signedIn;
    auth->current.account = u"ann@example.com"_qs;
    recents = {recent(u"one"_qs)};
    recents[0].openedAt = QDateTime(QDate(2025, 3, 7), QTime(12, 0)).toMSecsSinceEpoch();
    (void)sessions->create(u"claude"_qs, u"earlier idea"_qs);
    auto access = std::make_shared<StorageAccess>();
    services->storageAccess = access;
    access->refused();
    catalog = {ProjectListItem{.name = u"Site"_qs, .path = u"/p/site"_qs},
               ProjectListItem{.name = u"Cloud shop"_qs,
                               .state = ProjectListItemState::cloudOnly,
                               .orgId = u"o1"_qs,
                               .workspaceName = u"Team"_qs,
                               .id = u"c1"_qs}};
    templates = {{.id = u"app"_qs, .name = u"App"_qs, .description = u"One page"_qs, .tags = {}}};

    // The part of day is published in English; the Russian greeting must not show it.
    const auto greeting = [](int hour) -> QString {
        // The Russian greeting knows two forms: evening has its own, and morning and afternoon
        // share the other. At 9 and at 15 the result is the same, at 18 it changes.
        return u"Добрый "_qs + (partOfDayName(hour) == u"evening" ? u"вечер"_qs : u"день"_qs) +
               u", ann"_qs;
    };
    // The greeting depends on the real clock, which may pass 18:00 while the document is shown. It
    // is taken before and after, and either one is accepted.
    const QString before = greeting(QTime::currentTime().hour());
    const struct {
        const char* document;
        QStringList russian;
        QStringList english;
    } cases[] = {
        {"chrome/home.quorl",
         {u"С чего начнём?"_qs, u"Недавние проекты"_qs, u"Все проекты"_qs, u"Выбрать папку"_qs,
          u"Обновлён 7.3.2025"_qs, u"Разговоры"_qs},
         {u"Where shall we start?"_qs, u"Recent projects"_qs, u"See all projects"_qs,
          u"Choose folder"_qs, u"Updated 7.3.2025"_qs, u"Conversations"_qs}},
        {"chrome/projects.quorl",
         {u"Проекты"_qs, u"2 проектов"_qs, u"Открыть"_qs, u"Новый проект"_qs, u"В облаке"_qs,
          u"Скачать"_qs, u"На этом устройстве"_qs, u"Локальный"_qs},
         {u"Projects"_qs, u"2 projects"_qs, u"Open"_qs, u"New project"_qs, u"In cloud"_qs,
          u"Download"_qs, u"On this device"_qs, u"Local"_qs}},
        {"chrome/templates.quorl",
         {u"Шаблоны"_qs, u"Использовать"_qs},
         {u"Templates"_qs, u"Use"_qs}},
    };
    // Each document has its own text and thus its own key, so each turn mounts a new surface.
    for (const auto& c : cases) {
        show(editorDocument(c.document), {{u"language"_qs, Value(u"ru"_qs)}});
        const QStringList texts = shownTexts();
        const std::string all = texts.join(u" | "_qs).toStdString();
        EXPECT_FALSE(texts.contains(u"native"_qs)) << c.document;
        EXPECT_FALSE(texts.isEmpty()) << c.document;
        for (const QString& text : c.russian)
            EXPECT_TRUE(texts.contains(text))
                << c.document << ": " << text.toStdString() << " in " << all;
        for (const QString& text : c.english)
            EXPECT_FALSE(texts.contains(text)) << c.document << ": " << text.toStdString();
        // Only the home has a greeting and session ages. The string_view makes this a comparison
        // of characters; two const char* would be compared by address.
        if (std::string_view(c.document) == "chrome/home.quorl") {
            const QString after = greeting(QTime::currentTime().hour());
            EXPECT_TRUE(texts.contains(before) || texts.contains(after)) << all;
            // The session's age: today, or a number of days.
            const QRegularExpression russianAge(u"^(Сегодня|[0-9]+ дн\\. назад)$"_qs);
            const QRegularExpression englishAge(u"^(Today|[0-9]+ days ago)$"_qs);
            // The patterns are anchored at both ends, so an entry counts only if the age is its
            // whole text. Either form will do, since the test does not fix how old the session is
            // counted.
            EXPECT_FALSE(texts.filter(russianAge).isEmpty()) << all;
            EXPECT_TRUE(texts.filter(englishAge).isEmpty()) << all;
        }
    }

    // Without a name the greeting is the Russian welcome; with no templates, the Russian notice.
    auth->current = {};
    // Both changes are made before the documents are shown again. The last one on screen was the
    // templates document, so showing the home first changes the key each time and both surfaces
    // read the new data.
    templates.clear();
    show(editorDocument("chrome/home.quorl"), {{u"language"_qs, Value(u"ru"_qs)}});
    EXPECT_TRUE(shows(u"Добро пожаловать"_qs));
    EXPECT_FALSE(shows(u"Welcome"_qs));
    show(editorDocument("chrome/templates.quorl"), {{u"language"_qs, Value(u"ru"_qs)}});
    EXPECT_TRUE(shows(u"В этой установке нет шаблонов"_qs));
}

} // namespace
} // namespace quorl::testing
