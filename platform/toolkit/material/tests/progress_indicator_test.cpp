// Progress indicators: what determinate ones paint, that indeterminate ones move (and stand
// still under a disabled TickerMode), and their sizes.

#include "toolkit/foundation/counters.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/ticker_provider.h"
#include "toolkit/widgets/wrap_view.h"

#include <gtest/gtest.h>

namespace tk {
namespace progress_indicator_test {

const Color red(0xFFFF0000);
const Color grey(0xFF888888);

// Align lets the child be smaller than the window and puts it at the origin, so the rectangles in
// the display list start at 0,0. The box fixes only the width, and the indicator chooses its own
// height.
ViewPtr topLeft(ViewPtr child, double width = 200)
{
    return make<Align>({.alignment = Alignment::topLeft(),
                        .child = make<SizedBox>({.width = width, .child = std::move(child)})});
}

TEST(LinearProgressIndicator, DeterminateBarCoversItsShareOfTheTrack)
{
    ViewTester t;
    t.pumpView(topLeft(
        make<LinearProgressIndicator>({.value = 0.3, .color = red, .backgroundColor = grey})));
    EXPECT_EQ(t.renderBox(Finder::byType<LinearProgressIndicator>())->size(), (Size{200, 4}));
    // The track covers the full 200 x 4. The bar is 0.3 x 200 = 60 wide, which the second
    // rectangle checks.
    const QString dump = t.dumpDisplayList();
    EXPECT_TRUE(dump.contains(QStringLiteral("drawRect 0.00,0.00,200.00,4.00")))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("drawRect 0.00,0.00,60.00,4.00")))
        << dump.toStdString();
    // Values outside 0..1 are limited.
    t.pumpView(topLeft(make<LinearProgressIndicator>(
        {.value = 7.0, .color = red, .backgroundColor = grey, .minHeight = 10.0})));
    // minHeight replaces the default height of 4. The width still comes from the box, not from the
    // value of 7.
    EXPECT_EQ(t.renderBox(Finder::byType<LinearProgressIndicator>())->size(), (Size{200, 10}));
    EXPECT_FALSE(t.pump(Duration::fromMilliseconds(100))); // determinate: nothing moves
}

TEST(CircularProgressIndicator, DeterminateArcSweepsItsShare)
{
    ViewTester t;
    t.pumpView(
        make<Align>({.alignment = Alignment::topLeft(),
                     .child = make<CircularProgressIndicator>({.value = 0.25, .color = red})}));
    EXPECT_EQ(t.renderBox(Finder::byType<CircularProgressIndicator>())->size(), (Size{36, 36}));
    // The arc's rectangle is inset by 2 on each side of the 36 x 36 box. It starts at -pi/2, the
    // top of the circle, and a value of 0.25 sweeps a quarter of 2 pi, which is 1.57.
    const QString dump = t.dumpDisplayList();
    EXPECT_TRUE(
        dump.contains(QStringLiteral("drawArc 2.00,2.00,34.00,34.00 start=-1.57 sweep=1.57")))
        << dump.toStdString();
}

TEST(ProgressIndicators, IndeterminateOnesMoveUnlessTickersAreOff)
{
    for (bool circular : {false, true}) {
        SCOPED_TRACE(circular ? "circular" : "linear");
        ViewTester t;
        // Builds the same tree each time with only the flag changed, so the second pumpView
        // switches off the tickers of an indicator that is already running.
        auto page = [&](bool enabled) {
            ViewPtr indicator = circular ? make<CircularProgressIndicator>({.color = red})
                                         : make<LinearProgressIndicator>({.color = red});
            return make<TickerMode>({.enabled = enabled, .child = topLeft(indicator)});
        };
        t.pumpView(page(true));
        t.pump(Duration::fromMilliseconds(300));
        // Taken 300 ms into the animation and compared with the picture 200 ms later. The step
        // must not be a whole number of loops, or the two would be equal.
        const QString first = t.dumpDisplayList();
        t.pump(Duration::fromMilliseconds(200));
        EXPECT_NE(t.dumpDisplayList(), first);
        t.pumpView(page(false));
        // pump returning false means that nothing asks for another frame.
        EXPECT_FALSE(t.pump(Duration::fromMilliseconds(100)));
    }
}

// The twenty grey boxes are still content around the spinner. If the repaint reached beyond the
// boundary, or caused a layout, the counters would show it.
TEST(ProgressIndicators, TickerFrameRepaintsOnlyTheSpinnersBoundary)
{
    ViewTester t;
    std::vector<ViewPtr> rows;
    for (int i = 0; i < 20; ++i)
        rows.push_back(make<SizedBox>(
            {.width = 100, .height = 10, .child = make<ColoredBox>({.color = grey})}));
    rows.push_back(
        make<RepaintBoundary>({.child = make<CircularProgressIndicator>({.color = red})}));
    t.pumpView(
        make<Align>({.alignment = Alignment::topLeft(), .child = make<Wrap>({.children = rows})}));
    // The first frame builds, lays out and records everything, so it has to be over before the
    // counters are reset.
    t.pump(Duration::fromMilliseconds(16));
    // The reset comes directly before the one frame that is measured.
    workCounters().reset();
    t.pump(Duration::fromMilliseconds(16));
    EXPECT_EQ(workCounters().picturesRecorded, 1);
    EXPECT_EQ(workCounters().nodesLaidOut, 0);
    // Only the builder that follows the loop rebuilds, not the indicator's state.
    EXPECT_EQ(workCounters().elementsRebuilt, 1);
}

} // namespace progress_indicator_test
} // namespace tk
