/*
 * Checks, with tables of input and expected result, how an agent's status line is parsed and how
 * token counts and elapsed times are shortened for display.
 */
#include "agent_model/agent_status.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(AgentStatus, ParsesThinkingAndRetryLines)
{
    // Expected values run in order: label, elapsed or waiting time, tokens up, tokens down, token
    // rate, retry flag, attempt. The last line has a wait but no attempt, so it does not count as
    // a retry; an empty line still gives "Thinking".
    const struct {
        const char* line;
        AgentStatusData expected;
    } cases[] = {
        {"Retrying in 5s (attempt 2/10)", {u"Retrying"_qs, u"5s"_qs, {}, {}, {}, true, u"2/10"_qs}},
        {"API error attempt 3/5", {u"Retrying"_qs, {}, {}, {}, {}, true, u"3/5"_qs}},
        {"API error · retrying in 1s · attempt 1/10",
         {u"Retrying"_qs, u"1s"_qs, {}, {}, {}, true, u"1/10"_qs}},
        {"✻ Thinking… (12s · ↑ 1.2k tokens · ↓ 340 tokens)",
         {u"Thinking"_qs, u"12s"_qs, u"1.2k"_qs, u"340"_qs, {}, false, {}}},
        {"(3s · 45.5 tok/s)", {u"Thinking"_qs, u"3s"_qs, {}, {}, u"45.5"_qs, false, {}}},
        {"", {u"Thinking"_qs, {}, {}, {}, {}, false, {}}},
        {"retrying in 5s", {u"Thinking"_qs, u"5s"_qs, {}, {}, {}, false, {}}},
    };
    for (const auto& c : cases) {
        const AgentStatusData parsed = parseAgentStatus(QString::fromUtf8(c.line));
        EXPECT_EQ(parsed, c.expected) << c.line;
        // Equal values must hash equally.
        EXPECT_EQ(parsed.hash(), c.expected.hash()) << c.line;
    }
}

TEST(AgentStatus, FormatsTokenCounts)
{
    // Thousands are rounded to one decimal and a trailing ".0" is dropped: 1049 gives "1k", 1050
    // gives "1.1k". There is no larger unit, so 999999 becomes "1000k".
    const struct {
        std::int64_t count;
        const char* text;
    } cases[] = {{0, "0"},        {999, "999"},      {1000, "1k"},
                 {1049, "1k"},    {1050, "1.1k"},    {12345, "12.3k"},
                 {99950, "100k"}, {999999, "1000k"}, {1234567, "1234.6k"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatTokens(c.count), QString::fromUtf8(c.text)) << c.count;
}

TEST(AgentStatus, FormatsElapsedTimes)
{
    // Times are cut, not rounded: 59900 ms is "59s". From an hour on the seconds disappear, so
    // 3725000 ms, or 1 h 2 min 5 s, gives "1h 2m".
    const struct {
        std::int64_t millis;
        const char* text;
    } cases[] = {{0, "0s"},         {59900, "59s"},       {60000, "1m 0s"},
                 {61000, "1m 1s"},  {3599999, "59m 59s"}, {3600000, "1h 0m"},
                 {3725000, "1h 2m"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatElapsed(Duration::fromMilliseconds(c.millis)), QString::fromUtf8(c.text))
            << c.millis;
}

} // namespace
} // namespace quorl
