/*
 * Tests the log capture by sending events through the real log entry point and reading back what
 * was kept. The filter cases share one list of events, so they differ only in tag and level.
 * Further tests cover a second capture, the handing back of the previous sink, and logging from
 * several threads while another reads. Since the sink belongs to the whole process, each capture
 * lives in a narrow scope.
 */
#include "testing/support/log_capture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quorl::testing {
namespace {

// The same events logged for every filter; "chatter" is there for a tag that only starts alike.
void logTheEvents()
{
    logEvent(LogLevel::Debug, u"chat", u"opened");
    logEvent(LogLevel::Info, u"chrome", u"loaded");
    logEvent(LogLevel::Warning, u"chat", u"slow");
    logEvent(LogLevel::Warning, u"chatter", u"noise");
    logEvent(LogLevel::Error, u"chrome", u"broken");
    logEvent(LogLevel::Error, u"chat", u"failed");
}

TEST(LogCaptureTest, KeepsTheLinesOfItsTagAtItsLevelAndAbove)
{
    struct Case {
        const char* name;
        QString tag;
        LogLevel lowest;
        QStringList lines;
    };
    const Case cases[] = {
        {"every tag, every level",
         {},
         LogLevel::Debug,
         {u"[chat] opened"_qs, u"[chrome] loaded"_qs, u"[chat] slow"_qs, u"[chatter] noise"_qs,
          u"[chrome] broken"_qs, u"[chat] failed"_qs}},
        {"one tag",
         u"chat"_qs,
         LogLevel::Debug,
         {u"[chat] opened"_qs, u"[chat] slow"_qs, u"[chat] failed"_qs}},
        {"warnings and errors",
         {},
         LogLevel::Warning,
         {u"[chat] slow"_qs, u"[chatter] noise"_qs, u"[chrome] broken"_qs, u"[chat] failed"_qs}},
        {"one tag's errors", u"chrome"_qs, LogLevel::Error, {u"[chrome] broken"_qs}},
        {"a tag nobody logs", u"scroll"_qs, LogLevel::Debug, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroyed at the end of each round, before the next case builds its own; two alive at
        // once would fail the test.
        const LogCapture capture(c.tag, c.lowest);
        logTheEvents();
        EXPECT_EQ(capture.lines(), c.lines);
    }
}

TEST(LogCaptureTest, MessagesComeWithoutTheirTagAndClearForgetsWhatWasCaptured)
{
    LogCapture capture;
    // The bracketed start shows that messages() returns the message as logged and does not cut a
    // prefix off the formatted line.
    logEvent(LogLevel::Info, u"chat", u"[not a tag] first");
    logEvent(LogLevel::Info, u"chrome", u"second");
    EXPECT_EQ(capture.messages(), (QStringList{u"[not a tag] first"_qs, u"second"_qs}));
    capture.clear();
    EXPECT_TRUE(capture.lines().isEmpty());
    logEvent(LogLevel::Info, u"chat", u"third");
    EXPECT_EQ(capture.lines(), QStringList{u"[chat] third"_qs});
}

// A second capture would take the sink from the first, which would silently miss its lines.
TEST(LogCaptureTest, ASecondCaptureWhileOneLivesFailsTheTest)
{
    // The two are destroyed in reverse order: the second puts back the sink the first had
    // installed, then the first puts back the one from before.
    EXPECT_NONFATAL_FAILURE(
        {
            const LogCapture first;
            const LogCapture second;
        },
        "another one lives");
}

// A sink is a plain function and can hold no state, so its lines go to this static list.
QStringList& outsideLines()
{
    static QStringList lines;
    return lines;
}

void collectOutside(LogLevel, QStringView tag, QStringView message)
{
    outsideLines() << tag.toString() + u": "_qs + message.toString();
}

TEST(LogCaptureTest, TakesTheSinkWhileItLivesAndGivesThePreviousOneBack)
{
    // The static list outlives a test, so a repeated run in the same process would still hold old
    // lines.
    outsideLines().clear();
    const LogSink original = setLogSink(&collectOutside);
    {
        const LogCapture capture(u"chat"_qs);
        logEvent(LogLevel::Info, u"chat", u"inside");
        logEvent(LogLevel::Info, u"chrome", u"filtered out");
        EXPECT_EQ(capture.lines(), QStringList{u"[chat] inside"_qs});
    }
    logEvent(LogLevel::Info, u"chat", u"after");
    // Neither the captured line nor the one the filter dropped reached the previous sink.
    EXPECT_EQ(outsideLines(), QStringList{u"chat: after"_qs});
    // setLogSink returns the sink it replaces, so this both restores the original and proves that
    // the capture gave collectOutside back.
    EXPECT_EQ(setLogSink(original), &collectOutside);
}

// Threads log at once while the test reads: every line arrives, whole, and each thread's lines
// in their order (an unguarded list loses lines or breaks here).
TEST(LogCaptureTest, KeepsEveryLineLoggedOnOtherThreads)
{
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 200;
    const LogCapture capture(u"worker"_qs);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([thread] {
            for (int line = 0; line < kLinesEach; ++line)
                logEvent(LogLevel::Info, u"worker", u"%1 %2"_qs.arg(thread).arg(line));
        });
    // These reads race with the logging on purpose. How many lines have arrived is unknown, so
    // only the upper limit of 4 * 200 = 800 can be checked.
    for (int read = 0; read < 50; ++read)
        EXPECT_LE(capture.messages().size(), kThreads * kLinesEach);
    for (std::thread& thread : threads)
        thread.join();

    const QStringList messages = capture.messages();
    ASSERT_EQ(messages.size(), kThreads * kLinesEach);
    // The line number expected next from each thread. Threads may interleave freely: after "2 0"
    // and "2 1", next[2] is 2 whatever the others logged.
    std::vector<int> next(kThreads, 0);
    for (const QString& message : messages) {
        const QStringList parts = message.split(u' ');
        ASSERT_EQ(parts.size(), 2) << message.toStdString();
        const int thread = parts[0].toInt();
        EXPECT_EQ(parts[1].toInt(), next[thread]) << message.toStdString();
        // Continues from the number just read, so one gap is reported once and not again for each
        // later line.
        next[thread] = parts[1].toInt() + 1;
    }
}

} // namespace
} // namespace quorl::testing
