// The result ceilings: what fits, how sizes are estimated, and the refusal texts.

#include "element_parser/expressions/result_limit.h"

#include "base/value_map.h"

#include "element_parser/testing/markup_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

class ResultLimitTest : public testing::MarkupTest {};

// Repeats one item, which makes the expected size easy to work out: a one-character item counts 2
// units with its separator, and the brackets add 2 more.
Value listOf(std::size_t count, const Value& item)
{
    return Value::list(ValueList(count, item));
}

TEST_F(ResultLimitTest, TextFitsUpToTheLimitInclusive)
{
    EXPECT_TRUE(QuorlResultLimit::fits(QString(1000000, u'a')));
    EXPECT_FALSE(QuorlResultLimit::fits(QString(1000001, u'a')));
}

TEST_F(ResultLimitTest, TheEstimateCountsBracketsSeparatorsAndNesting)
{
    EXPECT_TRUE(QuorlResultLimit::textFits(Value::list({})));
    // The brackets and the separator take 3 units, so a text of 999997 characters lands exactly on
    // the limit of 1000000 and one more character passes it.
    EXPECT_TRUE(QuorlResultLimit::textFits(Value::list({Value(QString(999997, u'a'))})));
    EXPECT_FALSE(QuorlResultLimit::textFits(Value::list({Value(QString(999998, u'a'))})));

    auto map = std::make_shared<ValueMap>();
    map->insert(Value(u"k"), Value(u"v"));
    EXPECT_EQ(QuorlResultLimit::units(Value(map), 100), 6);

    // The second argument replaces the default limit. 300 items of one digit each are already more
    // than 200, before separators are counted.
    EXPECT_FALSE(QuorlResultLimit::textFits(listOf(300, Value(1)), 200));
    Value deep = Value::list({});
    for (int i = 0; i < 64; ++i)
        deep = Value::list({deep});
    // The 65 nested pairs of brackets would make a text of only about 130 characters, so it is the
    // depth that is refused here and not the length.
    EXPECT_FALSE(QuorlResultLimit::textFits(deep));

    // Shared halves written out a billion times over: the walk stops at the room it was given.
    Value shared = Value::list({Value(0)});
    for (int i = 0; i < 30; ++i)
        shared = Value::list({shared, shared});
    // The answer is the given room plus 1, which means "does not fit" and is not a size. Without
    // the early stop the walk would visit 2 to the power of 30 innermost lists.
    EXPECT_EQ(QuorlResultLimit::units(shared, 1000), 1001);
}

TEST_F(ResultLimitTest, TextOfRefusesWhatWouldPassTheLimit)
{
    EXPECT_EQ(QuorlResultLimit::textOf(Value(u"abc")), QStringLiteral("abc"));
    // Null is written out as a word, so an empty optional can only mean a refusal.
    EXPECT_EQ(QuorlResultLimit::textOf(Value()), QStringLiteral("null"));
    EXPECT_EQ(QuorlResultLimit::textOf(Value(true)), QStringLiteral("true"));
    EXPECT_EQ(QuorlResultLimit::textOf(Value(12)), QStringLiteral("12"));
    // 1200002 units: refused on the estimate.
    EXPECT_EQ(QuorlResultLimit::textOf(listOf(600000, Value(0))), std::nullopt);
    // 800002 units pass the estimate; the written text (1199999 characters) does not fit.
    EXPECT_EQ(QuorlResultLimit::textOf(listOf(400000, Value(0))), std::nullopt);
}

TEST_F(ResultLimitTest, RefusalTextsNameTheLimits)
{
    EXPECT_EQ(QuorlResultLimit::refusal(),
              QStringLiteral("the result would be longer than 1000000 characters — returned "
                             "nothing"));
    EXPECT_EQ(QuorlResultLimit::refusal(1500000),
              QStringLiteral("the result would be 1500000 characters, the limit is 1000000 — "
                             "returned nothing"));
    EXPECT_EQ(QuorlResultLimit::listRefusal(200000),
              QStringLiteral("the result would be 200000 items, the limit is 100000 — returned "
                             "nothing"));
    // The check works on the text alone, so the wording of the refusals is part of the contract.
    EXPECT_TRUE(QuorlResultLimit::isRefusal(QuorlResultLimit::refusal()));
    EXPECT_TRUE(QuorlResultLimit::isRefusal(QuorlResultLimit::listRefusal(1)));
    // This is the text that QuorlWorkLimitReached::reason builds for a limit of 10000000. It
    // counts as a refusal too, so its wording there and the check must stay in step.
    EXPECT_TRUE(QuorlResultLimit::isRefusal(
        QStringLiteral("the evaluation did more than 10000000 units of work — abandoned, "
                       "returned nothing")));
    EXPECT_FALSE(QuorlResultLimit::isRefusal(QStringLiteral("fade: alpha must be a number")));
}

} // namespace
} // namespace quorl
