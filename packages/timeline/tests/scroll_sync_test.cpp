// The lane labels and the lanes scroll together: either one carries the other, clamped to the
// other's range, without echoing back.

#include "timeline/scroll_sync.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/scroll_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

tk::ViewPtr column(tk::ScrollController& controller, double height, double contentHeight)
{
    return tk::make<tk::SizedBox>(
        {.width = 100,
         .height = height,
         .child = tk::make<tk::SingleChildScrollView>(
             {.options = {.controller = &controller},
              .child = tk::make<tk::SizedBox>({.width = 100, .height = contentHeight})})});
}

TEST(ScrollSync, EitherSideCarriesTheOtherWithinItsRange)
{
    tk::ViewTester tester;
    tk::ScrollController labels;
    tk::ScrollController lanes;
    ScrollSync sync(labels, lanes);
    int laneMoves = 0;
    Subscription counting = lanes.addListener([&laneMoves] { ++laneMoves; });
    // The labels show 100 px of 1000 and the lanes 120: they scroll 900 and 880 px.
    tester.pumpView(tk::make<tk::Row>(
        {.children = {column(labels, 100, 1000), column(lanes, 120, 1000)}}));

    labels.jumpTo(300);
    EXPECT_DOUBLE_EQ(lanes.offset(), 300);
    lanes.jumpTo(120);
    EXPECT_DOUBLE_EQ(labels.offset(), 120);
    labels.jumpTo(900);
    EXPECT_DOUBLE_EQ(lanes.offset(), 880); // clamped to the lanes' range
    EXPECT_DOUBLE_EQ(labels.offset(), 900); // and the follow did not pull the labels back
    const int moves = laneMoves;
    labels.jumpTo(900);
    EXPECT_EQ(laneMoves, moves);
}

} // namespace
} // namespace quorl
