// The flex and stack elements rendered through the page pipeline: aliases, spacing lengths,
// positioned children with relative lengths, indexed stacks.

#include "element_test_support.h"

#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/wrap_view.h"

namespace quorl::testing {
namespace {

using tk::Rect;

class FlexBuildersTest : public ElementsTest {};

TEST_F(FlexBuildersTest, AlignmentIsAnAliasReadOnlyWithoutTheFullName)
{
    show(u"Column\n"
         "  Row alignment:center\n"
         "    SizedBox width:100 height:10 key:'aliased'\n"
         "  Row alignment:center mainAxisAlignment:end\n"
         "    SizedBox width:100 height:10 key:'full'"_qs,
         {400, 300});
    // The row is 400 wide and the box 100, so centring puts it at (400 - 100) / 2 = 150. The
    // second row gives both names and the full one wins: the end position is 400 - 100 = 300.
    EXPECT_EQ(rectOf(u"aliased"_qs).left, 150);
    EXPECT_EQ(rectOf(u"full"_qs).left, 300);
}

TEST_F(FlexBuildersTest, BaselineCrossAlignmentDefaultsTheBaselineToAlphabetic)
{
    show(u"Column crossAxisAlignment:baseline\n  SizedBox height:10"_qs);
    // The document names no baseline, so the value seen here was filled in while building the
    // column.
    EXPECT_EQ(viewsOf<tk::Column>().at(0)->props().textBaseline, tk::TextBaseline::alphabetic);
}

TEST_F(FlexBuildersTest, PercentageSpacingIsOfTheAvailableHeight)
{
    // The page is much wider than high, so a percentage taken of the wrong side would show.
    // Without spacing, the second box starts right at the end of the first, at 10.
    show(u"Row\n"
         "  SizedBox width:10 height:10 key:'first'\n"
         "  SizedBox width:10 height:10 key:'second'"_qs,
         {1000, 200});
    EXPECT_EQ(rectOf(u"second"_qs).left, 10);
    show(u"Row spacing:'10%'\n"
         "  SizedBox width:10 height:10 key:'first'\n"
         "  SizedBox width:10 height:10 key:'second'"_qs,
         {1000, 200});
    // 10% of the height 200 is 20, and 10 + 20 = 30. Taken of the width 1000, the box would start
    // at 110.
    EXPECT_EQ(rectOf(u"second"_qs).left, 30);
    EXPECT_TRUE(reports.empty());
}

TEST_F(FlexBuildersTest, PercentageSpacingUnderAnUnboundedHeightIsReportedAndZero)
{
    // Constraining only the horizontal axis leaves the column without a height limit, so a
    // percentage has nothing to be measured against. The spacing becomes 0 and the second box sits
    // directly below the first, at 10.
    show(u"UnconstrainedBox constrainedAxis:horizontal alignment:topLeft\n"
         "  Column spacing:'10%' mainAxisSize:min\n"
         "    SizedBox width:10 height:10\n"
         "    SizedBox width:10 height:10 key:'second'"_qs);
    EXPECT_EQ(rectOf(u"second"_qs).top, 10);
    EXPECT_EQ(takeReportedParams(), (QStringList{u"spacing"_qs}));
}

TEST_F(FlexBuildersTest, PositionedPercentagesAreOfTheParentStack)
{
    show(u"Stack\n"
         "  Positioned left:'10%' top:20\n"
         "    SizedBox width:5 height:5 key:'dot'"_qs,
         {300, 100});
    // 10% of the stack's width 300 is 30, while the plain number 20 is taken as pixels.
    EXPECT_EQ(rectOf(u"dot"_qs), Rect::fromLTWH(30, 20, 5, 5));
}

TEST_F(FlexBuildersTest, PositionedInPixelsIsOnePositionedView)
{
    show(u"Stack\n"
         "  Positioned right:10 bottom:'20px' key:'placed'\n"
         "    SizedBox width:5 height:5 key:'dot'"_qs,
         {300, 100});
    // Measured from the far edges: 300 - 10 - 5 = 285 across and 100 - 20 - 5 = 75 down. The text
    // '20px' means the same as the number 20.
    EXPECT_EQ(rectOf(u"dot"_qs), Rect::fromLTWH(285, 75, 5, 5));
    EXPECT_EQ(viewsOf<tk::Positioned>().size(), 1u);
}

TEST_F(FlexBuildersTest, IndexedStackOutsideItsChildrenShowsNone)
{
    // An empty `shown` stands for an index that selects no child.
    struct Case {
        const char* index;
        std::optional<int> shown;
    };
    // With three children the valid indexes are 0 to 2. Both 5 and -1 select nothing instead of
    // being clamped to the nearest child, while a text that is no number falls back to the first
    // child.
    for (const Case& row :
         {Case{"1", 1}, Case{"5", std::nullopt}, Case{"-1", std::nullopt}, Case{"'two'", 0}}) {
        SCOPED_TRACE(row.index);
        show(u"IndexedStack index:"_qs + QString::fromLatin1(row.index) +
             u"\n  SizedBox\n  SizedBox\n  SizedBox"_qs);
        EXPECT_EQ(viewsOf<tk::IndexedStack>().at(0)->props().index, row.shown);
    }
    // The bad index was reported.
    EXPECT_EQ(takeReportedParams(), (QStringList{u"index"_qs}));
}

TEST_F(FlexBuildersTest, FlexibleIsTightOnlyForTheExactName)
{
    show(u"Row\n"
         "  Flexible fit:tight\n"
         "    SizedBox width:10 height:10 key:'tight'\n"
         "  Flexible fit:Tight flex:3\n"
         "    SizedBox width:10 height:10 key:'loose'"_qs,
         {400, 100});
    // The flex factors are 1 by default and 3, so the first share is 400 / 4 = 100 and a tight
    // child fills it. "Tight" with a capital is not recognised, so the second child may use up to
    // 300 but keeps its own 10.
    EXPECT_EQ(rectOf(u"tight"_qs).width(), 100);
    EXPECT_EQ(rectOf(u"loose"_qs).width(), 10);
}

TEST_F(FlexBuildersTest, ExpandedAndSpacerShareTheFreeSpace)
{
    show(u"Row\n"
         "  Expanded flex:2\n"
         "    SizedBox height:10 key:'wide'\n"
         "  Spacer\n"
         "  Expanded key:'empty'"_qs,
         {400, 100});
    // The factors are 2, 1 for the spacer and 1, so one unit is 400 / 4 = 100. The first child
    // gets 200, and the last starts after 200 + 100 = 300. Having no child, it is 0 high and
    // centred at 50.
    EXPECT_EQ(rectOf(u"wide"_qs).width(), 200);
    EXPECT_EQ(rectOf(u"empty"_qs), Rect::fromLTWH(300, 50, 100, 0));
}

TEST_F(FlexBuildersTest, WrapWithAnUnknownDirectionIsVertical)
{
    // Leaving the direction out and giving an unknown one lead to different axes, so both are
    // shown side by side.
    show(u"Column\n  Wrap\n  Wrap direction:diagonal"_qs);
    const auto wraps = viewsOf<tk::Wrap>();
    ASSERT_EQ(wraps.size(), 2u);
    EXPECT_EQ(wraps[0]->props().direction, tk::Axis::horizontal);
    EXPECT_EQ(wraps[1]->props().direction, tk::Axis::vertical);
}

} // namespace
} // namespace quorl::testing
