/*
 * Follows a written length from markup to pixels: reading it into a number and a unit, resolving
 * it against a viewport size and box constraints, and wrapping a build so that it gets the context
 * its lengths need. The parser tests call these functions directly. The scope tests build through
 * quorlWithLengths and record the scope handed to the callback, which shows both when the build
 * ran and what it knew. Pixels need no context, viewport units need the media query, and
 * percentages must wait for layout.
 */
#include "value_parser_test_support.h"

#include "render/value_parser.h"
#include "render/values/lengths.h"

#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorl::testing {
namespace {

using QuorlValueParser::parseLength;
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(LengthParserTest, WrittenForms)
{
    // An empty length means that the value cannot be read. The name is printed when the row fails.
    struct Case {
        const char* name;
        Value value;
        std::optional<QuorlLength> length;
    };
    // Text without a unit is read as a number after trimming, so padding, an exponent and Infinity
    // are accepted and count as pixels. Text with a unit follows a tighter form: a minus sign is
    // fine, but an exponent, a plus sign, a space before the unit or an upper-case unit makes it
    // unreadable.
    const Case cases[] = {
        {"number", Value(12), QuorlLength(12, QuorlLengthUnit::px)},
        {"numeric text", Value(u"12"_qs), QuorlLength(12, QuorlLengthUnit::px)},
        {"padded text", Value(u"  12 "_qs), QuorlLength(12, QuorlLengthUnit::px)},
        {"px", Value(u"12px"_qs), QuorlLength(12, QuorlLengthUnit::px)},
        {"negative px", Value(u"-8px"_qs), QuorlLength(-8, QuorlLengthUnit::px)},
        {"exponent", Value(u"1e3"_qs), QuorlLength(1000, QuorlLengthUnit::px)},
        {"exponent with unit", Value(u"1e3px"_qs), std::nullopt},
        {"upper-case unit", Value(u"12PX"_qs), std::nullopt},
        {"space before unit", Value(u"12 px"_qs), std::nullopt},
        {"plus sign with unit", Value(u"+12px"_qs), std::nullopt},
        {"bare unit", Value(u"px"_qs), std::nullopt},
        {"empty", Value(u""_qs), std::nullopt},
        {"blank", Value(u"   "_qs), std::nullopt},
        {"two points", Value(u"1.2.3px"_qs), std::nullopt},
        {"percent", Value(u"50%"_qs), QuorlLength(50, QuorlLengthUnit::percent)},
        {"vmin", Value(u"10vmin"_qs), QuorlLength(10, QuorlLengthUnit::vmin)},
        {"svh", Value(u"10svh"_qs), QuorlLength(10, QuorlLengthUnit::svh)},
        {"infinity", Value(u"Infinity"_qs), QuorlLength(kInf, QuorlLengthUnit::px)},
        {"boolean", Value(true), std::nullopt},
        {"null", Value(), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseLength(c.value), c.length) << c.name;
    }
    // A NaN length reads, but equals nothing, itself included.
    const OptionalLength nan = parseLength(Value(u"NaN"_qs));
    // NaN cannot be a row of the table above, because the equality check there would fail even for
    // a correct result.
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(nan->value()));
    EXPECT_FALSE(*nan == *nan);
}

TEST(LengthParserTest, TextFormsAndEquality)
{
    // The text form writes at least one decimal and the name of the unit, so 50% becomes
    // 50.0percent.
    EXPECT_EQ(QuorlLength(50, QuorlLengthUnit::percent).toText(), u"50.0percent"_qs);
    EXPECT_EQ(QuorlLength(12, QuorlLengthUnit::px).toText(), u"12.0px"_qs);
    EXPECT_EQ(QuorlLength(2.5, QuorlLengthUnit::vw).toText(), u"2.5vw"_qs);
    EXPECT_EQ(quorlLengthUnitText(QuorlLengthUnit::vmin), u"QuorlLengthUnit.vmin"_qs);
    EXPECT_EQ(QuorlLength(5, QuorlLengthUnit::px), QuorlLength(5.0, QuorlLengthUnit::px));
    // Equal numbers with different units are different lengths.
    EXPECT_FALSE(QuorlLength(5, QuorlLengthUnit::px) == QuorlLength(5, QuorlLengthUnit::percent));
}

TEST(LengthParserTest, ResolvingAgainstViewportAndConstraints)
{
    const tk::Size viewport{800, 600};
    const auto h = tk::Axis::horizontal;
    const auto v = tk::Axis::vertical;
    // Viewport units ignore the axis asked for: 10vw on the vertical axis is still a tenth of the
    // width 800, and 10svh on the horizontal axis a tenth of the height 600. The smaller side,
    // 600, gives vmin its 60 and the larger, 800, gives vmax its 80.
    EXPECT_EQ(QuorlLength(10, QuorlLengthUnit::vw).resolve(v, {}, viewport), 80);
    EXPECT_EQ(QuorlLength(10, QuorlLengthUnit::vmin).resolve(h, {}, viewport), 60);
    EXPECT_EQ(QuorlLength(10, QuorlLengthUnit::vmax).resolve(h, {}, viewport), 80);
    EXPECT_EQ(QuorlLength(10, QuorlLengthUnit::svh).resolve(h, {}, viewport), 60);
    // Without a viewport the result is empty rather than 0, so a caller can tell an unresolved
    // length from a zero one.
    EXPECT_EQ(QuorlLength(10, QuorlLengthUnit::vw).resolve(h, {}, std::nullopt), std::nullopt);

    const tk::BoxConstraints bounded{0, 300, 0, 200};
    const tk::BoxConstraints unbounded{0, kInf, 0, 200};
    const QuorlLength half(50, QuorlLengthUnit::percent);
    // Percentages do follow the axis: half of the maximum width 300 is 150, and half of the
    // maximum height 200 is 100.
    EXPECT_EQ(half.resolve(h, bounded, {}), 150);
    EXPECT_EQ(half.resolve(v, bounded, {}), 100);
    // An infinite maximum has no usable half, so the percentage stays unresolved.
    EXPECT_EQ(half.resolve(h, unbounded, {}), std::nullopt);
    EXPECT_EQ(QuorlLengthScope::empty().width(half), std::nullopt);
    EXPECT_EQ(QuorlLengthScope::empty().width(std::nullopt), std::nullopt);
    // Pixels resolve even in the empty scope, since they depend on neither viewport nor
    // constraints.
    EXPECT_EQ(QuorlLengthScope::empty().height(QuorlLength(7, QuorlLengthUnit::px)), 7);
}

// Records how quorlWithLengths calls its build function. Each build replaces the remembered scope
// and raises the counter, and the view it returns is the same leaf each time, so a test can
// recognise it.
class LengthScopeTest : public ValueParserTest {
protected:
    // Builds through quorlWithLengths, remembering the scope the build saw.
    tk::ViewPtr withLengths(const std::vector<OptionalLength>& lengths)
    {
        // The callback may run at layout, long after this method has returned, so it captures the
        // fixture and none of the method's own variables.
        return quorlWithLengths(lengths, [this](const QuorlLengthScope& scope) {
            seen = scope;
            ++builds;
            return leaf;
        });
    }

    // `view` under a media query of an 800 by 600 view.
    void pumpInView(tk::ViewPtr view)
    {
        // The media query and the surface get the same size, so viewport units and layout agree.
        tester.pumpView(tk::make<tk::MediaQuery>({.data = {.size = {800, 600}}, .child = view}),
                        tk::Size{800, 600});
    }

    tk::ViewPtr leaf = tk::make<tk::SizedBox>({.width = 10, .height = 10});
    // Empty until the first build, so a test that finds it set knows that the callback ran.
    std::optional<QuorlLengthScope> seen;
    int builds = 0;
};

TEST_F(LengthScopeTest, PixelLengthsAddNoWrapper)
{
    const tk::ViewPtr view = withLengths({QuorlLength(12, QuorlLengthUnit::px), std::nullopt});
    // The result is the leaf itself, and the build has already run without a frame being pumped.
    EXPECT_EQ(view, leaf);
    EXPECT_EQ(builds, 1);
    ASSERT_TRUE(seen);
    EXPECT_FALSE(seen->viewport);
    EXPECT_FALSE(seen->constraints);
}

TEST_F(LengthScopeTest, PercentagesBuildAtLayoutWithTheParentConstraints)
{
    const tk::ViewPtr view = withLengths({QuorlLength(50, QuorlLengthUnit::percent)});
    EXPECT_EQ(&view->viewClass(), &tk::LayoutBuilder::kViewClass);
    // The build has to wait, because the parent's constraints are known only at layout.
    EXPECT_EQ(builds, 0);
    tester.pumpView(view, tk::Size{400, 300});
    ASSERT_TRUE(seen);
    ASSERT_TRUE(seen->constraints);
    EXPECT_EQ(seen->constraints->maxWidth, 400);
    EXPECT_FALSE(seen->viewport);
    // Half of the 400 pixels the surface gives as its maximum width.
    EXPECT_EQ(seen->width(QuorlLength(50, QuorlLengthUnit::percent)), 200);
}

TEST_F(LengthScopeTest, PercentagesWithViewportUnitsGetBoth)
{
    // One percentage is enough to move the build to layout, and the viewport unit adds the view's
    // size to the same scope: 10vw of 800 is 80.
    pumpInView(withLengths(
        {QuorlLength(50, QuorlLengthUnit::percent), QuorlLength(10, QuorlLengthUnit::vw)}));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->constraints);
    ASSERT_TRUE(seen->viewport);
    EXPECT_EQ(seen->width(QuorlLength(10, QuorlLengthUnit::vw)), 80);
}

TEST_F(LengthScopeTest, ViewportUnitsAloneUseAPlainBuilder)
{
    const tk::ViewPtr view = withLengths({QuorlLength(10, QuorlLengthUnit::vh)});
    // No percentage is present, so the build need not wait for layout and the scope carries no
    // constraints. The height 600 alone gives 10vh its 60 pixels.
    EXPECT_EQ(&view->viewClass(), &tk::Builder::kViewClass);
    pumpInView(view);
    ASSERT_TRUE(seen);
    EXPECT_FALSE(seen->constraints);
    ASSERT_TRUE(seen->viewport);
    EXPECT_EQ(seen->height(QuorlLength(10, QuorlLengthUnit::vh)), 60);
}

TEST_F(LengthScopeTest, UnreadableLengthsAreReportedInOrder)
{
    QuorlParamsRef params = paramsOf(u"Box width:'12PX' height:20 gap:'wide'"_qs);
    const auto width = mapObject(params->get<Value>(u"width"_qs), QuorlValueParser::parseLength);
    const auto height = mapObject(params->get<Value>(u"height"_qs), QuorlValueParser::parseLength);
    const auto gap = mapObject(params->get<Value>(u"gap"_qs), QuorlValueParser::parseLength);
    const auto depth = mapObject(params->get<Value>(u"depth"_qs), QuorlValueParser::parseLength);
    // Of the four entries only two are reported: height can be read, and depth is absent from the
    // markup, which is no error. The reports follow the order of this list, not that of the
    // markup, where width comes before gap.
    quorlReportLengths(*params, {{Value(u"gap"_qs), gap},
                                 {Value(u"width"_qs), width},
                                 {Value(u"height"_qs), height},
                                 {Value(u"depth"_qs), depth}});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].param, Value(u"gap"_qs));
    EXPECT_EQ(reports[0].expectedType, u"QuorlLength"_qs);
    EXPECT_EQ(reports[1].param, Value(u"width"_qs));
    EXPECT_EQ(reports[1].value, Value(u"12PX"_qs));
}

TEST_F(LengthScopeTest, InsetsLengthsNeedingAScope)
{
    const auto percent = objectOf(u"Box\n  #padding all '10%'"_qs, u"padding"_qs);
    ASSERT_TRUE(percent);
    // The inset applies to all sides but yields a single length. Pixel insets and a null object
    // yield none, since they need no scope to resolve.
    EXPECT_EQ(QuorlValueParser::edgeInsetsLengths(percent.get()),
              (std::vector{QuorlLength(10, QuorlLengthUnit::percent)}));
    const auto pixels = objectOf(u"Box\n  #padding all 16"_qs, u"padding"_qs);
    ASSERT_TRUE(pixels);
    EXPECT_TRUE(QuorlValueParser::edgeInsetsLengths(pixels.get()).empty());
    EXPECT_TRUE(QuorlValueParser::edgeInsetsLengths(nullptr).empty());
}

} // namespace
} // namespace quorl::testing
