/*
 * Checks the easing curves against sampled values from a JSON file, then against properties that
 * need no file: exact ends, clamping, monotonic steps, overshoot and joints. readReference() feeds
 * only the first test, and the tests share no state, so they can run in any order. Several loop
 * over namedCurves(), which puts a curve added to that table under the same checks.
 */
#include "toolkit/animation/curves.h"

#include "base/json.h"
#include "base/value.h"
#include "base/value_map.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace tk {
namespace {

// The reference samples come from an independent Bezier solver; both solve x(u) = t far below this.
constexpr double kTolerance = 1e-6;

// A file that can't be opened and one that doesn't decode both give a Value that isn't a map, so
// the caller's isMap() assertion catches either.
quorl::Value readReference()
{
    QFile file(QStringLiteral(TK_CURVES_REFERENCE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    auto decoded = quorl::decodeJsonUtf8(file.readAll());
    return decoded ? *decoded : quorl::Value();
}

TEST(CurvesTest, EveryNamedCurveMatchesTheReferenceSamples)
{
    const quorl::Value reference = readReference();
    ASSERT_TRUE(reference.isMap()) << "cannot read " << TK_CURVES_REFERENCE;
    ASSERT_EQ(namedCurves().size(), 43u);
    // Equal sizes plus a successful find() for each named curve rule out leftover reference
    // entries, given that the names are unique.
    ASSERT_EQ(reference.toMap()->size(), namedCurves().size());
    for (const NamedCurve& named : namedCurves()) {
        const QString name = QString::fromUtf8(named.name.data(), qsizetype(named.name.size()));
        const quorl::Value* samples = reference.toMap()->find(quorl::Value(name));
        // ASSERT rather than EXPECT, because the pointer is dereferenced on the next line.
        ASSERT_TRUE(samples && samples->isList()) << named.name;
        ASSERT_EQ(samples->toList()->size(), 11u) << named.name;
        for (int i = 0; i <= 10; ++i) {
            const double t = i / 10.0;
            EXPECT_NEAR(named.curve->transform(t), samples->toList()->at(i).toNumber(), kTolerance)
                << named.name << " at t = " << t;
        }
    }
}

TEST(CurvesTest, NamesAreUnique)
{
    std::set<std::string_view> names;
    for (const NamedCurve& named : namedCurves())
        EXPECT_TRUE(names.insert(named.name).second) << named.name;
}

TEST(CurvesTest, EndsMapToThemselvesAndOutOfRangeProgressIsClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const NamedCurve& named : namedCurves()) {
        EXPECT_EQ(named.curve->transform(0.0), 0.0) << named.name;
        EXPECT_EQ(named.curve->transform(1.0), 1.0) << named.name;
        EXPECT_EQ(named.curve->transform(-0.5), 0.0) << named.name;
        EXPECT_EQ(named.curve->transform(7.0), 1.0) << named.name;
        // NaN compares false with both bounds, so a plain range check would let it through.
        EXPECT_EQ(named.curve->transform(nan), 0.0) << named.name;
    }
}

// Near the ends and where x(u) is flat (easeInOutExpo's middle, easeIn's end) Newton's method
// stalls; the solver must still find the parameter, so the curve stays monotonic and continuous.
TEST(CurvesTest, CubicSolverStaysAccurateWhereTheSlopeIsFlat)
{
    const Cubic* flatCurves[] = {&Curves::easeInOutExpo, &Curves::easeIn, &Curves::easeOut,
                                 &Curves::fastLinearToSlowEaseIn, &Curves::easeInOutQuint};
    for (const Cubic* curve : flatCurves) {
        double previous = 0.0;
        // Starts at 1 because `previous` already holds the value at t = 0. With steps of 0.0001, a
        // rise of 0.05 would mean a slope of 500, which marks a jump and not a steep curve.
        for (int i = 1; i < 10000; ++i) {
            const double value = curve->transform(i / 10000.0);
            EXPECT_GE(value, previous - 1e-12) << "at " << i;
            EXPECT_LT(value - previous, 0.05) << "jump at " << i;
            previous = value;
        }
    }
    // By symmetry of its control points, easeInOutExpo passes through the centre.
    EXPECT_NEAR(Curves::easeInOutExpo.transform(0.5), 0.5, 1e-9);
}

TEST(CurvesTest, OvershootingCurvesLeaveTheUnitRange)
{
    EXPECT_LT(Curves::easeInBack.transform(0.2), 0.0);
    EXPECT_GT(Curves::easeOutBack.transform(0.8), 1.0);
    EXPECT_GT(Curves::elasticOut.transform(0.2), 1.0);
}

TEST(CurvesTest, JoinedCurvesMeetAtTheirMidpoint)
{
    // Each progress value is where the two halves join, and the expected number is the height they
    // share there.
    EXPECT_NEAR(Curves::easeInOutCubicEmphasized.transform(0.166666), 0.4, 1e-9);
    EXPECT_NEAR(Curves::fastEaseInToSlowEaseOut.transform(0.198), 0.541, 1e-9);
}

} // namespace
} // namespace tk
