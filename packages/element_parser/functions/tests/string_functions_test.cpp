// The string functions as expressions call them.

#include "element_parser/functions/string_functions.h"

#include "base/json.h"
#include "base/value.h"
#include "common/app_logger.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/quorl_limits.h"
#include "element_parser/functions/builtin_functions.h"

#include "element_parser/testing/expression_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The tests run the string functions as expression sources through the fixture's own `check`,
// which compares the value, its type and the exact list of degrade reports. Some tests first put
// lists and maps in scope with `setScope`, since the sources refer to them by name. The
// constructor registers the string functions alone, and the test of their order relies on that.
// Wrong arguments mostly give null with a report, while a number that cannot be made an integer
// ends the whole evaluation.
class StringFunctionsTest : public testing::ExpressionTest {
protected:
    StringFunctionsTest() { registerStringFunctions(); }

    // `expected` is a value and not JSON text, so a row can tell null from an empty text and an
    // integer from a double. A row without `report` demands that nothing is reported.
    struct Case {
        const char* source;
        Value expected;
        // The one degrade report the call files, or none.
        const char* report = nullptr;
    };

    void check(std::initializer_list<Case> cases)
    {
        for (const Case& row : cases) {
            SCOPED_TRACE(row.source);
            // Reports gather in the fixture, so they are cleared for each row to keep one row's
            // report from counting in the next.
            m_degrades.clear();
            Value actual = valueOf(QString::fromUtf8(row.source));
            // The type is compared separately, so an integer in place of a double fails whatever
            // value equality says about the two.
            EXPECT_EQ(actual.type(), row.expected.type());
            // Collections compare by identity; their JSON shows their contents.
            if (row.expected.isCollection())
                EXPECT_EQ(encodeJson(actual).value_or(QString()), *encodeJson(row.expected));
            else
                EXPECT_EQ(actual, row.expected);
            QStringList expectedReports;
            if (row.report)
                expectedReports.append(QString::fromUtf8(row.report));
            // The whole list is compared, so a surplus report fails the row even when its value is
            // right.
            EXPECT_EQ(m_degrades, expectedReports);
        }
    }
};

TEST_F(StringFunctionsTest, TheTableListsTheStringFunctionsInTheirOrder)
{
    const QStringList order = {u"print"_qs,     u"plural"_qs,     u"pick"_qs,     u"lowerCase"_qs,
                               u"upperCase"_qs, u"startsWith"_qs, u"endsWith"_qs, u"contains"_qs,
                               u"substring"_qs, u"trim"_qs,       u"length"_qs,   u"replace"_qs,
                               u"slugify"_qs,   u"split"_qs,      u"padLeft"_qs,  u"padRight"_qs,
                               u"isEmpty"_qs};
    // The list has to match in full, which works while nothing but the string functions is
    // registered. Later the same names are only the beginning of a longer list.
    EXPECT_EQ(QuorlExpressionContext::functionNames(), order);
    // The full registration puts them first and, run twice, keeps the order.
    registerBuiltinExpressionFunctions();
    QStringList once = QuorlExpressionContext::functionNames();
    registerBuiltinExpressionFunctions();
    EXPECT_EQ(QuorlExpressionContext::functionNames(), once);
    EXPECT_EQ(once.mid(0, order.size()), order);
}

TEST_F(StringFunctionsTest, SubstringClampsAndSaysSo)
{
    // A start of -2 is moved to 0, which leaves 'a' before the end 1. With start 4 and end 2 the
    // end is raised to 4 and the result is empty. Fractions are cut, so 1.9 and 2.5 mean 1 and 2.
    // A missing end reaches to the end of the text, but an end given as null makes the result
    // null.
    check({
        {"substring('abcdef', 1, 3)", Value(u"bc")},
        {"substring('abc', 1)", Value(u"bc")},
        {"substring('abc', 5)", Value(u""),
         "substring: start 5 is outside \"abc\" (0..3) — clamped"},
        {"substring('abc', -2, 1)", Value(u"a"),
         "substring: start -2 is outside \"abc\" (0..3) — clamped"},
        {"substring('abcdef', 4, 2)", Value(u""), "substring: end 2 is outside 4..6 — clamped"},
        {"substring('abc', 1, null)", Value()},
        {"substring('abc', 1.9, 2.5)", Value(u"b")},
        {"substring('abc', '1')", Value(),
         "substring: argument 2 must be a number, got String — returned nothing"},
        {"substring(5, 1)", Value(),
         "substring: argument 1 must be text, got int — returned nothing"},
    });
}

TEST_F(StringFunctionsTest, APadIsRepeatedWholeAndRefusedBeyondTheLimit)
{
    // The pad is added once for each missing character, however long it is: '4' to width 3 lacks
    // two, so 'ab' goes in twice and the result has five characters. By the same count 599999
    // times two plus one makes the 1199999 of the report. An empty pad adds nothing.
    check({
        {"padLeft('7', 3, '0')", Value(u"007")},
        {"padLeft('4', 3, 'ab')", Value(u"abab4")},
        {"padRight('x', 3)", Value(u"x  ")},
        {"padLeft('x', 3, '')", Value(u"x")},
        {"padLeft('long', 2)", Value(u"long")},
        {"padLeft('x', 3, null)", Value()},
        {"padLeft('x', null)", Value()},
        {"padRight('x', 2000000)", Value(),
         "padRight: the result would be 2000000 characters, the limit is 1000000 — returned "
         "nothing"},
        {"padLeft('x', 600000, 'ab')", Value(),
         "padLeft: the result would be 1199999 characters, the limit is 1000000 — returned "
         "nothing"},
        {"padLeft('x', 9000000000)", Value(),
         "padLeft: the result would be longer than 1000000 characters — returned nothing"},
    });
    // The limit itself is still allowed: exactly 1000000 characters are built.
    EXPECT_EQ(valueOf(u"padLeft('x', 1000000)"_qs).toString().size(), 1000000);
}

TEST_F(StringFunctionsTest, ReplaceCountsItsResultBeforeBuildingIt)
{
    // Matches do not overlap, so 'aaaa' holds 'aa' twice. An empty search text matches before each
    // character and at the end. The refused case doubles 500001 letters to 1000002 characters.
    check({
        {"replace('aaa', 'a', 'bb')", Value(u"bbbbbb")},
        {"replace('aaaa', 'aa', 'b')", Value(u"bb")},
        {"replace('ab', '', '-')", Value(u"-a-b-")},
        {"replace('abc', 'x', 'y')", Value(u"abc")},
        {"replace(null, 'a', 'b')", Value()},
        {"replace(padLeft('', 500001, 'a'), 'a', 'bb')", Value(),
         "replace: the result would be 1000002 characters, the limit is 1000000 — returned "
         "nothing"},
    });
}

TEST_F(StringFunctionsTest, LengthsAndEmptiness)
{
    // `length` and `isEmpty` part ways on a number: both report it, but the first gives null and
    // the second false. Null counts as empty with length 0. 'Привет' counts as 6 characters, not
    // as its 12 bytes in UTF-8.
    setScope(u"@list:[1, 2] @map:[k: 1] @empty:[]"_qs);
    check({
        {"length(null)", Value(0)},
        {"length('Привет')", Value(6)},
        {"length(list)", Value(2)},
        {"length(map)", Value(1)},
        {"length(12)", Value(), "length: argument 1 must be text, got int — returned nothing"},
        {"isEmpty(null)", Value(true)},
        {"isEmpty('')", Value(true)},
        {"isEmpty(empty)", Value(true)},
        {"isEmpty(list)", Value(false)},
        {"isEmpty(0)", Value(false), "isEmpty: int has no length — read as not empty"},
    });
}

TEST_F(StringFunctionsTest, ContainsLooksInTextsListsAndMapKeys)
{
    setScope(u"@list:[1, 2] @map:[k: 1]"_qs);
    // In a text the sought value is turned into text first, so 1 is found in 'a1b'. In a map the
    // keys are searched, so 1 is not found although it is the value under 'k'. A first argument
    // that is neither gives false.
    check({
        {"contains('a1b', 1)", Value(true)},
        {"contains('abc', null)", Value(false)},
        {"contains(list, 2)", Value(true)},
        {"contains(list, 3)", Value(false)},
        {"contains(map, 'k')", Value(true)},
        {"contains(map, 1)", Value(false)},
        {"contains(5, 5)", Value(false)},
    });
}

TEST_F(StringFunctionsTest, CaseAndAffixes)
{
    // Upper case can lengthen a text: 'ß' becomes 'SS'. An empty prefix fits any text, while a
    // null affix gives null and not false.
    check({
        {"lowerCase('ÄBC Ёж')", Value(u"äbc ёж")},
        {"upperCase('straße')", Value(u"STRASSE")},
        {"lowerCase(null)", Value()},
        {"startsWith('abc', '')", Value(true)},
        {"startsWith('abc', 'ab')", Value(true)},
        {"endsWith('c', 'abc')", Value(false)},
        {"endsWith('abc', null)", Value()},
        {"startsWith(1, 'a')", Value(),
         "startsWith: argument 1 must be text, got int — returned nothing"},
    });
}

// The space between 'a' and 'b' remains, as trimming works on the two ends.
TEST_F(StringFunctionsTest, TrimRemovesItsOwnSetOfSpaces)
{
    // U+FEFF and U+3000 go, U+200B (a zero-width space, not in the set) stays.
    check({
        {"trim('\u3000\ufeff a b\t\u00a0')", Value(u"a b")},
        {"trim('\u200bx')", Value(u"\u200bx")},
    });
}

TEST_F(StringFunctionsTest, SplitKeepsEmptyPieces)
{
    // There is one piece more than there are separators, so 100000 commas make 100001 pieces and
    // go past the limit. An empty text gives one empty piece, but with an empty separator, which
    // cuts into characters, it gives an empty list.
    check({
        {"split('a,,b', ',')", Value::list({Value(u"a"), Value(u""), Value(u"b")})},
        {"split(',a,', ',')", Value::list({Value(u""), Value(u"a"), Value(u"")})},
        {"split('ab', '')", Value::list({Value(u"a"), Value(u"b")})},
        {"split('', ',')", Value::list({Value(u"")})},
        {"split('', '')", Value::list()},
        {"split(padLeft('', 100001, 'a'), '')", Value(),
         "split: the result would be 100001 items, the limit is 100000 — returned nothing"},
        {"split(padLeft('', 100000, ','), ',')", Value(),
         "split: the result would be 100001 items, the limit is 100000 — returned nothing"},
    });
    // One comma fewer gives exactly 100000 pieces, which is still allowed.
    EXPECT_EQ(valueOf(u"split(padLeft('', 99999, ','), ',')"_qs).toList()->size(), 100000u);
    // The pad 'aa' repeated 100000 times makes 200000 letters. 'aaa' fits 66666 times with two
    // letters left over, which gives 66667 pieces.
    EXPECT_EQ(valueOf(u"split(padLeft('', 100000, 'aa'), 'aaa')"_qs).toList()->size(), 66667u)
        << "pieces are cut where separators do not overlap";
}

TEST_F(StringFunctionsTest, SlugsCutAfterTransliteration)
{
    // Cyrillic letters are transliterated, while 'è' and 'û' become hyphens. The length counts in
    // the finished slug: 'privet-mir' cut to 8 is 'privet-m'. A hyphen left at the end by the cut
    // is removed, so 'ab-cd' cut to 3 gives 'ab'. A length of 0 or one that is not a number leaves
    // the slug whole.
    check({
        {"slugify('Ёлка и ель!')", Value(u"elka-i-el")},
        {"slugify('Crème brûlée')", Value(u"cr-me-br-l-e")},
        {"slugify('!!!')", Value(u"")},
        {"slugify('Привет, мир', 8)", Value(u"privet-m")},
        {"slugify('ab-cd', 3)", Value(u"ab")},
        {"slugify('abc', 0)", Value(u"abc")},
        {"slugify('abc', 'x')", Value(u"abc")},
    });
}

TEST_F(StringFunctionsTest, PickChoosesAPositionalOption)
{
    // Options count from 0 after the index itself. A number written as text works, a fraction is
    // cut, and an index outside the options gives null without a report.
    check({
        {"pick(1, 'a', 'b', 'c')", Value(u"b")},
        {"pick(3, 'a', 'b', 'c')", Value()},
        {"pick(-1, 'a')", Value()},
        {"pick('2', 'a', 'b', 'c')", Value(u"c")},
        {"pick(0.9, 'a')", Value(u"a")},
        {"pick('x', 'a')", Value()},
    });
}

TEST_F(StringFunctionsTest, PluralChoosesOneFewOrMany)
{
    const char* forms = ", one:'файл', few:'файла', many:'файлов')";
    auto withForms = [forms](const char* count) {
        return QString(QStringLiteral("plural(") + QString::fromUtf8(count) +
                       QString::fromUtf8(forms));
    };
    const struct {
        const char* count;
        // The last digit chooses the form, except that 11, 12 and 111 take "many" despite ending
        // in 1 or 2. The sign is ignored, 2.7 is cut to 2, and the text '0x15' is read as
        // hexadecimal 21, which takes "one".
        const char16_t* form;
    } counts[] = {{"1", u"файл"},    {"21", u"файл"},   {"3", u"файла"},    {"22", u"файла"},
                  {"11", u"файлов"}, {"12", u"файлов"}, {"5", u"файлов"},   {"111", u"файлов"},
                  {"-1", u"файл"},   {"2.7", u"файла"}, {"'0x15'", u"файл"}};
    for (const auto& row : counts) {
        SCOPED_TRACE(row.count);
        EXPECT_EQ(valueOf(withForms(row.count)), Value(row.form));
    }
    // An exact form wins by being present: `two:null` gives null for 2 although `few` is there. A
    // null `few`, however, falls through to `other`. Zero uses `zero` when it is given and `other`
    // otherwise. Text that is not a number takes `many`, while a flag or a missing count gives
    // null.
    check({
        {"plural(0, zero:'нет', other:'много')", Value(u"нет")},
        {"plural(0, other:'много')", Value(u"много")},
        {"plural(2, two:null, few:'f')", Value()},
        {"plural(3, one:'a', other:'b')", Value(u"b")},
        {"plural(3, few:null, other:'b')", Value(u"b")},
        {"plural('x', one:'a', many:'m')", Value(u"m")},
        {"plural(true, one:'a', other:'b')", Value()},
        {"plural(one:'a')", Value()},
    });
}

TEST_F(StringFunctionsTest, ANumberThatCannotBeTruncatedAbandonsTheEvaluation)
{
    // 1e308 times 10 overflows to infinity, which has no integer form to use as a start.
    setScope(u"@big:1e308"_qs);
    // The failing call sits inside a list, and the whole list becomes null instead of [1, null].
    EXPECT_EQ(valueOf(u"[1, substring('abc', big * 10)]"_qs), Value());
    ASSERT_EQ(m_degrades.size(), 1);
    EXPECT_TRUE(m_degrades.at(0).startsWith(u"expression failed:"));
}

TEST_F(StringFunctionsTest, PrintWritesItsArgumentsAsOneDebugLineAndAnswersNothing)
{
    // Shared with the logger, which the engine keeps after the test's locals are gone.
    auto lines = std::make_shared<QStringList>();
    // Lines of other levels are left out, so unrelated log output cannot disturb the comparison.
    initializeAppLogger({true, [lines](LogLevel level, const QString& line) {
                             if (level == LogLevel::Debug)
                                 *lines << line;
                         }});
    EXPECT_EQ(valueOf(u"print('a', 1, null)"_qs), Value());
    // The arguments are joined by single spaces into one line, and null is written out as a word.
    EXPECT_EQ(*lines, QStringList({u"[D] [print] a 1 null"_qs}));
}

} // namespace
} // namespace quorl
