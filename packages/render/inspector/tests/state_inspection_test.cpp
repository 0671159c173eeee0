// Variables of a parsed document: their rows, and writes converted to the kind of value held.

#include "render/inspector/state_inspection.h"

#include "base/json.h"
#include "base/value_map.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/testing/view_tester.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The walk's callback gives false once the name has matched, the signal to stop, so the first of
// several equal names is kept. The result is null when none matches.
std::shared_ptr<QuorlSubscribeVariable> variableNamed(const QuorlElement& root, const QString& name)
{
    std::shared_ptr<QuorlSubscribeVariable> found;
    walkVariables(root, [&](const std::shared_ptr<QuorlSubscribeVariable>& variable,
                            const QString& held, const QuorlElement&) {
        if (held == name)
            found = variable;
        return !found;
    });
    return found;
}

// Variables live in an engine.
class StateInspectionTest : public ::testing::Test {
protected:
    // A new fixture is built for each test and destroyed after its body, so the roots and
    // variables a test holds in locals go before the tester.
    tk::ViewTester tester;
};

TEST_F(StateInspectionTest, WritesAreConvertedToTheKindOfValueTheVariableHolds)
{
    struct Case {
        const char* name;
        Value initial;
        Value written;
        Value stored;
    };
    // The kind held decides. 2.7 written over 1 is cut to 2, not rounded to 3; 0x10 is read as 16
    // despite the spaces around it; a text that doesn't fit, such as abc over 5, is stored
    // unchanged. A variable holding none takes the kind the text reads as, so 3.5 becomes a
    // double.
    const Case cases[] = {
        {"a number text to an integer", Value(5), Value(u"42"_qs), Value(42)},
        {"a word to an integer", Value(5), Value(u"abc"_qs), Value(u"abc"_qs)},
        {"a word to a boolean", Value(false), Value(u"yes"_qs), Value(u"yes"_qs)},
        {"1 to a boolean", Value(false), Value(1), Value(true)},
        {"a decimal text to none", Value(), Value(u"3.5"_qs), Value(3.5)},
        {"true to none", Value(), Value(u"true"_qs), Value(true)},
        {"a double to an integer", Value(1), Value(2.7), Value(2)},
        {"a number to a text", Value(u"x"_qs), Value(7), Value(u"7"_qs)},
        {"hexadecimal to an integer", Value(0), Value(u" 0x10 "_qs), Value(16)},
        {"none to anything", Value(3), Value(), Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value stored = coerceVarValue(c.initial, c.written);
        EXPECT_EQ(*encodeJson(stored), *encodeJson(c.stored));
        // The type is compared too, because JSON text need not tell apart an integer and a double
        // of equal value.
        EXPECT_EQ(stored.type(), c.stored.type());
    }
}

TEST_F(StateInspectionTest, VariablesAreFoundByIdOrNameAndWrittenOnlyWhenTheValueChanges)
{
    auto root = QuorlElementParser::fromString(
        u"@count:1 @v0:'named like an id'\nColumn\n  Text $count\n"_qs);
    const Value rows = collectVariables(root.get());
    ASSERT_EQ(rows.toList()->size(), 2u) << encodeJson(rows)->toStdString();
    const ValueMap& first = *rows.toList()->at(0).toMap();
    EXPECT_EQ(first.value(Value(u"id"_qs)), Value(u"v0"_qs));
    EXPECT_EQ(first.value(Value(u"name"_qs)), Value(u"count"_qs));
    EXPECT_EQ(first.value(Value(u"runtimeType"_qs)), Value(u"int"_qs));

    // "v0" is the id of `count` and the name of the second variable: the first in the walk wins.
    EXPECT_EQ(setVariable(root.get(), u"v0"_qs, Value(u"42"_qs)), std::nullopt);
    const std::shared_ptr<QuorlSubscribeVariable> count = variableNamed(*root, u"count"_qs);
    ASSERT_TRUE(count);
    // The text 42 arrives as an integer, because count held the integer 1 when it was written.
    EXPECT_EQ(count->value(), Value(42));

    int notified = 0;
    QuorlListener listener = makeQuorlListener([&] { ++notified; });
    // Added after the first write, so only the writes below are counted.
    count->addListener(listener);
    // The result is nullopt, meaning success, even when nothing had to be written.
    EXPECT_EQ(setVariable(root.get(), u"count"_qs, Value(42)), std::nullopt);
    EXPECT_EQ(notified, 0) << "the same value notifies nobody";
    EXPECT_EQ(setVariable(root.get(), u"count"_qs, Value(43)), std::nullopt);
    EXPECT_EQ(notified, 1);

    // Failures come back as a message with the name asked for; a null root is reported the same
    // way as an unknown name.
    EXPECT_EQ(setVariable(root.get(), u"missing"_qs, Value(1)),
              std::optional<QString>(u"variable not found: missing"_qs));
    EXPECT_EQ(setVariable(nullptr, u"v0"_qs, Value(1)),
              std::optional<QString>(u"variable not found: v0"_qs));
    // Unlike JSON, this form leaves keys and strings without quotes.
    EXPECT_EQ(valueTextForm(*decodeJson(u"{\"a\":[1,\"b\",true]}")), u"{a: [1, b, true]}");
}

} // namespace
} // namespace quorl
