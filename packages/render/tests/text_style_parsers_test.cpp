/*
 * Checks how the params of a style object in markup become text styles, outline layers, shadows
 * and struts, and how a text transform changes case. Each parser test writes a small document,
 * takes one object out of it by name and passes that object to the parser. An outline takes two
 * steps: parseTextStyle runs first, and its result goes with the same params into
 * textOutlineStyle, which decides whether a second layer is needed. Values that cannot be read are
 * checked through the reports the base fixture collects.
 */
#include "value_parser_test_support.h"

#include "render/values/text_style_parsers.h"

#include "toolkit/text/text_style.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace QuorlValueParser;

class TextStyleParserTest : public ValueParserTest {
protected:
    // The body goes on the same line as #style, so it is a run of inline entries such as
    // "strokeWidth:2 color:'#ffffff'". If no object comes back, the failure prints that body.
    QuorlParamsRef style(const QString& body)
    {
        QuorlParamsRef object = objectOf(u"Text 'a'\n  #style "_qs + body, u"style"_qs);
        EXPECT_TRUE(object) << body.toStdString();
        return object;
    }
};

TEST_F(TextStyleParserTest, OutlineWithoutFillDrawsTheOutlineOnly)
{
    // Exactly one of the two flags is true in each row. With outlineOnly the stroke paint sits in
    // the parsed style itself; with outlineLayer the parsed style keeps its fill colour and the
    // stroke comes as a separate style.
    struct Case {
        const char* name;
        QString body;
        bool outlineOnly;
        bool outlineLayer;
        tk::Color strokeColor;
    };
    // Without a stroke colour the outline is opaque black. A fill with zero alpha counts as no
    // fill, yet its colour is still used for the stroke, so '#00ffffff' gives 0x00FFFFFF and not
    // black.
    const Case cases[] = {
        {"no fill", u"strokeWidth:2"_qs, true, false, tk::Color(0xFF000000u)},
        {"stroke colour, no fill", u"strokeWidth:2 strokeColor:'#ff0000'"_qs, true, false,
         tk::Color(0xFFFF0000u)},
        {"transparent fill", u"strokeWidth:2 color:'#00ffffff'"_qs, true, false,
         tk::Color(0x00FFFFFFu)},
        {"visible fill", u"strokeWidth:2 color:'#ffffff' strokeColor:'#000000'"_qs, false, true,
         tk::Color(0xFF000000u)},
    };
    for (const Case& c : cases) {
        QuorlParamsRef object = style(c.body);
        const tk::TextStyle parsed = parseTextStyle(*object);
        const std::optional<tk::TextStyle> layer = textOutlineStyle(*object, parsed);
        EXPECT_EQ(parsed.foreground.has_value(), c.outlineOnly) << c.name;
        EXPECT_EQ(parsed.color.has_value(), !c.outlineOnly) << c.name;
        EXPECT_EQ(layer.has_value(), c.outlineLayer) << c.name;
        // Takes the paint from whichever style should carry the stroke, so that the checks below
        // serve both kinds of row. An empty result stops the test at the assertion before the
        // paint is read.
        const std::optional<tk::Paint>& paint = c.outlineOnly ? parsed.foreground
                                                : layer       ? layer->foreground
                                                              : std::nullopt;
        ASSERT_TRUE(paint) << c.name;
        EXPECT_EQ(paint->style, tk::PaintStyle::stroke) << c.name;
        EXPECT_EQ(paint->strokeWidth, 2) << c.name;
        EXPECT_EQ(paint->color, c.strokeColor) << c.name;
        if (layer) {
            // The layer is described by its foreground paint alone; a plain colour must not be set
            // beside it.
            EXPECT_FALSE(layer->color) << c.name;
        }
    }
}

TEST_F(TextStyleParserTest, NoOutlineForZeroOrNegativeStrokes)
{
    // The first body has no fill and the second has one, so neither the outline-only path nor the
    // extra layer may accept a stroke that is not above zero.
    for (const QString& body : {u"strokeWidth:0"_qs, u"strokeWidth:-2 color:'#ffffff'"_qs}) {
        QuorlParamsRef object = style(body);
        const tk::TextStyle parsed = parseTextStyle(*object);
        EXPECT_FALSE(parsed.foreground);
        EXPECT_FALSE(textOutlineStyle(*object, parsed));
    }
}

TEST_F(TextStyleParserTest, KeysAndTheWeightAxis)
{
    const tk::TextStyle bold = parseTextStyle(
        *style(u"fontSize:20 fontWeight:bold fontStyle:italic decoration:underline "
               "letterSpacing:1.5 fontFamily:Inter overflow:ellipsis inherit:false"_qs));
    EXPECT_EQ(bold.fontSize, 20);
    EXPECT_EQ(bold.fontWeight, 700);
    ASSERT_TRUE(bold.fontVariations);
    // The weight is given twice, as fontWeight and as the "wght" variation axis, and both must
    // hold 700. Without a fontWeight key, as in the plain style below, both stay unset.
    EXPECT_EQ(*bold.fontVariations, (std::vector{tk::FontVariation{u"wght"_qs, 700}}));
    EXPECT_EQ(bold.fontStyle, tk::FontStyle::italic);
    EXPECT_EQ(bold.decoration, tk::underline);
    EXPECT_EQ(bold.letterSpacing, 1.5);
    EXPECT_EQ(bold.fontFamily, u"Inter"_qs);
    EXPECT_EQ(bold.overflow, tk::TextOverflow::ellipsis);
    EXPECT_FALSE(bold.inherit);

    const tk::TextStyle plain = parseTextStyle(*style(u"fontSize:12"_qs));
    EXPECT_FALSE(plain.fontWeight);
    EXPECT_FALSE(plain.fontVariations);
    EXPECT_TRUE(plain.inherit);
    EXPECT_EQ(parseTextStyle(*style(u"fontWeight:600"_qs)).fontWeight, 100);
}

TEST_F(TextStyleParserTest, UnreadableColourIsTransparentAndReported)
{
    // Four hex digits are not accepted as a colour. The result is a set, transparent colour rather
    // than a missing one, with a single report naming the expected type.
    const tk::TextStyle parsed = parseTextStyle(*style(u"color:'#AABB'"_qs));
    EXPECT_EQ(parsed.color, tk::Color::transparent());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].expectedType, u"Color"_qs);
}

TEST_F(TextStyleParserTest, ShadowsInOrderSkippingOtherValues)
{
    // The list refers to two objects declared above it, with a text between them. The text is
    // dropped without leaving a gap, so three entries give two shadows, and the second, which
    // names no colour, is opaque black.
    QuorlParamsRef object = objectOf(u"Text 'a'\n"
                                     "  #first color:'#ff0000' blurRadius:3\n"
                                     "  #second\n"
                                     "    #offset x:1 y:2\n"
                                     "  #shadows $first 'glow' $second"_qs,
                                     u"shadows"_qs);
    ASSERT_TRUE(object);
    const std::vector<tk::TextShadow> shadows = parseListShadow(*object);
    ASSERT_EQ(shadows.size(), 2u);
    EXPECT_EQ(shadows[0].color, tk::Color(0xFFFF0000u));
    EXPECT_EQ(shadows[0].blurRadius, 3);
    EXPECT_EQ(shadows[1].color, tk::Color(0xFF000000u));
    EXPECT_EQ(shadows[1].offset, (tk::Offset{1, 2}));
}

TEST_F(TextStyleParserTest, Struts)
{
    // The disabled flag wins over the other keys: the fontSize beside it leaves no trace in the
    // result.
    EXPECT_EQ(parseStrutStyle(*style(u"disabled fontSize:20"_qs)), tk::StrutStyle::disabled());
    const tk::StrutStyle sized = parseStrutStyle(*style(u"fontSize:20"_qs));
    EXPECT_EQ(sized.fontSize, 20);
    EXPECT_TRUE(sized.enabled);
    // With fromTextStyle the nested text style supplies the values and the strut's own keys
    // override them: the size 18 is taken over, while height 2 replaces 1.2.
    QuorlParamsRef derived = objectOf(u"Text 'a'\n  #style fromTextStyle height:2\n"
                                      "    #textStyle fontSize:18 height:1.2"_qs,
                                      u"style"_qs);
    ASSERT_TRUE(derived);
    const tk::StrutStyle fromStyle = parseStrutStyle(*derived);
    EXPECT_EQ(fromStyle.fontSize, 18);
    EXPECT_EQ(fromStyle.height, 2);
}

TEST(TextTransformTest, CaseChangesOnly)
{
    // Only the exact lower-case names "uppercase" and "lowercase" have an effect. "Uppercase",
    // "capitalize" and a missing transform return the text as it was.
    EXPECT_EQ(applyTextTransform(u"Hello"_qs, u"uppercase"_qs), u"HELLO"_qs);
    EXPECT_EQ(applyTextTransform(u"Hello"_qs, u"lowercase"_qs), u"hello"_qs);
    EXPECT_EQ(applyTextTransform(u"Hello"_qs, u"Uppercase"_qs), u"Hello"_qs);
    EXPECT_EQ(applyTextTransform(u"Hello"_qs, u"capitalize"_qs), u"Hello"_qs);
    EXPECT_EQ(applyTextTransform(u"Hello"_qs, std::nullopt), u"Hello"_qs);
    // Language-independent: a dotted capital I is not produced for "i".
    EXPECT_EQ(applyTextTransform(u"istanbul"_qs, u"uppercase"_qs), u"ISTANBUL"_qs);
}

} // namespace
} // namespace quorl::testing
