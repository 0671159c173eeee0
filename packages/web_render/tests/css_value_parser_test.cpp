/*
 * Checks how values from markup become CSS text, from plain numbers and lengths up to colours,
 * insets, borders, gradients, shadows and the messages about unusable input. The first part passes
 * ready-made Values through a parameterized suite for sizeLength. The second part parses markup
 * through the WebTest fixture, picks elements out of it with top or object, and hands them to the
 * parser. Most results are optional text, so a row expects either the exact CSS or nullopt for
 * input that must be refused. Where a test calls parse, that comes before top, whose index counts
 * the top-level elements of the markup from zero.
 */
#include "web_render/css_value_parser.h"

#include "base/value.h"
#include "web_render/element_read.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace quorl {
namespace {

// One row of the suite. A nullopt in expected means the value must be refused, which is not the
// same as giving an empty string. The name becomes part of the gtest test name, so it has to be
// unique in the suite and made of ASCII letters and digits.
struct SizeLengthCase {
    const char* name;
    Value value;
    std::optional<QString> expected;
};

class SizeLengthTest : public ::testing::TestWithParam<SizeLengthCase> {};

TEST_P(SizeLengthTest, TurnsASizeValueIntoACssLength)
{
    const SizeLengthCase& testCase = GetParam();
    EXPECT_EQ(CssValueParser::sizeLength(testCase.value), testCase.expected);
}

std::optional<QString> cssText(const char16_t* value)
{
    // Without a length argument fromUtf16 reads up to the terminating zero, so value has to be a
    // terminated literal.
    return QString::fromUtf16(value);
}

// Finite numbers are written in their shortest form before px is added, so 12.0 and the text
// "12.0" both give 12px and -0.0 gives 0px, while NaN and infinity give nothing. Outer spaces are
// ignored, as in " 16 ", but a space before the unit is not. Units are matched in lower case and
// from a limited set: 100dvh passes, 12PX and 12em do not. A boolean is not counted as 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeLengthTest,
    ::testing::Values(SizeLengthCase{"integer", Value(12), cssText(u"12px")},
                      SizeLengthCase{"negativeInteger", Value(-4), cssText(u"-4px")},
                      SizeLengthCase{"integralReal", Value(12.0), cssText(u"12px")},
                      SizeLengthCase{"fractionalReal", Value(1.5), cssText(u"1.5px")},
                      SizeLengthCase{"negativeZero", Value(-0.0), cssText(u"0px")},
                      SizeLengthCase{"notANumber", Value(std::nan("")), std::nullopt},
                      SizeLengthCase{"infinity", Value(std::numeric_limits<double>::infinity()),
                                     std::nullopt},
                      SizeLengthCase{"numberText", Value(u" 16 "), cssText(u"16px")},
                      SizeLengthCase{"realText", Value(u"2.50"), cssText(u"2.5px")},
                      SizeLengthCase{"integralRealText", Value(u"12.0"), cssText(u"12px")},
                      SizeLengthCase{"infinityText", Value(u"Infinity"), std::nullopt},
                      SizeLengthCase{"pixels", Value(u"12px"), cssText(u"12px")},
                      SizeLengthCase{"trimmedPercent", Value(u"  50% "), cssText(u"50%")},
                      SizeLengthCase{"negativeViewport", Value(u"-1.5vh"), cssText(u"-1.5vh")},
                      SizeLengthCase{"dynamicViewport", Value(u"100dvh"), cssText(u"100dvh")},
                      SizeLengthCase{"viewportMinimum", Value(u"10vmin"), cssText(u"10vmin")},
                      SizeLengthCase{"unknownUnit", Value(u"12em"), std::nullopt},
                      SizeLengthCase{"unitInCapitals", Value(u"12PX"), std::nullopt},
                      SizeLengthCase{"spaceBeforeUnit", Value(u"12 px"), std::nullopt},
                      SizeLengthCase{"keyword", Value(u"auto"), std::nullopt},
                      SizeLengthCase{"empty", Value(u""), std::nullopt},
                      SizeLengthCase{"blank", Value(u"   "), std::nullopt},
                      SizeLengthCase{"nonAsciiDigits", Value(u"١٢px"), std::nullopt},
                      SizeLengthCase{"null", Value(), std::nullopt},
                      SizeLengthCase{"boolean", Value(true), std::nullopt}),
    [](const ::testing::TestParamInfo<SizeLengthCase>& info) { return info.param.name; });

} // namespace
} // namespace quorl

// ---- Values read from markup

namespace quorl::testing {
namespace {

class CssValuesTest : public WebTest {
protected:
    // The CSS text of the top-level element's object parameter.
    template <class Read> std::optional<QString> objectText(const QString& markup, Read read)
    {
        return read(object(markup, QStringLiteral("value")).get());
    }
};

// The actual text is already computed when a row is built. All the parser calls of a table
// therefore run before its first comparison, and an exception from one of them ends the test
// before any row is checked.
struct TextCase {
    const char* name;
    std::optional<QString> actual;
    std::optional<QString> expected;
};

void expectCases(std::initializer_list<TextCase> cases)
{
    for (const TextCase& testCase : cases) {
        EXPECT_EQ(testCase.actual, testCase.expected)
            << testCase.name << ": " << testCase.actual.value_or(u"<none>"_qs).toStdString();
    }
}

std::optional<QString> text(const char16_t* value)
{
    return QString::fromUtf16(value);
}

TEST_F(CssValuesTest, NumbersAndLengths)
{
    // Several rows give the same text to different readers to pin down where they part. sizeLength
    // refuses 2rem and calc(100% - 8px), length takes both, and gapLength takes the calc but
    // refuses a plain percentage. trim writes the shortest digits that read back as the same
    // double, hence the long form of 0.1 + 0.2, and switches to an exponent below 0.000001, as
    // JavaScript does.
    expectCases({
        {"trimSum", CssValueParser::trim(0.1 + 0.2), text(u"0.30000000000000004")},
        {"trimSmall", CssValueParser::trim(0.0000001), text(u"1e-7")},
        {"trimMicro", CssValueParser::trim(0.000001), text(u"0.000001")},
        {"trimNegativeZero", CssValueParser::trim(-0.0), text(u"0")},
        {"trimNumberWhole", CssValueParser::trimNumber(Value(97.0)), text(u"97")},
        {"pxOfNone", CssValueParser::px(std::nullopt), text(u"")},
        {"pxOfHalf", CssValueParser::px(2.5), text(u"2.5px")},
        {"sizeOfNull", CssValueParser::sizeLength(Value()), std::nullopt},
        {"sizeTrimmedText", CssValueParser::sizeLength(Value(u" 12 ")), text(u"12px")},
        {"sizeExponent", CssValueParser::sizeLength(Value(u"1e3")), text(u"1000px")},
        {"sizeHex", CssValueParser::sizeLength(Value(u"0x10")), text(u"16px")},
        {"sizeRem", CssValueParser::sizeLength(Value(u"2rem")), std::nullopt},
        {"lengthRem", CssValueParser::length(Value(u"2rem")), text(u"2rem")},
        {"sizeCalc", CssValueParser::sizeLength(Value(u"calc(100% - 8px)")), std::nullopt},
        {"lengthCalc", CssValueParser::length(Value(u"calc(100% - 8px)")),
         text(u"calc(100% - 8px)")},
        {"gapCalc", CssValueParser::gapLength(Value(u" calc(100% - 8px) ")),
         text(u"calc(100% - 8px)")},
        {"gapPercent", CssValueParser::gapLength(Value(u" 10% ")), std::nullopt},
        {"gapViewport", CssValueParser::gapLength(Value(u"1.5vw")), text(u"1.5vw")},
        {"gapNumber", CssValueParser::gapLength(Value(8)), text(u"8px")},
        // An unsafe function text never reaches the stylesheet.
        {"lengthUnsafe", CssValueParser::length(Value(u"var(--a);}body{x:1")), std::nullopt},
    });
}

// Markup colours put alpha first and CSS puts it last, so most rows here are about moving or
// dropping that byte. Text holding a semicolon, a brace or a control character must give nothing,
// since it could end the declaration it is written into.
TEST_F(CssValuesTest, Colours)
{
    // In 0xFF2196F3 the leading FF is full alpha and is left out, while the 80 of 0x802196F3 moves
    // to the end. 0xFF0000 has a zero top byte, so it becomes the fully transparent #ff000000.
    // rgba ignores the alpha byte and uses its second argument instead: #ff000080 loses ff, and
    // 00, 00, 80 become 0, 0, 128. The int64_t casts are there because literals such as 0xFF2196F3
    // do not fit a signed 32-bit int.
    expectCases({
        {"opaqueInteger", CssValueParser::color(Value(std::int64_t(0xFF2196F3))), text(u"#2196f3")},
        {"halfAlpha", CssValueParser::color(Value(std::int64_t(0x802196F3))), text(u"#2196f380")},
        {"transparentAlpha", CssValueParser::color(Value(0xFF0000)), text(u"#ff000000")},
        {"eightDigits", CssValueParser::color(Value(u"#80FF0000")), text(u"#FF000080")},
        {"threeDigitsKept", CssValueParser::color(Value(u"#ABC")), text(u"#ABC")},
        {"fiveDigits", CssValueParser::color(Value(u"#12345")), std::nullopt},
        {"notHex", CssValueParser::color(Value(u"#GGG")), std::nullopt},
        {"hashAlone", CssValueParser::color(Value(u"#")), std::nullopt},
        {"badHexNumber", CssValueParser::color(Value(u"0xZZ")), std::nullopt},
        {"hexNumberText", CssValueParser::color(Value(u"0xFF2196F3")), text(u"#2196f3")},
        {"named", CssValueParser::color(Value(u"red")), text(u"red")},
        {"boolean", CssValueParser::color(Value(true)), text(u"true")},
        {"unsafeText", CssValueParser::color(Value(u"red;}body{display:none")), std::nullopt},
        {"controlCharacter", CssValueParser::color(Value(u"red\n")), std::nullopt},
        {"rgbaDropsAlphaByte", CssValueParser::rgba(Value(u"#80ff0000"), 0.5),
         text(u"rgba(255,0,0,0.5)")},
        {"rgbaEightDigitsReadAsArgb", CssValueParser::rgba(Value(u"#ff000080"), 0.5),
         text(u"rgba(0,0,128,0.5)")},
        {"rgbaShortHex", CssValueParser::rgba(Value(u"#abc"), 0.5), std::nullopt},
        {"rgbaInteger", CssValueParser::rgba(Value(0x12345678), 1), text(u"rgba(52,86,120,1.0)")},
        {"themed", CssValueParser::themed(u"backgroundSurface"_qs, u"#ffffff"_qs),
         text(u"var(--backgroundSurface, #ffffff)")},
        {"familyGeneric", cssFamilyName(u" Monospace "_qs), text(u"Monospace")},
        {"familyQuoted", cssFamilyName(u"Open Sans"_qs), text(u"'Open Sans'")},
        {"familyBreakingQuote", cssFamilyName(u"Evil'; x"_qs), std::nullopt},
        {"weightBold", CssValueParser::fontWeight(u"bold"_qs), text(u"700")},
        {"weightW", CssValueParser::fontWeight(u"w600"_qs), text(u"600")},
        {"weightWord", CssValueParser::fontWeight(u"wide"_qs), text(u"ide")},
    });
}

TEST_F(CssValuesTest, ExpressionsAreEvaluatedForColoursAndNumbers)
{
    // With n at 4 the size expression gives 8, and joining '#' and 'abc' gives a colour that
    // passes as #abc. The name missing is declared nowhere in this markup, and the other two
    // parameters must still be readable beside it.
    parse(u"@n:4\nBox color:{'#' + 'abc'} size:{n * 2} bad:{missing.call()}"_qs);
    const QuorlElement& box = *top(0);
    EXPECT_EQ(CssValueParser::color(box.params().value(Value(u"color"_qs))), text(u"#abc"));
    EXPECT_EQ(CssValueParser::staticNum(box.params().value(Value(u"size"_qs))), 8.0);
    // staticNum wants a real number: text with a unit and a boolean both give nothing instead of
    // 12 or 1.
    EXPECT_EQ(CssValueParser::staticNum(Value(u"12px")), std::nullopt);
    EXPECT_EQ(CssValueParser::staticNum(Value(true)), std::nullopt);
}

TEST_F(CssValuesTest, InsetsAndRadii)
{
    // The raw pointer from get is used only inside this one expression. The lambda hands back
    // finished text and keeps nothing of the element.
    auto insets = [this](const char16_t* line) {
        return CssValueParser::edgeInsets(
            object(u"Box\n  #value "_qs + QString::fromUtf16(line), u"value"_qs).get());
    };
    auto radius = [this](const char16_t* line) {
        return CssValueParser::borderRadius(
            object(u"Box\n  #value "_qs + QString::fromUtf16(line), u"value"_qs).get());
    };
    // CSS lists insets as top, right, bottom, left, so fromLTRB 1 2 3 4 has to come out as 2px 3px
    // 4px 1px. Radii run clockwise from the top left corner, which turns left:4 right:8 into 4px
    // 8px 8px 4px. Sides that are not named become 0px. A bare number is enough for insets but not
    // for a radius, which needs a form word such as circular.
    expectCases({
        {"all", insets(u"all 16"), text(u"16px")},
        {"symmetric", insets(u"symmetric horizontal:24 vertical:8"), text(u"8px 24px")},
        {"only", insets(u"only bottom:12"), text(u"0px 0px 12px 0px")},
        {"fromLTRB", insets(u"fromLTRB 1 2 3 4"), text(u"2px 3px 4px 1px")},
        {"allPercent", insets(u"all '5%'"), text(u"5%")},
        {"namedWithoutForm", insets(u"bottom:12"), std::nullopt},
        {"bareNumber", insets(u"16"), text(u"16px")},
        {"circular", radius(u"circular 8"), text(u"8px")},
        {"horizontal", radius(u"horizontal left:4 right:8"), text(u"4px 8px 8px 4px")},
        {"onlyTopLeft", radius(u"only topLeft:12"), text(u"12px 0px 0px 0px")},
        {"noForm", radius(u"8"), std::nullopt},
    });
}

TEST_F(CssValuesTest, BordersAndDashedOverlay)
{
    // Five Box elements, reached below as top(0) to top(4). Adding or moving one shifts the
    // indices of those after it.
    parse(u"Box\n  #value all style:none\nBox\n  #value all\nBox\n  #value fromLTRB\n    #bottom "
          u"style:dashed\n"
          u"Box\n  #decoration\n    #border all style:dashed width:2 dashLength:6 dashGap:2\n"
          u"Box\n  #decoration\n    #border all style:dashed\n    #borderRadius circular 6"_qs);
    EXPECT_EQ(CssValueParser::border(ElementRead::objAt(*top(0), u"value"_qs).get()), std::nullopt);
    EXPECT_EQ(CssValueParser::border(ElementRead::objAt(*top(1), u"value"_qs).get()),
              text(u"1px solid #000000"));
    // The dashed bottom side yields no border declarations. The dashed borders further down are
    // drawn by an svg element instead of CSS border properties.
    EXPECT_TRUE(
        CssValueParser::borderStyles(ElementRead::objAt(*top(2), u"value"_qs).get()).empty());

    const QuorlElementRef wide = ElementRead::objAt(*top(3), u"decoration"_qs);
    // An SVG stroke is centred on the outline of its shape. For a width of 2 the rect therefore
    // moves in by half of that, 1px, and loses the full 2px in each dimension, which keeps the
    // whole stroke inside the box. The dash array 6 2 is dashLength followed by dashGap.
    WebNode* overlay = dashedBorderOverlay(m_nodes, wide.get());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(dumpWebTree(*overlay),
              u"svg [preserveAspectRatio=none; aria-hidden=true] {position: absolute; inset: 0; "
              u"width: 100%; height: 100%; overflow: visible; pointer-events: none}\n"
              u"  rect [fill=none; stroke=#000000; stroke-width=2; stroke-dasharray=6 2] {x: 1px; "
              u"y: 1px; width: calc(100% - 2px); height: calc(100% - 2px)}\n"_qs);

    // The last Box names no width or dash sizes, so the values 1, 4 and 3 are defaults. The radius
    // of 6 comes from the borderRadius object that sits beside the border in the same decoration.
    const std::optional<DashedBorder> rounded =
        CssValueParser::dashedBorder(ElementRead::objAt(*top(4), u"decoration"_qs).get());
    ASSERT_TRUE(rounded.has_value());
    EXPECT_EQ(rounded->radius, 6);
    EXPECT_EQ(rounded->width, 1);
    EXPECT_EQ(rounded->dashLength, 4);
    EXPECT_EQ(rounded->dashGap, 3);

    // The overlay is positioned absolutely with inset 0, so the wrapper must be position: relative
    // for the svg to take its size from it. The svg also has to be the last child, so that it is
    // painted above the content.
    WebNode* child = m_nodes.make(u"span"_qs);
    OrderedTextMap styles;
    WebNode* wrapper = decoratedWrapper(m_nodes, styles, child, wide.get());
    EXPECT_EQ(wrapper->styles.value(u"position"), u"relative"_qs);
    EXPECT_EQ(wrapper->children.back()->tag, u"svg"_qs);
}

TEST_F(CssValuesTest, AWrongKindOfBorderSideFailsThePage)
{
    parse(u"Box\n  #value fromLTRB top:3"_qs);
    // The side is given as the number 3 where a nested object is expected. That raises an
    // evaluation failure instead of quietly giving no border. The cast to void only discards the
    // unused result.
    EXPECT_THROW((void)CssValueParser::borderStyles(ElementRead::objAt(*top(0), u"value"_qs).get()),
                 WebEvaluationFailure);
}

TEST_F(CssValuesTest, Alignment)
{
    // A null value means centred on both axes. In the pair, align carries the vertical part and
    // justify the horizontal one, so centerRight gives center and flex-end.
    const FlexAlignmentPair centre = CssValueParser::flexAlignment(Value());
    EXPECT_EQ(centre.align, u"center"_qs);
    EXPECT_EQ(centre.justify, u"center"_qs);
    const FlexAlignmentPair right = CssValueParser::flexAlignment(Value(u"centerRight"));
    EXPECT_EQ(right.align, u"center"_qs);
    EXPECT_EQ(right.justify, u"flex-end"_qs);
    const FlexAlignmentPair topLeft = CssValueParser::flexAlignment(Value(u"topLeft"));
    EXPECT_EQ(topLeft.align, u"flex-start"_qs);
    EXPECT_EQ(topLeft.justify, u"flex-start"_qs);
    EXPECT_EQ(CssValueParser::alignItems(Value(u"stretch")), text(u"stretch"));
    // stretch is valid for alignItems but has no counterpart here, so justifyContent must refuse
    // it.
    EXPECT_EQ(CssValueParser::justifyContent(Value(u"stretch")), std::nullopt);
    EXPECT_EQ(CssValueParser::justifyContent(Value(u"spaceEvenly")), text(u"space-evenly"));
}

TEST_F(CssValuesTest, GradientAngles)
{
    struct AngleCase {
        const char16_t* begin;
        const char16_t* end;
        double degrees;
    };
    // CSS angles start at 0 pointing up and grow clockwise, so left to right is 90. A missing end
    // is filled in by itself: centerLeft to bottomCenter runs right and down equally, giving 135,
    // and bottomCenter to centerRight gives 45. When both points are the same there is no
    // direction, and the result is 180, the CSS default of top to bottom.
    const AngleCase cases[] = {
        {u"topLeft", u"bottomRight", 135},
        {u"centerLeft", u"centerRight", 90},
        {u"bottomCenter", u"topCenter", 0},
        {u"centerRight", u"centerLeft", 270},
        // Without begin and end, centre-left to centre-right, as natively.
        {nullptr, nullptr, 90},
        {nullptr, u"bottomCenter", 135},
        {u"bottomCenter", nullptr, 45},
        {u"center", u"center", 180},
    };
    for (const AngleCase& testCase : cases) {
        // A null pointer in the table stands for an absent parameter and is passed on as a null
        // Value.
        const Value begin = testCase.begin ? Value(testCase.begin) : Value();
        const Value end = testCase.end ? Value(testCase.end) : Value();
        EXPECT_DOUBLE_EQ(CssValueParser::gradientAngle(begin, end), testCase.degrees);
    }
    EXPECT_EQ(CssValueParser::gradientCenter(Value(u"topRight")), u"100% 0%"_qs);
}

TEST_F(CssValuesTest, Gradients)
{
    // The body follows "#value " directly, so one that starts with a line break gives an object
    // with no form word. Such a gradient is linear at 90deg.
    auto gradient = [this](const char16_t* body) {
        return CssValueParser::gradient(
            object(u"Box\n  #value "_qs + QString::fromUtf16(body), u"value"_qs).get());
    };
    // Stops are fractions written as percentages, so 0.5 becomes 50%, and they are dropped when
    // their count differs from that of the colours. The centred radial form spells out evenly
    // spread positions, which for three colours are 0%, 50% and 100%. #GG0000 is not a colour,
    // which leaves one usable colour and so no gradient.
    expectCases({
        {"linear", gradient(u"linear begin:topLeft end:bottomRight\n    #colors #FF0000 #00FF00"),
         text(u"linear-gradient(135deg, #FF0000, #00FF00)")},
        {"withStops", gradient(u"\n    #colors #ff0000 #00ff00\n    #stops 0 0.5"),
         text(u"linear-gradient(90deg, #ff0000 0%, #00ff00 50%)")},
        {"stopCountDiffers", gradient(u"\n    #colors #ff0000 #00ff00\n    #stops 0"),
         text(u"linear-gradient(90deg, #ff0000, #00ff00)")},
        {"radialCentred", gradient(u"radial\n    #colors #ff0000 #00ff00 #0000ff"),
         text(u"radial-gradient(circle closest-side at 50% 50%, #ff0000 0%, #00ff00 50%, "
              u"#0000ff 100%)")},
        {"radialOffCentre", gradient(u"radial center:topLeft\n    #colors #ff0000 #00ff00"),
         text(u"radial-gradient(ellipse 50% 50% at 0% 0%, #ff0000, #00ff00)")},
        {"sweep", gradient(u"sweep\n    #colors #ff0000 #00ff00"),
         text(u"conic-gradient(from 0deg at 50% 50%, #ff0000, #00ff00)")},
        {"oneColour", gradient(u"\n    #colors #ff0000 #GG0000"), std::nullopt},
    });
    parse(u"Box\n  #value\n    #colors #ff0000 #00ff00 #0000ff\n    #stops 0 1\n"
          u"Box\n  #value colors:[1, 2]"_qs);
    // The messages are compared whole, so a change of wording has to be made here as well. The
    // first Box has two stops for three colours; the second writes its colours as an inline list,
    // and the message asks for a nested object.
    EXPECT_EQ(CssValueParser::gradientStopsProblem(ElementRead::objAt(*top(0), u"value"_qs).get()),
              text(u"gradient: 2 stops for 3 colors — stops ignored, the colours spread evenly "
                   u"instead"));
    EXPECT_EQ(CssValueParser::gradientStopsProblem(ElementRead::objAt(*top(1), u"value"_qs).get()),
              text(u"gradient: `colors:[…]` не читается — пишется вложенным объектом: `#colors "
                   u":значение :значение`"));
}

TEST_F(CssValuesTest, ShadowsDecorationAndConstraints)
{
    parse(
        u"Box\n  #decoration color:#ffffff\n    #borderRadius circular 8\n    #boxShadow\n"
        u"      :# color:0x33000000 blurRadius:8\n        #offset x:2 y:4\n      :# blurRadius:1\n"
        u"    #image src:'data/img/a b.png' fit:contain\n"
        u"Box\n  #constraints minWidth:10 maxHeight:'50%'"_qs);
    const OrderedTextMap decoration =
        CssValueParser::decoration(ElementRead::objAt(*top(0), u"decoration"_qs).get());
    // Flattening the map into a list makes the comparison cover the order of the declarations as
    // well as their content.
    QStringList declarations;
    for (const auto& [property, value] : decoration)
        declarations.append(property + u": " + value);
    // The first shadow turns 0x33000000 into #00000033 and takes 2px 4px from its nested offset.
    // The second names only a blur, so its offset and spread are 0px and its colour is opaque
    // black. The image path gets a leading slash and its space becomes %20; centring and no-repeat
    // are added although the markup names only the fit.
    EXPECT_EQ(declarations,
              (QStringList{u"background: #ffffff"_qs, u"border-radius: 8px"_qs,
                           u"box-shadow: 2px 4px 8px 0px #00000033, 0px 0px 1px 0px #000000"_qs,
                           u"background-image: url(\"/data/img/a%20b.png\")"_qs,
                           u"background-size: contain"_qs, u"background-position: center"_qs,
                           u"background-repeat: no-repeat"_qs}));
    // The const covers the handle and not the element behind it, so the maximum can still be
    // inserted before constraints reads the parameters.
    const QuorlElementRef limits = ElementRead::objAt(*top(1), u"constraints"_qs);
    // An unbounded maximum sets nothing.
    limits->params().insert(Value(u"maxWidth"), Value(std::numeric_limits<double>::infinity()));
    const OrderedTextMap constraints = CssValueParser::constraints(limits.get());
    EXPECT_EQ(constraints.value(u"min-width"), u"10px"_qs);
    EXPECT_FALSE(constraints.contains(u"max-width"));
    EXPECT_EQ(constraints.value(u"max-height"), u"50%"_qs);
    // Giving a colour changes the offset and blur as well as the tint. 0xFF6750A4 supplies 103, 80
    // and 164, while the opacity is 0.4 and not the FF of the value. Elevation 0 must give the
    // word none.
    EXPECT_EQ(CssValueParser::boxShadowForElevation(4), u"0 4px 8px rgba(0,0,0,0.2)"_qs);
    EXPECT_EQ(CssValueParser::boxShadowForElevation(4, Value(std::int64_t(0xFF6750A4))),
              u"0 7px 6px rgba(103,80,164,0.4)"_qs);
    EXPECT_EQ(CssValueParser::boxShadowForElevation(0), u"none"_qs);
}

TEST_F(CssValuesTest, ProblemsForTheCompileWarnings)
{
    parse(u"Box width:wide height:tall\nBox spacing:'50%'\nBox spacing:8\n"
          u"Box\n  #constraints maxWidth:'3 apples'"_qs);
    // Both width and height are unusable in the first Box, yet the expected message speaks of
    // width alone. The other boxes cover a percentage in a gap, a valid gap with no message, and a
    // bad length inside a nested constraints object, which is found from the outer element.
    EXPECT_EQ(CssValueParser::lengthProblem(*top(0)),
              text(u"`width: \"wide\"` — не длина. Число значит пиксели; с единицей пишут строкой: "
                   u"\"100svh\" (высота окна), \"50%\" (доля родителя), \"20vmin\"."));
    EXPECT_TRUE(CssValueParser::lengthProblem(*top(1))->contains(u"процент в зазоре"));
    EXPECT_EQ(CssValueParser::lengthProblem(*top(2)), std::nullopt);
    EXPECT_TRUE(CssValueParser::lengthProblem(*top(3))->startsWith(u"`maxWidth: \"3 apples\"`"));
}

} // namespace
} // namespace quorl::testing
