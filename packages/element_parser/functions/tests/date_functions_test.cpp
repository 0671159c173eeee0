// The date functions under several local time zones (POSIX TZ rules, so no zone database is
// needed), including one with daylight-saving changes.

#include "element_parser/functions/date_functions.h"

#include "element_parser/functions/builtin_functions.h"

#include "element_parser/testing/function_case_table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace quorl {
namespace {

// Runs every test once for each zone in the list at the end of the suite. The zone is set in the
// process environment, so the destructor has to put the old one back for the tests that follow.
class DateFunctionsTest : public testing::FunctionCaseTest,
                          public ::testing::WithParamInterface<const char*> {
protected:
    DateFunctionsTest()
    {
        const char* previous = std::getenv("TZ");
        // Copied into a string because the pointer from getenv may stop being valid once setenv
        // changes the variable.
        m_previousTz = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("TZ", GetParam(), 1);
        // Makes the C library read TZ again; the zone must be in force before any date is
        // evaluated.
        tzset();
        registerBuiltinExpressionFunctions();
    }

    ~DateFunctionsTest() override
    {
        // An unset variable and an empty one are different zones to the C library, so the optional
        // keeps them apart and the variable is removed again if it was not there before.
        if (m_previousTz)
            setenv("TZ", m_previousTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    QString text(const char* source) { return valueOf(QString::fromUtf8(source)).toString(); }
    std::int64_t integer(const char* source) { return valueOf(QString::fromUtf8(source)).toInt(); }

private:
    std::optional<std::string> m_previousTz;
};

TEST_P(DateFunctionsTest, DayKeysAndReportsOfTheDateReader)
{
    // Weekdays run from 1 for Monday to 7 for Sunday, with 0 for no date. The two parseDate rows
    // with an offset name the same instant, half a second apart. 200000000 days are 1.728e16 ms,
    // twice the allowed 8.64e15, so both directions fail.
    check({
        {"dateKey('2026-07-05')", "\"2026-07-05\""},
        {"dateKey(' 2026-07-05 ')", "\"2026-07-05\""},
        {"dateKey('20260705T2359')", "\"2026-07-05\""},
        {"dateKey(null)", "\"\""},
        {"dateKey('x')", "\"\"",
         "dateKey: argument 1 is not a date (\"x\") — ms since epoch or an ISO-8601 string"},
        {"dateKey(true)", "\"\"",
         "dateKey: argument 1 is not a date (bool) — ms since epoch or an ISO-8601 string"},
        {"weekday('2026-07-27')", "1"},
        {"weekday('2026-08-02')", "7"},
        {"weekday(null)", "0"},
        {"startOfDay('x')", "null"},
        {"parseDate('2026-07-27T10:00:00Z')", "1785146400000"},
        {"parseDate('2026-07-27T13:00:00.5+03:00')", "1785146400500"},
        {"parseDate('27.07.2026')", "null"},
        {"parseDate('')", "null"},
        {"parseDate(5)", "null"},
        {"addDays('2026-07-01', '1')", "null"},
        // No date lies that far; the call fails instead of giving one that cannot be read.
        {"addDays(0, 200000000)", "null",
         "expression failed: addDays: the date is beyond ±8640000000000000 ms"},
        {"addDays(0, -200000000)", "null",
         "expression failed: addDays: the date is beyond ±8640000000000000 ms"},
        {"daysBetween(null, '2026-07-01')", "0"},
        {"daysBetween('x', '2026-07-01')", "0",
         "daysBetween: argument 1 is not a date (\"x\") — ms since epoch or an ISO-8601 string"},
    });
    // A timestamp written as a double has to name the same day as the integer.
    EXPECT_EQ(text("dateKey(1.9e12)"), text("dateKey(1900000000000)"));
}

TEST_P(DateFunctionsTest, CalendarArithmeticKeepsTheWallClock)
{
    // A bare date is local midnight.
    EXPECT_EQ(text("formatDate(parseDate('2026-07-27'), 'yyyy-MM-dd HH:mm:ss')"),
              u"2026-07-27 00:00:00"_qs);
    // The result has whole seconds: the .456 is dropped, which the remainder by 1000 below
    // confirms.
    EXPECT_EQ(text("formatDate(addDays('2026-01-31T10:20:30.456', 1), 'yyyy-MM-dd HH:mm:ss')"),
              u"2026-02-01 10:20:30"_qs);
    EXPECT_EQ(integer("addDays('2026-01-31T10:20:30.456', 1) % 1000"), 0);
    EXPECT_EQ(text("dateKey(addDays('2026-03-01', -1))"), u"2026-02-28"_qs);
    // Part of a day is cut off, so 1.9 days move the date by one.
    EXPECT_EQ(text("dateKey(addDays('2026-03-01', 1.9))"), u"2026-03-02"_qs);
    // Across the spring change of zones that have one (8 March 2026 in EST5EDT).
    EXPECT_EQ(text("formatDate(addDays('2026-03-07T12:00', 1), 'HH:mm')"), u"12:00"_qs);
    // In EST5EDT these midnights are only 47 hours apart, so whole 24-hour spans would give 1. The
    // next line is the opposite case: two hours apart, but on two dates.
    EXPECT_EQ(integer("daysBetween('2026-03-07', '2026-03-09')"), 2);
    EXPECT_EQ(integer("daysBetween('2026-03-01T23:00', '2026-03-02T01:00')"), 1);
    EXPECT_EQ(integer("daysBetween('2026-03-02', '2026-03-01')"), -1);
    // Weeks start on Monday, so Sunday 2 August belongs to the week of 27 July.
    EXPECT_EQ(text("dateKey(startOfWeek('2026-08-02T15:00'))"), u"2026-07-27"_qs); // a Sunday
    EXPECT_EQ(text("formatDate(startOfWeek('2026-07-27T15:00'), 'yyyy-MM-dd HH:mm')"),
              u"2026-07-27 00:00"_qs);
    EXPECT_EQ(text("dateKey(startOfMonth('2026-07-27T15:00'))"), u"2026-07-01"_qs);
}

TEST_P(DateFunctionsTest, FormatPatternsReplaceTheirTokensLeftToRight)
{
    // The longest token is taken first and leftovers stay as they are: 'mmm' is the minutes 07 and
    // a plain m, and 'yyyyy' is the year and a plain y.
    check({
        {"formatDate('2026-03-05T09:07:02', 'dd.MM.yyyy HH:mm')", "\"05.03.2026 09:07\""},
        {"formatDate('2026-03-05T09:07:02', 'M/d H yy ss')", "\"3/5 9 26 02\""},
        {"formatDate('2026-03-05T09:07:02', 'mmm yyyyy')", "\"07m 2026y\""},
        {"formatDate('2026-03-05', 5)", "\"\"",
         "formatDate: the pattern must be text, got int — returned nothing"},
        {"formatDate(null, 'yyyy')", "\"\""},
    });
}

TEST_P(DateFunctionsTest, NowAndTodayAgree)
{
    using namespace std::chrono;
    const std::int64_t system =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::int64_t now = integer("now()");
    // Five seconds of slack allow for the time between the two clock readings.
    EXPECT_LE(std::abs(now - system), 5000);
    const std::int64_t today = integer("today()");
    EXPECT_LE(today, now);
    // A day on which the clocks go back by an hour lasts 25 hours, so now can be that far from the
    // start of today.
    EXPECT_LE(now - today, 25 * 3600 * 1000);
    EXPECT_EQ(text("dateKey(today())"), text("dateKey(now())"));
}

TEST_P(DateFunctionsTest, SeriesHasOneNumberPerDayAndCapsLongRanges)
{
    setScope(u"@rows:[[day: '2026-03-07', n: 2], [day: '2026-03-07', n: 3], [day: '2026-03-09', "
             u"n: 5]]"_qs);
    // Both end days count, so 6 to 10 March gives five numbers, and the two rows of 7 March add up
    // to 5. The reducer also runs for days without rows, as length(b) + 1 giving 1 shows, and rows
    // with a null day fall in no bucket.
    check({
        {"series(rows, '2026-03-06', '2026-03-10', (r) { r['day'] }, (b) { sumBy(b, (r) { "
         "r['n'] }) })",
         "[0,5,0,5,0]"},
        {"series(rows, '2026-03-06', '2026-03-08', (r) { null }, (b) { length(b) + 1 })",
         "[1,1,1]"},
        {"series(rows, '2026-03-08', '2026-03-06', (r) { r['day'] }, (b) { 1 })", "[]"},
        {"series(5, '2026-03-06', '2026-03-08', (r) { r }, (b) { 1 })", "[]"},
    });
    // Adding 1099 days to the first gives 1100 days with both ends counted, the longest range that
    // is kept whole.
    EXPECT_EQ(valueOf(u"length(series(listOf(), '2026-01-01', addDays('2026-01-01', 1099), (r) { r "
                      u"}, (b) { 1 }))"_qs),
              Value(1100));
    // Leaves only the report of the next call, which asks for 1101 days, to be compared.
    m_degrades.clear();
    EXPECT_EQ(valueOf(u"length(series(listOf(), '2026-01-01', addDays('2026-01-01', 1100), (r) { r "
                      u"}, (b) { 1 }))"_qs),
              Value(1100));
    EXPECT_EQ(
        m_degrades,
        QStringList({u"series: the range is longer than 1100 days — the tail was cut off"_qs}));
}

TEST_P(DateFunctionsTest, TimestampsBeyondTheCalendarAbandonTheEvaluation)
{
    // The timestamp is one millisecond past the limit. The evaluation must file a single failure
    // and give nothing, unlike an unreadable text, which dateKey answers with an empty text.
    m_degrades.clear();
    EXPECT_EQ(valueOf(u"dateKey(8640000000000001)"_qs), Value());
    ASSERT_EQ(m_degrades.size(), 1);
    EXPECT_TRUE(m_degrades.at(0).startsWith(u"expression failed:"));
}

// POSIX rules count offsets westward, so MSK-3 is three hours ahead of UTC and EST5EDT five hours
// behind it in winter.
INSTANTIATE_TEST_SUITE_P(Zones, DateFunctionsTest,
                         ::testing::Values("UTC0", "MSK-3", "EST5EDT,M3.2.0,M11.1.0",
                                           "<+1345>-13:45<+1245>,M4.1.0/3,M9.5.0/2:45"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, which the
                             // zone rules break, so the index names the zone.
                             return "zone" + std::to_string(info.index);
                         });

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// Where daylight-saving time starts at midnight, that midnight does not exist: the day starts
// at the first moment it has.
class SkippedMidnightTest : public testing::FunctionCaseTest {
protected:
    SkippedMidnightTest()
    {
        const char* previous = std::getenv("TZ");
        m_previousTz = previous ? std::optional<std::string>(previous) : std::nullopt;
        // The clocks go forward at 00:00 on the third Sunday of October, which is the 18th in
        // 2026, so that day begins at 01:00.
        setenv("TZ", "BRT3BRST,M10.3.0/0,M2.3.0/0", 1);
        tzset();
        registerBuiltinExpressionFunctions();
    }

    ~SkippedMidnightTest() override
    {
        if (m_previousTz)
            setenv("TZ", m_previousTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_previousTz;
};

TEST_F(SkippedMidnightTest, TheDayStartsAtItsFirstExistingMoment)
{
    // The short day still counts as one: the 17th to the 19th is 2 days though only 47 hours pass,
    // and the series neither skips nor repeats the 18th.
    check({
        {"formatDate(startOfDay('2026-10-18T12:00'), 'yyyy-MM-dd HH:mm')", "\"2026-10-18 01:00\""},
        {"formatDate(parseDate('2026-10-18'), 'yyyy-MM-dd HH:mm')", "\"2026-10-18 01:00\""},
        {"daysBetween('2026-10-17', '2026-10-19')", "2"},
        {"series(listOf(), '2026-10-16', '2026-10-20', (r) { r }, (b) { 1 })", "[1,1,1,1,1]"},
    });
}

} // namespace
} // namespace quorl
