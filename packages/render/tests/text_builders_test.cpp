// The text, icon, badge and avatar elements rendered through the page pipeline.

#include "element_test_support.h"

#include "render/document_render.h"

#include "fs/files.h"

#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <QBuffer>

namespace quorl::testing {
namespace {

// Adds a reader for the words on the page, so that tests can check what is shown apart from the
// props an element was built with.
class TextBuildersTest : public ElementsTest {
protected:
    // The texts of the paragraphs on the page, in tree order.
    QStringList shownTexts() const
    {
        // Reads the RichText views, not the Text ones, so transformed wording appears as it is
        // drawn and the runs of a RichText element are included. Child spans are flattened into
        // one string per paragraph.
        QStringList texts;
        for (const tk::RichText* paragraph : viewsOf<tk::RichText>())
            texts << paragraph->props().text.toPlainText();
        return texts;
    }
};

TEST_F(TextBuildersTest, ANumberShowsItsDigits)
{
    // The number is written without quotes, and must come out as 42 with no decimal part.
    show(u"Text 42"_qs);
    EXPECT_EQ(shownTexts(), (QStringList{u"42"_qs}));
}

TEST_F(TextBuildersTest, TransformedTextKeepsTheWrittenWordingForScreenReaders)
{
    // The first text has a transform and no label, the second has both, and the third names a
    // transform that does not exist, which leaves its wording alone.
    show(u"Column\n"
         "  Text 'hello'\n"
         "    #style textTransform:uppercase\n"
         "  Text 'hello' semanticsLabel:'greeting'\n"
         "    #style textTransform:uppercase\n"
         "  Text 'Plain'\n"
         "    #style textTransform:sideways"_qs);
    EXPECT_EQ(shownTexts(), (QStringList{u"HELLO"_qs, u"HELLO"_qs, u"Plain"_qs}));
    const auto texts = viewsOf<tk::Text>();
    ASSERT_EQ(texts.size(), 3u);
    // The label falls back to the wording before the transform, so a reader hears hello and not
    // HELLO. A label that was given wins, and where the wording is unchanged none is set, because
    // the shown text already says it.
    EXPECT_EQ(texts[0]->props().semanticsLabel, u"hello"_qs);
    EXPECT_EQ(texts[1]->props().semanticsLabel, u"greeting"_qs);
    EXPECT_EQ(texts[2]->props().semanticsLabel, std::nullopt);
}

// The identifier names the text's node for tests and automation; the node still reads the text.
TEST_F(TextBuildersTest, ASemanticsIdentifierNamesTheTextsOwnNode)
{
    show(u"Column\n"
         "  Text 'Sign in' semanticsIdentifier:'login-title'\n"
         "  Text 'Plain'"_qs);
    const QString semantics = tester.dumpSemantics();
    EXPECT_TRUE(semantics.contains(u"identifier: \"login-title\", label: \"Sign in\""_qs))
        << qPrintable(semantics);
    // The count shows that the plain text gets no identifier and that the named one is not
    // repeated on a second node.
    EXPECT_EQ(semantics.count(u"identifier:"_qs), 1) << qPrintable(semantics);
}

TEST_F(TextBuildersTest, AFilledTextWithAStrokeIsTwoLayersAndAnUnfilledOneIsOnlyTheOutline)
{
    // The fill comes first and the stroke second in tree order. Each layer holds the colour in one
    // place: the fill in the style's colour, the stroke in its foreground paint.
    show(u"Text 'both' key:'both'\n"
         "  #style color:'#FF2196F3' strokeWidth:2"_qs);
    auto texts = viewsOf<tk::Text>();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(viewsOf<tk::Stack>().size(), 1u);
    EXPECT_EQ(texts[0]->props().style->color, tk::Color(0xFF2196F3u));
    EXPECT_FALSE(texts[0]->props().style->foreground);
    EXPECT_FALSE(texts[1]->props().style->color);
    // Must hold before the foreground is dereferenced in the next checks.
    ASSERT_TRUE(texts[1]->props().style->foreground);
    EXPECT_EQ(texts[1]->props().style->foreground->strokeWidth, 2);
    EXPECT_EQ(texts[1]->props().style->foreground->color, tk::Color(0xFF2196F3u));
    // The key is on the filled text only.
    EXPECT_TRUE(texts[0]->key());
    EXPECT_FALSE(texts[1]->key());

    // Without a colour there is nothing to fill, so a single text remains and no Stack is built
    // around it.
    show(u"Text 'outline'\n  #style strokeWidth:2"_qs);
    texts = viewsOf<tk::Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(viewsOf<tk::Stack>().empty());
    ASSERT_TRUE(texts[0]->props().style->foreground);
    // An outline without a colour is drawn in opaque black.
    EXPECT_EQ(texts[0]->props().style->foreground->color, tk::Color(0xFF000000u));
}

TEST_F(TextBuildersTest, RichTextRunsAreTheIncludedChildrenWhateverTheirName)
{
    // Of the four children, the one whose condition is false is dropped. Repeat is no Span but
    // still counts as a run, although it adds no text, so three runs remain.
    show(u"RichText\n"
         "  #style textTransform:uppercase\n"
         "  Span 'one '\n"
         "  Span 'two ' if:{false}\n"
         "  Span 'Three'\n"
         "    #style textTransform:lowercase\n"
         "  Repeat count:3"_qs);
    const auto paragraphs = viewsOf<tk::RichText>();
    ASSERT_EQ(paragraphs.size(), 1u);
    const tk::TextSpan& root = paragraphs[0]->props().text;
    ASSERT_EQ(root.children.size(), 3u);
    // The first run has no transform and takes the paragraph's uppercase; the last one has its own
    // lowercase, which wins over it.
    EXPECT_EQ(root.toPlainText(), u"ONE three"_qs);
    EXPECT_EQ(paragraphs[0]->props().overflow, tk::TextOverflow::clip);
}

TEST_F(TextBuildersTest, RichTextWithoutChildrenTakesNoSpace)
{
    // Align lets its child be smaller than the page, so the zero size is the element's own and not
    // forced on it.
    show(u"Align alignment:topLeft\n  RichText key:'empty'"_qs);
    EXPECT_EQ(rectOf(u"empty"_qs).size(), (tk::Size{0, 0}));
}

TEST_F(TextBuildersTest, IconWithABlankNameIsAGapOfItsSize)
{
    // The name is a single space, not a missing one. The layout keeps the 32 by 32 place, but no
    // Icon view is built for it.
    show(u"Align alignment:topLeft\n  Icon ' ' size:32 key:'gap'"_qs);
    EXPECT_EQ(rectOf(u"gap"_qs).size(), (tk::Size{32, 32}));
    EXPECT_TRUE(viewsOf<tk::Icon>().empty());
}

TEST_F(TextBuildersTest, IconDrawsTheNamedGlyphOfTheDefaultFont)
{
    show(
        u"Align alignment:topLeft\n  Icon icon:'home' color:'#FFFF0000' label:'Home' key:'icon'"_qs);
    const auto icons = viewsOf<tk::Icon>();
    ASSERT_EQ(icons.size(), 1u);
    // The short name in the markup is resolved to the glyph name that the font uses.
    EXPECT_EQ(icons[0]->props().icon->glyph, u"home_baseline"_qs);
    // The family is taken from an arbitrary material icon, so the test does not have to spell it;
    // the glyph name x plays no part.
    EXPECT_EQ(icons[0]->props().icon->fontFamily, tk::IconData::material(u"x"_qs).fontFamily);
    EXPECT_EQ(icons[0]->props().semanticLabel, u"Home"_qs);
    // The markup gives no size, so 24 is the default.
    EXPECT_EQ(rectOf(u"icon"_qs).size(), (tk::Size{24, 24}));
}

// The pixels of a row of the image in the colour.
int pixelsOfColour(const QImage& image, int y, QRgb colour)
{
    // The match is exact: pixels blended at a rounded edge are not counted, so the result can be a
    // little less than the drawn width.
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

TEST_F(TextBuildersTest, BadgeShowsTheCountUnlessTheLabelIsHidden)
{
    // The boxes are 40 high and stacked, so row 8 crosses the first badge and row 48, which is 40
    // + 8, is the same height on the second one. The two badges differ in colour to be told apart
    // in the image.
    show(u"Column crossAxisAlignment:start\n"
         "  Badge count:7 backgroundColor:'#FFFF0000'\n"
         "    SizedBox width:160 height:40\n"
         "  Badge count:8 backgroundColor:'#FF0000FF' isLabelVisible:false\n"
         "    SizedBox width:160 height:40"_qs);
    EXPECT_EQ(shownTexts().filter(u"7"_qs), (QStringList{u"7"_qs}));
    EXPECT_TRUE(shownTexts().filter(u"8"_qs).isEmpty());
    const QImage image = tester.captureImage(1.0);
    // The pill is as wide as its label (at least as wide as it is high), at the top end.
    const int pill = pixelsOfColour(image, 8, qRgb(255, 0, 0));
    EXPECT_GE(pill, 8);
    EXPECT_LE(pill, 24) << "not stretched to the child's width";
    // Column 146 is 14 pixels in from the right edge of the 160 wide box, which fixes the end the
    // pill sits at.
    EXPECT_EQ(image.pixel(146, 8), qRgb(255, 0, 0));
    EXPECT_EQ(pixelsOfColour(image, 48, qRgb(0, 0, 255)), 0) << "a hidden badge draws nothing";
}

TEST_F(TextBuildersTest, CircleAvatarIsACircleOfTwiceTheRadiusAroundItsChild)
{
    show(u"Align alignment:topLeft\n"
         "  CircleAvatar radius:30 key:'avatar'\n"
         "    Text 'AB'"_qs);
    EXPECT_EQ(rectOf(u"avatar"_qs).size(), (tk::Size{60, 60}));
    EXPECT_EQ(shownTexts(), (QStringList{u"AB"_qs}));

    // One bound alone leaves the other open: the avatar fills what it may.
    const struct {
        // With nothing given the radius is 20 and the diameter 40. A maximum radius of 10 lets the
        // avatar grow to 20, and a fixed radius of 5 gives 10.
        const char* radii;
        double diameter;
    } cases[] = {{"", 40}, {"maxRadius:10", 20}, {"radius:5", 10}};
    for (const auto& c : cases) {
        // The avatar has no child here, so its size comes from the radii and the room it is given.
        show(u"Align alignment:topLeft\n  CircleAvatar key:'avatar' "_qs +
             QString::fromUtf8(c.radii));
        EXPECT_EQ(rectOf(u"avatar"_qs).size(), (tk::Size{c.diameter, c.diameter})) << c.radii;
    }
}

// A data URI of a PNG of one colour.
QString avatarPictureUri(QRgb colour)
{
    // PNG is lossless, so the exact colour comes back after decoding and the tests can compare
    // pixels for equality.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    // The buffer writes into the byte array, which therefore holds the whole file once the image
    // has been saved.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64());
}

TEST_F(TextBuildersTest, CircleAvatarPaintsItsPicturesInsideTheCircle)
{
    // The background picture lies under the child, the foreground one over it; both are cut
    // to the circle.
    show(u"Row crossAxisAlignment:start\n"
         "  CircleAvatar radius:20 backgroundColor:'#FF00FF00'\n"
         "    #backgroundImage '"_qs +
         avatarPictureUri(qRgb(255, 0, 0)) +
         u"'\n"
         "  CircleAvatar radius:20 backgroundColor:'#FF00FF00'\n"
         "    #foregroundImage '"_qs +
         avatarPictureUri(qRgb(0, 0, 255)) +
         u"'\n"
         "    Text 'AB'"_qs);
    // One more frame, so that pictures which arrive after the first one are in the capture.
    tester.pump();
    const QImage image = tester.captureImage(1.0);
    // Each avatar is 40 wide and they stand side by side, so their centres are at x 20 and x 60.
    EXPECT_EQ(image.pixel(20, 20), qRgb(255, 0, 0)) << "the background picture fills the circle";
    EXPECT_EQ(image.pixel(20, 3), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(60, 20), qRgb(0, 0, 255)) << "the foreground picture covers the child";
    // These points lie one pixel inside the corners of each 40 by 40 square. They are about 27
    // from the centre, beyond the radius of 20, so a picture that was not cut would show there.
    for (const int x : {1, 41}) {
        const QRgb corner = image.pixel(x, 1);
        EXPECT_NE(corner, qRgb(255, 0, 0)) << x;
        EXPECT_NE(corner, qRgb(0, 0, 255)) << x;
    }
    // The covered child stays in the tree although the picture hides it.
    EXPECT_EQ(shownTexts(), (QStringList{u"AB"_qs}));
}

// A page of the elements rendered the way "quorl render" renders it, compared with its reviewed
// image.
TEST_F(TextBuildersTest, ElementsPageRendersToItsGoldenImage)
{
    Result<QString> source =
        readTextFile(QStringLiteral(RENDER_TEST_DATA "/elements/elements_page.quorl"));
    // The next line dereferences the result, so a missing file must end the test here.
    ASSERT_TRUE(source.has_value());
    // Parsing leaves the document in the fixture's root, which is what gets rendered next.
    parse(*source);
    Result<QByteArray> png = renderQuorlDocumentToPng(root, {.size = {360, 420}});
    ASSERT_TRUE(png.has_value()) << png.error().message.toStdString();
    // The PNG is decoded again before the comparison, so the check goes through the encoded
    // output, not just the image in memory.
    const tk::GoldenResult result =
        tk::matchesGolden(QImage::fromData(*png, "PNG"),
                          QStringLiteral(RENDER_TEST_DATA "/elements"), u"elements_page"_qs);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
    // The page must also render without a single report, even when the pixels match.
    EXPECT_TRUE(reports.empty());
}

} // namespace
} // namespace quorl::testing
