/*
 * Checks the exact text valueToText() gives for scalars, collections, host objects and durations,
 * mostly through tables of a value and its expected text. Further tests build shapes a plain
 * recursive writer would get wrong: collections that contain themselves, one list reached twice,
 * and very deep nesting. These rely on a Value holding its list or map by shared reference, so a
 * change through one copy shows in the others. That is also why the cyclic and deep tests must
 * take their values apart before they end.
 */
#include "base/value_text.h"

#include "base/value.h"
#include "base/value_map.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorl {
namespace {

// Leaves toText() to HostObject, so its text is the default "<object>" and not its type name.
class Widget final : public HostObject {
public:
    QString typeName() const override { return QStringLiteral("Widget"); }
};

class Label final : public HostObject {
public:
    QString typeName() const override { return QStringLiteral("Label"); }
    QString toText() const override { return QStringLiteral("Label(ok)"); }
};

// Entries go in one by one in the order given, which is the order the expected texts list them in.
Value mapOf(std::initializer_list<std::pair<Value, Value>> entries)
{
    Value map = Value::map();
    for (const auto& [key, value] : entries)
        map.toMap()->insert(key, value);
    return map;
}

TEST(ValueText, ScalarsAndCollections)
{
    struct Case {
        const char* name;
        Value value;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"null", Value(), u"null"},
        {"true", Value(true), u"true"},
        {"false", Value(false), u"false"},
        {"int", Value(42), u"42"},
        {"negative int", Value(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808"},
        {"integral double", Value(2.0), u"2.0"},
        {"fraction", Value(0.1), u"0.1"},
        {"large double", Value(1e21), u"1e+21"},
        {"small double", Value(1e-7), u"1e-7"},
        {"NaN", Value(std::numeric_limits<double>::quiet_NaN()), u"NaN"},
        {"infinity", Value(std::numeric_limits<double>::infinity()), u"Infinity"},
        {"text is itself", Value(u"a \"quoted\" text"), u"a \"quoted\" text"},
        {"empty text", Value(u""), u""},
        {"empty list", Value::list(), u"[]"},
        {"empty map", Value::map(), u"{}"},
        {"list", Value::list({Value(1), Value(u"a"), Value(), Value(2.5)}), u"[1, a, null, 2.5]"},
        {"map with any keys",
         mapOf({{Value(u"a"), Value::list({Value(1), Value(2.0)})}, {Value(3), Value(true)}}),
         u"{a: [1, 2.0], 3: true}"},
        {"nested",
         Value::list({Value::list({Value::list()}), mapOf({{Value(u"k"), Value::map()}})}),
         u"[[[]], {k: {}}]"},
        {"map key that is a list", mapOf({{Value::list({Value(1)}), Value(u"v")}}), u"{[1]: v}"},
        {"host object, default text", Value(std::make_shared<Widget>()), u"<object>"},
        {"host object, own text", Value::list({Value(std::make_shared<Label>())}), u"[Label(ok)]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueToText(c.value), QStringView(c.expected)) << c.name;
}

TEST(ValueText, DurationsAsHoursMinutesSecondsMicroseconds)
{
    struct Case {
        std::int64_t microseconds;
        const char16_t* expected;
    };
    constexpr std::int64_t kSecond = 1000000;
    // The sign stands once, in front of the hours, and hours run on past 24. The smallest int64
    // has no positive counterpart in that type; its size, 9223372036854.775808 seconds, is
    // 2562047788 hours, 0 minutes and 54.775808 seconds.
    const Case cases[] = {
        {0, u"0:00:00.000000"},
        {500000, u"0:00:00.500000"},
        {-500000, u"-0:00:00.500000"},
        {3723 * kSecond + 4, u"1:02:03.000004"},
        {100 * 3600 * kSecond, u"100:00:00.000000"},
        {std::numeric_limits<std::int64_t>::min(), u"-2562047788:00:54.775808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueToText(Value(Duration{c.microseconds})), QStringView(c.expected))
            << c.microseconds;
}

TEST(ValueText, CollectionThatContainsItselfIsElided)
{
    const Value list = Value::list({Value(1)});
    // The pushed copy refers to the same list, which thereby becomes its own second element.
    list.toList()->push_back(list);
    EXPECT_EQ(valueToText(list), u"[1, [...]]");

    const Value map = Value::map();
    map.toMap()->insert(Value(u"self"), map);
    // Here the map comes back one level down, through a list, so comparing a collection with its
    // direct parent alone would miss it.
    map.toMap()->insert(Value(u"inner"), Value::list({map}));
    EXPECT_EQ(valueToText(map), u"{self: {...}, inner: [{...}]}");

    // Break the cycles, or the values would never be freed.
    list.toList()->clear();
    map.toMap()->clear();
}

TEST(ValueText, SharedCollectionIsWrittenWhereverItAppears)
{
    // Appearing twice side by side is no cycle: only a collection met again inside itself is
    // elided.
    const Value shared = Value::list({Value(1)});
    EXPECT_EQ(valueToText(Value::list({shared, shared})), u"[[1], [1]]");
}

TEST(ValueText, DeepNestingDoesNotExhaustTheStack)
{
    constexpr int kDepth = 200000;
    Value outermost = Value::list();
    Value innermost = outermost;
    // Starts at 1 because the outermost list is already one of the kDepth levels. Each level adds
    // just "[" and "]", with no separators, hence the 2 * kDepth units expected below.
    for (int i = 1; i < kDepth; ++i) {
        Value inner = Value::list();
        innermost.toList()->push_back(inner);
        innermost = inner;
    }
    innermost = Value();

    const QString text = valueToText(outermost);
    EXPECT_EQ(text.size(), 2 * kDepth);
    EXPECT_TRUE(text.startsWith(u"[[[") && text.endsWith(u"]]]"));

    // Take the chain apart from the outside in: destroying it whole would recurse as deep.
    while (!outermost.toList()->empty()) {
        // This copy keeps the rest of the chain alive while clear() drops the outer list's
        // reference to it.
        Value inner = outermost.toList()->front();
        outermost.toList()->clear();
        outermost = inner;
    }
}

} // namespace
} // namespace quorl
