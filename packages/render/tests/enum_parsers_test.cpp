/*
 * Checks how words and values written in markup become toolkit colours, enums, curves and other
 * settings, and above all what each parser returns for input it does not know. The parsers called
 * here return a plain value instead of an error, so a misspelt word shows up only as the fallback;
 * tryParseColor is the exception and reports refusal with an empty optional. Most checks are
 * direct calls on literals with no shared state, while the last test parses a piece of markup
 * through its fixture to obtain positional arguments.
 */
#include "value_parser_test_support.h"

#include "render/value_parser.h"
#include "render/values/enum_parsers.h"

#include "toolkit/animation/curves.h"
#include "toolkit/foundation/axis.h"
#include "toolkit/gestures/mouse_cursor.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/pointer_listener.h"
#include "toolkit/services/text_editing.h"
#include "toolkit/text/text_box_styles.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/form.h"
#include "toolkit/widgets/scroll_physics_kind.h"
#include "toolkit/widgets/text_align_vertical.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace quorl::testing {
namespace {

using namespace QuorlValueParser;

TEST(ColourParserTest, WrittenFormsAndTheirFallbacks)
{
    // An empty `color` means that tryParseColor has to refuse the value; otherwise it holds the
    // expected 32 bits as alpha, red, green, blue.
    struct Case {
        const char* name;
        Value value;
        std::optional<std::uint32_t> color;
    };
    // The prefix decides the alpha. "#FF0000" has six digits and gains FF in front, giving
    // 0xFFFF0000, while the same digits without "#" are read as a plain number, 0x00FF0000, whose
    // alpha is zero. Integers keep their low 32 bits: 4294901760 is 0xFFFF0000, and 0x1FFFF0000
    // loses its leading 1 to give the same colour.
    const Case cases[] = {
        {"hash six digits is opaque", Value(u"#FF0000"_qs), 0xFFFF0000u},
        {"hash eight digits keeps alpha", Value(u"#80ff0000"_qs), 0x80FF0000u},
        {"hash four digits", Value(u"#AABB"_qs), std::nullopt},
        {"hash with a space", Value(u"# FF0000"_qs), std::nullopt},
        {"0x prefix", Value(u"0xFF000000"_qs), 0xFF000000u},
        {"0x that is no number", Value(u"0xZZ"_qs), std::nullopt},
        {"bare hex is transparent", Value(u"FF0000"_qs), 0x00FF0000u},
        {"integer", Value(std::int64_t(4294901760)), 0xFFFF0000u},
        {"integer keeps low 32 bits", Value(std::int64_t(0x1FFFF0000)), 0xFFFF0000u},
        {"boolean", Value(true), std::nullopt},
        {"colour name", Value(u"red"_qs), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<tk::Color> color = tryParseColor(c.value);
        // Stops the test on a mismatch, so that `*c.color` below is read only when the expected
        // colour exists.
        ASSERT_EQ(color.has_value(), c.color.has_value()) << c.name;
        if (color) {
            EXPECT_EQ(color->value(), *c.color) << c.name;
        }
    }
    // parseColor has no way to refuse, so text it cannot read becomes opaque black. An integer is
    // taken as it is, with 0x12 as the alpha.
    EXPECT_EQ(parseColor(Value(u"no colour"_qs)).value(), 0xFF000000u);
    EXPECT_EQ(parseColor(Value(std::int64_t(0x12345678))).value(), 0x12345678u);
}

TEST(EnumParserTest, SurprisingDefaultsStandAsWritten)
{
    // Matching is case-sensitive: "srcOver" is found, but "srcover" falls to `src`, which is a
    // different blend mode from the one meant.
    EXPECT_EQ(parseBlendMode(u"srcOver"), tk::BlendMode::srcOver);
    EXPECT_EQ(parseBlendMode(u"srcover"), tk::BlendMode::src);
    EXPECT_EQ(parseBlendMode(u"xor"), tk::BlendMode::xor_);
    // Weights are written with a leading "w" or as a word. The bare number "600" is not recognised
    // and gives the lightest weight, 100, instead of 600.
    EXPECT_EQ(parseFontWeight(u"600"), 100);
    EXPECT_EQ(parseFontWeight(u"w600"), 600);
    EXPECT_EQ(parseFontWeight(u"bold"), 700);
    EXPECT_EQ(parseFontWeight(u"normal"), 400);
    EXPECT_EQ(parseHitTestBehavior(u"deferToChild"), tk::HitTestBehavior::deferToChild);
    EXPECT_EQ(parseHitTestBehavior(u"anything"), tk::HitTestBehavior::deferToChild);
    // Both the short and the full word select clamping. "Never" with a capital is unknown and ends
    // up as alwaysScrollable, close to the opposite of what the word says.
    EXPECT_EQ(parseScrollPhysics(u"clamp"), tk::ScrollPhysicsKind::clamping);
    EXPECT_EQ(parseScrollPhysics(u"clamping"), tk::ScrollPhysicsKind::clamping);
    EXPECT_EQ(parseScrollPhysics(u"Never"), tk::ScrollPhysicsKind::alwaysScrollable);
    EXPECT_EQ(parseBoxHeightStyle(u"unknown"), tk::BoxHeightStyle::includeLineSpacingMiddle);
    // Only the fallback differs from a real match here: "dotted" still draws a solid border,
    // whereas "none" removes it.
    EXPECT_EQ(parseBorderStyle(u"dotted"), tk::BorderStyle::solid);
    EXPECT_EQ(parseBorderStyle(u"none"), tk::BorderStyle::none);
    EXPECT_EQ(parseAxis(u"Horizontal"), tk::Axis::vertical);
    EXPECT_EQ(parseAutovalidateMode(u"onUnfocus"), tk::AutovalidateMode::onUnfocus);
    EXPECT_EQ(parseTextInputAction(u"continueAction"), tk::TextInputAction::continueAction);
    EXPECT_EQ(parseTextInputAction(u"submit"), tk::TextInputAction::done);
    EXPECT_EQ(parseTextDecoration(u"lineThrough"), tk::lineThrough);
    // The whole text is compared as one name, so two decorations in one string match nothing and
    // give no decoration at all.
    EXPECT_EQ(parseTextDecoration(u"underline overline"), tk::noDecoration);
    EXPECT_EQ(parseTextDecorationStyle(u"double"), tk::TextDecorationStyle::double_);
}

TEST(EnumParserTest, MouseCursorsUseTheToolkitNames)
{
    EXPECT_EQ(parseMouseCursor(u"click"), tk::MouseCursor::click);
    EXPECT_EQ(parseMouseCursor(u"resizeUpLeftDownRight"), tk::MouseCursor::resizeUpLeftDownRight);
    EXPECT_EQ(parseMouseCursor(u"uncontrolled"), tk::MouseCursor::uncontrolled);
    // A CSS cursor name is not a toolkit name, so "pointer" gives `defer` and not the click
    // cursor.
    EXPECT_EQ(parseMouseCursor(u"pointer"), tk::MouseCursor::defer);
    // Every toolkit cursor name reads back as itself.
    for (int i = 0; i < tk::kMouseCursorCount; ++i) {
        // The cast relies on the enumerators running from 0 to kMouseCursorCount - 1 without gaps.
        const auto cursor = tk::MouseCursor(i);
        EXPECT_EQ(parseMouseCursor(tk::mouseCursorName(cursor)), cursor);
    }
}

TEST(EnumParserTest, CurvesByExactName)
{
    // The names markup may write, as the language defines them: each is a curve of its own.
    const char16_t* const names[] = {
        u"linear",
        u"decelerate",
        u"fastLinearToSlowEaseIn",
        u"fastEaseInToSlowEaseOut",
        u"ease",
        u"easeIn",
        u"easeInToLinear",
        u"easeInSine",
        u"easeInQuad",
        u"easeInCubic",
        u"easeInQuart",
        u"easeInQuint",
        u"easeInExpo",
        u"easeInCirc",
        u"easeInBack",
        u"easeOut",
        u"linearToEaseOut",
        u"easeOutSine",
        u"easeOutQuad",
        u"easeOutCubic",
        u"easeOutQuart",
        u"easeOutQuint",
        u"easeOutExpo",
        u"easeOutCirc",
        u"easeOutBack",
        u"easeInOut",
        u"easeInOutSine",
        u"easeInOutQuad",
        u"easeInOutCubic",
        u"easeInOutCubicEmphasized",
        u"easeInOutQuart",
        u"easeInOutQuint",
        u"easeInOutExpo",
        u"easeInOutCirc",
        u"easeInOutBack",
        u"fastOutSlowIn",
        u"slowMiddle",
        u"bounceIn",
        u"bounceOut",
        u"bounceInOut",
        u"elasticIn",
        u"elasticOut",
        u"elasticInOut",
    };
    // Pins the size of the list, so a name dropped from it by mistake cannot pass unnoticed.
    ASSERT_EQ(std::size(names), 43u);
    std::set<const tk::Curve*> curves;
    for (const char16_t* name : names) {
        // Curves are compared by address here. This works because parseCurve returns a reference
        // to a shared curve object and not a fresh copy.
        const tk::Curve& curve = parseCurve(QStringView(name));
        // The insertion fails when two names lead to the same object, which also happens when a
        // name is unknown and falls back to `linear`, since `linear` is already in the set from
        // the first round.
        EXPECT_TRUE(curves.insert(&curve).second) << QString::fromUtf16(name).toStdString();
        // States the fallback case directly: a name other than "linear" that yields the linear
        // curve was not found.
        if (QStringView(name) != u"linear") {
            EXPECT_NE(&curve, &tk::Curves::linear) << QString::fromUtf16(name).toStdString();
        }
    }
    // The toolkit's table holds these names and no others.
    EXPECT_EQ(tk::namedCurves().size(), std::size(names));

    // fastOutSlowIn is the cubic through (0.4, 0) and (0.2, 1).
    const tk::Cubic fastOutSlowIn(0.4, 0.0, 0.2, 1.0);
    // The local cubic is a separate object, so the comparison is by value at a few sample points
    // instead of by address.
    for (double t : {0.1, 0.3, 0.5, 0.8})
        EXPECT_DOUBLE_EQ(parseCurve(u"fastOutSlowIn").transform(t), fastOutSlowIn.transform(t));

    // Names are exact and there is no form with control points.
    EXPECT_EQ(&parseCurve(u"EaseInOut"), &tk::Curves::linear);
    EXPECT_EQ(&parseCurve(u"easeinout"), &tk::Curves::linear);
    // A CSS-style function with control points is looked up as a name like the rest, so it ends up
    // linear too.
    EXPECT_EQ(&parseCurve(u"cubic(0.1,0.2,0.3,0.4)"), &tk::Curves::linear);
    EXPECT_EQ(&parseCurve(u""), &tk::Curves::linear);
}

TEST(EnumParserTest, TextAlignVerticalTakesNamesAndNumbersInRange)
{
    // Numbers from -1 (top) to 1 (bottom) are taken as the position itself. Beyond the range they
    // are not clamped: 1.5 gives the centre, not the bottom. Text is matched by name only, so "-1"
    // is no number and also gives the centre.
    EXPECT_EQ(parseTextAlignVertical(Value(1)), tk::TextAlignVertical::bottom());
    EXPECT_EQ(parseTextAlignVertical(Value(-0.5)).y, -0.5);
    EXPECT_EQ(parseTextAlignVertical(Value(1.5)), tk::TextAlignVertical::center());
    EXPECT_EQ(parseTextAlignVertical(Value(u"-1"_qs)), tk::TextAlignVertical::center());
    EXPECT_EQ(parseTextAlignVertical(Value(u"top"_qs)), tk::TextAlignVertical::top());
    EXPECT_EQ(parseTextAlignVertical(Value()), tk::TextAlignVertical::center());
}

TEST(EnumParserTest, StorageScope)
{
    // True stands for the exact word "session"; another spelling or another word gives false.
    EXPECT_TRUE(parseStorageScope(u"session"));
    EXPECT_FALSE(parseStorageScope(u"Session"));
    EXPECT_FALSE(parseStorageScope(u"device"));
}

class ListParserTest : public ValueParserTest {};

// Of the four arguments, 12 is skipped because it is not a text and name:'x' because it is named.
// The two remaining texts keep their written order.
TEST_F(ListParserTest, TextsAmongPositionalValues)
{
    QuorlParamsRef fonts =
        objectOf(u"Box\n  #fonts 'Inter' 12 'DejaVu Sans' name:'x'"_qs, u"fonts"_qs);
    // A failed lookup has to stop the test here, because the next line dereferences the reference.
    ASSERT_TRUE(fonts);
    EXPECT_EQ(parseArgumentsToStringList(*fonts), (QStringList{u"Inter"_qs, u"DejaVu Sans"_qs}));
}

} // namespace
} // namespace quorl::testing
