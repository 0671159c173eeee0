/*
 * Checks how objects and words written in markup become the toolkit's geometry values: insets,
 * constraints, sizes, offsets, radii, border sides, alignments, densities, locales and tolerances.
 * Most tests write an object on a Box through the fixture's value(), hand it to a parser and
 * compare the result with a toolkit value. Lengths relative to a parent or viewport also need a
 * QuorlLengthScope. Much of the weight lies on bad input, which yields a default value and in some
 * cases also an entry in reports.
 */
#include "value_parser_test_support.h"

#include "render/values/geometry_parsers.h"
#include "render/values/lengths.h"

#include "toolkit/animation/simulation.h"
#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/material/visual_density.h"
#include "toolkit/painting/borders.h"
#include "toolkit/widgets/localizations.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorl::testing {
namespace {

using namespace QuorlValueParser;
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

class GeometryParserTest : public ValueParserTest {
protected:
    // The object "#value ..." written on a Box.
    QuorlParamsRef value(const QString& body)
    {
        // The body follows the object's name on the same line, so "all 16" is read as a form name
        // and its argument, while "left:8" gives a named parameter and no form.
        QuorlParamsRef object = objectOf(u"Box\n  #value "_qs + body, u"value"_qs);
        EXPECT_TRUE(object) << body.toStdString();
        return object;
    }
};

TEST_F(GeometryParserTest, InsetsForms)
{
    struct Case {
        QString body;
        tk::EdgeInsets insets;
    };
    // A side that is not named stays 0, and a 'px' suffix reads as the plain number. The last five
    // rows all end in zero insets: an unknown form, infinity, a word, a number too large for a
    // double, and NaN. No non-finite value may reach the layout.
    const Case cases[] = {
        {u"all 16"_qs, tk::EdgeInsets::all(16)},
        {u"symmetric horizontal:8"_qs, tk::EdgeInsets::symmetric(8, 0)},
        {u"only bottom:12"_qs, tk::EdgeInsets::only(0, 0, 0, 12)},
        {u"fromLTRB 1 2 3 4"_qs, tk::EdgeInsets::fromLTRB(1, 2, 3, 4)},
        {u"fromLTRB 1 '2px' 3 4"_qs, tk::EdgeInsets::fromLTRB(1, 2, 3, 4)},
        {u"sideways 16"_qs, tk::EdgeInsets::zero()},
        {u"all 'Infinity'"_qs, tk::EdgeInsets::zero()},
        {u"all 'wide'"_qs, tk::EdgeInsets::zero()},
        {u"all '1e400'"_qs, tk::EdgeInsets::zero()},
        {u"all 'NaN'"_qs, tk::EdgeInsets::zero()},
    };
    for (const Case& c : cases) {
        QuorlParamsRef object = value(c.body);
        ASSERT_TRUE(object);
        EXPECT_EQ(parseEdgeInsets(*object), c.insets) << c.body.toStdString();
    }
}

// Percentages take the width for all four sides: 10% of the maximum width 400 is 40 at the top and
// bottom too, though the height is only 100. Without a scope there is nothing to measure against
// and the insets are zero.
TEST_F(GeometryParserTest, RelativeInsetsResolveOnTheHorizontalAxis)
{
    QuorlLengthScope scope;
    scope.constraints = tk::BoxConstraints{0, 400, 0, 100};
    QuorlParamsRef percent = value(u"all '10%'"_qs);
    EXPECT_EQ(parseEdgeInsets(*percent, &scope), tk::EdgeInsets::all(40));
    EXPECT_EQ(parseEdgeInsets(*percent), tk::EdgeInsets::zero());

    QuorlLengthScope viewport;
    viewport.viewport = tk::Size{1000, 500};
    // A tenth of the viewport width 1000 is 100; this scope sets no constraints of its own.
    EXPECT_EQ(parseEdgeInsets(*value(u"only left:'10vw'"_qs), &viewport),
              tk::EdgeInsets::only(100, 0, 0, 0));
}

TEST_F(GeometryParserTest, AnInsetsObjectWithoutAFormIsEmptyAndReported)
{
    QuorlParamsRef object = value(u"left:8"_qs);
    // A named side alone is not enough: without a form such as "only", left:8 is dropped.
    EXPECT_EQ(parseEdgeInsets(*object), tk::EdgeInsets::zero());
    EXPECT_FALSE(reports.empty());
}

TEST_F(GeometryParserTest, ConstraintsForms)
{
    QuorlLengthScope scope;
    scope.constraints = tk::BoxConstraints{0, 600, 0, 400};
    // Half of the maximum width 600 is 300. Limits that are not written become 0 at the lower end
    // and unbounded at the upper.
    EXPECT_EQ(parseBoxConstraints(*value(u"maxWidth:'50%'"_qs), &scope),
              (tk::BoxConstraints{0, 300, 0, kUnbounded}));
    // The scope sets constraints but no viewport, and the '10vh' minimum comes out as 0.
    EXPECT_EQ(parseBoxConstraints(*value(u"minHeight:'10vh' maxHeight:20"_qs), &scope),
              (tk::BoxConstraints{0, kUnbounded, 0, 20}));
    // Without a scope a percentage is a failed number read: reported, default used.
    EXPECT_EQ(parseBoxConstraints(*value(u"maxWidth:'50%'"_qs)),
              (tk::BoxConstraints{0, kUnbounded, 0, kUnbounded}));
    // The count covers the whole test so far, so it also shows that the two reads with a scope
    // reported nothing.
    EXPECT_EQ(reports.size(), 1u);
    // A given dimension fixes both its limits, and the missing height stays free from 0 to
    // unbounded. A plain "tight" below differs: there the missing dimensions are fixed at 0.
    EXPECT_EQ(parseBoxConstraints(*value(u"tightForFinite width:100"_qs)),
              (tk::BoxConstraints{100, 100, 0, kUnbounded}));
    EXPECT_EQ(parseBoxConstraints(*value(u"expand"_qs)),
              (tk::BoxConstraints{kUnbounded, kUnbounded, kUnbounded, kUnbounded}));
    EXPECT_EQ(parseBoxConstraints(*value(u"tightFor height:5"_qs)),
              (tk::BoxConstraints{0, kUnbounded, 5, 5}));
    EXPECT_EQ(parseBoxConstraints(*value(u"tight"_qs)), (tk::BoxConstraints{0, 0, 0, 0}));
}

TEST_F(GeometryParserTest, SizesAndOffsets)
{
    // The radius 5 gives a square of twice that, 10 by 10. The forms differ in what a missing
    // height means: 0 for a plain width:4, unbounded for fromWidth.
    EXPECT_EQ(parseSize(*value(u"fromRadius 5"_qs)), (tk::Size{10, 10}));
    EXPECT_EQ(parseSize(*value(u"width:4"_qs)), (tk::Size{4, 0}));
    EXPECT_EQ(parseSize(*value(u"fromWidth 3"_qs)), (tk::Size{3, kUnbounded}));
    EXPECT_EQ(parseOffset(Value(u"zero"_qs)), tk::Offset::zero());
    EXPECT_EQ(parseOffset(Value(u"elsewhere"_qs)), tk::Offset::zero());
    // A value that is neither a word nor an object also gives the zero offset.
    EXPECT_EQ(parseOffset(Value(7)), tk::Offset::zero());
    EXPECT_EQ(parseOffset(Value(u"infinite"_qs)), (tk::Offset{kUnbounded, kUnbounded}));
    const QuorlParamsRef offset = value(u"x:3 y:-2"_qs);
    // Value holds a pointer to non-const parameters, hence the cast; the object is only read here.
    EXPECT_EQ(parseOffset(Value(std::const_pointer_cast<QuorlParams>(offset))),
              (tk::Offset{3, -2}));
}

TEST_F(GeometryParserTest, BorderRadii)
{
    const tk::Radius r8 = tk::Radius::circular(8);
    EXPECT_EQ(parseBorderRadius(*value(u"vertical top:8"_qs)),
              tk::BorderRadius::vertical(r8, tk::Radius::zero()));
    EXPECT_EQ(parseBorderRadius(*value(u"circular 8"_qs)), tk::BorderRadius::circular(8));
    // A negative radius is taken as zero, as is an unknown form in the next check.
    EXPECT_EQ(parseBorderRadius(*value(u"circular -3"_qs)), tk::BorderRadius::zero());
    EXPECT_EQ(parseBorderRadius(*value(u"squircle 8"_qs)), tk::BorderRadius::zero());
    // The radius is a nested object on a deeper line of its own, which value() cannot write, so
    // the markup is spelled out in full.
    QuorlParamsRef all =
        objectOf(u"Box\n  #value all\n    #radius elliptical x:4 y:2"_qs, u"value"_qs);
    ASSERT_TRUE(all);
    EXPECT_EQ(parseBorderRadius(*all), tk::BorderRadius::all(tk::Radius::elliptical(4, 2)));
}

// With only a width given, the side is solid opaque black with a stroke alignment of -1. A style
// of none does not discard the colour, which gains full alpha from its six digits.
TEST_F(GeometryParserTest, BorderSides)
{
    const tk::BorderSide plain = parseBorderSide(*value(u"width:2"_qs));
    EXPECT_EQ(plain.color, tk::Color(0xFF000000u));
    EXPECT_EQ(plain.width, 2);
    EXPECT_EQ(plain.style, tk::BorderStyle::solid);
    EXPECT_EQ(plain.strokeAlign, -1);
    const tk::BorderSide none = parseBorderSide(*value(u"style:none color:'#00ff00'"_qs));
    EXPECT_EQ(none.style, tk::BorderStyle::none);
    EXPECT_EQ(none.color, tk::Color(0xFF00FF00u));
}

TEST_F(GeometryParserTest, Alignments)
{
    // The key chooses the kind of alignment: start makes it directional, x makes it absolute. On
    // either axis -1 is the near edge and 1 the far one, so start:1 y:-1 is the top end. A missing
    // y is 0, the middle.
    const QuorlParamsRef directional = value(u"start:1 y:-1"_qs);
    EXPECT_EQ(parseAlignmentGeometry(Value(std::const_pointer_cast<QuorlParams>(directional))),
              tk::AlignmentGeometry(tk::AlignmentDirectional::topEnd()));
    const QuorlParamsRef right = value(u"x:1"_qs);
    EXPECT_EQ(parseAlignmentGeometry(Value(std::const_pointer_cast<QuorlParams>(right))),
              tk::AlignmentGeometry(tk::Alignment::centerRight()));
    // Names are case sensitive: "TopLeft" is unknown and falls back to the centre.
    EXPECT_EQ(parseAlignmentGeometry(Value(u"TopLeft"_qs)),
              tk::AlignmentGeometry(tk::Alignment::center()));
    EXPECT_EQ(parseAlignmentGeometry(Value(u"bottomStart"_qs)),
              tk::AlignmentGeometry(tk::AlignmentDirectional::bottomStart()));
}

TEST_F(GeometryParserTest, DensitiesAndLocales)
{
    EXPECT_EQ(parseVisualDensity(*value(u"compact"_qs)), tk::VisualDensity::compact());
    EXPECT_EQ(parseVisualDensity(*value(u"vertical:-1"_qs)), (tk::VisualDensity{0, -1}));
    // Language and country are the key and value of a parameter, and the list keeps the order in
    // which they are written.
    const std::vector<tk::Locale> locales = parseLocaleList(*value(u"en:US ru:RU"_qs));
    ASSERT_EQ(locales.size(), 2u);
    EXPECT_EQ(locales[0].languageCode, u"en"_qs);
    EXPECT_EQ(locales[0].countryCode, u"US"_qs);
    EXPECT_EQ(locales[1].languageCode, u"ru"_qs);
}

TEST_F(GeometryParserTest, ToleranceTakesTheDefaultForWhatIsMissing)
{
    const tk::Tolerance tolerance = parseTolerance(*value(u"distance:0.5 velocity:2"_qs));
    EXPECT_DOUBLE_EQ(tolerance.distance, 0.5);
    // No time is given, so it keeps its default of 0.001 while the other two are replaced.
    EXPECT_DOUBLE_EQ(tolerance.time, 0.001);
    EXPECT_DOUBLE_EQ(tolerance.velocity, 2);
}

} // namespace
} // namespace quorl::testing
