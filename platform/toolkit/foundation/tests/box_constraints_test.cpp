/*
 * Checks safeClamp() and BoxConstraints on ordinary values and on NaN, infinite, negative and
 * crossing ones. Some tests walk a table and print the case on failure; the others assert
 * directly. Constraints in braces read as minimum width, maximum width, minimum height, maximum
 * height, and results are compared exactly.
 */
#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/safe_clamp.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>

namespace tk {
namespace {

constexpr double inf = kInfinity;
// Not constexpr like `inf`, because std::nan is an ordinary library function.
const double nan = std::nan("");

TEST(SafeClamp, NeverLeavesTheBoundsEvenWithBadInput)
{
    struct Case {
        double v, lo, hi, expected;
    };
    // A NaN lower bound fails the `lo <= hi` test and is itself returned, so that case expects
    // NaN.
    const Case cases[] = {
        {5, 0, 10, 5},   {-1, 0, 10, 0},    {11, 0, 10, 10},
        {5, 10, 0, 10}, // crossing bounds give the lower bound
        {nan, 0, 10, 0}, {5, nan, 10, nan}, {inf, 0, inf, inf},
    };
    for (const Case& c : cases) {
        const double got = safeClamp(c.v, c.lo, c.hi);
        // NaN is unequal even to itself, so EXPECT_EQ could not pass for it.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << c.v << " in " << c.lo << ".." << c.hi;
        else
            EXPECT_EQ(got, c.expected) << c.v << " in " << c.lo << ".." << c.hi;
    }
}

TEST(BoxConstraints, ConstructorsDescribeTheirBounds)
{
    struct Case {
        const char* name;
        BoxConstraints got, expected;
    };
    // The factories differ in how they treat a missing axis: tightFor leaves it open from 0 to
    // infinity, while expand makes it tight at infinity. tightForFinite treats an infinite
    // argument as missing.
    const Case cases[] = {
        {"tight", BoxConstraints::tight({10, 20}), {10, 10, 20, 20}},
        {"loose", BoxConstraints::loose({10, 20}), {0, 10, 0, 20}},
        {"tightFor width", BoxConstraints::tightFor(10, std::nullopt), {10, 10, 0, inf}},
        {"tightForFinite infinite height",
         BoxConstraints::tightForFinite(10, inf),
         {10, 10, 0, inf}},
        {"expand", BoxConstraints::expand(), {inf, inf, inf, inf}},
        {"expand height", BoxConstraints::expand(std::nullopt, 5), {inf, inf, 5, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name << ": " << qPrintable(c.got.toString());
}

TEST(BoxConstraints, DerivedConstraints)
{
    const BoxConstraints c{10, 100, 20, 200};
    EXPECT_EQ(c.loosen(), (BoxConstraints{0, 100, 0, 200}));
    // Insets of 15 on both sides take 30 from each axis: the maxima become 70 and 170, and the
    // minima, 10 and 20, stop at 0.
    EXPECT_EQ(c.deflate(EdgeInsets::all(15)), (BoxConstraints{0, 70, 0, 170}));
    EXPECT_EQ(BoxConstraints::tight({10, 10}).deflate(EdgeInsets::all(8)),
              (BoxConstraints{0, 0, 0, 0}))
        << "insets larger than the room leave zero, never negative";
    // The other range wins even outside the original one: height 20 to 200 becomes 300 to 300.
    EXPECT_EQ(c.enforce(BoxConstraints::tight({50, 300})), (BoxConstraints{50, 50, 300, 300}))
        << "each bound is clamped into the other's range";
    // The requested 500 is first limited to the maximum of 100, then used for both width bounds;
    // the absent height leaves its bounds alone.
    EXPECT_EQ(c.tighten(500, std::nullopt), (BoxConstraints{100, 100, 20, 200}));
    EXPECT_EQ(c.constrain({5, 500}), (Size{10, 200}));
    EXPECT_EQ(c.biggest(), (Size{100, 200}));
    EXPECT_EQ(c.smallest(), (Size{10, 20}));
    EXPECT_EQ(BoxConstraints::loose({inf, 30}).biggest(), (Size{inf, 30}));
    EXPECT_FALSE(c.isTight());
    EXPECT_TRUE(BoxConstraints::tight({1, 2}).isTight());
    // Default constraints have no upper limit on the width.
    EXPECT_FALSE(BoxConstraints{}.hasBoundedWidth());
}

TEST(BoxConstraints, SanitizedRepairsDocumentValues)
{
    struct Case {
        const char* name;
        BoxConstraints in, expected;
    };
    // Bad bounds are repaired towards freedom: a NaN or negative minimum becomes 0, and such a
    // maximum becomes infinity. When the two cross, the maximum is raised to the minimum, so 50
    // and 10 give 50 and 50.
    const Case cases[] = {
        {"normal stays", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"NaN min", {nan, 10, 0, 10}, {0, 10, 0, 10}},
        {"negative min", {-5, 10, -1, 10}, {0, 10, 0, 10}},
        {"infinite min stays (room asked for)", {inf, inf, 0, 10}, {inf, inf, 0, 10}},
        {"NaN max", {0, nan, 0, 10}, {0, inf, 0, 10}},
        {"negative max", {0, -3, 0, 10}, {0, inf, 0, 10}},
        {"crossing", {50, 10, 30, 20}, {50, 50, 30, 30}},
    };
    for (const Case& c : cases) {
        const BoxConstraints got = c.in.sanitized();
        EXPECT_EQ(got, c.expected) << c.name << ": " << qPrintable(got.toString());
        // Checks the result independently of the table, so a wrong expectation there cannot hide
        // bounds that are not normalized.
        EXPECT_TRUE(got.isNormalized()) << c.name;
    }
}

TEST(BoxConstraints, ConstrainWithCrossingBoundsDoesNotMisbehave)
{
    const BoxConstraints crossing{50, 10, 0, inf};
    EXPECT_EQ(crossing.constrainWidth(30), 50) << "the minimum wins, as safeClamp does";
    EXPECT_EQ(crossing.constrainWidth(nan), 50);
}

TEST(BoxConstraints, TextFormForDumps)
{
    // A tight axis prints as one value, any other as a range.
    EXPECT_EQ(BoxConstraints::tight({800, 600}).toString(), u"BoxConstraints(w=800.00, h=600.00)");
    EXPECT_EQ((BoxConstraints{0, 10.5, 0, inf}).toString(),
              u"BoxConstraints(0.00<=w<=10.50, 0.00<=h<=Infinity)");
}

TEST(BoxConstraints, PreservesAspectRatioWhereItCan)
{
    const BoxConstraints c = BoxConstraints::loose({100, 100});
    // The 2:1 size is cut to width 100, and the height follows to 50 although 100 would be
    // allowed.
    EXPECT_EQ(c.constrainSizeAndAttemptToPreserveAspectRatio({400, 200}), (Size{100, 50}));
    // A zero width leaves no usable ratio, so the height is simply limited to 100.
    EXPECT_EQ(c.constrainSizeAndAttemptToPreserveAspectRatio({0, 200}), (Size{0, 100}));
}

} // namespace
} // namespace tk
