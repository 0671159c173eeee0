/*
 * Drives the subagent watcher against a real temporary folder and a fake clock, and compares the
 * lists it publishes with rows spelled out as text. The fixture writes the `agent-<id>.meta.json`
 * and `agent-<id>.jsonl` files, watch() subscribes and starts a watcher, and poll() runs one pass
 * and answers just what that pass published. An id whose file is there before the start never gets
 * a row, so a test that wants one must write its files after watch(). The last tests cover the
 * static tool-use lookup, the ticks, and the helpers that build transcript paths.
 */
#include "agent_cli/cli_subagent_watcher.h"

#include "agent_cli/cli_subagent_folder_reader.h"
#include "agent_cli/cli_transcript_paths.h"

#include "agent_cli_test_support.h"
#include "engine/engine_context.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The flush comes after the task, so work the task left on the fake clock is done before the
// caller checks anything. A task that gave no result makes value() throw, which fails the test.
template <class T> T finish(FakeClock& clock, Task<T> task)
{
    std::optional<T> result = testing_support::runToEnd(std::move(task));
    clock.flush();
    return std::move(result).value();
}

// A Task<> has no value that finish() could keep in its std::optional, so this wraps it in one
// that answers true once the await has returned.
Task<bool> done(Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// A row as the chat's debug state shows it, with the start and tokens.
QString row(const AgentSubagentStatus& s)
{
    // An absent tool, an empty tool-use id and an absent start all print as a dash. Qt::ISODate
    // leaves out the milliseconds, so a start of 10:00:00.000Z reads 10:00:00Z.
    return QStringLiteral("%1 %2 \"%3\" last=%4 tokens=%5 tool=%6 started=%7")
        .arg(s.id, s.type, s.description, s.lastTool.value_or(QStringLiteral("-")))
        .arg(s.outputTokens)
        .arg(s.toolUseId.isEmpty() ? QStringLiteral("-") : s.toolUseId,
             s.startedAt ? s.startedAt->toUTC().toString(Qt::ISODate) : QStringLiteral("-"));
}

QStringList rows(const std::vector<AgentSubagentStatus>& list)
{
    QStringList out;
    for (const AgentSubagentStatus& s : list)
        out << row(s);
    return out;
}

class CliSubagentWatcherTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without its
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        folder = home.filePath(QStringLiteral("subagents"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    // Appending is the default, so repeated writes grow a transcript the way a running CLI does.
    // The QFile closes at the end of the call, which puts the bytes on disk before the next poll
    // reads them.
    void write(const QString& name, const QByteArray& bytes,
               QIODevice::OpenMode mode = QIODevice::Append)
    {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(mode | QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Truncates, because a second object appended to the same file would no longer be one JSON
    // document.
    void meta(const QString& id, const QByteArray& json)
    {
        write(QStringLiteral("agent-") + id + QStringLiteral(".meta.json"), json,
              QIODevice::Truncate);
    }

    void line(const QString& id, const QByteArray& json)
    {
        write(QStringLiteral("agent-") + id + QStringLiteral(".jsonl"), json + '\n');
    }

    // The listener is attached before start(), so a list published during the start is recorded
    // too. The start has ended when this returns, so whatever a test writes from then on counts as
    // new.
    std::unique_ptr<CliSubagentWatcher> watch()
    {
        auto watcher = std::make_unique<CliSubagentWatcher>(folder);
        listening = watcher->changes().listen([this](const std::vector<AgentSubagentStatus>& list) {
            published.push_back(rows(list));
        });
        EXPECT_TRUE(finish(*clock, done(watcher->start())));
        return watcher;
    }

    // One poll; answers the lists it published.
    std::vector<QStringList> poll(CliSubagentWatcher& watcher)
    {
        // Cleared first so that the answer belongs to this pass alone. An empty vector means
        // nothing was published, which is not the same as one published list without rows.
        published.clear();
        EXPECT_TRUE(finish(*clock, done(watcher.pollNow())));
        return published;
    }

    // Shared with the engine, so a test that advances or flushes this clock moves the one the
    // engine was given. The order of the fields matters: the engine needs the clock, and the scope
    // needs the engine for as long as it lives.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    QTemporaryDir home;
    QString folder;
    Subscription listening;
    std::vector<QStringList> published;
};

TEST_F(CliSubagentWatcherTest, AMetaFileAfterTheTranscriptGivesTheRealTypeLater)
{
    auto watcher = watch();
    line(QStringLiteral("a1"),
         R"({"timestamp":"2026-01-01T10:00:00.000Z","message":{"content":[]}})");
    EXPECT_EQ(poll(*watcher),
              (std::vector<QStringList>{{QStringLiteral(
                  "a1 agent \"\" last=- tokens=0 tool=- started=2026-01-01T10:00:00Z")}}));
    meta(QStringLiteral("a1"),
         R"({"agentType":"Explore","description":"Find the header","toolUseId":"toolu_1"})");
    EXPECT_EQ(poll(*watcher),
              (std::vector<QStringList>{{QStringLiteral("a1 Explore \"Find the header\" last=- "
                                                        "tokens=0 tool=toolu_1 "
                                                        "started=2026-01-01T10:00:00Z")}}));
    EXPECT_EQ(poll(*watcher), std::vector<QStringList>()) << "nothing new, nothing published";
}

// Traces the sum: 120 from the first line, nothing from the zero, the broken line or the string
// "12", then 30.9 cut to 30, which makes 150. Reading the file from its beginning again would
// count the 120 twice and give 270.
TEST_F(CliSubagentWatcherTest, ToolsAndTokensAccumulateFromAppendedLinesOnly)
{
    auto watcher = watch();
    meta(QStringLiteral("b"), R"({"agentType":"general-purpose","description":"d"})");
    line(
        QStringLiteral("b"),
        R"({"message":{"content":[{"type":"tool_use","name":"Grep"}],"usage":{"output_tokens":120}}})");
    line(QStringLiteral("b"), R"({"message":{"usage":{"output_tokens":0}}})");
    line(QStringLiteral("b"), "not json");
    line(QStringLiteral("b"), R"({"message":{"usage":{"output_tokens":"12"}}})");
    EXPECT_EQ(poll(*watcher).back(),
              QStringList{
                  QStringLiteral("b general-purpose \"d\" last=Grep tokens=120 tool=- started=-")});
    line(QStringLiteral("b"), R"({"message":{"usage":{"output_tokens":0}}})");
    EXPECT_EQ(poll(*watcher), std::vector<QStringList>()) << "0 tokens change nothing";
    // The text block after the tool use does not displace "Read" as the last tool.
    line(
        QStringLiteral("b"),
        R"({"message":{"content":[{"type":"tool_use","name":"Read"},{"type":"text","text":"x"}],"usage":{"output_tokens":30.9}}})");
    EXPECT_EQ(poll(*watcher).back(),
              QStringList{
                  QStringLiteral("b general-purpose \"d\" last=Read tokens=150 tool=- started=-")});
}

// "zeta" starts four seconds before "alpha" and so comes first, against the order of the ids.
TEST_F(CliSubagentWatcherTest, RowsAreOrderedByStartTimeElseById)
{
    auto watcher = watch();
    line(QStringLiteral("zeta"), R"({"timestamp":"2026-01-01T10:00:05Z"})");
    line(QStringLiteral("alpha"), R"({"timestamp":"2026-01-01T10:00:09Z"})");
    poll(*watcher);
    EXPECT_EQ(rows(watcher->current()),
              (QStringList{QStringLiteral("zeta agent \"\" last=- tokens=0 tool=- "
                                          "started=2026-01-01T10:00:05Z"),
                           QStringLiteral("alpha agent \"\" last=- tokens=0 tool=- "
                                          "started=2026-01-01T10:00:09Z")}));

    // The second watcher starts on an emptied folder. Its two rows have no start time, and m2 is
    // written before m1, so only sorting by id gives the expected order.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    auto other = std::make_unique<CliSubagentWatcher>(folder);
    EXPECT_TRUE(finish(*clock, done(other->start())));
    meta(QStringLiteral("m2"), R"({"agentType":"Plan"})");
    meta(QStringLiteral("m1"), R"({"agentType":"Plan"})");
    EXPECT_TRUE(finish(*clock, done(other->pollNow())));
    EXPECT_EQ(rows(other->current()),
              (QStringList{QStringLiteral("m1 Plan \"\" last=- tokens=0 tool=- started=-"),
                           QStringLiteral("m2 Plan \"\" last=- tokens=0 tool=- started=-")}));
}

// "old" has a transcript before the start, so even a line appended later does not bring it into
// the list.
TEST_F(CliSubagentWatcherTest, FinishedAndEarlierSubagentsNeverShow)
{
    line(QStringLiteral("old"), R"({"timestamp":"2026-01-01T09:00:00Z"})");
    auto watcher = watch();
    line(QStringLiteral("old"), R"({"message":{"usage":{"output_tokens":5}}})");
    line(QStringLiteral("new"), R"({"message":{"usage":{"output_tokens":5}}})");
    EXPECT_EQ(poll(*watcher).back(),
              QStringList{QStringLiteral("new agent \"\" last=- tokens=5 tool=- started=-")});

    published.clear();
    // Three calls publish twice: the first removes the row, the second repeats a known id, and the
    // third adds an unknown id to the finished set and publishes although the list stays empty.
    watcher->markFinished(QStringLiteral("new"));
    watcher->markFinished(QStringLiteral("new"));
    watcher->markFinished(QStringLiteral("never-seen"));
    clock->flush();
    EXPECT_EQ(published, (std::vector<QStringList>{{}, {}})) << "once per id new to the set";
    // Being finished outlasts new output, also for "never-seen", whose first file appears only
    // now.
    line(QStringLiteral("new"), R"({"message":{"usage":{"output_tokens":5}}})");
    line(QStringLiteral("never-seen"), R"({"message":{"usage":{"output_tokens":5}}})");
    EXPECT_EQ(poll(*watcher), std::vector<QStringList>());
    EXPECT_TRUE(watcher->current().empty());
}

TEST_F(CliSubagentWatcherTest, OddNamesAndAMissingFolderAreLeftAlone)
{
    // With the folder gone, the start and the first poll must still end normally and publish
    // nothing.
    QDir(folder).removeRecursively();
    auto watcher = watch();
    EXPECT_EQ(poll(*watcher), std::vector<QStringList>());
    // mkpath also brings the folder itself back, which write() does not do. This directory, the
    // empty id, the foreign name and the extra suffix give no row; an id with a space and a
    // backslash is kept as it is.
    QDir().mkpath(folder + QStringLiteral("/agent-dir.jsonl"));
    write(QStringLiteral("agent-.jsonl"), "{}\n");
    write(QStringLiteral("notes.txt"), "x");
    write(QStringLiteral("agent-x.meta.json.bak"), "{}");
    write(QStringLiteral("agent-sp ace\\b.jsonl"), R"({"message":{"usage":{"output_tokens":1}}})"
                                                   "\n");
    // Valid JSON that is not an object still gives a row, with the default type.
    meta(QStringLiteral("bad"), "[1,2]");
    EXPECT_EQ(
        poll(*watcher).back(),
        (QStringList{QStringLiteral("bad agent \"\" last=- tokens=0 tool=- started=-"),
                     QStringLiteral("sp ace\\b agent \"\" last=- tokens=1 tool=- started=-")}));
    EXPECT_EQ(subagentIdOfFileName(u"agent-a.meta.json"), QStringLiteral("a"));
    EXPECT_EQ(subagentIdOfFileName(u"agent-a.jsonl"), QStringLiteral("a"));
    EXPECT_EQ(subagentIdOfFileName(u"agent-.meta.json"), std::nullopt);
    EXPECT_EQ(subagentIdOfFileName(u"Agent-a.jsonl"), std::nullopt);
}

TEST_F(CliSubagentWatcherTest, AThousandFilesAndTheTrackLimit)
{
    for (int i = 0; i < 1000; ++i)
        write(QStringLiteral("agent-pre%1.jsonl").arg(i), "{}\n");
    auto watcher = watch();
    EXPECT_EQ(poll(*watcher), std::vector<QStringList>()) << "all were there before the start";
    // Ten ids more than the limit arrive in one pass, and the list must stop at exactly
    // kMaxTracked.
    for (int i = 0; i < CliSubagentWatcher::kMaxTracked + 10; ++i)
        meta(QStringLiteral("n%1").arg(i, 4, 10, QLatin1Char('0')), R"({"agentType":"t"})");
    poll(*watcher);
    EXPECT_EQ(watcher->current().size(), std::size_t(CliSubagentWatcher::kMaxTracked));
}

// The lookup is static and reads the meta file without a watcher. A number as the id, a missing
// file and an id containing a path separator all answer nullopt.
TEST_F(CliSubagentWatcherTest, TheToolUseIdOfAFinishedSubagent)
{
    meta(QStringLiteral("t1"), R"({"agentType":"x","toolUseId":"toolu_9"})");
    meta(QStringLiteral("t2"), R"({"agentType":"x","toolUseId":7})");
    EXPECT_EQ(finish(*clock, CliSubagentWatcher::toolUseIdIn(folder, QStringLiteral("t1"))),
              QStringLiteral("toolu_9"));
    EXPECT_EQ(finish(*clock, CliSubagentWatcher::toolUseIdIn(folder, QStringLiteral("t2"))),
              std::nullopt);
    EXPECT_EQ(finish(*clock, CliSubagentWatcher::toolUseIdIn(folder, QStringLiteral("none"))),
              std::nullopt);
    EXPECT_EQ(finish(*clock, CliSubagentWatcher::toolUseIdIn(folder, QStringLiteral("../t1"))),
              std::nullopt);
}

TEST_F(CliSubagentWatcherTest, TicksPollEveryHalfSecond)
{
    auto watcher = watch();
    published.clear();
    line(QStringLiteral("tick"), "{}");
    // Each try moves the clock by 500 ms until a tick has published; the test never calls
    // pollNow() itself.
    ASSERT_TRUE(testing_support::spinUntil([&] {
        clock->advanceMillis(500);
        return !published.empty();
    }));
    EXPECT_EQ(published.back(),
              QStringList{QStringLiteral("tick agent \"\" last=- tokens=0 tool=- started=-")});
    // Awaited while the clock and the engine still exist.
    EXPECT_TRUE(finish(*clock, done(watcher->dispose())));
}

// Letters keep their case and each other character becomes one hyphen, so "_é." turns into three.
// The session's transcript lies in the project folder, and its subagents in a folder named after
// the session beside it.
TEST(CliTranscriptPathsTest, TheProjectKeyReplacesEveryOtherCharacter)
{
    EXPECT_EQ(cliProjectKey(QStringLiteral("/no/such/My app_é.x")),
              QStringLiteral("-no-such-My-app---x"));
    EXPECT_EQ(cliTranscriptPath(QStringLiteral("/h/.claude"), QStringLiteral("/no/p"),
                                QStringLiteral("s1")),
              QStringLiteral("/h/.claude/projects/-no-p/s1.jsonl"));
    EXPECT_EQ(cliSubagentFolder(QStringLiteral("/h/.claude"), QStringLiteral("/no/p"),
                                QStringLiteral("s1")),
              QStringLiteral("/h/.claude/projects/-no-p/s1/subagents"));
}

} // namespace
} // namespace quorl
