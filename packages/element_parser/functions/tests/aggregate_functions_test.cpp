// The aggregate functions and fade as expressions call them.

#include "element_parser/functions/aggregate_functions.h"

#include "base/value_map.h"
#include "element_parser/functions/builtin_functions.h"

#include "element_parser/testing/function_case_table.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Registers the whole library in the constructor, so the rows of each test can call the functions
// by name.
class AggregateFunctionsTest : public testing::FunctionCaseTest {
protected:
    AggregateFunctionsTest() { registerBuiltinExpressionFunctions(); }
};

TEST_F(AggregateFunctionsTest, ListsReduceToOneValue)
{
    // Non-numbers are skipped, not converted: '2' adds nothing to 1 + 3.5, and avg(listOf(1, 'x',
    // 2)) divides 3 by the two numbers. Each accumulate entry is the sum before its item, so the
    // last item never shows.
    check({
        {"first(listOf())", "null"},
        {"first('abc')", "null"},
        {"first(listOf(1, 2))", "1"},
        {"last(listOf(1, 'x'))", "\"x\""},
        {"sum(listOf(1, '2', 3.5))", "4.5"},
        {"sum(listOf(1, 2))", "3"},
        {"sum(5)", "0"},
        {"avg(listOf(2, 4))", "3.0"},
        {"avg(listOf(1, 'x', 2))", "1.5"},
        {"avg(listOf('x'))", "null"},
        {"count(listOf(1, null, 'a'))", "3"},
        {"count(mapOf('a', 1))", "0"},
        {"count(null)", "0"},
        {"accumulate(listOf(1, 2, 3))", "[0,1,3]"},
        {"accumulate(listOf(5, 'x', 2))", "[0,5,5]"},
        {"accumulate(listOf())", "[]"},
        {"accumulate(5)", "[]"},
    });
}

TEST_F(AggregateFunctionsTest, MinAndMaxFlattenUpToEightLevels)
{
    // Non-numbers are passed over here as well, and min(2, listOf(1.0, 1)) expects the integer 1
    // rather than 1.0.
    check({
        {"min(3, 1, 2)", "1"},
        {"max(90, 10.5)", "90"},
        {"max(listOf(3, listOf(9, 'x')), 4)", "9"},
        {"min(2, listOf(1.0, 1))", "1"},
        {"min()", "null"},
        {"min('a', null)", "null"},
        {"max(listOf())", "null"},
        // Eight list levels are walked; the ninth is not.
        {"max(0, [[[[[[[[5]]]]]]]])", "5"},
        {"max(0, [[[[[[[[[5]]]]]]]]])", "0"},
    });
}

TEST_F(AggregateFunctionsTest, FadeReplacesTheAlphaByte)
{
    // The results are ARGB integers in decimal. Alpha is scaled to 255 and rounded: 0.5 gives
    // 127.5, so 128, and 0x80112233 is 2148606515; 0.13 gives 33.15, so 0x21. '#fff' reads as the
    // number 0x000FFF and is not widened to white.
    check({
        {"fade(0xFF112233, 0.5)", "2148606515"},
        {"fade('#112233', 1)", "4279312947"},
        {"fade('0x80112233', 0)", "1122867"},
        {"fade(0x112233, null)", "4279312947"},
        {"fade(0x112233, 0.13)", "554770995"},
        {"fade(0x112233, 2)", "4279312947",
         "fade: alpha is 2, but the scale is 0..1 — clamped to 1"},
        {"fade(0x112233, -1)", "1122867",
         "fade: alpha is -1, but the scale is 0..1 — clamped to 0"},
        {"fade(0x112233, '0.5')", "4279312947",
         "fade: alpha must be a number 0..1, got String — the colour stayed opaque"},
        {"fade('#fff', 1)", "4278194175"},
        {"fade('red', 0.5)", "null"},
        {"fade(1.5, 0.5)", "null"},
    });
}

} // namespace
} // namespace quorl
