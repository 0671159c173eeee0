/*
 * Checks two transformations of JSON: setting an entry in ARB translation text, and joining a
 * guest's inspect state with the current selection. Results are compared as complete strings, so
 * key order and layout are part of what is checked. Inputs are parsed and merge results printed by
 * two small helpers, and no state is shared between the tests.
 */
#include "editing/inspect_state_merge.h"
#include "editing/translation_arb.h"

#include "base/json.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

// Takes valid JSON only: `value()` has nothing to return when decoding fails.
Value json(const QString& text)
{
    return decodeJson(text).value();
}

QString compact(const Value& value)
{
    return encodeJson(value).value();
}

TEST(SetArbValue, RewritesAnEntryInPlaceAndAppendsANewOne)
{
    const QString arb = uR"({"title": "Hi", "greeting": "Hello", "bye": "Bye"})"_s;
    // The changed entry keeps its place between its neighbours. The output is laid out anew with
    // two-space indents and a final newline, and Cyrillic is written as it is, not as escapes.
    EXPECT_EQ(setArbValue(arb, u"greeting"_s, u"Привет"_s).value(),
              u"{\n  \"title\": \"Hi\",\n  \"greeting\": \"Привет\",\n  \"bye\": \"Bye\"\n}\n"_s);
    EXPECT_EQ(setArbValue(u"{}"_s, u"new"_s, u"x"_s).value(), u"{\n  \"new\": \"x\"\n}\n"_s);
}

TEST(SetArbValue, RefusesARootThatIsNoObjectAndTextThatIsNoJson)
{
    // "[1]" parses but has the wrong root, so it gets the specific message; the cut-off text below
    // fails without its message being checked.
    const Result<QString> list = setArbValue(u"[1]"_s, u"k"_s, u"v"_s);
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().message, u"ARB root is not a JSON object"_s);
    EXPECT_FALSE(setArbValue(u"{\"a\":"_s, u"k"_s, u"v"_s));
}

TEST(MergeInspectState, RelocatesSelectionFilesInsideTheRootOnly)
{
    // "C:/projects" begins with the characters of the root "C:/proj" but is another folder, so its
    // path must stay whole. The 7 in the chain is no object and passes through untouched.
    const Value selection = json(uR"({"id": "e1",
        "source": {"file": "C:/proj/lib/a.quorl", "line": 3},
        "chain": [{"file": "C:/proj/main.quorl", "line": 1}, {"file": "C:/projects/x.quorl"}, 7]})"_s);
    EXPECT_EQ(compact(mergeInspectState(Value(), u"C:/proj"_s, selection)),
              uR"({"variables":[],"storage":[],"selection":{"id":"e1","source":{"file":"lib/a.quorl","line":3},"chain":[{"file":"main.quorl","line":1},{"file":"C:/projects/x.quorl"},7]}})"_s);

    const Value unix = json(uR"({"source": {"file": "/proj/a.quorl"}, "chain": "x"})"_s);
    EXPECT_EQ(compact(mergeInspectState(Value(), u"/proj"_s, unix)),
              uR"({"variables":[],"storage":[],"selection":{"source":{"file":"a.quorl"},"chain":"x"}})"_s);
    const Value outside = json(uR"({"source": {"file": "/other/a.quorl"}})"_s);
    EXPECT_EQ(compact(mergeInspectState(Value(), u"/proj"_s, outside)),
              uR"({"variables":[],"storage":[],"selection":{"source":{"file":"/other/a.quorl"}}})"_s);
}

TEST(MergeInspectState, KeepsTheGuestStateAndIsNullWithoutStateOrSelection)
{
    EXPECT_TRUE(mergeInspectState(Value(), u"/p"_s, Value()).isNull());
    const Value state = json(uR"({"variables": [{"name": "n"}], "storage": [], "document": {"a": 1}})"_s);
    // Once there is a state, a missing selection is written as an explicit null after the guest's
    // own keys, and extra keys such as "document" are kept.
    EXPECT_EQ(compact(mergeInspectState(state, std::nullopt, Value())),
              uR"({"variables":[{"name":"n"}],"storage":[],"document":{"a":1},"selection":null})"_s);
}

} // namespace
} // namespace quorl
