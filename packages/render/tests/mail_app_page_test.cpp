// The mail app fixture page driven as its user would, at a phone's size: the drawer from the app
// bar's menu button, the navigation bar and the tabs switching, the chips changing the page, the
// declared dialog opened and answered, the sorting popover choosing and dismissed by a tap
// outside, and the frame's buttons and link reaching the page's handler and the external hook.

#include "overlay_test_support.h"

#include "render/components/navigator_controller.h"

#include "toolkit/material/buttons.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/text_views.h"

#include <QFile>

#include <algorithm>

namespace quorl::testing {
namespace {

// Drives one fixture page with taps and a key press, then checks the painted texts, the page's
// variables, the actions the page received and the addresses that went outside. SetUp() installs
// the external hook before it shows the page at this size, and TearDown() clears it again. Both
// tap helpers settle the frames before they return, so a test can check at once. Some taps go to
// fixed points that hold only for this size and the fixture's layout.
constexpr tk::Size kPhone{390, 700};

class MailAppPageTest : public OverlayPageTest {
protected:
    void SetUp() override
    {
        // The base is set up first here and torn down last in TearDown(), so the hook is installed
        // only while the base fixture is up.
        OverlayPageTest::SetUp();
        // The callback captures this, so it must not outlive the fixture. The returned
        // installation is what TearDown() hands back to clear it.
        m_hook = QuorlNavigatorController::installExternalHook(
            [this](const QString& address) { opened << address; });
        QFile file(QStringLiteral(RENDER_TEST_DATA "/frame/mail_app_page.quorl"));
        // A failure here ends SetUp() and skips the test body, but TearDown() still runs and
        // clears the hook installed above.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        showPage(QString::fromUtf8(file.readAll()), kPhone);
    }
    void TearDown() override
    {
        QuorlNavigatorController::clearExternalHook(m_hook);
        OverlayPageTest::TearDown();
    }
    // Lets animations finish after the tap, so a drawer, dialog or popover is fully open or gone
    // when the caller looks.
    void tapText(const QString& text)
    {
        tester.tap(tk::Finder::byPaintedText(text));
        tester.pumpAndSettle();
    }
    void tapRect(const tk::Rect& rect)
    {
        tester.tapAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        tester.pumpAndSettle();
    }
    Value valueOf(const QString& name) const { return variable(name)->value(); }

    QStringList opened;

private:
    QuorlNavigatorController::HookInstallation m_hook = 0;
};

TEST_F(MailAppPageTest, TheMenuButtonOpensTheDrawerAndTheScrimClosesIt)
{
    EXPECT_FALSE(shows(u"Folders"_qs));
    tester.tapAt({28, 28});
    tester.pumpAndSettle();
    ASSERT_TRUE(shows(u"Folders"_qs));
    // A title this close to the left edge shows that the drawer has slid all the way in.
    EXPECT_LT(rectOf(u"drawerTitle"_qs).left, 40.0);

    // x is 390 - 10 = 380, near the right edge, where the open drawer leaves the scrim uncovered.
    tester.tapAt({kPhone.width - 10, 350});
    tester.pumpAndSettle();
    EXPECT_FALSE(shows(u"Folders"_qs));
    // The closing tap must not reach anything on the page beneath the scrim.
    EXPECT_TRUE(pageActions.isEmpty());
}

TEST_F(MailAppPageTest, TheNavigationBarReportsItsDestinationAndTheTabsSwitchPages)
{
    tapText(u"Meet"_qs);
    EXPECT_EQ(valueOf(u"section"_qs), Value(2));
    tapText(u"Chat"_qs);
    EXPECT_EQ(valueOf(u"section"_qs), Value(1));

    EXPECT_TRUE(shows(u"Unread in Primary"_qs));
    tapText(u"Updates"_qs);
    EXPECT_TRUE(shows(u"No updates"_qs));
    EXPECT_FALSE(shows(u"Unread in Primary"_qs));
    tapText(u"Primary"_qs);
    EXPECT_TRUE(shows(u"Unread in Primary"_qs));
}

TEST_F(MailAppPageTest, TheChipsChangeThePage)
{
    // The filter starts switched on, so one tap turns it off and the heading changes with it.
    tapText(u"Unread"_qs);
    EXPECT_EQ(valueOf(u"unread"_qs), Value(false));
    EXPECT_TRUE(shows(u"All of Primary"_qs));

    // The label chip goes when its delete icon empties the label.
    ASSERT_TRUE(shows(u"Work"_qs));
    // The delete icon is reached from the label's painted rectangle: 14 px past its right end, at
    // half its height.
    const tk::Rect chip = tester.globalRect(tk::Finder::byPaintedText(u"Work"_qs));
    tester.tapAt({chip.right + 14, (chip.top + chip.bottom) / 2});
    tester.pumpAndSettle();
    EXPECT_EQ(valueOf(u"label"_qs), Value(u""_qs));
    EXPECT_FALSE(shows(u"Work"_qs));

    tapText(u"Refresh"_qs);
    EXPECT_EQ(pageActions, QStringList{u"refresh"_qs});
}

TEST_F(MailAppPageTest, TheDeclaredDialogOpensAndItsButtonsAnswerIt)
{
    EXPECT_FALSE(shows(u"Discard the draft?"_qs));
    // The number in the button's label counts the discards: Keep and Escape leave it at 0, and
    // only Discard makes it 1.
    tapText(u"Discard draft (0)"_qs);
    ASSERT_TRUE(shows(u"Discard the draft?"_qs));
    tapText(u"Keep"_qs);
    EXPECT_FALSE(shows(u"Discard the draft?"_qs));
    EXPECT_TRUE(shows(u"Discard draft (0)"_qs));

    // Escape closes it as a tap on the barrier would.
    tapText(u"Discard draft (0)"_qs);
    ASSERT_TRUE(shows(u"Discard the draft?"_qs));
    tester.sendKey(tk::LogicalKeyboardKey::escape);
    tester.pumpAndSettle();
    EXPECT_FALSE(shows(u"Discard the draft?"_qs));

    tapText(u"Discard draft (0)"_qs);
    tapText(u"Discard"_qs);
    EXPECT_FALSE(shows(u"Discard the draft?"_qs));
    EXPECT_TRUE(shows(u"Discard draft (1)"_qs));
}

TEST_F(MailAppPageTest, TheSortingPopoverChoosesAndATapOutsideDismissesIt)
{
    tapText(u"Sort: date"_qs);
    ASSERT_TRUE(shows(u"By sender"_qs));
    const tk::Rect anchor = tester.globalRect(tk::Finder::byPaintedText(u"Sort: date"_qs));
    // The popover's first line starts no higher than the bottom of the button's text, so it opens
    // below its anchor.
    EXPECT_GE(tester.globalRect(tk::Finder::byPaintedText(u"By date"_qs)).top, anchor.bottom);
    tapText(u"By sender"_qs);
    EXPECT_FALSE(shows(u"By sender"_qs));
    EXPECT_TRUE(shows(u"Sort: sender"_qs));

    tapText(u"Sort: sender"_qs);
    ASSERT_TRUE(shows(u"By date"_qs));
    // This text belongs to the page behind the popover. Tapping it closes the popover and leaves
    // the sender sorting chosen before.
    tapText(u"Grace: lunch on Friday?"_qs);
    EXPECT_FALSE(shows(u"By date"_qs));
    EXPECT_EQ(valueOf(u"sortOpen"_qs), Value(false));
    EXPECT_EQ(valueOf(u"sortBy"_qs), Value(u"sender"_qs));
}

TEST_F(MailAppPageTest, TheFramesButtonsReachThePageAndTheLinkGoesOutside)
{
    tapText(u"ftp"_qs);
    EXPECT_EQ(opened, QStringList{u"ftp://example.org/x"_qs});

    // The app bar's two actions in document order, then the floating button: at the end, above
    // the navigation bar.
    const std::vector<tk::Element*> actions = tester.findAll(tk::Finder::byType<tk::IconButton>());
    // Fatal, since indexing the last two rectangles below needs at least that many.
    ASSERT_GE(actions.size(), 3u) << "the menu button and the two actions";
    std::vector<tk::Rect> rects;
    // globalRect() takes a finder, so each element gets one that matches its own address alone.
    for (tk::Element* action : actions)
        rects.push_back(tester.globalRect(tk::Finder::byPredicate(
            u"that action"_qs, [action](const tk::Element& e) { return &e == action; })));
    // After sorting by left edge the two actions are the last two entries: with three buttons,
    // rects[1] is search and rects[2] is more.
    std::sort(rects.begin(), rects.end(),
              [](const tk::Rect& a, const tk::Rect& b) { return a.left < b.left; });
    tapRect(rects[rects.size() - 2]);
    tapRect(rects.back());
    const tk::Rect compose = tester.globalRect(tk::Finder::byType<tk::FloatingActionButton>());
    // The button must start beyond 390 / 2 = 195, in the right half.
    EXPECT_GT(compose.left, kPhone.width / 2);
    EXPECT_LT(compose.bottom, tester.globalRect(tk::Finder::byPaintedText(u"Chat"_qs)).top);
    tapRect(compose);
    // The list also fixes the order, so each button must have sent its own action, once.
    EXPECT_EQ(pageActions, (QStringList{u"search"_qs, u"more"_qs, u"compose"_qs}));
}

} // namespace
} // namespace quorl::testing
