// The surface elements rendered through the page pipeline: Material types, the banner's
// defaults and corners, safe areas under a changed padding, text scaling below a MediaQuery and
// the tri-state flags of Semantics.

#include "element_test_support.h"

#include "toolkit/material/banner.h"
#include "toolkit/material/material.h"
#include "toolkit/widgets/media_query.h"

namespace quorl::testing {
namespace {

// Adds nothing to its base. Each test shows a piece of markup and then reads back the props of the
// views built from it, the rectangles they were laid out in, or the pixels drawn.
class SurfaceBuildersTest : public ElementsTest {};

TEST_F(SurfaceBuildersTest, MaterialTypeOutsideTheListIsACanvas)
{
    // The type text is appended right after the elevation, so the empty row leaves the parameter
    // out altogether, while the 'paper' row gives a name that is not in the list.
    const struct {
        const char* type;
        tk::MaterialType expected;
    } cases[] = {{"", tk::MaterialType::canvas},
                 {"type:card", tk::MaterialType::card},
                 {"type:circle", tk::MaterialType::circle},
                 {"type:button", tk::MaterialType::button},
                 {"type:transparency", tk::MaterialType::transparency},
                 {"type:'paper'", tk::MaterialType::canvas}};
    for (const auto& c : cases) {
        show(u"Material elevation:3 "_qs + QString::fromUtf8(c.type) +
             u"\n  SizedBox width:10 height:10"_qs);
        const auto surfaces = viewsOf<tk::Material>();
        // An assertion rather than an expectation, because the next lines index the first surface.
        ASSERT_EQ(surfaces.size(), 1u) << c.type;
        EXPECT_EQ(surfaces[0]->props().type, c.expected) << c.type;
        EXPECT_EQ(surfaces[0]->props().elevation, 3);
        // The markup gives no duration, so this checks the default.
        EXPECT_EQ(surfaces[0]->props().animationDuration, Duration::fromMilliseconds(200));
    }
}

TEST_F(SurfaceBuildersTest, CardTakesItsMarginInPixelsAndItsShape)
{
    show(u"Align alignment:topLeft\n"
         "  Card key:'card' elevation:4\n"
         "    #margin all 10\n"
         "    #shape rounded\n"
         "      #borderRadius circular 6\n"
         "    SizedBox width:40 height:20"_qs);
    // The keyed rectangle includes the margin: 40 + 2 * 10 = 60 wide and 20 + 2 * 10 = 40 high.
    EXPECT_EQ(rectOf(u"card"_qs).size(), (tk::Size{60, 40}));
    const auto cards = viewsOf<tk::Card>();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0]->props().elevation, 4);
    EXPECT_TRUE(cards[0]->props().shape);
}

TEST_F(SurfaceBuildersTest, BannerDefaultsToAnEmptyRedRibbonInTheTopEndCorner)
{
    // The first banner gives neither message nor location, the second gives both, and the third
    // names a location that does not exist and must fall back to the default corner.
    show(u"Column\n"
         "  Banner key:'first'\n"
         "    SizedBox width:100 height:100\n"
         "  Banner location:bottomEnd message:'beta'\n"
         "    SizedBox width:100 height:100\n"
         "  Banner location:'middle'\n"
         "    SizedBox width:100 height:100"_qs);
    const auto banners = viewsOf<tk::Banner>();
    ASSERT_EQ(banners.size(), 3u);
    EXPECT_EQ(banners[0]->props().message, QString());
    EXPECT_EQ(banners[0]->props().location, tk::BannerLocation::topEnd);
    EXPECT_EQ(banners[0]->props().color, tk::Color(0xFFF44336u));
    // The direction stays unset instead of being filled in with a guess.
    EXPECT_FALSE(banners[0]->props().textDirection);
    EXPECT_EQ(banners[1]->props().location, tk::BannerLocation::bottomEnd);
    EXPECT_EQ(banners[1]->props().message, u"beta"_qs);
    EXPECT_EQ(banners[2]->props().location, tk::BannerLocation::topEnd);

    // The ribbon crosses the top-right corner of the first box, not its bottom-right corner.
    const tk::Rect box = rectOf(u"first"_qs);
    const QImage image = tester.captureImage(1.0);
    // The sample lies 20 pixels in from both edges of the corner, at (80, 20) of the 100 by 100
    // box, where the diagonal ribbon passes. The message is empty, so no lettering can cover the
    // pixel.
    const QRgb nearTop = image.pixel(int(box.right) - 20, int(box.top) + 20);
    const QRgb nearBottom = image.pixel(int(box.right) - 20, int(box.bottom) - 20);
    EXPECT_GT(qRed(nearTop), 2 * qGreen(nearTop)) << "red under the top-end corner";
    // The mirrored point at (80, 80) is compared with the middle of the box, so the test need not
    // know the colour of the background.
    EXPECT_EQ(nearBottom, image.pixel(int(box.left) + 50, int(box.top) + 50));
}

TEST_F(SurfaceBuildersTest, SafeAreaKeepsClearOfThePaddingOnTheChosenSides)
{
    // With 20 of padding on the left and 30 on top, the child's corner is at (20, 30), and
    // switching a side off moves that one coordinate to 0. In the last row the top becomes 5, the
    // larger of 0 and the minimum, while the left stays at 20, the larger of 20 and 5.
    const struct {
        const char* params;
        tk::Rect expected;
    } cases[] = {
        {"", tk::Rect::fromLTWH(20, 30, 10, 10)},
        {"top:false", tk::Rect::fromLTWH(20, 0, 10, 10)},
        {"left:false", tk::Rect::fromLTWH(0, 30, 10, 10)},
        // The minimum counts where the padding is smaller.
        {"top:false\n      #minimum all 5", tk::Rect::fromLTWH(20, 5, 10, 10)},
    };
    for (const auto& c : cases) {
        // The parameters end the SafeArea line. The row with a line break carries its own six
        // spaces, which puts #minimum one level below SafeArea, beside the SizedBox.
        show(u"MediaQuery\n"
             "  #padding only left:20 top:30\n"
             "  Align alignment:topLeft\n"
             "    SafeArea "_qs +
             QString::fromUtf8(c.params) +
             u"\n"
             "      SizedBox width:10 height:10 key:'child'"_qs);
        EXPECT_EQ(rectOf(u"child"_qs), c.expected) << c.params;
    }

    // What a safe area kept clear of is no longer padding below it.
    show(u"MediaQuery\n"
         "  #padding only top:30\n"
         "  SafeArea\n"
         "    SafeArea\n"
         "      Align alignment:topLeft\n"
         "        SizedBox width:10 height:10 key:'child'"_qs);
    // If the inner area applied the padding again, the child would start at 60.
    EXPECT_EQ(rectOf(u"child"_qs).top, 30);
}

TEST_F(SurfaceBuildersTest, TextScaleFactorScalesAllTextBelow)
{
    // The same text at the same font size is shown three times: outside any MediaQuery, under a
    // doubled scale, and under a MediaQuery that gives no scale and so must change nothing.
    show(u"Column crossAxisAlignment:start\n"
         "  Text 'plain' key:'plain'\n"
         "    #style fontSize:10\n"
         "  MediaQuery textScaleFactor:2\n"
         "    Column crossAxisAlignment:start\n"
         "      Text 'plain' key:'scaled'\n"
         "        #style fontSize:10\n"
         "  MediaQuery\n"
         "    Text 'plain' key:'unchanged'\n"
         "      #style fontSize:10"_qs);
    const tk::Rect plain = rectOf(u"plain"_qs);
    const tk::Rect scaled = rectOf(u"scaled"_qs);
    // The tolerances allow for font metrics that do not grow by exactly two.
    EXPECT_NEAR(scaled.height(), 2 * plain.height(), 1.0);
    EXPECT_NEAR(scaled.width(), 2 * plain.width(), 2.0);
    EXPECT_EQ(rectOf(u"unchanged"_qs).size(), plain.size());
}

TEST_F(SurfaceBuildersTest, SemanticsSetsOnlyTheFlagsItIsGiven)
{
    show(u"Column\n"
         "  Semantics label:'Save' button:true\n"
         "    SizedBox width:10 height:10\n"
         "  Semantics label:'Open'\n"
         "    SizedBox width:10 height:10\n"
         "  Semantics label:'Done' checked:false"_qs);
    const QString dump = tester.dumpSemantics();
    EXPECT_TRUE(dump.contains(u"label: \"Save\", button: true"_qs)) << qPrintable(dump);
    // Cuts out what follows the label up to the end of its line. A flag written there, even as
    // false, would make the rest non-empty.
    const QString open = dump.section(u"label: \"Open\""_qs, 1).section(u'\n', 0, 0);
    EXPECT_EQ(open, QString()) << "no flag at all, not even a false one";
    // A false that was given is written out, which sets it apart from a flag that was left unset.
    EXPECT_TRUE(dump.contains(u"label: \"Done\", checked: false"_qs)) << qPrintable(dump);
}

} // namespace
} // namespace quorl::testing
