// Pull to refresh: the spinner stays until the refresh reports it is done; the wheel never
// starts a refresh.

#include "toolkit/material/progress_indicator.h"
#include "toolkit/material/refresh_indicator.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace refresh_indicator_test {

// 30 rows of 50 are 1500 high in a window of 400, so the list can scroll.
ViewPtr list()
{
    return make<ListView>(
        {.delegate = SliverChildDelegate::builderOf(
             [](BuildContext&, int) { return make<SizedBox>({.height = 50.0}); }, 30)});
}

// Asks the state object, so a test can tell idle from refreshing without looking at what is
// painted.
RefreshIndicatorState::Mode modeIn(ViewTester& t)
{
    return t.state<RefreshIndicatorState>(Finder::byType<RefreshIndicator>())->mode();
}

TEST(RefreshIndicatorTest, SpinnerIsHeldUntilTheRefreshCompletes)
{
    ViewTester t({.size = {300, 400}});
    t.setDragDevice(PointerDeviceKind::touch);
    // Keeps the callback that ends the refresh, so the test decides when the task is done.
    std::function<void()> finish;
    int refreshes = 0;
    t.pumpView(
        make<RefreshIndicator>({.child = list(), .onRefresh = [&](std::function<void()> done) {
                                    ++refreshes;
                                    finish = std::move(done);
                                }}));
    // A short pull is not enough.
    t.dragFrom({150, 100}, {0, 60}, 20);
    // Lets the short pull run out, so that the next one starts from rest.
    t.pumpAndSettle();
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(modeIn(t), RefreshIndicatorState::Mode::idle);

    t.dragFrom({150, 100}, {0, 200}, 20);
    // A single pump and not pumpAndSettle: the spinner keeps moving until finish() is called, so
    // the frames would not settle.
    t.pump();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(modeIn(t), RefreshIndicatorState::Mode::refreshing);
    t.pump(quorl::Duration::fromSeconds(5));
    EXPECT_EQ(t.findAll(Finder::byType<CircularProgressIndicator>()).size(), 1u)
        << "still spinning while the task runs";
    EXPECT_EQ(t.globalRect(Finder::byType<CircularProgressIndicator>()).top, 40 + 8)
        << "at the displacement below the edge (inside its 8 px ring)";
    finish();
    // The spinner goes with the frame after finish(), not during the call.
    t.pump();
    EXPECT_TRUE(t.findAll(Finder::byType<CircularProgressIndicator>()).empty());
    finish(); // a second call does nothing
}

TEST(RefreshIndicatorTest, WithoutOnRefreshItCompletesAtOnceAndTheWheelNeverStartsOne)
{
    ViewTester t({.size = {300, 400}});
    t.pumpView(make<RefreshIndicator>({.child = list()}));
    // Five wheel steps towards the start while the list is already there: 1500 in all, far more
    // than the 200 that starts a refresh by touch.
    for (int i = 0; i < 5; ++i)
        t.scroll({150, 100}, {0, -300});
    t.pumpAndSettle();
    EXPECT_EQ(modeIn(t), RefreshIndicatorState::Mode::idle);

    t.setDragDevice(PointerDeviceKind::touch);
    // The same pull that starts a refresh in the test above. With no callback there is nothing to
    // wait for, and one frame later the mode is idle again.
    t.dragFrom({150, 100}, {0, 200}, 20);
    t.pump();
    EXPECT_EQ(modeIn(t), RefreshIndicatorState::Mode::idle);
    EXPECT_TRUE(t.findAll(Finder::byType<CircularProgressIndicator>()).empty());
}

} // namespace refresh_indicator_test
} // namespace tk
