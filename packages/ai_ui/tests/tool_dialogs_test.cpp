// The tool dialogs: presenter slots that belong to the shell that filled them, the press entry
// that closes once, the closing actions of a dialog on screen, and image actions nobody takes.

#include "ai_ui/dialogs/tool_dialogs.h"
#include "ai_ui/keymap/keymap_controller.h"
#include "ai_ui/shell/ai_app_shell.h"
#include "ai_ui/shell/ai_shell_controller.h"
#include "ai_ui/shell/home_conversation_controller.h"
#include "ai_ui/shell/notifications_controller.h"
#include "ai_ui/tests/studio_fakes.h"

#include "toolkit/material/theme.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Stands in for the music view and keeps the actions it was handed, in order of arrival. It does
// nothing with them, so a dialog that closes in a test was closed by the dialog code and not by
// the view.
class RecordingMusic final : public MusicCastingView {
public:
    void handleAction(const QString& action) override { heard << action; }
    QStringList heard;
};

// A view with fixed answers that gives the image test its three cases: an action the view takes,
// one it refuses, and one that closes the dialog.
class ScriptedImages final : public ImageGenerationView {
public:
    QString prompt() const override { return u"a red fox"_qs; }
    double price() const override { return 1.5; }
    std::optional<QByteArray> previewBytes(const QString&) const override { return {}; }
    // The action is recorded before the answer, so refused actions show up in the list too.
    // "imagegen:kind:photo" has the prefix and gives true; "imagegen:zoom" gives false. The
    // parameter is taken by value, so the coroutine frame owns its text.
    Task<bool> handleAction(QString action) override
    {
        heard << action;
        co_return action.startsWith(u"imagegen:kind:");
    }
    // Closing is decided apart from taking: the cancel action closes the dialog although
    // handleAction answers false for it.
    bool closesOn(const QString& action) const override { return action == u"imagegen:cancel"; }
    QStringList heard;
};

class ToolDialogsTest : public ::testing::Test {
protected:
    // The services have to be complete before showShell hands them to the shell. GoogleTest builds
    // a new fixture for each test, so controllers and fakes do not carry state from one test to
    // the next.
    ToolDialogsTest()
    {
        services->shell = std::make_shared<AiShellController>(
            nullptr, nullptr,
            AiShellController::Sources{
                .recentProjects = {}, .knownProjects = {}, .systemIsDark = {}});
        services->auth = std::make_shared<FakeAuth>();
        services->notifications = std::make_shared<NotificationsController>();
        services->workspaces = std::make_shared<FakeWorkspaces>();
        services->home = std::make_shared<HomeConversationController>();
    }

    // Puts a shell under a navigator and settles the tree. Tests that present a dialog call this
    // first, because they expect the presenters to be filled once the shell is on screen.
    void showShell()
    {
        // Made once outside the builder, so a route that builds again hands back the same shell
        // view instead of a second one.
        const tk::ViewPtr shellView = tk::make<AiAppShell>({.services = services});
        auto page = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [shellView](tk::BuildContext&, const tk::AnimationPtr&) {
                return shellView;
            }});
        tester.pumpView(
            tk::make<tk::MaterialApp>({.home = tk::make<tk::Navigator>({.initialRoutes = {page}})}),
            tk::Size{1200, 800});
        tester.pumpAndSettle();
    }

    // One match is enough for true, so a false result means that no view shows the text.
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }

    tk::ViewTester tester;
    std::shared_ptr<AiShellServices> services = std::make_shared<AiShellServices>();
};

TEST_F(ToolDialogsTest, SlotsBelongToTheShellThatFilledThem)
{
    ToolDialogSlots& slots = ToolDialogSlots::current();
    // The slots are reached through a shared accessor, so this also fails if a shell from an
    // earlier test in the same process left its presenters behind.
    EXPECT_TRUE(slots.musicCastingPresenter.empty());
    EXPECT_TRUE(slots.imageGenerationPresenter.empty());

    fillToolDialogPresenters(1, [] { return nullptr; }, {});
    // The second fill replaces the presenters of shell 1 and makes 2 the owner.
    fillToolDialogPresenters(2, [] { return nullptr; }, {});
    // The first shell ends after the second took the slots over.
    releaseToolDialogPresenters(1);
    // The release by 1 must change nothing, since 2 owns the slots now. If a release cleared them
    // regardless of its number, an old shell going away would take the dialogs from the new one.
    EXPECT_FALSE(slots.musicCastingPresenter.empty());
    EXPECT_FALSE(slots.characterRigPresenter.empty());
    releaseToolDialogPresenters(2);
    EXPECT_TRUE(slots.musicCastingPresenter.empty());
    EXPECT_TRUE(slots.lineRedubPresenter.empty());
}

TEST_F(ToolDialogsTest, APressEntryClosesOnceAndHandsEveryActionOn)
{
    int closed = 0;
    QStringList heard;
    // The three callables are, in order, the test for a closing action, the close itself, and the
    // receiver of the actions.
    ToolDialogPress press([](const QString& action) { return action == u"rig:close"; },
                          [&] { ++closed; }, [&](const QString& action) { heard << action; });
    EXPECT_TRUE(press.press(u"rig:tool:knife"_qs));
    EXPECT_TRUE(press.press(u"rig:close"_qs));
    // The second close press still returns true and still reaches the receiver, but must not run
    // the close again: three actions heard, one close.
    EXPECT_TRUE(press.press(u"rig:close"_qs));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(heard, (QStringList{u"rig:tool:knife"_qs, u"rig:close"_qs, u"rig:close"_qs}));
}

TEST_F(ToolDialogsTest, AShellOnScreenShowsTheDialogAndOtherClosesTheMusicCasting)
{
    showShell();
    ToolDialogSlots& slots = ToolDialogSlots::current();
    // An assertion that stops the test, because the next step calls the presenter.
    ASSERT_FALSE(slots.musicCastingPresenter.empty());
    auto music = std::make_shared<RecordingMusic>();
    // The task is kept so that its completion can be checked after the dialog has closed.
    Task<> presenting = slots.musicCastingPresenter.presenter()(music);
    tester.pumpAndSettle();
    // Without its document the dialog shows its native body.
    EXPECT_TRUE(shows(u"Music"_qs));
    // Shared pointers compare by address, so this checks for the same view object and not just for
    // some view.
    EXPECT_EQ(slots.musicCastingOnScreen, music);
    ASSERT_TRUE(slots.pressMusicCasting);
    EXPECT_TRUE(slots.pressMusicCasting(u"musiccast:select:2"_qs));
    EXPECT_TRUE(slots.pressMusicCasting(u"musiccast:other"_qs));
    tester.pumpAndSettle();
    EXPECT_FALSE(shows(u"Music"_qs));
    EXPECT_EQ(music->heard, (QStringList{u"musiccast:select:2"_qs, u"musiccast:other"_qs}));
    // Closing has to undo what presenting set up: the view on screen and the press entry are both
    // empty again, and the presenter's task has finished.
    EXPECT_FALSE(slots.musicCastingOnScreen);
    EXPECT_FALSE(slots.pressMusicCasting);
    EXPECT_TRUE(presenting.isReady());
}

TEST_F(ToolDialogsTest, AnImageActionNeitherTheViewNorTheHostTakesIsDropped)
{
    showShell();
    ToolDialogSlots& slots = ToolDialogSlots::current();
    QStringList hostHeard;
    // The host records what it is asked and takes the zoom action alone. The lambda refers to a
    // local list while the slot is reached from outside this test, which is why the slot is reset
    // at the end.
    slots.imageGenerationHostAction = [&](tk::BuildContext&, const QString& action) {
        hostHeard << action;
        return action == u"imagegen:zoom"_qs;
    };
    auto images = std::make_shared<ScriptedImages>();
    Task<> presenting = slots.imageGenerationPresenter.presenter()(images, {});
    tester.pumpAndSettle();
    EXPECT_TRUE(shows(u"a red fox"_qs));
    EXPECT_TRUE(slots.pressImageGeneration(u"imagegen:kind:photo"_qs));
    EXPECT_TRUE(slots.pressImageGeneration(u"imagegen:zoom"_qs));
    // The press reports true even though both the view and the host refuse this action.
    EXPECT_TRUE(slots.pressImageGeneration(u"imagegen:nothing"_qs));
    // The view answers through a task, so the tree is settled before the two lists are compared.
    tester.pumpAndSettle();
    EXPECT_EQ(images->heard, (QStringList{u"imagegen:kind:photo"_qs, u"imagegen:zoom"_qs,
                                          u"imagegen:nothing"_qs}));
    // The view took the first; the host the second; nobody the third.
    EXPECT_EQ(hostHeard, (QStringList{u"imagegen:zoom"_qs, u"imagegen:nothing"_qs}));
    // A dropped action leaves the dialog open.
    EXPECT_TRUE(shows(u"a red fox"_qs));

    // The native Cancel tells the view and closes the dialog.
    tester.tap(tk::Finder::byKey(Value(u"imagegen:cancel"_qs)));
    tester.pumpAndSettle();
    EXPECT_FALSE(shows(u"a red fox"_qs));
    // The earlier entries were compared above, so the last one is enough here.
    EXPECT_EQ(images->heard.last(), u"imagegen:cancel");
    EXPECT_FALSE(slots.imageGenerationOnScreen);
    EXPECT_TRUE(presenting.isReady());
    // Clears the callback before the list it refers to goes out of scope.
    slots.imageGenerationHostAction = nullptr;
}

TEST_F(ToolDialogsTest, AShellThatEndedEmptiesItsSlots)
{
    showShell();
    // Without this check the test would also pass for a slot that had never been filled.
    ASSERT_FALSE(ToolDialogSlots::current().cutoutPresenter.empty());
    // Replacing the whole tree takes the shell off screen. The fixture still holds the services,
    // so the slots must empty without waiting for those to be destroyed.
    tester.pumpView(tk::make<tk::SizedBox>({}));
    EXPECT_TRUE(ToolDialogSlots::current().cutoutPresenter.empty());
    EXPECT_TRUE(ToolDialogSlots::current().imageGenerationPresenter.empty());
}

} // namespace
} // namespace quorl::testing
