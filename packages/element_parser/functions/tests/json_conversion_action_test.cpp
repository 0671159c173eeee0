// jsonEncode/jsonDecode, the conversion functions and the action functions.

#include "element_parser/expressions/expression_context.h"
#include "element_parser/functions/action_functions.h"
#include "element_parser/functions/builtin_functions.h"

#include "element_parser/testing/function_case_table.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The tests cover JSON text in both directions, the strict conversions and the `action` function,
// mostly as tables of expression sources with their expected JSON and degrade report. Where a
// report ends in text from the JSON code, the test evaluates the source itself and compares just
// the beginning. The action tests replace the registered `action` with one that uses a fake frame
// scheduler and then watch which handlers hear a name. Handlers are added through static calls, so
// they do not belong to one function object.
class JsonConversionActionTest : public testing::FunctionCaseTest {
protected:
    JsonConversionActionTest() { registerBuiltinExpressionFunctions(); }
};

TEST_F(JsonConversionActionTest, JsonEncodeWritesCompactTextAndRefusesWhatItCannotWrite)
{
    // The last row exceeds the limit through its wrapping: 999999 spaces plus two quotes and two
    // brackets make 1000003 characters. Small numbers such as 0.000001 are written out in full,
    // while 1e21 gets an exponent.
    check({
        // Pinned: a whole double keeps its ".0", negative zero its sign.
        {"jsonEncode(0.0)", "\"0.0\""},
        {"jsonEncode(0.0 * -1)", "\"-0.0\""},
        {"jsonEncode(listOf(1, 'a\"', null, true, 0.000001, double('1e21')))",
         "\"[1,\\\"a\\\\\\\"\\\",null,true,0.000001,1e+21]\""},
        {"jsonEncode(mapOf('k', listOf()))", "\"{\\\"k\\\":[]}\""},
        {"jsonEncode(listOf(padLeft('', 999999)))", "null",
         "jsonEncode: the result would be longer than 1000000 characters — returned nothing"},
    });
    // The table's last row has just filed a report, so the list is emptied before the next one is
    // counted.
    m_degrades.clear();
    // The map's key is the integer 1, and a JSON object can only have text keys.
    EXPECT_EQ(valueOf(u"jsonEncode(mapOf(1, 2))"_qs), Value());
    ASSERT_EQ(m_degrades.size(), 1);
    EXPECT_TRUE(m_degrades.at(0).startsWith(u"jsonEncode: the value cannot be written as JSON: "));
}

TEST_F(JsonConversionActionTest, JsonDecodeReadsIntegersAndDoublesApart)
{
    Value decoded = valueOf(u"jsonDecode('[1, 2.0]')"_qs);
    ASSERT_TRUE(decoded.isList());
    ASSERT_EQ(decoded.toList()->size(), 2u);
    // The decimal point in the text decides the type: 1 becomes an integer and 2.0 a double,
    // although 2.0 is whole.
    EXPECT_TRUE(decoded.toList()->at(0).isInt());
    EXPECT_TRUE(decoded.toList()->at(1).isDouble());
    // Keys keep the order of the text, "b" before "a". Null passes through as null, but another
    // value that is not text is reported.
    check({
        {"jsonDecode('{\"b\": 1, \"a\": [null]}')", "{\"b\":1,\"a\":[null]}"},
        {"jsonDecode(null)", "null"},
        {"jsonDecode(5)", "null", "jsonDecode: expected JSON text, got int — returned nothing"},
    });
    m_degrades.clear();
    EXPECT_EQ(valueOf(u"jsonDecode('{')"_qs), Value());
    ASSERT_EQ(m_degrades.size(), 1);
    EXPECT_TRUE(m_degrades.at(0).startsWith(u"jsonDecode: the text is not valid JSON: "));
}

TEST_F(JsonConversionActionTest, ConversionsAreStrictAndSayWhatTheyRefused)
{
    // Spaces around the text and the case of a flag are ignored, but trailing letters are refused.
    // `int` cuts towards zero, so -3.9 gives -3. `string` drops the ".0" that `jsonEncode` keeps.
    // A short list is shown in the report, while one of 300 items is named by its type alone.
    check({
        {"num(' 42 ')", "42"},
        {"int('-3.9')", "-3"},
        {"double('2')", "2.0"},
        {"string(12.0)", "\"12\""},
        {"string(listOf(1, 'a'))", "\"[1,\\\"a\\\"]\""},
        {"bool(' TRUE ')", "true"},
        {"num(null)", "null"},
        {"num('12abc')", "null", "num: \"12abc\" is not a number — returned nothing"},
        {"bool('yes')", "null", "bool: \"yes\" is not a flag — returned nothing"},
        {"bool(2)", "null", "bool: int 2 is not a flag — returned nothing"},
        {"int(listOf(1))", "null", "int: List [1] is not a number — returned nothing"},
        {"int(range(300))", "null", "int: List is not a number — returned nothing"},
    });
}

// A scheduler whose phase the test sets by hand: turning `building` on makes the action function
// believe that a frame is being built.
class FakeFrameScheduler final : public QuorlFrameScheduler {
public:
    bool inPersistentCallbacksPhase() const override { return building; }
    bool building = false;
};

TEST_F(JsonConversionActionTest, TheDefaultActionDoesNothingAndAHostActionSurvivesRegistration)
{
    EXPECT_EQ(valueOf(u"action('save')"_qs), Value());
    auto scheduler = std::make_shared<FakeFrameScheduler>();
    auto own = std::make_shared<QuorlActionFunction>(scheduler);
    // The host's function has to be registered before the built-in ones, because the test is about
    // the second registration leaving it alone.
    QuorlExpressionContext::registerFunction(own);
    registerBuiltinExpressionFunctions();
    // Shared pointers are compared, so this must be the very same object.
    EXPECT_EQ(QuorlExpressionContext::getFunction(u"action"_qs), own);
}

TEST_F(JsonConversionActionTest, ActionsGoToTheNewestHandlerFirstAndWaitOutFrames)
{
    auto scheduler = std::make_shared<FakeFrameScheduler>();
    QuorlExpressionContext::registerFunction(std::make_shared<QuorlActionFunction>(scheduler));
    QStringList heard;
    QuorlActionFunction::addHandler([&heard](const QString& name) {
        heard.append(u"older:"_qs + name);
        return true;
    });
    // The return value tells whether the name was handled: "save" stops here, while any other name
    // goes on to the older handler.
    auto newer = QuorlActionFunction::addHandler([&heard](const QString& name) {
        heard.append(u"newer:"_qs + name);
        return name == u"save";
    });

    EXPECT_EQ(valueOf(u"action('save')"_qs), Value());
    EXPECT_EQ(heard, QStringList({u"newer:save"_qs}));
    heard.clear();
    valueOf(u"action('open')"_qs);
    EXPECT_EQ(heard, QStringList({u"newer:open"_qs, u"older:open"_qs}));
    heard.clear();
    // Neither a name that is not text nor a call made while a frame is being built may reach a
    // handler during the evaluation. One check below covers both.
    valueOf(u"action(5)"_qs);
    scheduler->building = true;
    valueOf(u"action('save')"_qs);
    EXPECT_TRUE(heard.isEmpty());
    scheduler->building = false;
    QuorlActionFunction::removeHandler(newer);
    // An empty text is still a name and is delivered, now straight to the older handler since the
    // newer one is gone.
    valueOf(u"action('')"_qs);
    EXPECT_EQ(heard, QStringList({u"older:"_qs}));
}

} // namespace
} // namespace quorl
