/*
 * Checks how a raw parameter value is turned into the type a builder asks for, and what is
 * reported when that fails. Each test puts a value on an element, reads it through QuorlParams and
 * compares both the result and the reports gathered by a global hook. A table covers the plain
 * kinds, and the later tests cover defaults, absent values, variables holding null and nested
 * objects.
 */
#include "render_test_support.h"

#include "render/host_hooks.h"
#include "render/param_coercion.h"
#include "render/quorl_params.h"

#include "base/value_text.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorl::testing {
namespace {

// One parameter "v" on a fresh element, read through QuorlParams, with the reports collected.
class CoercionTest : public RenderTest {
protected:
    CoercionTest()
    {
        // The hook captures the fixture itself, so it may only be called while the fixture lives.
        QuorlRegister::hooks().onParamCoerced = [this](const QuorlParamCoercion& report) {
            reports.push_back(report);
        };
    }

    // Makes a new element for each value, so that nothing read from an earlier one can carry over
    // into the next row.
    QuorlParamsRef paramsWith(const Value& value)
    {
        element = std::make_shared<QuorlSingleElement>();
        element->setName(u"Box"_qs);
        element->params().insert(Value(u"v"_qs), value);
        return QuorlParams::fromElement(element);
    }

    // Gives the type of the latest report, or an empty string without one, which matches the empty
    // `reported` of rows that should convert.
    QString reportedType() const
    {
        return reports.empty() ? QString() : reports.back().expectedType;
    }

    std::shared_ptr<QuorlSingleElement> element;
    std::vector<QuorlParamCoercion> reports;
};

const Value kKey(u"v"_qs);

// Every row reads one value as one kind: the result (as text, "none" for no value) and the kind
// name reported ("" when nothing is reported).
struct Row {
    const char* label;
    Value value;
    enum Kind { Double, Int, Duration, Bool, Text } kind;
    QString expected;
    QString reported;
};

// Turns every outcome into text so that one table column can hold the expected result of all
// kinds; a read without a value becomes "none".
QString read(const QuorlParams& params, Row::Kind kind)
{
    // The value keeps its type on the way to text, so the integer 3 read as a double shows as
    // "3.0" and not "3".
    auto text = [](const auto& value) { return value ? valueToText(Value(*value)) : u"none"_qs; };
    switch (kind) {
    case Row::Double:
        return text(params.get<double>(kKey));
    case Row::Int:
        return text(params.get<std::int64_t>(kKey));
    case Row::Duration: {
        const auto value = params.get<quorl::Duration>(kKey);
        // Printed in microseconds so that rounding to whole milliseconds is visible: 2.5 gives
        // 3000us, where an unrounded value would give 2500us.
        return value ? QString::number(value->microseconds) + u"us" : u"none"_qs;
    }
    case Row::Bool:
        return text(params.get<bool>(kKey));
    case Row::Text:
        return text(params.get<QString>(kKey));
    }
    // Reached only by a value outside the enum, since each case returns.
    return {};
}

TEST_F(CoercionTest, TableOfKinds)
{
    // Rows to compare when changing a rule: a number read as an int is cut towards zero (-2.9
    // gives -2), while a duration is rounded away from zero at the half (-2.5 gives -3 ms). A text
    // must be a whole number to become an int, so "2.9" fails though the number 2.9 passes. Spaces
    // around a number are allowed, a unit such as "12px" is not.
    const Row rows[] = {
        {"double from a double", Value(2.5), Row::Double, u"2.5"_qs, {}},
        {"double from an integer", Value(3), Row::Double, u"3.0"_qs, {}},
        {"double from a text", Value(u" 1.5e2 "_qs), Row::Double, u"150.0"_qs, {}},
        {"double from NaN", Value(u"NaN"_qs), Row::Double, u"NaN"_qs, {}},
        {"double from Infinity", Value(u"Infinity"_qs), Row::Double, u"Infinity"_qs, {}},
        {"double from 12px", Value(u"12px"_qs), Row::Double, u"none"_qs, u"double"_qs},
        {"double from a boolean", Value(true), Row::Double, u"none"_qs, u"double"_qs},
        {"int from 2.9", Value(2.9), Row::Int, u"2"_qs, {}},
        {"int from -2.9", Value(-2.9), Row::Int, u"-2"_qs, {}},
        {"int from 0x10", Value(u"0x10"_qs), Row::Int, u"16"_qs, {}},
        {"int from a padded text", Value(u" -7 "_qs), Row::Int, u"-7"_qs, {}},
        {"int from 2.9 as text", Value(u"2.9"_qs), Row::Int, u"none"_qs, u"int"_qs},
        {"int from 3.5 as text", Value(u"3.5"_qs), Row::Int, u"none"_qs, u"int"_qs},
        {"int from infinity", Value(INFINITY), Row::Int, u"none"_qs, u"int"_qs},
        {"duration from 250", Value(250), Row::Duration, u"250000us"_qs, {}},
        {"duration from 2.5", Value(2.5), Row::Duration, u"3000us"_qs, {}},
        {"duration from -2.5", Value(-2.5), Row::Duration, u"-3000us"_qs, {}},
        {"duration from 250ms",
         Value(Duration::fromMilliseconds(250)),
         Row::Duration,
         u"250000us"_qs,
         {}},
        {"duration from a text", Value(u"250"_qs), Row::Duration, u"none"_qs, u"Duration"_qs},
        {"duration beyond range", Value(1e300), Row::Duration, u"none"_qs, u"Duration"_qs},
        {"bool from true", Value(true), Row::Bool, u"true"_qs, {}},
        {"bool from text true", Value(u"true"_qs), Row::Bool, u"true"_qs, {}},
        {"bool from text false", Value(u"false"_qs), Row::Bool, u"false"_qs, {}},
        {"bool from True", Value(u"True"_qs), Row::Bool, u"none"_qs, u"bool"_qs},
        {"bool from 1", Value(1), Row::Bool, u"none"_qs, u"bool"_qs},
        {"text from 3", Value(3), Row::Text, u"3"_qs, {}},
        {"text from 3.0", Value(3.0), Row::Text, u"3.0"_qs, {}},
        {"text from false", Value(false), Row::Text, u"false"_qs, {}},
        {"text from a list", Value::list({Value(1), Value(u"a"_qs)}), Row::Text, u"[1, a]"_qs, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Cleared for each row, or the count of one report below would include those of earlier
        // rows.
        reports.clear();
        QuorlParamsRef params = paramsWith(row.value);
        EXPECT_EQ(read(*params, row.kind), row.expected);
        EXPECT_EQ(reportedType(), row.reported);
        if (!row.reported.isEmpty()) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports.front().param, kKey);
            EXPECT_EQ(reports.front().element, u"Box"_qs);
            // NaN is not equal to itself, so a reported NaN needs its own test.
            EXPECT_TRUE(reports.front().value == row.value ||
                        (row.value.isDouble() && std::isnan(row.value.toDouble())));
        }
    }
}

TEST_F(CoercionTest, AFailedReadAnswersTheDefaultOrTheNeutralValue)
{
    QuorlParamsRef params = paramsWith(Value(u"12px"_qs));
    // With a default given, the failed read answers it; getValue has none to give and falls back
    // to 0 or false. Each of the four reads makes its own report, so nothing is remembered from
    // the first failure.
    EXPECT_EQ(params->get<double>(kKey, 4.0), 4.0);
    EXPECT_EQ(params->getValue<double>(kKey), 0.0);
    EXPECT_EQ(params->getValue<std::int64_t>(kKey), 0);
    EXPECT_EQ(params->getValue<bool>(kKey), false);
    EXPECT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports.front().value, Value(u"12px"_qs));
}

TEST_F(CoercionTest, AbsentValuesAndVariablesHoldingNullAreNotReported)
{
    // The parameter is present but holds a variable whose value is null, which reads like an
    // absent one: the default 7.0, and no report.
    QuorlParamsRef params = paramsWith(Value(HostRef(QuorlSubscribeVariable::create(Value()))));
    EXPECT_EQ(params->get<double>(kKey, 7.0), 7.0);
    EXPECT_EQ(params->get<double>(Value(u"absent"_qs), 8.0), 8.0);
    EXPECT_EQ(params->getValue<QString>(Value(u"absent"_qs)), u"");
    EXPECT_TRUE(reports.empty());
}

TEST_F(CoercionTest, ANestedObjectIsNoText)
{
    // The `#v` line under Box becomes an object stored as the parameter v, with its own parameter
    // color.
    parse(u"Box\n  #v color:1"_qs);
    QuorlParamsRef params = QuorlParams::fromElement(top());
    EXPECT_FALSE(params->get<QString>(kKey).has_value());
    EXPECT_EQ(reportedType(), u"String");
    // The same parameter that failed as a text can be read as parameters, and color is then 1.
    const auto nested = params->get<QuorlParamsRef>(kKey);
    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ((*nested)->get<std::int64_t>(Value(u"color"_qs)), 1);
}

} // namespace
} // namespace quorl::testing
