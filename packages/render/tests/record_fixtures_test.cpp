// The relative values of record fixtures, on a fixed moment in a zone with daylight saving.

#include "render/data/record_fixtures.h"

#include "base/json.h"
#include "base/value_text.h"
#include "element_parser/functions/local_calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace quorl {
namespace {

// Berlin moves its clocks forward in the night to 2026-03-29.
class RecordFixturesTest : public ::testing::Test {
protected:
    // Day boundaries depend on the zone, so the process is put into Berlin time before a test body
    // computes a timestamp. The variable alone is not enough: tzset() makes the C library read it
    // again.
    RecordFixturesTest()
    {
        const char* previous = std::getenv("TZ");
        // Copied into a string because setenv may invalidate the pointer that getenv returned. An
        // unset variable is kept as nothing, apart from one set to empty text, so the destructor
        // can put back either state.
        m_previousTz = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    ~RecordFixturesTest() override
    {
        if (m_previousTz)
            setenv("TZ", m_previousTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    static std::int64_t midnight(int year, int month, int day)
    {
        return timestampOfLocal(year, month, day, 0, 0, 0);
    }

private:
    std::optional<std::string> m_previousTz;
};

TEST_F(RecordFixturesTest, RelativeFormsBecomeMillisecondsAroundADaylightSavingChange)
{
    // Saturday 2026-03-28, 15:30 local time.
    const std::int64_t now = timestampOfLocal(2026, 3, 28, 15, 30, 0);
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected; // nothing: the text is kept
    };
    // Day and week forms count from local midnight, so "1w" is 28 March plus seven days, 4 April
    // at 00:00. Hours and "now" count from the moment itself. The words match in either case, but
    // the unit does not: "3D" stays text. Trailing words, blanks and a number too long for 64 bits
    // leave the text as it was too.
    const Case cases[] = {
        {"today", midnight(2026, 3, 28)},
        {"Today ", midnight(2026, 3, 28)},
        {"YESTERDAY", midnight(2026, 3, 27)},
        {"tomorrow", midnight(2026, 3, 29)},
        {"now", now},
        {"+2d", midnight(2026, 3, 30)},
        {"-3d", midnight(2026, 3, 25)},
        {"1w", midnight(2026, 4, 4)},
        {"2 d", midnight(2026, 3, 30)},
        {"+2h", now + 2 * 3600000},
        {"3D", std::nullopt},
        {"3d later", std::nullopt},
        {"   ", std::nullopt},
        {"soon", std::nullopt},
        {"99999999999999999999d", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        const Value text(QString::fromUtf8(row.text));
        const Value result = materializeRelativeValue(text, now);
        if (row.expected)
            EXPECT_EQ(result, Value(*row.expected));
        else
            EXPECT_EQ(result, text);
    }
    // Across the change a day has 23 hours, and the result is still local midnight.
    const Value dayAfterChange = materializeRelativeValue(Value(u"+2d"_qs), now);
    EXPECT_EQ(localDateTimeOf(dayAfterChange.toInt())->hour, 0);
    // From 28 to 30 March are two calendar days but 47 hours, 169,200,000 ms. Adding two fixed
    // days of 24 hours would land at 01:00 on the 30th.
    EXPECT_EQ(dayAfterChange.toInt() - midnight(2026, 3, 28), (48 - 1) * 3600000LL);
}

TEST_F(RecordFixturesTest, NestedValuesAreWalkedAndOtherValuesKept)
{
    const std::int64_t now = timestampOfLocal(2026, 3, 28, 15, 30, 0);
    const Result<Value> fixture =
        decodeJson(uR"({"dates":["today",{"at":"now"}],"n":3,"flag":true,"title":"x"})"_qs);
    ASSERT_TRUE(fixture);
    const MapRef record = materializeFixtureRecord(*fixture->toMap(), now);
    // One comparison covers a list, a map inside that list and the plain values beside them; the
    // number, the flag and the ordinary text must come through as they were.
    EXPECT_EQ(valueToText(Value(record)),
              u"{dates: [%1, {at: %2}], n: 3, flag: true, title: x}"_qs.arg(midnight(2026, 3, 28))
                  .arg(now));
    // The fixture itself is not changed.
    EXPECT_EQ(fixture->toMap()->value(Value(u"dates"_qs)).toList()->at(0), Value(u"today"_qs));
}

} // namespace
} // namespace quorl
