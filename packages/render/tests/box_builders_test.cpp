// The box elements rendered through the page pipeline: lengths in their scopes, decorations,
// defaults and fallbacks of their enumerations.

#include "element_test_support.h"

#include "fs/files.h"
#include "testing/support/golden_file.h"

#include "toolkit/material/theme_data.h"
#include "toolkit/painting/borders.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"

namespace quorl::testing {
namespace {

using tk::Rect;

// The tests show markup pages of a known size, mostly 400 wide, and compare the laid-out
// rectangles, the settings passed to the toolkit's views or the painted pixels. Relative lengths
// are chosen so that each possible base, such as the page's width, its height or a bounded parent,
// would give a different number. Pages that hold a faulty length also check what was reported, and
// the last test compares a whole layout with a stored dump.
class BoxBuildersTest : public ElementsTest {};

TEST_F(BoxBuildersTest, ContainerWithColourAndDecorationIsPaintedByTheDecorationOnly)
{
    show(u"Align alignment:topLeft\n"
         "  Container width:100 height:50 color:'#FFFF0000' key:'box'\n"
         "    #decoration color:'#FF00FF00'\n"
         "      #border all width:2 color:'#FF0000FF'\n"
         "      #borderRadius circular 8"_qs);
    EXPECT_EQ(rectOf(u"box"_qs), Rect::fromLTWH(0, 0, 100, 50));
    // The red colour given beside the decoration must not build a ColoredBox of its own; the
    // decoration's green is the only fill.
    EXPECT_TRUE(viewsOf<tk::ColoredBox>().empty());
    const auto boxes = viewsOf<tk::DecoratedBox>();
    ASSERT_EQ(boxes.size(), 1u);
    const auto& decoration = static_cast<const tk::BoxDecoration&>(*boxes[0]->props().decoration);
    EXPECT_EQ(decoration.props().color, tk::Color(0xFF00FF00u));
    EXPECT_EQ(decoration.props().borderRadius, tk::BorderRadius::circular(8));
    ASSERT_TRUE(decoration.props().border);
    // The border is 2 wide on all four sides, so its dimensions are the same in both text
    // directions.
    EXPECT_EQ(decoration.props().border->dimensions(tk::TextDirection::ltr),
              (tk::EdgeInsets{2, 2, 2, 2}));
}

TEST_F(BoxBuildersTest, ContainerPaddingInViewportUnitsFollowsAResize)
{
    show(u"Align alignment:topLeft\n"
         "  Container\n"
         "    #padding all 5vw\n"
         "    SizedBox width:10 height:10 key:'inner'"_qs,
         {400, 300});
    // 5vw of a page 400 wide is 20, and the top side uses the width as well.
    EXPECT_EQ(rectOf(u"inner"_qs), Rect::fromLTWH(20, 20, 10, 10));
    // After the resize 5vw is 40, without the page being shown again, so the padding is worked out
    // from the current viewport.
    resize({800, 300});
    EXPECT_EQ(rectOf(u"inner"_qs), Rect::fromLTWH(40, 40, 10, 10));
}

TEST_F(BoxBuildersTest, PaddingResolvesNoRelativeSides)
{
    show(u"Align alignment:topLeft\n"
         "  Padding\n"
         "    #padding all 5vw\n"
         "    SizedBox width:10 height:10 key:'inner'"_qs);
    // The same 5vw that moves the child of a Container by 20 adds nothing here: the child stays at
    // the origin.
    EXPECT_EQ(rectOf(u"inner"_qs), Rect::fromLTWH(0, 0, 10, 10));
}

TEST_F(BoxBuildersTest, SizedBoxSquarePercentageIsOfTheWidthOnBothSides)
{
    show(u"Align alignment:topLeft\n  SizedBox.square dimension:'50%' key:'square'"_qs, {400, 200});
    // Half of the width of 400 is 200 on both sides; taken from the height of 200, the second side
    // would be 100.
    EXPECT_EQ(rectOf(u"square"_qs), Rect::fromLTWH(0, 0, 200, 200));
}

TEST_F(BoxBuildersTest, PercentageWidthUnderAnUnboundedWidthLeavesTheSideFree)
{
    // Constraining only the vertical axis leaves the width unbounded, so '50%' has nothing to be a
    // share of. The box then takes its child's width of 30, and this is no fault to report, as the
    // length itself is well formed.
    show(u"UnconstrainedBox constrainedAxis:vertical alignment:topLeft\n"
         "  Container width:'50%' key:'box'\n"
         "    SizedBox width:30 height:10"_qs);
    EXPECT_EQ(rectOf(u"box"_qs).width(), 30);
    EXPECT_TRUE(reports.empty());
}

TEST_F(BoxBuildersTest, UnparsableLengthsAreReportedAndLeaveTheSideFree)
{
    show(u"Align alignment:topLeft\n"
         "  SizedBox width:'12 px' height:' 12 ' key:'box'\n"
         "    SizedBox width:30 height:30"_qs);
    // The spaces around ' 12 ' are dropped and the height is 12. '12 px' is no length, so the
    // width is left to the child's 30 and one report names the parameter and its value.
    EXPECT_EQ(rectOf(u"box"_qs), Rect::fromLTWH(0, 0, 30, 12));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].expectedType, u"QuorlLength");
    EXPECT_EQ(reports[0].param, Value(u"width"_qs));
    EXPECT_EQ(reports[0].value, Value(u"12 px"_qs));
}

TEST_F(BoxBuildersTest, EnumerationsTakeTheElementDefaultWhenAbsentAndTheFallbackWhenUnknown)
{
    show(u"Column\n"
         "  ClipRRect\n"
         "  ClipRRect clipBehavior:'sharp'\n"
         "  FittedBox\n"
         "  FittedBox fit:'stretchy'\n"
         "  UnconstrainedBox constrainedAxis:'diagonal'"_qs);
    const auto clips = viewsOf<tk::ClipRRect>();
    ASSERT_EQ(clips.size(), 2u);
    // In each pair the first element leaves the parameter out and gets that element's own default,
    // while the second gives an unknown word and gets the parser's fallback. The two differ here,
    // so mixing them up would show.
    EXPECT_EQ(clips[0]->props().clipBehavior, tk::Clip::antiAlias);
    EXPECT_EQ(clips[1]->props().clipBehavior, tk::Clip::hardEdge);
    const auto fits = viewsOf<tk::FittedBox>();
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[0]->props().fit, tk::BoxFit::contain);
    EXPECT_EQ(fits[1]->props().fit, tk::BoxFit::cover);
    EXPECT_EQ(viewsOf<tk::UnconstrainedBox>().at(0)->props().constrainedAxis, tk::Axis::vertical);
}

// The rows (or, across, the columns) of a strip of the image that hold a pixel unlike the
// page's background.
int paintedLines(const QImage& image, const QRect& strip, bool rows)
{
    // The bottom right pixel stands for the background, so a page measured with this helper must
    // leave that corner unpainted.
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    int painted = 0;
    const int lines = rows ? strip.height() : strip.width();
    const int across = rows ? strip.width() : strip.height();
    for (int i = 0; i < lines; ++i) {
        bool any = false;
        // One differing pixel settles a line, so the scan along it stops there.
        for (int j = 0; j < across && !any; ++j) {
            const QPoint at = rows ? QPoint(strip.left() + j, strip.top() + i)
                                   : QPoint(strip.left() + i, strip.top() + j);
            any = image.pixel(at) != background;
        }
        painted += any ? 1 : 0;
    }
    return painted;
}

TEST_F(BoxBuildersTest, DividerIsHorizontalUnlessTheAxisIsVertical)
{
    show(u"Column crossAxisAlignment:start\n"
         "  Divider width:50 height:20 key:'plain'\n"
         "  Divider axis:horizontal thickness:4 color:'#FFFF0000' key:'named'\n"
         "  SizedBox height:40\n"
         "    Row\n"
         "      Divider axis:vertical width:12 thickness:2 key:'upright'"_qs);
    // For a horizontal divider the written width of 50 has no effect and the line takes the full
    // 400. The second divider gives no height and gets 16, and the upright one gets its 12 from
    // width. Stacked, they start at y 0, 20 and 36, which the strips below rely on.
    EXPECT_EQ(rectOf(u"plain"_qs).size(), (tk::Size{400, 20}));
    EXPECT_EQ(rectOf(u"named"_qs).size(), (tk::Size{400, 16}));
    EXPECT_EQ(rectOf(u"upright"_qs).size(), (tk::Size{12, 40}));
    const QImage image = tester.captureImage(1.0);
    // Without a thickness the line is one pixel across the middle, in the theme's colour.
    const int rows = paintedLines(image, QRect(0, 0, 400, 20), true);
    // The row count is given some room because a line one pixel thick centred in a box of even
    // height may fall between two rows.
    EXPECT_GE(rows, 1);
    EXPECT_LE(rows, 2) << "one pixel, maybe spread over two rows";
    EXPECT_EQ(paintedLines(image, QRect(0, 0, 400, 20), false), 400) << "across the width";
    // Four pixels in the given colour, across the whole width.
    EXPECT_EQ(paintedLines(image, QRect(0, 20, 400, 16), true), 4);
    // The box runs from y 20 to 36 with its middle at 28, so the four red rows are 26 to 29 and
    // this pixel lies inside them.
    EXPECT_EQ(image.pixel(200, 28), qRgb(255, 0, 0));
    // The vertical line runs down its box, two pixels wide.
    EXPECT_EQ(paintedLines(image, QRect(0, 36, 12, 40), false), 2);
    EXPECT_EQ(paintedLines(image, QRect(0, 36, 12, 40), true), 40);
}

TEST_F(BoxBuildersTest, BaselineWithoutAChildLaysOutAroundTheEmptyBox)
{
    show(u"Align alignment:topLeft\n  Baseline baseline:20 key:'line'"_qs);
    // The empty box has no height and sits on the baseline, so only the 20 above it remain.
    EXPECT_EQ(rectOf(u"line"_qs).height(), 20);
}

TEST_F(BoxBuildersTest, ConstrainedBoxResolvesTheLengthsOfItsConstraints)
{
    show(u"Align alignment:topLeft\n"
         "  ConstrainedBox key:'box'\n"
         "    #constraints minWidth:'25%' minHeight:'10vh' maxHeight:'50%'\n"
         "    SizedBox width:10 height:500"_qs,
         {400, 300});
    // The minimum width is 25% of 400 = 100, which widens the child's 10. The maximum height is
    // 50% of 300 = 150, which caps its 500. The minimum height of 10vh = 30 has no effect here.
    EXPECT_EQ(rectOf(u"box"_qs), Rect::fromLTWH(0, 0, 100, 150));
}

// The layout of a page of box elements, compared with its golden dump.
TEST_F(BoxBuildersTest, BoxPageLayout)
{
    Result<QString> source = readTextFile(QStringLiteral(RENDER_TEST_DATA "/elements/boxes.quorl"));
    ASSERT_TRUE(source.has_value());
    // The dump holds resolved positions and sizes, so the page size is part of what the golden
    // file fixes.
    show(*source, {400, 300});
    expectGoldenText(QStringLiteral(RENDER_TEST_DATA "/elements/boxes.layout"),
                     tester.dumpLayout());
}

} // namespace
} // namespace quorl::testing
