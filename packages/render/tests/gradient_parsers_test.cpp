/*
 * Turns small pieces of markup into gradients, colour filters, rectangles and tile modes and
 * checks the values that come out. Each markup test writes a Box with a value entry, takes the
 * parameters of that entry through the fixture, and hands them to one parser. The gradient parser
 * gives either a gradient or an error. The colour filter parser can succeed and still hold no
 * filter, so its tests look at two levels. Values it cannot use are gathered in the fixture's
 * reports, in the order they were met.
 */
#include "value_parser_test_support.h"

#include "render/values/gradient_parsers.h"

#include "toolkit/painting/color_filter.h"
#include "toolkit/painting/paint.h"

#include <gtest/gtest.h>

#include <numbers>

namespace quorl::testing {
namespace {

using namespace QuorlValueParser;

const tk::Color kWhite(0xFFFFFFFFu);
const tk::Color kBlack(0xFF000000u);

class GradientParserTest : public ValueParserTest {
protected:
    // The tests dereference the result at once, so the markup must hold a value entry that is
    // itself an object. The expectation prints the markup when it does not.
    QuorlParamsRef object(const QString& markup)
    {
        QuorlParamsRef parsed = objectOf(markup, u"value"_qs);
        EXPECT_TRUE(parsed) << markup.toStdString();
        return parsed;
    }
};

// The written red, green and stops are ignored as a whole when no kind is named: white to black
// from left to right comes back, with no stops.
TEST_F(GradientParserTest, WithoutAKindOnlyTheDefaultGradient)
{
    const auto gradient = parseGradient(
        *object(u"Box\n  #value\n    #colors '#ff0000' '#00ff00'\n    #stops 0 1"_qs));
    ASSERT_TRUE(gradient);
    const auto* linear = std::get_if<tk::LinearGradient>(&*gradient);
    ASSERT_TRUE(linear);
    EXPECT_EQ(linear->colors, (std::vector{kWhite, kBlack}));
    EXPECT_TRUE(linear->stops.empty());
    EXPECT_EQ(linear->begin, tk::AlignmentGeometry(tk::Alignment::centerLeft()));
    EXPECT_EQ(linear->end, tk::AlignmentGeometry(tk::Alignment::centerRight()));
}

TEST_F(GradientParserTest, LinearWithKeys)
{
    const auto gradient = parseGradient(*object(u"Box\n  #value linear begin:topCenter "
                                                "tileMode:mirror\n"
                                                "    #colors '#ff0000' 'nope' '#0000ff'\n"
                                                "    #stops 0 0.5 1\n"
                                                "    #transform rotation 1.5"_qs));
    ASSERT_TRUE(gradient);
    const auto& linear = std::get<tk::LinearGradient>(*gradient);
    EXPECT_EQ(linear.begin, tk::AlignmentGeometry(tk::Alignment::topCenter()));
    // The unreadable 'nope' becomes transparent instead of being dropped, so the three colours
    // still line up with the three stops.
    EXPECT_EQ(linear.colors, (std::vector{tk::Color(0xFFFF0000u), tk::Color::transparent(),
                                          tk::Color(0xFF0000FFu)}));
    EXPECT_EQ(linear.stops, (std::vector{0.0, 0.5, 1.0}));
    EXPECT_EQ(linear.tileMode, tk::TileMode::mirror);
    ASSERT_TRUE(linear.transform);
    EXPECT_TRUE(linear.transform->equals(tk::GradientRotation(1.5)));
}

TEST_F(GradientParserTest, StopsMustBeWrittenAsNumbers)
{
    // One quoted stop fails the whole gradient with an error; it is neither converted to 0.5 nor
    // skipped.
    const auto quoted = parseGradient(*object(u"Box\n  #value linear\n    #stops 0 '0.5' 1"_qs));
    ASSERT_FALSE(quoted);
    EXPECT_EQ(quoted.error().kind, u"TypeError"_qs);
    // An expression is refused as well, even though its variable holds the number 0.5.
    const auto expression =
        parseGradient(*object(u"Box @a:0.5\n  #value sweep\n    #stops 0 {a} 1"_qs));
    EXPECT_FALSE(expression);
}

TEST_F(GradientParserTest, RadialEllipseStretch)
{
    const auto gradient = parseGradient(
        *object(u"Box\n  #value radial radiusX:1.0 radius:0.5\n    #transform rotation 2"_qs));
    ASSERT_TRUE(gradient);
    const auto& radial = std::get<tk::RadialGradient>(*gradient);
    // Giving radiusX next to radius is what brings in the ellipse. The rotation written in the
    // markup is lost, because the gradient has a single transform.
    const auto* ellipse =
        dynamic_cast<const QuorlEllipseGradientTransform*>(radial.transform.get());
    ASSERT_TRUE(ellipse) << "the ellipse replaces the given transform";
    EXPECT_EQ(ellipse->radiusX(), 1.0);
    EXPECT_EQ(ellipse->radiusY(), 0.5);

    // In a 200 by 100 box the circle of radius 50 about the centre (100, 50) becomes an ellipse
    // with half-axes 200 and 50.
    const auto matrix =
        ellipse->transform(tk::Rect::fromLTWH(0, 0, 200, 100), tk::TextDirection::ltr);
    ASSERT_TRUE(matrix);
    // The circle's radius is 0.5 of the shorter side, 50. The wanted half-axes are 1.0 * 200 = 200
    // and 0.5 * 100 = 50, so x is scaled by 4 and y by 1 about the centre. A point 50 to the right
    // of the centre therefore lands 200 to the right, at x = 300.
    EXPECT_EQ(matrix->transformPoint({150, 50}), (tk::Offset{300, 50}));
    EXPECT_EQ(matrix->transformPoint({100, 0}), (tk::Offset{100, 0}));
    EXPECT_EQ(matrix->transformPoint({100, 50}), (tk::Offset{100, 50}));
    // An empty box keeps the gradient circular.
    EXPECT_FALSE(ellipse->transform(tk::Rect::fromLTWH(0, 0, 0, 100), tk::TextDirection::ltr));

    EXPECT_TRUE(
        ellipse->equals(QuorlEllipseGradientTransform(1.0, 0.5, 0.5, tk::Alignment::center())));
    // A difference in the second number alone is enough to make two transforms unequal.
    EXPECT_FALSE(
        ellipse->equals(QuorlEllipseGradientTransform(1.0, 0.6, 0.5, tk::Alignment::center())));
}

TEST_F(GradientParserTest, SweepDefaults)
{
    const auto gradient = parseGradient(*object(u"Box\n  #value sweep startAngle:1"_qs));
    ASSERT_TRUE(gradient);
    const auto& sweep = std::get<tk::SweepGradient>(*gradient);
    EXPECT_EQ(sweep.startAngle, 1);
    // The end stays at a full turn and does not move along with the start angle of 1.
    EXPECT_EQ(sweep.endAngle, 2 * std::numbers::pi);
    EXPECT_EQ(sweep.colors, (std::vector{kWhite, kBlack}));
}

TEST_F(GradientParserTest, ColourFilters)
{
    const auto red = parseColorFilter(*object(u"Box\n  #value mode"_qs));
    // The first test asks whether parsing succeeded, the second whether there is a filter. Both
    // must hold before the double dereference below.
    ASSERT_TRUE(red && *red);
    EXPECT_EQ((*red)->color(), tk::Color(0xFFF44336u));
    EXPECT_EQ((*red)->blendMode(), tk::BlendMode::src);

    const auto multiply = parseColorFilter(*object(u"Box\n  #value mode blendMode:multiply"_qs));
    EXPECT_EQ((*multiply)->blendMode(), tk::BlendMode::multiply);

    const auto saturation = parseColorFilter(*object(u"Box\n  #value saturation"_qs));
    ASSERT_TRUE(saturation && *saturation);
    EXPECT_EQ(**saturation, tk::ColorFilter::saturation(0.0));

    const auto shortMatrix =
        parseColorFilter(*object(u"Box\n  #value matrix\n    #matrix 1 0 0"_qs));
    ASSERT_TRUE(shortMatrix);
    EXPECT_FALSE(*shortMatrix) << "a matrix that is not 20 numbers gives no filter";
    const auto noMatrix = parseColorFilter(*object(u"Box\n  #value matrix"_qs));
    ASSERT_TRUE(noMatrix);
    EXPECT_FALSE(*noMatrix);
    // Both are reported, with what was written.
    ASSERT_EQ(reports.size(), 2u);
    for (const QuorlParamCoercion& report : reports) {
        EXPECT_EQ(report.param, Value(u"matrix"_qs));
        EXPECT_EQ(report.expectedType, u"a colour matrix of 20 finite numbers"_qs);
    }
    // Lists compare by identity: compare the numbers written.
    ASSERT_TRUE(reports[0].value.isList());
    EXPECT_EQ(*reports[0].value.toList(), (ValueList{Value(1.0), Value(0.0), Value(0.0)}));
    reports.clear();
    // Read as four rows of five, the ones sit at places 0, 6, 12 and 18, so each channel keeps its
    // own value and nothing is added.
    const auto identity = parseColorFilter(
        *object(u"Box\n  #value matrix\n    #matrix 1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 1 0"_qs));
    ASSERT_TRUE(identity && *identity);
    EXPECT_EQ((*identity)->kind(), tk::ColorFilterKind::matrix);
}

TEST_F(GradientParserTest, Rectangles)
{
    struct Case {
        QString body;
        tk::Rect rect;
    };
    // The LTWH form adds the size to the corner: right is 10 + 30 = 40 and bottom is 20 + 40 = 60.
    // The circle and the centred form have no centre written and lie around the origin.
    const Case cases[] = {
        {u"fromLTWH 10 20 30 40"_qs, tk::Rect::fromLTRB(10, 20, 40, 60)},
        {u"fromLTRB 1 2 3 4"_qs, tk::Rect::fromLTRB(1, 2, 3, 4)},
        {u"fromCircle radius:5"_qs, tk::Rect::fromLTRB(-5, -5, 5, 5)},
        {u"fromCenter width:4 height:2"_qs, tk::Rect::fromLTRB(-2, -1, 2, 1)},
        {u"zero"_qs, tk::Rect::fromLTRB(0, 0, 0, 0)},
        {u"largest"_qs, tk::Rect::fromLTRB(-1e9, -1e9, 1e9, 1e9)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseRect(*object(u"Box\n  #value "_qs + c.body)), c.rect)
            << c.body.toStdString();
    EXPECT_EQ(parseTileMode(u"repeated"), tk::TileMode::repeated);
    // Names are matched with their case, and an unknown one falls back to clamp.
    EXPECT_EQ(parseTileMode(u"Repeated"), tk::TileMode::clamp);
}

} // namespace
} // namespace quorl::testing
