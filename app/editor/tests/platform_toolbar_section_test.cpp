// The top bar's cloud section in a headless window: the header island's build button (signing in
// while signed out), the full section's sign-in forms, the account menu's entries and choices,
// the sync status text, and the build button that opens the builds window even while busy.

#include "editor/platform_toolbar_section.h"
#include "editor/window_platform_auth.h"
#include "platform_dialog_fixture.h"

#include "ai_ui/shell/platform_account.h"
#include "editor_core/platform_builds_controller.h"
#include "editor_core/platform_sync_service.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "fs/files.h"
#include "platform_client/fake/fake_platform.h"

#include "toolkit/material/buttons.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"


#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// An account whose state the test sets; it records what the section asked of it.
class RecordingAccount final : public PlatformAuthCubit {
public:
    AccountState state() const override { return current; }
    QStringList storedAccountKeys() const override { return keys; }
    void signIn(tk::BuildContext&, bool) override { calls << u"signIn"_qs; }
    void addAccount(tk::BuildContext&) override { calls << u"addAccount"_qs; }
    void signOut() override { calls << u"signOut"_qs; }
    void switchAccount(const QString& key) override { calls << u"switch "_qs + key; }

    // Changes the status and tells the listeners, for a window already on screen. Tests that write
    // `current.status` directly have to call show() afterwards to see the effect.
    void set(AccountStatus status)
    {
        current.status = status;
        notifyListeners();
    }

    AccountState current{.status = AccountStatus::signedIn,
                         .account = u"ann@acme.ru"_qs,
                         .accountKey = u"ann@acme.ru http://127.0.0.1:9911"_qs};
    QStringList keys{u"ann@acme.ru http://127.0.0.1:9911"_qs};
    QStringList calls;
};

class PlatformToolbarSectionTest : public PlatformDialogFixture {
protected:
    PlatformToolbarSectionTest()
    {
        // The manifest carries a remote, so the project opens already linked, to the same host the
        // fixture's platform account uses.
        openProject(
            R"({"title": "Shop", "remote": {"projectId": "prj-1", "orgId": "org-1", "host": "http://127.0.0.1:9911", "slug": "acme-shop"}})",
            u"shop"_qs);
        // EXPECT and not ASSERT, because the ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(settle([&] { return sync.isLinked(); }));
    }
    // `account`, `builds` and the counters are destroyed before the base destructor runs, so
    // leaving the closing to it would let the window outlive them.
    ~PlatformToolbarSectionTest() override { closeWindow(); }

    // The section as the header island (true) or the native top bar (false) shows it.
    void show(bool island, const EditorLocalizations& texts = EditorLocalizations::english())
    {
        // The island and the full bar differ only in the sync and account switches. The link
        // opener always answers false, so no test here can gain a link through it.
        PlatformToolbarSection::Props props{
            .sync = &sync,
            .auth = account,
            .builds = builds,
            .showBuilds = true,
            .showSync = !island,
            .showAccountMenu = !island,
            .openers = {.builds = [this](tk::BuildContext&) { ++buildsOpened; },
                        .link = [](tk::BuildContext&) -> Task<bool> { co_return false; },
                        .history = [this](tk::BuildContext&) { ++historyOpened; }}};
        // The builder copies the props, as the window calls it after this method's locals are
        // gone.
        showWindow(
            [props] {
                return tk::make<tk::Align>({.alignment = tk::Alignment{1, -1},
                                            .child = tk::make<PlatformToolbarSection>(props)});
            },
            tk::Size{900, 500}, texts);
    }

    // Gives null both for a missing key and for a view that is no icon button. The pointer is
    // borrowed from the current tree, so tests ask again after each pump.
    const tk::IconButton* iconButton(const QString& key)
    {
        tk::Element* found = tester.element(tk::Finder::byKey(Value(key)));
        return found ? dynamic_cast<const tk::IconButton*>(&found->view()) : nullptr;
    }
    bool spins() { return !tester.findAll(tk::Finder::byType<tk::CircularProgressIndicator>()).empty(); }
    // Opens the menu anew for each choice and lets it settle before and after the tap. The
    // predicate accepts only Text views, so that a surrounding view reporting the same text is not
    // matched as well.
    void chooseFromMenu(const QString& entry)
    {
        tester.tap(tk::Finder::byKey(Value(u"toolbar-account"_qs)));
        tester.pumpAndSettle();
        tester.tap(tk::Finder::byPredicate(u"menu entry"_qs, [entry](const tk::Element& e) {
            return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == entry;
        }));
        tester.pumpAndSettle();
    }

    std::shared_ptr<RecordingAccount> account = std::make_shared<RecordingAccount>();
    std::shared_ptr<PlatformBuildsController> builds = std::make_shared<PlatformBuildsController>();
    int buildsOpened = 0;
    int historyOpened = 0;
};

TEST_F(PlatformToolbarSectionTest, SignedOutTheIslandsBuildButtonSignsInAndSpinsWhileItDoes)
{
    // No window exists yet, so the status is written without a notice.
    account->current.status = AccountStatus::signedOut;
    show(true);
    ASSERT_TRUE(iconButton(u"toolbar-builds"_qs));
    EXPECT_EQ(iconButton(u"toolbar-builds"_qs)->props().tooltip, u"Sign in"_qs);
    EXPECT_FALSE(showsKey(u"toolbar-sync"_qs));
    EXPECT_FALSE(showsKey(u"toolbar-account"_qs));
    tester.tap(tk::Finder::byKey(Value(u"toolbar-builds"_qs)));
    // While signed out the same button asks for sign-in and must not open the builds window, which
    // the count below confirms.
    EXPECT_EQ(account->calls, QStringList{u"signIn"_qs});
    EXPECT_EQ(buildsOpened, 0);

    account->set(AccountStatus::signingIn);
    tester.pump();
    EXPECT_TRUE(spins());
    // An empty onPressed is a disabled button: a second sign-in cannot be started while one runs.
    EXPECT_FALSE(iconButton(u"toolbar-builds"_qs)->props().onPressed);

    // Signed in, the island's button opens the builds window, and still does while busy.
    account->set(AccountStatus::signedIn);
    // `busy` is a plain field, so the notice has to be sent by hand for the section to rebuild.
    builds->busy = true;
    builds->notifyListeners();
    tester.pump();
    EXPECT_EQ(iconButton(u"toolbar-builds"_qs)->props().tooltip, u"Builds of this project"_qs);
    EXPECT_TRUE(spins());
    tester.tap(tk::Finder::byKey(Value(u"toolbar-builds"_qs)));
    EXPECT_EQ(buildsOpened, 1);
    EXPECT_FALSE(showsKey(u"toolbar-account"_qs)) << "the island has no account controls";
}

TEST_F(PlatformToolbarSectionTest, TheFullSectionShowsTheSignInFormOfEachStatus)
{
    // signingIn is left out of the table because it shows a spinner in place of a form; it is
    // checked at the end of the test.
    const struct {
        AccountStatus status;
        const char16_t* key;
    } cases[] = {
        {AccountStatus::signedOut, u"toolbar-sign-in"},
        {AccountStatus::restoring, u"toolbar-sign-in"},
        {AccountStatus::offline, u"toolbar-sign-in"},
        {AccountStatus::blocked, u"toolbar-sign-in"},
        {AccountStatus::needsReauth, u"toolbar-reauth"},
        {AccountStatus::signedIn, u"toolbar-account"},
    };
    for (const auto& c : cases) {
        account->current.status = c.status;
        show(false);
        EXPECT_TRUE(showsKey(QString::fromUtf16(c.key))) << int(c.status);
        // In the full section the build button appears only when signed in, unlike in the island,
        // where it stays and turns into the sign-in button.
        EXPECT_EQ(showsKey(u"toolbar-builds"_qs), c.status == AccountStatus::signedIn)
            << int(c.status);
    }
    account->current.status = AccountStatus::needsReauth;
    show(false, EditorLocalizations::russian());
    EXPECT_TRUE(shows(u"Войти снова"_qs));
    tester.tap(tk::Finder::byKey(Value(u"toolbar-reauth"_qs)));
    // Only the last call is compared, since the account's list of calls grows over the whole test.
    EXPECT_EQ(account->calls.last(), u"signIn"_qs);

    account->current.status = AccountStatus::signingIn;
    show(false);
    EXPECT_TRUE(spins());
    EXPECT_FALSE(showsKey(u"toolbar-sign-in"_qs));
}

TEST_F(PlatformToolbarSectionTest, TheAccountMenuListsTheOtherAccountsAndCarriesOutItsChoices)
{
    show(false);
    tester.tap(tk::Finder::byKey(Value(u"toolbar-account"_qs)));
    tester.pumpAndSettle();
    // The current account as people read it, with the server's port.
    EXPECT_TRUE(shows(u"ann@acme.ru · 127.0.0.1:9911"_qs));
    EXPECT_TRUE(shows(u"Change project link"_qs)) << "linked";
    EXPECT_TRUE(shows(u"Version history"_qs));
    EXPECT_TRUE(shows(u"Unlink project"_qs));
    EXPECT_FALSE(shows(u"bob@acme.ru"_qs)) << "one stored account: nothing to switch to";
    // Closes the menu before the window is replaced, so the next opening starts from a closed one.
    tester.sendKey(tk::LogicalKeyboardKey::escape);
    tester.pumpAndSettle();

    // The list of keys sends no notice, so the window is shown again. This key has no server part,
    // and the menu shows it as it stands.
    account->keys << u"bob@acme.ru"_qs;
    show(false);
    chooseFromMenu(u"bob@acme.ru"_qs);
    EXPECT_EQ(account->calls.last(), u"switch bob@acme.ru"_qs);
    chooseFromMenu(u"Version history"_qs);
    EXPECT_EQ(historyOpened, 1);
    chooseFromMenu(u"Add account"_qs);
    EXPECT_EQ(account->calls.last(), u"addAccount"_qs);
    chooseFromMenu(u"Sign out"_qs);
    EXPECT_EQ(account->calls.last(), u"signOut"_qs);

    // Unlinking ends some time after the tap, so the test lets frames and file workers run until
    // the service reports it.
    chooseFromMenu(u"Unlink project"_qs);
    EXPECT_TRUE(settle([&] { return !sync.isLinked(); }));
    show(false);
    tester.tap(tk::Finder::byKey(Value(u"toolbar-account"_qs)));
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"Link project"_qs));
    // The history entry goes away together with the link, and the link entry changes its wording.
    EXPECT_FALSE(shows(u"Version history"_qs));
}

TEST_F(PlatformToolbarSectionTest, TheSyncStatusFollowsTheSyncStateAndStaysHiddenWhileIdle)
{
    show(false);
    EXPECT_FALSE(showsKey(u"toolbar-sync-status"_qs));
    ASSERT_TRUE(iconButton(u"toolbar-sync"_qs));
    // Idle hides only the status text; the button itself is there and enabled.
    EXPECT_TRUE(iconButton(u"toolbar-sync"_qs)->props().onPressed);

    // The state is set on the service directly, so no sync takes place and the section's reaction
    // is tested alone.
    sync.syncState().setValue({.phase = PlatformOpPhase::running});
    tester.pump();
    EXPECT_TRUE(shows(u"Syncing…"_qs));
    EXPECT_FALSE(iconButton(u"toolbar-sync"_qs)->props().onPressed) << "one sync at a time";

    // The status text is put together from both fields: label 12 and count 3 give "Revision 12 · 3
    // files".
    sync.syncState().setValue(
        {.phase = PlatformOpPhase::done, .revisionLabel = u"12"_qs, .fileCount = 3});
    tester.pump();
    EXPECT_TRUE(shows(u"Revision 12 · 3 files"_qs));
    // The service still holds the finished state, so a window opened later shows it at once, in
    // its own language.
    show(false, EditorLocalizations::russian());
    EXPECT_TRUE(shows(u"Ревизия 12 · 3 файлов"_qs));
}

// The window's account combines two sources: the studio's account and a platform that can be
// signed in by itself. The test moves from neither signed in, to the platform alone, to both.
TEST(WindowPlatformAuth, APlatformSignedInOnItsOwnReadsAsSignedInToItsServer)
{
    auto studio = std::make_shared<RecordingAccount>();
    studio->current = {.status = AccountStatus::signedOut};
    FixedPlatformAccount platform{u"http://127.0.0.1:8176"_qs, {}};
    platform.setSignedIn(false);
    WindowPlatformAuth auth(studio, platform);
    int notices = 0;
    // The subscription is held in a local for the whole test, so that `notices` counts changes
    // from either source.
    const Subscription listening = auth.addListener([&notices] { ++notices; });
    EXPECT_EQ(auth.state().status, AccountStatus::signedOut);

    platform.setSignedIn(true);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(auth.state().status, AccountStatus::signedIn);
    // A platform signed in by itself has no account name here, so the server's address serves as
    // the key and as the only stored account.
    EXPECT_EQ(auth.state().accountKey, u"http://127.0.0.1:8176"_qs);
    EXPECT_EQ(auth.storedAccountKeys(), QStringList{u"http://127.0.0.1:8176"_qs});

    // The studio's own account, once signed in, is the one shown; choices go to it.
    studio->current = RecordingAccount().current;
    studio->notifyListeners();
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(auth.state().account, u"ann@acme.ru"_qs);
    auth.signOut();
    // Both sources are signed in at this point, and the sign-out reaches the studio's account.
    EXPECT_EQ(studio->calls, QStringList{u"signOut"_qs});
}

} // namespace
} // namespace quorl::testing
