// Decorations from markup, and the dashed outline drawn around them. The dashed goldens are
// reviewed images; regenerate them with QUORL_UPDATE_GOLDENS=1 and review the new image by eye.

#include "value_parser_test_support.h"

#include "render/dashed_decoration.h"
#include "render/values/decoration_parsers.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/rasterizer.h"
#include "toolkit/testing/golden/image_golden.h"

#include <gtest/gtest.h>

namespace quorl::testing {
// Named rather than anonymous: unity builds compile test files together.
namespace decoration_parsers_test {

using namespace QuorlValueParser;

// Opaque black serves twice: as the colour expected of a border side or shadow whose markup names
// none, and as the stroke colour that isInk tells apart from the light fill.
const tk::Color kBlack(0xFF000000u);

class DecorationParserTest : public ValueParserTest {
protected:
    // `lines` is appended straight after `#decoration`, so text beginning with a space becomes its
    // parameters and text beginning with a newline and four spaces becomes a nested object. The
    // markup breaks if a caller drops that leading space or newline.
    tk::DecorationPtr decoration(const QString& lines)
    {
        QuorlParamsRef object = objectOf(u"Box\n  #decoration"_qs + lines, u"decoration"_qs);
        EXPECT_TRUE(object);
        Result<tk::DecorationPtr> parsed = parseDecoration(*object);
        EXPECT_TRUE(parsed);
        // A failed parse comes back as null, so callers assert on the result before they read it.
        return parsed ? *parsed : nullptr;
    }
};

// The returned pointer is borrowed: it is valid only while the caller holds the decoration, so
// tests keep `parsed` in a named variable. Null means the decoration is of another type, which the
// table test uses as its answer.
const QuorlDashedDecoration* dashed(const tk::DecorationPtr& decoration)
{
    return dynamic_cast<const QuorlDashedDecoration*>(decoration.get());
}

// This shares ownership, unlike dashed(), because callers pass the temporary result of
// decoration(). A raw pointer would dangle as soon as that statement ended.
std::shared_ptr<const tk::BoxDecoration> box(const tk::DecorationPtr& decoration)
{
    return std::dynamic_pointer_cast<const tk::BoxDecoration>(decoration);
}

TEST_F(DecorationParserTest, WhichBordersAreDashed)
{
    struct Case {
        const char* name;
        QString lines;
        bool isDashed;
    };
    // The style name is matched with its case, so `Dashed` is not dashed. A dashed side given
    // through fromBorderSide counts, while symmetric with a dashed vertical side still yields a
    // decoration of another type.
    const Case cases[] = {
        {"all form", u"\n    #border style:dashed"_qs, true},
        {"capital D", u"\n    #border style:Dashed"_qs, false},
        {"fromBorderSide", u"\n    #border fromBorderSide\n      #side style:dashed"_qs, true},
        {"symmetric", u"\n    #border symmetric\n      #vertical style:dashed"_qs, false},
        {"solid", u"\n    #border width:2"_qs, false},
        {"no border", u" color:'#ff0000'"_qs, false},
    };
    for (const Case& c : cases) {
        const tk::DecorationPtr parsed = decoration(c.lines);
        ASSERT_TRUE(parsed) << c.name;
        // The check is on the type of the decoration, so a solid border and no border at all look
        // the same here.
        EXPECT_EQ(dashed(parsed) != nullptr, c.isDashed) << c.name;
    }
}

TEST_F(DecorationParserTest, DashedDefaultsAndBaseWithoutBorder)
{
    const tk::DecorationPtr parsed = decoration(u" color:'#00ff00'\n    #border style:dashed"_qs);
    // `outline` points into `parsed`, which has to outlive the checks below.
    const auto* outline = dashed(parsed);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->side().color, kBlack);
    EXPECT_DOUBLE_EQ(outline->side().width, 1.0);
    EXPECT_DOUBLE_EQ(outline->dashLength(), 4.0);
    EXPECT_DOUBLE_EQ(outline->dashGap(), 3.0);
    EXPECT_FALSE(outline->borderRadius());
    // The base keeps the fill but carries no border; the side belongs to the outline around it. A
    // border left in the base would be a second description of the same edge.
    EXPECT_FALSE(outline->base()->props().border);
    EXPECT_EQ(outline->base()->props().color, tk::Color(0xFF00FF00u));
    // A dashed border does not inset the child.
    EXPECT_EQ(parsed->padding(tk::TextDirection::ltr), tk::EdgeInsets{});

    // Parsing the same markup again gives a separate object, so equality has to come from
    // comparing values and not addresses.
    const tk::DecorationPtr same = decoration(u" color:'#00ff00'\n    #border style:dashed"_qs);
    EXPECT_TRUE(parsed->equals(*same));
    EXPECT_FALSE(parsed->equals(*decoration(u"\n    #border style:dashed dashGap:5"_qs)));
}

TEST_F(DecorationParserTest, BoxBorderForms)
{
    const auto left = box(decoration(u"\n    #border fromLTRB\n      #left width:3"_qs));
    // Both the decoration and its border are asserted, since the next line dereferences the
    // border.
    ASSERT_TRUE(left && left->props().border);
    // Resolving with a text direction turns any border form into four physical sides, which lets
    // one set of checks serve both the left/right and the start/end forms.
    const auto sides = left->props().border->resolve(tk::TextDirection::ltr);
    EXPECT_DOUBLE_EQ(sides.left.width, 3.0);
    EXPECT_TRUE(sides.top.isNone());
    EXPECT_TRUE(sides.right.isNone());
    EXPECT_TRUE(sides.bottom.isNone());

    const auto directional = box(decoration(u"\n    #border directional\n      #start width:2"_qs));
    ASSERT_TRUE(directional);
    // In right-to-left text the start edge is the right one, so `#start width:2` has to appear as
    // a right side of width 2. Resolving left-to-right would not show whether the direction is
    // honoured.
    EXPECT_DOUBLE_EQ(directional->props().border->resolve(tk::TextDirection::rtl).right.width, 2.0);

    const auto none = box(decoration(u"\n    #border style:none"_qs));
    ASSERT_TRUE(none);
    // `style:none` still produces a border object, with sides that are none, which is why it can
    // be dereferenced here.
    EXPECT_TRUE(none->props().border->resolve(tk::TextDirection::ltr).top.isNone());
}

TEST_F(DecorationParserTest, ShadowsShapeAndRadius)
{
    // The two adjacent literals form one string, so the suffix at the end applies to both. The
    // `:#` line is one nameless entry of the shadow list.
    const auto parsed = box(decoration(u" shape:circle\n    #boxShadow\n      :# blurRadius:4"
                                       "\n    #borderRadius circular 8"_qs));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->props().shape, tk::BoxShape::circle);
    ASSERT_EQ(parsed->props().boxShadow.size(), 1u);
    // The markup gives the shadow a blur radius only; its colour is the default.
    EXPECT_EQ(parsed->props().boxShadow[0].color, kBlack);
    EXPECT_DOUBLE_EQ(parsed->props().boxShadow[0].blurRadius, 4.0);
    EXPECT_TRUE(parsed->props().borderRadius);

    const auto texts = box(decoration(u"\n    #boxShadow 'a' 'b'"_qs));
    ASSERT_TRUE(texts);
    // Plain texts are not shadow objects. They are dropped from the list without failing the
    // decoration around them.
    EXPECT_TRUE(texts->props().boxShadow.empty());
    EXPECT_EQ(parseBlurStyle(u"outer"), tk::BlurStyle::outer);
    // Style names are matched with their case, and a name that is not recognised falls back to
    // normal.
    EXPECT_EQ(parseBlurStyle(u"Outer"), tk::BlurStyle::normal);
}

// ---- Painting

QImage paintAt(const tk::Decoration& decoration, tk::Size size)
{
    tk::Canvas canvas;
    // The white ground gives pixels that the decoration leaves alone a known value, which the ink
    // checks rely on.
    canvas.drawRect(tk::Rect::fromLTWH(0, 0, size.width, size.height),
                    tk::Paint::fill(tk::Color(0xFFFFFFFFu)));
    decoration.paint(canvas, tk::Rect::fromLTWH(0, 0, size.width, size.height),
                     tk::TextDirection::ltr);
    // At a device pixel ratio of 1 one logical unit is one image pixel, so tests can address
    // pixels by layout coordinates.
    return tk::rasterize(*canvas.finish(), size, {.devicePixelRatio = 1.0});
}

bool isInk(const QImage& image, int x, int y)
{
    // The limit of 128 lies between the stroke and everything else: black has grey value 0, white
    // 255, and the fill B3E5FC comes to (179*11 + 229*16 + 252*5) / 32 = 215. A darker fill in
    // dashedBox could be taken for ink.
    return qGray(image.pixel(x, y)) < 128;
}

// Builds the decoration directly, without markup, so the painting tests do not depend on the
// parser. The stroke is 2 wide and the gap 4 in all of them; a dash length of 0 asks for a solid
// line.
QuorlDashedDecoration dashedBox(std::optional<tk::BorderRadius> radius, double dashLength = 6,
                                tk::BoxShape shape = tk::BoxShape::rectangle)
{
    // The radius goes to the base as well as to the outline below, so that the corners of the fill
    // and of the stroke agree.
    auto base = std::make_shared<const tk::BoxDecoration>(tk::BoxDecoration::Props{
        .color = tk::Color(0xFFB3E5FCu), .borderRadius = radius, .shape = shape});
    return QuorlDashedDecoration(std::move(base), tk::BorderSide{.color = kBlack, .width = 2},
                                 dashLength, 4, radius);
}

// A rectangle without a radius has its centre line at half the stroke width, 1, and a rounded one
// at the full width, 2. With a stroke 2 wide that inks pixels 0 and 1, or 1 and 2, counted from
// the edge.
TEST(DashedDecorationPaint, CentreLineLiesOneOrTwoPixelsInside)
{
    // The probes below use y = 20, half the height, to stay clear of the corners. The outlines are
    // solid so that a probe cannot fall into a gap.
    const tk::Size size{60, 40};
    // Square: the stroke covers 0..2 along the left edge.
    const QImage square = paintAt(dashedBox(std::nullopt, 0), size);
    EXPECT_TRUE(isInk(square, 0, 20));
    EXPECT_TRUE(isInk(square, 1, 20));
    // Pixel 2 shows the fill, whose grey value lies above the ink limit.
    EXPECT_FALSE(isInk(square, 2, 20));
    // Rounded: the stroke covers 1..3, a whole stroke width inside.
    const QImage rounded = paintAt(dashedBox(tk::BorderRadius::circular(6), 0), size);
    // The outermost pixel is fill here, which is what sets the rounded outline apart from the
    // square one.
    EXPECT_FALSE(isInk(rounded, 0, 20));
    EXPECT_TRUE(isInk(rounded, 1, 20));
    EXPECT_TRUE(isInk(rounded, 2, 20));
    EXPECT_FALSE(isInk(rounded, 3, 20));
    // A dash length of 0 is solid: every pixel of the left edge is inked.
    for (int y = 2; y < 38; ++y)
        EXPECT_TRUE(isInk(square, 0, y)) << y;
}

// The decoration painted into `box` on a white image of `size`.
QImage paintInto(const tk::Decoration& decoration, const tk::Rect& box, tk::Size size)
{
    tk::Canvas canvas;
    canvas.drawRect(tk::Rect::fromLTWH(0, 0, size.width, size.height),
                    tk::Paint::fill(tk::Color(0xFFFFFFFFu)));
    // The ground covers the whole image but the decoration gets only `box`, so ink that escapes
    // the box is visible. paintAt, by contrast, uses the same area for both.
    decoration.paint(canvas, box, tk::TextDirection::ltr);
    return tk::rasterize(*canvas.finish(), size, {.devicePixelRatio = 1.0});
}

TEST(DashedDecorationPaint, DegenerateBoxesPaintOnlyTheBase)
{
    const QRgb white = qRgb(255, 255, 255);
    // This has to stay the fill colour of dashedBox, because the pixels are compared exactly.
    const QRgb base = qRgb(0xB3, 0xE5, 0xFC);
    // A box without width paints nothing at all.
    const QImage flat =
        paintInto(dashedBox(std::nullopt), tk::Rect::fromLTWH(2, 0, 0, 20), {6, 20});
    // The empty box stands at x = 2 in an image 6 wide, so a stray stroke on either side of it
    // would still land inside the image and be found.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(flat.pixel(x, y), white) << x << "," << y;
    }
    // A box smaller than two stroke widths, with dashes too short to advance, shows its base
    // colour and no ink.
    const QImage tiny =
        paintInto(dashedBox(std::nullopt, 0.001), tk::Rect::fromLTWH(0, 0, 2, 2), {4, 4});
    // The box is 2 by 2 while two stroke widths make 4, so there is no room for an outline. All
    // four of its pixels have to be the plain fill.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(tiny.pixel(x, y), base) << x << "," << y;
    }
    // This pixel lies outside the box and shows that the fill did not spread.
    EXPECT_EQ(tiny.pixel(3, 3), white);
}

TEST(DashedDecorationPaint, Goldens)
{
    struct Scene {
        const char* name;
        // The decoration is held by value, and it shares ownership of its base, so the scenes do
        // not depend on temporaries.
        QuorlDashedDecoration decoration;
    };
    const Scene scenes[] = {
        {"dashed_2px_square", dashedBox(std::nullopt)},
        {"dashed_2px_rounded", dashedBox(tk::BorderRadius::circular(12))},
        {"dashed_circle_fill", dashedBox(std::nullopt, 6, tk::BoxShape::circle)},
    };
    for (const Scene& scene : scenes) {
        // The area is wider than high, so the circle scene also shows how a circle is placed in a
        // box that is not square.
        const QImage image = paintAt(scene.decoration, {80, 56});
        // QStringLiteral accepts only a string literal, so RENDER_GOLDEN_DIR has to be a macro
        // that expands to a quoted path.
        const tk::GoldenResult result = tk::matchesGolden(image, QStringLiteral(RENDER_GOLDEN_DIR),
                                                          QString::fromLatin1(scene.name));
        // An expectation rather than an assertion lets the remaining scenes run after a mismatch,
        // so one run reports all the images that changed.
        EXPECT_TRUE(result.matches) << qPrintable(result.message);
    }
}

} // namespace decoration_parsers_test
} // namespace quorl::testing
