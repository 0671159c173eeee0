// The higher-order functions as expressions call them with callback literals.

#include "element_parser/functions/higher_order_functions.h"

#include "base/value_map.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/expression_function.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/expressions/work_budget.h"
#include "element_parser/functions/builtin_functions.h"

#include "element_parser/testing/function_case_table.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The tests run callback-taking functions in two ways. Most go through a table of expression
// sources, each with its expected result as JSON text and, where one is due, the degrade report.
// The others use `call`, which skips the expression and hands ready values to the registered
// function, so that returned handles and errors can be examined directly. Registration happens in
// the constructor and has to come before either way. The text comparison behind sorting is tested
// without the fixture.
class HigherOrderFunctionsTest : public testing::FunctionCaseTest {
protected:
    HigherOrderFunctionsTest() { registerBuiltinExpressionFunctions(); }

    // The function called directly with positional arguments.
    static Result<Value> call(const QString& name, const ValueList& positional)
    {
        // Positional arguments are stored under integer keys counted from 0, so {list, callback}
        // becomes 0 and 1.
        ValueMap args;
        for (std::size_t i = 0; i < positional.size(); ++i)
            args.insert(Value(std::int64_t(i)), positional[i]);
        return QuorlExpressionContext::getFunction(name)->call(args);
    }
};

TEST_F(HigherOrderFunctionsTest, CallbacksSeeTheElementAndItsIndex)
{
    // A callback may declare more parameters than it is given: `extra` stays null and falls back
    // to 'unset'. A first argument that is no list gives an empty list. A wrong callback such as 3
    // is reported, while the null row expects no report.
    check({
        {"map(listOf(10, 20), (x, i) { i })", "[0,1]"},
        {"map(listOf(10, 20), (x) { x * 2 })", "[20,40]"},
        {"map(listOf(1), (x, i, extra) { extra ?? 'unset' })", "[\"unset\"]"},
        {"map(5, (x) { x })", "[]"},
        {"map(listOf(1), 3)", "[]",
         "map: argument 2 must be a callback `(x){…}`, got int — returned nothing"},
        {"map(listOf(1), null)", "[]"},
    });
}

TEST_F(HigherOrderFunctionsTest, TestsPassOnlyOnExactlyTrue)
{
    // `(x) { x }` answers 1, 2 and 3, and none of them is the flag true, so nothing passes. On an
    // empty list `all` is true and `any` is false although their callbacks would answer the
    // opposite. A bad callback turns `all` to false.
    check({
        {"filter(listOf(1, 2, 3), (x) { x })", "[]"},
        {"filter(listOf(1, 2, 3), (x) { x > 1 })", "[2,3]"},
        {"where(listOf(1, 2, 3), (x) { x > 1 })", "[2,3]"},
        {"all(listOf(), (x) { false })", "true"},
        {"any(listOf(), (x) { true })", "false"},
        {"any(listOf(1, 2), (x) { x == 2 })", "true"},
        {"all(listOf(1, 2), (x) { x == 1 })", "false"},
        {"all(listOf(1), 'f')", "false",
         "all: argument 2 must be a callback `(x){…}`, got String — returned nothing"},
    });
}

TEST_F(HigherOrderFunctionsTest, ReduceFoldsFromItsStart)
{
    check({
        {"reduce(listOf(1, 2, 3), 0, (acc, x) { acc + x })", "6"},
        {"reduce(listOf(1, 2), 'x', (acc, x, i) { i ?? acc })", "\"x\""},
        {"reduce(listOf(1), 7, null)", "7"},
        {"reduce(listOf(1), 7, 1)", "7",
         "reduce: argument 3 must be a callback `(x){…}`, got int — returned nothing"},
    });
}

TEST_F(HigherOrderFunctionsTest, SortByOrdersNumbersByValueAndTextsIgnoringCaseFirst)
{
    // Two numbers compare by value, with -0.0 before 0.0. Other pairs compare as text, so '10'
    // comes before 9, and null sorts as "null", between 'm' and 'z'. 'b1' and 'b2' share the key
    // 'b' and stay in their input order.
    check({
        {"sortBy(listOf('b', 'B', 'a'), (x) { x })", "[\"a\",\"B\",\"b\"]"},
        {"sortBy(listOf(2, 10, 1), (x) { x })", "[1,2,10]"},
        {"sortBy(listOf(2.5, 2, 0.0, 0.0 * -1, 1), (x) { x })", "[-0.0,0.0,1,2,2.5]"},
        {"sortBy(listOf('10', 9), (x) { x })", "[\"10\",9]"},
        {"sortBy(listOf('b1', 'a', 'b2'), (x) { substring(x, 0, 1) })", "[\"a\",\"b1\",\"b2\"]"},
        {"sortBy(listOf(null, 'm', 'z'), (x) { x })", "[\"m\",null,\"z\"]"},
    });
    // A bad callback gives back the list argument itself.
    Value list = Value::list({Value(3), Value(1)});
    EXPECT_EQ(call(u"sortBy"_qs, {list, Value(5)})->toList(), list.toList());
}

TEST_F(HigherOrderFunctionsTest, GroupBySumByAndUpdateWhere)
{
    // The keys 1 and 1.0 fall into one group, and the first one seen names it. `sumBy` skips 'x',
    // so 1 + 2.5 gives 3.5, and a sum of integers stays an integer. In `updateWhere` the first
    // callback picks the elements and the second builds their replacements, while the rest stay as
    // they were.
    check({
        {"groupBy(listOf(1, 2, 3, 4), (x) { x % 2 == 1 ? 'odd' : 'even' })",
         "{\"odd\":[1,3],\"even\":[2,4]}"},
        {"keys(groupBy(listOf(1, 2, 3, 1.0), (x) { x }))", "[1,2,3]"},
        {"groupBy(listOf(1), 2)", "{}",
         "groupBy: argument 2 must be a callback `(x){…}`, got int — returned nothing"},
        {"sumBy(listOf(1, 'x', 2.5), (x) { x })", "3.5"},
        {"sumBy(listOf(1, 2), (x) { x })", "3"},
        {"sumBy(listOf(), (x) { x })", "0"},
        {"updateWhere(listOf(mapOf('id', 1), mapOf('id', 2)), (x) { x['id'] == 2 },"
         " (x) { put(x, 'done', true) })",
         "[{\"id\":1},{\"id\":2,\"done\":true}]"},
    });
    Value list = Value::list({Value(1), Value(2)});
    Value callback = valueOf(u"(x) { x }"_qs);
    // Either callback being unusable is enough to get the list argument back, so each position is
    // tried in turn.
    EXPECT_EQ(call(u"updateWhere"_qs, {list, Value(1), callback})->toList(), list.toList());
    EXPECT_EQ(call(u"updateWhere"_qs, {list, callback, Value()})->toList(), list.toList());
}

TEST_F(HigherOrderFunctionsTest, EveryCallbackRunIsChargedAsWork)
{
    QuorlLimits limits;
    limits.maxWorkUnits = 1000;
    Value callback = valueOf(u"(x) { x }"_qs);
    // The list is built before the scope opens, so its 5000 items do not use up the 1000 units
    // meant for the `map` call.
    Value list = valueOf(u"range(5000)"_qs);
    // The limit holds while this object lives, so it has to stay in place until the call has
    // returned.
    QuorlWork::Scope scope(limits);
    Result<Value> result = call(u"map"_qs, {list, callback});
    // A direct call hands the limit back as an error in the result, and its kind is then checked
    // on the error itself.
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(QuorlWorkLimitReached::matches(result.error()));
}

TEST(CompareTextTest, CaseDecidesOnlyBetweenOtherwiseEqualTexts)
{
    // By character code 'B' (66) would come before 'a' (97). Ignoring case first puts "a" ahead,
    // and the code decides only for "B" against "b".
    EXPECT_LT(_compareText(u"a"_qs, u"B"_qs), 0);
    EXPECT_LT(_compareText(u"B"_qs, u"b"_qs), 0);
    EXPECT_EQ(_compareText(u"x"_qs, u"x"_qs), 0);
    EXPECT_GT(_compareText(u"ab"_qs, u"a"_qs), 0);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

TEST_F(HigherOrderFunctionsTest, SignaturesCountTheirParameters)
{
    // The minimum, the maximum and the number of names must agree, which means that none of these
    // functions has an optional parameter.
    const struct {
        const char16_t* name;
        std::int64_t arity;
    } cases[] = {{u"sumBy", 2}, {u"map", 2}, {u"reduce", 3}, {u"updateWhere", 3}};
    for (const auto& c : cases) {
        const QuorlFnSignature& signature =
            QuorlExpressionContext::getFunction(QString::fromUtf16(c.name))->signature();
        EXPECT_EQ(signature.minArgs, c.arity) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(signature.maxArgs, c.arity) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(signature.paramNames.size(), c.arity);
    }
}

} // namespace
} // namespace quorl
