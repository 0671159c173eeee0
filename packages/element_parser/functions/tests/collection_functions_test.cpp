// The collection functions as expressions call them.

#include "element_parser/functions/collection_functions.h"

#include "base/json.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/functions/builtin_functions.h"

#include "element_parser/testing/expression_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Evaluates expression sources and compares both the JSON of the result and the reports filed on
// the way. The library is registered in the constructor, before any row runs.
class CollectionFunctionsTest : public testing::ExpressionTest {
protected:
    CollectionFunctionsTest() { registerBuiltinExpressionFunctions(); }

    struct Case {
        const char* source;
        // The result as JSON ("null" for nothing).
        const char* json;
        // Null means that the row must file no report at all, not that reports are ignored.
        const char* report = nullptr;
    };

    void check(std::initializer_list<Case> cases)
    {
        for (const Case& row : cases) {
            SCOPED_TRACE(row.source);
            // Reports gather in the fixture, so those of the previous row have to go before this
            // one is evaluated.
            m_degrades.clear();
            Value actual = valueOf(QString::fromUtf8(row.source));
            // A result that JSON cannot hold turns into a marker text, so the row fails with a
            // readable difference.
            EXPECT_EQ(encodeJson(actual).value_or(u"<not JSON>"_qs), QString::fromUtf8(row.json));
            QStringList expectedReports;
            if (row.report)
                expectedReports.append(QString::fromUtf8(row.report));
            // The whole list is compared, so a second, unexpected report fails the row too.
            EXPECT_EQ(m_degrades, expectedReports);
        }
    }
};

TEST_F(CollectionFunctionsTest, BuildingListsAndMaps)
{
    // A repeated key keeps its first place but takes the last value, which is why a stays in front
    // of b with the value 3.
    check({
        {"listOf()", "[]"},
        {"listOf(1, 'a', null)", "[1,\"a\",null]"},
        {"mapOf('a', 1, 'b')", "{\"a\":1}", "mapOf: key \"b\" has no value — it was dropped"},
        {"mapOf('a', 1, 'b', 2, 'a', 3)", "{\"a\":3,\"b\":2}"},
    });
}

TEST_F(CollectionFunctionsTest, RangeStopsBeforeItsEnd)
{
    // The end is left out in both directions, and a step of 0 gives an empty list instead of
    // running forever. In the last row the fourth item is 4611686018427387905; one more step would
    // pass the largest 64-bit integer, so the count must be settled without computing that item.
    check({
        {"range(4)", "[0,1,2,3]"},
        {"range(2, 5)", "[2,3,4]"},
        {"range(5, 0, -2)", "[5,3,1]"},
        {"range(0, 1, 0)", "[]"},
        {"range(5, 2)", "[]"},
        {"range(0, 10, 4)", "[0,4,8]"},
        {"range(2.9)", "[0,1]"},
        {"range(3, null)", "[0,1,2]"},
        {"range('3')", "null"},
        {"range(0, 'x')", "null"},
        {"range(0, 200000)", "null",
         "range: the result would be 200000 items, the limit is 100000 — returned nothing"},
        {"range(-9223372036854775807, 9223372036854775807, 4611686018427387904)",
         "[-9223372036854775807,-4611686018427387903,1,4611686018427387905]"},
    });
}

TEST_F(CollectionFunctionsTest, EditsRebuildAndDropWrongArguments)
{
    // Items compare by value across number types, so 1 removes 1.0 and unique keeps only the first
    // of them. Two separate lists with equal content do not match, so toggle adds a second [1]. A
    // null original starts empty without a report, while one of the wrong type is reported.
    check({
        {"add(listOf(1), 2)", "[1,2]"},
        {"add(5, 1)", "[1]", "add: argument 1 must be a list, got int — the original was dropped"},
        {"add(null, 1)", "[1]"},
        {"remove(listOf(1, 2, 1), 1)", "[2]"},
        {"remove(listOf(1.0), 1)", "[]"},
        {"toggle(listOf(1, 2), 2)", "[1]"},
        {"toggle(listOf(1), 2)", "[1,2]"},
        {"toggle(listOf(listOf(1)), listOf(1))", "[[1],[1]]"},
        {"put(mapOf('a', 1), 'b', 2)", "{\"a\":1,\"b\":2}"},
        {"put(listOf(1), 'k', 1)", "{\"k\":1}",
         "put: argument 1 must be a map, got List — the original was dropped"},
        {"removeKey(mapOf('a', 1, 'b', 2), 'a')", "{\"b\":2}"},
        {"unique(listOf(1, 2, 1.0, 'a', 'a'))", "[1,2,\"a\"]"},
    });
}

TEST_F(CollectionFunctionsTest, EditsLeaveTheirArgumentsAlone)
{
    // The edits run on values held by the scope, and their results are thrown away; reading the
    // names again shows that the functions changed a copy.
    setScope(u"@list:[1, 2] @map:[k: 1]"_qs);
    valueOf(u"add(list, 3)"_qs);
    valueOf(u"put(map, 'j', 2)"_qs);
    EXPECT_EQ(encodeJson(valueOf(u"list"_qs)).value(), u"[1,2]"_qs);
    EXPECT_EQ(encodeJson(valueOf(u"map"_qs)).value(), u"{\"k\":1}"_qs);
}

TEST_F(CollectionFunctionsTest, ReadingKeysValuesAndSlices)
{
    // A negative count takes from the end, and a count beyond the size gives the whole list. In
    // text, indexOf looks for the item's text form, so the number 1 is found in 'a1', but null is
    // not found.
    check({
        {"keys(mapOf('a', 1, 'b', 2))", "[\"a\",\"b\"]"},
        {"values(mapOf('a', 1, 'b', 2))", "[1,2]"},
        {"keys(listOf(1))", "[]"},
        {"take(listOf(1, 2, 3), 2)", "[1,2]"},
        {"take(listOf(1, 2, 3), -2)", "[2,3]"},
        {"take(listOf(1, 2, 3), 10)", "[1,2,3]"},
        {"take(listOf(1, 2, 3), -10)", "[1,2,3]"},
        {"take(listOf(1, 2, 3), '2')", "[]"},
        {"take(listOf(1, 2, 3), 0)", "[]"},
        {"indexOf(listOf(1, 2), 2.0)", "1"},
        {"indexOf('hello', 'l')", "2"},
        {"indexOf('a1', 1)", "1"},
        {"indexOf('a', null)", "-1"},
        {"indexOf(5, 5)", "-1"},
    });
}

TEST_F(CollectionFunctionsTest, JoinWritesTextFormsWithinTheLimit)
{
    // A missing separator joins with nothing, while an explicit null is written as the text null.
    // In the size rows each padded text is within the limit by itself: 600000 + 600000 goes over
    // as a sum, and two items around a separator of 1000000 make 1000002.
    check({
        {"join(listOf(1, null, 'x'), '-')", "\"1-null-x\""},
        {"join(listOf('a', 'b'))", "\"ab\""},
        {"join(listOf('a', 'b'), null)", "\"anullb\""},
        {"join(listOf(), ', ')", "\"\""},
        {"join(listOf(padLeft('', 600000), padLeft('', 600000)), '')", "null",
         "join: the result would be longer than 1000000 characters — returned nothing"},
        {"join(listOf('a', 'b'), padLeft('', 1000000))", "null",
         "join: the result would be longer than 1000000 characters — returned nothing"},
    });
}

TEST_F(CollectionFunctionsTest, CharsAndWordsCutText)
{
    // words cuts at U+3000 and U+00A0 but not at U+0085, which trim does remove, so the two sets
    // of spaces differ. The last row pads with 'a ' 100001 times and so makes 100001 words.
    check({
        {"chars('а🙂')", "[\"а\",\"🙂\"]"},
        {"chars(null)", "[]"},
        {"chars(12)", "[\"1\",\"2\"]"},
        {"words('  два  ')", "[\"два\"]"},
        {"words('a\u3000b\u00a0c\u0085d')", "[\"a\",\"b\",\"c\u0085d\"]"},
        {"words(null)", "[]"},
        {"chars(padLeft('', 100001, 'a'))", "null",
         "chars: the result would be 100001 items, the limit is 100000 — returned nothing"},
        {"words(padLeft('', 100001, 'a '))", "null",
         "words: the result would be 100001 items, the limit is 100000 — returned nothing"},
    });
    // Exactly 100000 items still pass, one fewer than the refused row above. The emoji text holds
    // 200000 code units, so counting those would refuse it.
    EXPECT_EQ(valueOf(u"chars(padLeft('', 100000, 'a'))"_qs).toList()->size(), 100000u);
    EXPECT_EQ(valueOf(u"chars(padLeft('', 100000, '🙂'))"_qs).toList()->size(), 100000u)
        << "the limit counts code points, not code units";
}

TEST_F(CollectionFunctionsTest, SetInRebuildsAlongThePath)
{
    // A list index past the end changes nothing, whereas a missing or scalar step in the path
    // becomes a new map. Under null even '0' becomes a map key, not a list index. A path that is a
    // number is ignored.
    check({
        {"setIn(mapOf('a', listOf(1, 2)), 'a.1', 9)", "{\"a\":[1,9]}"},
        {"setIn(null, 'x.y', 1)", "{\"x\":{\"y\":1}}"},
        {"setIn(listOf(1), '5', 2)", "[1]"},
        {"setIn(listOf(1, 2), listOf(0), 7)", "[7,2]"},
        {"setIn(mapOf('a', 1), 'a.b', 2)", "{\"a\":{\"b\":2}}"},
        {"setIn(null, 'x.0', 1)", "{\"x\":{\"0\":1}}"},
        {"setIn(mapOf('a', 1), 5, 2)", "{\"a\":1}"},
    });
}

TEST_F(CollectionFunctionsTest, WhereFunctionsMatchMapEntries)
{
    // A key that an entry lacks reads as null, so searching 'x' for null succeeds. The plain 7 is
    // no map and survives each edit. toggleWhere compares the key field alone: the item with id 2
    // removes the row with id 2 although their n differ.
    setScope(u"@rows:[[id: 1, n: 'a'], [id: 2, n: 'b'], 7] @item:[id: 2, n: 'c']"_qs);
    check({
        {"hasWhere(rows, 'id', 2)", "true"},
        {"hasWhere(rows, 'id', 3)", "false"},
        {"hasWhere(rows, 'x', null)", "true"},
        {"removeWhere(rows, 'id', 1)", "[{\"id\":2,\"n\":\"b\"},7]"},
        {"toggleWhere(rows, item, 'id')", "[{\"id\":1,\"n\":\"a\"},7]"},
        {"toggleWhere(rows, mapOf('id', 3), 'id')",
         "[{\"id\":1,\"n\":\"a\"},{\"id\":2,\"n\":\"b\"},7,{\"id\":3}]"},
    });
}

} // namespace
} // namespace quorl
