/*
 * Checks that a failed SOFT_CHECK logs one error and yields false, that a failed HARD_CHECK ends
 * the process with its message, and that log events follow the sink currently set. The tests read
 * what was logged from g_logged, which collect fills while it is the installed sink. The
 * ChecksTest fixture empties that list and installs collect before each test, then puts the former
 * sink back; the sink test does the same by hand.
 */
#include "base/checks.h"
#include "base/log_sink.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Collects what reaches the log sink while a test runs.
QStringList g_logged;

void collect(LogLevel level, QStringView tag, QStringView message)
{
    g_logged << QString::number(int(level)) + u' ' + tag + u' ' + message;
}

class ChecksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_logged.clear();
        m_previous = setLogSink(collect);
    }
    void TearDown() override { setLogSink(m_previous); }

private:
    LogSink m_previous = nullptr;
};

// Row 5 of 3 fails the check and gives -1; row 2 of 3 passes and comes back unchanged.
int takeWayOut(int row, int rows)
{
    if (!SOFT_CHECK(row < rows, u"a row past the table"))
        return -1;
    return row;
}

TEST_F(ChecksTest, FailedSoftCheckLogsAnErrorAndLetsTheCallerRecover)
{
    EXPECT_EQ(takeWayOut(5, 3), -1);
    ASSERT_EQ(g_logged.size(), 1);
    const QString line = g_logged.front();
    EXPECT_TRUE(
        line.startsWith(QString::number(int(LogLevel::Error)) +
                        QStringLiteral(" check a row past the table (row < rows failed at ")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("checks_test.cpp:"))) << line.toStdString();
}

TEST_F(ChecksTest, PassingSoftCheckLogsNothingAndDoesNotEvaluateItsMessage)
{
    int messagesBuilt = 0;
    // Counts its own calls, so a macro that built the message on success would leave messagesBuilt
    // at 1.
    const auto message = [&] {
        ++messagesBuilt;
        return QStringLiteral("never built");
    };
    EXPECT_EQ(takeWayOut(2, 3), 2);
    EXPECT_TRUE(SOFT_CHECK(1 + 1 == 2, message()));
    EXPECT_TRUE(g_logged.isEmpty());
    EXPECT_EQ(messagesBuilt, 0);
}

TEST_F(ChecksTest, SoftCheckEvaluatesItsConditionOnce)
{
    int evaluations = 0;
    // One evaluation compares 1 > 5 and fails; a second, say for the log text, would leave the
    // counter at 2.
    EXPECT_FALSE(SOFT_CHECK(++evaluations > 5, u"counted"));
    EXPECT_EQ(evaluations, 1);
}

TEST(ChecksDeathTest, FailedHardCheckStopsTheProcessWithItsMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int slots = 2;
    // The pattern is a regular expression matched against the child's standard error, hence the
    // escaped brackets.
    EXPECT_DEATH(HARD_CHECK(slots > 3, u"the slot table is smaller than its index"),
                 "\\[check\\] the slot table is smaller than its index \\(slots > 3 failed at "
                 ".*checks_test.cpp:[0-9]+\\)");
}

TEST(ChecksDeathTest, PassingHardCheckContinues)
{
    int reached = 0;
    HARD_CHECK(reached == 0, u"not reached yet");
    reached = 1;
    EXPECT_EQ(reached, 1);
}

TEST(LogSinkTest, EventsGoToTheSinkSetAndBackToTheDefaultWhenReset)
{
    g_logged.clear();
    const LogSink previous = setLogSink(collect);
    logEvent(LogLevel::Warning, u"microtask", u"a task threw");
    // Returns the sink it replaces, so this line both verifies collect and removes it; the next
    // event must not reach g_logged.
    EXPECT_EQ(setLogSink(nullptr), &collect);
    logEvent(LogLevel::Warning, u"microtask", u"to standard error");
    setLogSink(previous);
    EXPECT_EQ(g_logged, QStringList({QString::number(int(LogLevel::Warning)) +
                                     QStringLiteral(" microtask a task threw")}));
}

} // namespace
} // namespace quorl
