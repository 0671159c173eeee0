/*
 * Appends bytes to a transcript file and checks which events the tailer publishes for them. The
 * fixture's `follow` builds a tailer at a byte offset and records a description of each event in
 * `seen`. `poll` and `finish` clear that list, run one task to its end, flush the clock so events
 * are delivered, and return what came. Most tests poll by hand, which fixes exactly which bytes a
 * read can see; the last one starts the timer and moves the fake clock.
 */
#include "agent_cli/cli_sidechannel_tailer.h"

#include "agent_cli_test_support.h"
#include "engine/engine_context.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <gtest/gtest.h>

namespace quorl {
namespace {

class CliSidechannelTailerTest : public ::testing::Test {
protected:
    QString transcript() const { return folder.filePath(QStringLiteral("session.jsonl")); }

    // The file is closed when the function returns, so the bytes have left Qt's buffer before the
    // next poll. A failed assertion leaves only this helper, not the calling test.
    void append(const QByteArray& bytes)
    {
        QFile file(transcript());
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Listens before the first poll, so no event is missed, but doesn't start the timer. The
    // fixture has a single `listening` member, so it is meant for one tailer at a time.
    std::unique_ptr<CliSidechannelTailer> follow(qint64 startOffset = 0,
                                                 CliSidechannelTailer::Options options = {})
    {
        auto tailer = std::make_unique<CliSidechannelTailer>(transcript(), startOffset, options);
        listening = tailer->events().listen(
            [this](const CliTranscriptEvent& event) { seen << describeTranscriptEvent(event); });
        return tailer;
    }

    // Runs one poll to its end and delivers its events; answers what they were.
    QStringList poll(CliSidechannelTailer& tailer)
    {
        seen.clear();
        // The polling task has no result, so the wrapper awaits it and returns a bool that
        // `runToEnd` can hand back. The task is moved into the coroutine's frame, where it lives
        // until it is done.
        testing_support::runToEnd([](Task<> polling) -> Task<bool> {
            co_await std::move(polling);
            co_return true;
        }(tailer.pollNow()));
        clock->flush();
        return seen;
    }

    // Does for `stop()` and `dispose()` what `poll` does for a poll, so events published while
    // shutting down can be checked too.
    QStringList finish(Task<> task)
    {
        seen.clear();
        testing_support::runToEnd([](Task<> t) -> Task<bool> {
            co_await std::move(t);
            co_return true;
        }(std::move(task)));
        clock->flush();
        return seen;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    QTemporaryDir folder;
    Subscription listening;
    QStringList seen;
};

// Returns the line without a line break, so tests decide when it is complete. The text goes in
// unescaped, and the closing part is exactly five bytes, which the split-character case relies on.
const QByteArray textLine(const char* text)
{
    return QByteArray(
               R"({"type":"assistant","message":{"model":"m","content":[{"type":"text","text":")") +
           text + "\"}]}}";
}

TEST_F(CliSidechannelTailerTest, BytesWrittenPerPollGiveTheirEvents)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> writes;  // one write before each poll
        std::vector<QStringList> events; // what each poll publishes
    };
    const QByteArray e = "\xc3\xa9"; // é
    // For the split é, `chopped(5)` removes the closing part and the first write ends with byte
    // C3; the second brings A9, the closing part and CRLF. Decoding each read separately would
    // damage the character. The literal after `\xff` is split in two because a following `b` would
    // be read as another hex digit.
    const Case cases[] = {
        {"a line in two parts is parsed once its line break comes",
         {textLine("one").left(20), textLine("one").mid(20) + "\n"},
         {{}, {QStringLiteral(R"(text "one")")}}},
        {"é split between two polls arrives whole",
         {textLine("caf").chopped(5) + e.left(1), e.mid(1) + "\"}]}}\r\n"},
         {{}, {QStringLiteral("text \"café\"")}}},
        {"invalid UTF-8 becomes replacement characters",
         {textLine("a\xff"
                   "b") +
          "\n"},
         {{QStringLiteral("text \"a\uFFFDb\"")}}},
        {"a numeric text then a good line in one read",
         {QByteArray(R"({"type":"assistant","message":{"content":[{"type":"text","text":1}]}})") +
          "\n" + textLine("good") + "\n"},
         {{QStringLiteral(
               R"(raw (unexpected shape) "{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"text\",\"text\":1}]}}")"),
           QStringLiteral(R"(text "good")")}}},
        {"blank lines and nothing new give nothing", {"\n  \r\n", ""}, {{}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new file, because its tailer starts at offset 0 and would otherwise
        // read the previous row's lines.
        QFile::remove(transcript());
        auto tailer = follow();
        for (std::size_t i = 0; i < c.writes.size(); ++i) {
            append(c.writes[i]);
            EXPECT_EQ(poll(*tailer), c.events[i]) << "poll " << i;
        }
        EXPECT_EQ(finish(tailer->dispose()), QStringList());
    }
}

TEST_F(CliSidechannelTailerTest, StopParsesALastLineWithoutItsLineBreak)
{
    auto tailer = follow();
    append(textLine("end"));
    EXPECT_EQ(poll(*tailer), QStringList());
    // The poll holds the unfinished line back, since more of it could follow; stopping means
    // nothing more will, so the rest is parsed as a line.
    EXPECT_EQ(finish(tailer->stop()), QStringList{QStringLiteral(R"(text "end")")});
}

TEST_F(CliSidechannelTailerTest, AMissingTranscriptIsFollowedOnceItExists)
{
    auto tailer = follow();
    EXPECT_EQ(poll(*tailer), QStringList());
    append(textLine("late") + "\n");
    EXPECT_EQ(poll(*tailer), QStringList{QStringLiteral(R"(text "late")")});
}

TEST_F(CliSidechannelTailerTest, AResumedTranscriptSkipsItsOldLinesAndAShrunkOneWaits)
{
    append(textLine("old") + "\n");
    const qint64 length = fileLengthOrZero(transcript());
    auto tailer = follow(length);
    EXPECT_EQ(poll(*tailer), QStringList());
    append(textLine("new") + "\n");
    EXPECT_EQ(poll(*tailer), QStringList{QStringLiteral(R"(text "new")")});

    // Cut short and written again: nothing until it grows past the old offset.
    QFile::resize(transcript(), 0);
    append(textLine("x") + "\n");
    EXPECT_EQ(poll(*tailer), QStringList());
    // If a line with `old` takes 100 bytes, the tailer stands at 200 and the rewritten file at 98.
    // Adding 200 spaces carries it to 298, so reading resumes among blanks, which give no event,
    // and `past` is the next whole line. The `x` line lies before the offset and is never
    // published.
    append(QByteArray(2 * length, ' ') + "\n" + textLine("past") + "\n");
    EXPECT_EQ(poll(*tailer), QStringList{QStringLiteral(R"(text "past")")});
}

TEST_F(CliSidechannelTailerTest, AReplacedTranscriptIsReadFromTheSameOffset)
{
    auto tailer = follow();
    append(textLine("first") + "\n");
    EXPECT_EQ(poll(*tailer), QStringList{QStringLiteral(R"(text "first")")});
    const qint64 offset = fileLengthOrZero(transcript());
    const QString replacement = folder.filePath(QStringLiteral("new.jsonl"));
    QFile file(replacement);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The spaces and the line break fill exactly `offset` bytes, so `second` begins where the
    // tailer stopped reading.
    file.write(QByteArray(offset - 1, ' ') + "\n" + textLine("second") + "\n");
    file.close();
    // The rename puts a different file under the same name. A tailer that kept the old file open
    // would go on reading that one and never see `second`.
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(),
                       QFile::encodeName(transcript()).constData()),
              0);
    EXPECT_EQ(poll(*tailer), QStringList{QStringLiteral(R"(text "second")")});
}

TEST_F(CliSidechannelTailerTest, AnOverlongLineIsSkippedWithAWarningAndTheNextLineIsRead)
{
    CliSidechannelTailer::Options options;
    options.readBudget = 1 << 20;
    auto tailer = follow(0, options);
    // The middle line has 20 MiB, above the 16 MiB limit named in the warning. At a budget of 1
    // MiB a poll it spreads over about twenty polls, so thirty leave room for the line after it.
    // One warning is expected for the whole line, not one per poll.
    append(textLine("before") + "\n" + QByteArray(20 << 20, 'x') + "\n" + textLine("after") + "\n");
    QStringList all;
    for (int i = 0; i < 30; ++i)
        all << poll(*tailer);
    EXPECT_EQ(
        all,
        (QStringList{
            QStringLiteral(R"(text "before")"),
            QStringLiteral(R"(warning "A transcript line longer than 16777216 bytes was skipped")"),
            QStringLiteral(R"(text "after")")}));
}

TEST_F(CliSidechannelTailerTest, TicksPollEveryHundredMillisecondsWithoutOverlap)
{
    auto tailer = follow();
    tailer->start();
    // The second start must have no effect: the line has to arrive once, not once per timer.
    tailer->start();
    append(textLine("tick") + "\n");
    ASSERT_TRUE(testing_support::spinUntil([&] {
        clock->advanceMillis(100);
        return !seen.isEmpty();
    }));
    EXPECT_EQ(seen, QStringList{QStringLiteral(R"(text "tick")")});
    // `finish` empties `seen` before disposing, so the final check covers only what comes
    // afterwards. The 1000 ms that follow are ten polling intervals in which the new line must
    // stay unread.
    finish(tailer->dispose());
    append(textLine("after dispose") + "\n");
    clock->advanceMillis(1000);
    EXPECT_EQ(seen, QStringList());
}

} // namespace
} // namespace quorl
