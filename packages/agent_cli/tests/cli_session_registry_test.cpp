/*
 * Checks how the session registry is parsed, changed and saved, and how a transcript is replayed
 * into chat messages. The registry tests go from JSON text to values, then to a file in a
 * temporary workspace and back. The replay tests feed events straight to the reducer or read whole
 * transcript files, and compare a line-by-line text dump of the messages. Tests that touch files
 * share a fixture whose `finish` runs a task to its end and then flushes the fake clock.
 */
#include "agent_cli/cli_session_registry.h"
#include "agent_cli/cli_transcript_parser.h"
#include "agent_cli/cli_transcript_replay.h"

#include "agent_cli_test_support.h"
#include "base/json.h"
#include "engine/engine_context.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Both ids have a 4 at the start of their third group, which the id check at the end of the first
// test depends on.
const QString idA = QStringLiteral("5b0c7a3e-4f1d-4a56-9c1e-2f3a4b5c6d7e");
const QString idB = QStringLiteral("0f0e0d0c-0b0a-4999-8888-777766665555");

// Encodes the text as JSON, so quotes and line breaks come out escaped and each dumped item stays
// on a single line.
QString quotedText(const QString& text)
{
    return encodeJson(Value(text)).value();
}

// Writes one line per message and an indented line per block, in order, so a whole conversation
// can be compared as a string list. Optional parts appear only when set: a message without a model
// has no `model=`, and a finished block has no `streaming`. A block of a kind not handled here
// would add no line.
QStringList replayDump(const AgentMessageList& messages)
{
    QStringList lines;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const AgentChatMessage& m = messages[i];
        QString line =
            QStringLiteral("%1 %2 %3").arg(m.id, agentMessageRoleName(m.role), quotedText(m.text));
        if (m.agentModel)
            line += u" model=" + *m.agentModel;
        if (m.planProposal)
            line += u" plan=" + quotedText(m.planProposal->plan);
        lines << line;
        for (const AgentMessageBlock& block : m.blocks) {
            if (const auto* b = std::get_if<AgentTextBlock>(&block))
                lines << QStringLiteral("  text %1%2")
                             .arg(quotedText(b->text), b->streaming ? u" streaming" : u"");
            else if (const auto* b = std::get_if<AgentThinkingBlock>(&block))
                lines << QStringLiteral("  thinking %1%2")
                             .arg(quotedText(b->text), b->streaming ? u" streaming" : u"");
            else if (const auto* b = std::get_if<AgentToolUseBlock>(&block))
                lines << QStringLiteral("  tool %1 %2 %3 %4%5")
                             .arg(b->toolUseId, b->name, encodeJson(b->input).value(),
                                  agentToolStatusName(b->status),
                                  b->result ? u" result " + quotedText(b->result->content)
                                            : QString());
            else if (const auto* b = std::get_if<AgentToolResultBlock>(&block))
                lines << QStringLiteral("  result %1%2")
                             .arg(quotedText(b->content), b->isError ? u" error" : u"");
        }
    }
    return lines;
}

// `extra` goes in just before the closing brace, so it has to begin with a comma. Both arguments
// are given to one `arg` call, which keeps a percent sign in the id from being taken as a
// placeholder.
QString session(const QString& id, const char* extra = "")
{
    return QStringLiteral(
               R"({"id":"%1","title":"t","createdAt":"2026-01-01T10:00:00.000","updatedAt":"2026-01-01T10:00:00.000"%2})")
        .arg(id, QString::fromUtf8(extra));
}

// The text must be valid JSON, since `value()` is taken unconditionally; only the shape of the
// decoded value is under test.
SessionRegistry::Read read(const QString& json)
{
    return SessionRegistry::fromJson(decodeJson(json).value());
}

TEST(SessionRegistryTest, FilesOfTheWrongShapeReadAsEmpty)
{
    struct Case {
        const char* name;
        QString json;
        std::size_t sessions;
        std::optional<QString> active;
        int warnings;
    };
    // Two kinds of damage are told apart. A wrong type or a lacking required field empties the
    // whole registry without a warning, even when a good session stands beside it, as in the
    // `createdAt` row. Entries that aren't objects, or whose id is malformed, are dropped one by
    // one. In the row with bad ids, the active id and the first session each give a warning and
    // the second session survives: one session, no active id, two warnings.
    const Case cases[] = {
        {"a list root", QStringLiteral("[1]"), 0, {}, 0},
        {"a session without createdAt",
         QStringLiteral(
             R"({"sessions":[%1,{"id":"%2","title":"x","updatedAt":"2026-01-01T10:00:00"}]})")
             .arg(session(idA), idB),
         0,
         {},
         0},
        {"a title of the wrong type",
         QStringLiteral(
             R"({"sessions":[{"id":"%1","title":3,"createdAt":"2026-01-01T10:00:00","updatedAt":"2026-01-01T10:00:00"}]})")
             .arg(idA),
         0,
         {},
         0},
        {"sessions not a list", QStringLiteral(R"({"sessions":{}})"), 0, {}, 0},
        {"an active id of the wrong type", QStringLiteral(R"({"activeSessionId":7})"), 0, {}, 0},
        {"entries that are not objects are skipped; missing version and sessions default",
         QStringLiteral(R"({"activeSessionId":"%1","sessions":[1,"x",%2]})").arg(idA, session(idA)),
         1, idA, 0},
        {"ids that are not session ids are skipped with a warning",
         QStringLiteral(R"({"activeSessionId":"../../etc","sessions":[%1,%2]})")
             .arg(session(QStringLiteral("../../x")), session(idB)),
         1,
         {},
         2},
        {"a missing file's empty object", QStringLiteral("{}"), 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SessionRegistry::Read r = read(c.json);
        EXPECT_EQ(r.registry.sessions.size(), c.sessions);
        EXPECT_EQ(r.registry.activeSessionId, c.active);
        EXPECT_EQ(r.warnings.size(), c.warnings) << r.warnings.join(u'\n').toStdString();
        // None of the rows gives a version, so this also checks the default, including for rows
        // whose content was rejected.
        EXPECT_EQ(r.registry.version, 1);
    }
    // Upper-case hex digits are accepted. The next id differs from `idA` only in the first digit
    // of its third group, 1 in place of 4, and is refused for that.
    EXPECT_TRUE(isSessionIdText(idA.toUpper()));
    EXPECT_FALSE(isSessionIdText(QStringLiteral("5b0c7a3e-4f1d-1a56-9c1e-2f3a4b5c6d7e")));
}

TEST(SessionRegistryTest, ListsAreNewestFirstAndChangesMakeNewValues)
{
    SessionMeta a;
    a.id = idA;
    a.title = QStringLiteral("A");
    a.createdAt = a.updatedAt = QDateTime::fromSecsSinceEpoch(100);
    // `b` and `c` start as copies of `a`, so `c` shares its time of 100 and differs only in id and
    // archived state, while `b` is newer at 200.
    SessionMeta b = a;
    b.id = idB;
    b.updatedAt = QDateTime::fromSecsSinceEpoch(200);
    SessionMeta c = a;
    c.id = QStringLiteral("11111111-2222-4333-8444-555555555555");
    c.archived = true;
    const SessionRegistry registry =
        SessionRegistry{}.upsert(a).upsert(b).upsert(c).withActive(idA);
    // The archived `c` is left out, and `b` at 200 comes before `a` at 100 although `a` was
    // inserted first.
    ASSERT_EQ(registry.active().size(), 2u);
    EXPECT_EQ(registry.active()[0].id, idB);
    EXPECT_EQ(registry.archived().front().id, c.id);
    SessionMeta renamed = a;
    renamed.title = QStringLiteral("Renamed");
    const SessionRegistry next = registry.upsert(renamed);
    // `sessions` itself keeps insertion order and an upsert of a known id replaces the entry in
    // place, so `a` is still at index 0. The newest-first order belongs to `active()`, not to this
    // list.
    EXPECT_EQ(next.sessions[0].title, QStringLiteral("Renamed"));
    EXPECT_EQ(registry.sessions[0].title, QStringLiteral("A")) << "the old value is unchanged";
    const SessionRegistry removed = next.removeById(idA);
    EXPECT_EQ(removed.sessions.size(), 2u);
    // Removing the active session clears the active id, so it can't name an entry that no longer
    // exists. Removing another session, as in the next check, leaves it alone.
    EXPECT_EQ(removed.activeSessionId, std::nullopt);
    EXPECT_EQ(next.removeById(idB).activeSessionId, idA);
}

class SessionStoreTest : public ::testing::Test {
protected:
    // Runs the task first and flushes the clock before handing back the result. `value()` throws
    // if the task never produced one, so a stuck task fails the test at this point.
    template <class T> T finish(Task<T> task)
    {
        std::optional<T> result = testing_support::runToEnd(std::move(task));
        clock->flush();
        return std::move(result).value();
    }

    // The engine uses the clock and the scope uses the engine, so this order of declaration has to
    // stay.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    QTemporaryDir workspace;
};

TEST_F(SessionStoreTest, TheRegistryIsSavedWholeWithTwoSpacesAndReadBack)
{
    // A workspace without a registry file loads as an empty registry, not as a failure.
    EXPECT_TRUE(finish(SessionRegistryStore::load(workspace.path())).registry.sessions.empty());
    SessionMeta meta;
    meta.id = idA;
    meta.title = QStringLiteral("Fix the header");
    // Built from a plain date and time, so the expected text below has local time with
    // milliseconds and no zone suffix.
    meta.createdAt = meta.updatedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    meta.messageCount = 4;
    const SessionRegistry registry = SessionRegistry{}.upsert(meta).withActive(idA);
    ASSERT_TRUE(finish(SessionRegistryStore::saveNow(workspace.path(), registry)).has_value());
    QFile file(SessionRegistryStore::registryPath(workspace.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The comparison covers the exact bytes: key order, two-space indentation and no line break at
    // the end. `arg` fills both `%1` places with the same id, once as the active id and once in
    // the session.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral(R"({
  "version": 1,
  "activeSessionId": "%1",
  "sessions": [
    {
      "id": "%1",
      "title": "Fix the header",
      "titleOverridden": false,
      "createdAt": "2026-01-02T03:04:05.000",
      "updatedAt": "2026-01-02T03:04:05.000",
      "archived": false,
      "messageCount": 4
    }
  ]
})")
                                                     .arg(idA));
    const SessionRegistry::Read back = finish(SessionRegistryStore::load(workspace.path()));
    ASSERT_EQ(back.registry.sessions.size(), 1u);
    EXPECT_EQ(back.registry.sessions[0].messageCount, 4);
    EXPECT_EQ(back.registry.activeSessionId, idA);
    // `QDir::Hidden` matters here: without it a leftover temporary file whose name starts with a
    // dot would not be counted.
    EXPECT_TRUE(QDir(workspace.path() + QStringLiteral("/.quorl/claude-session"))
                    .entryList(QDir::Files | QDir::Hidden)
                    .size() == 1)
        << "no temporary file left";
}

TEST_F(SessionStoreTest, ASaveThroughALinkOutOfTheProjectFails)
{
    QTemporaryDir elsewhere;
    // The link takes the place of the `.quorl` folder itself, so a save that followed it would
    // write into `elsewhere`. The save has to fail and leave that folder empty.
    ASSERT_TRUE(QFile::link(elsewhere.path(), workspace.filePath(QStringLiteral(".quorl"))));
    EXPECT_FALSE(
        finish(SessionRegistryStore::saveNow(workspace.path(), SessionRegistry{})).has_value());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

// Names the element type so that a braced list of different event structs converts to one vector.
// The list is copied into the vector, which outlives the call's temporaries.
std::vector<CliTranscriptEvent> events(std::initializer_list<CliTranscriptEvent> list)
{
    return list;
}

// One stream covers the reducer's special cases. The map in the second argument links subagent
// `a1` to tool call `bg`, which is how a finished subagent finds the tool block it belongs to.
TEST(TranscriptReplayTest, EventsReduceToTheConversation)
{
    const AgentMessageList messages = reduceReplay(
        events(
            {CliToolResultEvent{QStringLiteral("early"), QStringLiteral("ignored"), false, {}, {}},
             CliUserMessageEvent{QStringLiteral("Hello")}, CliThinkingStartEvent{},
             CliThinkingDeltaEvent{QStringLiteral("hm")}, CliTextDeltaEvent{QStringLiteral("One.")},
             CliTextDeltaEvent{QStringLiteral("Two.")},
             CliToolUseEvent{QStringLiteral("t1"), QStringLiteral("Read"),
                             Value(QStringLiteral("x"))},
             CliToolResultEvent{QStringLiteral("t1"), QStringLiteral("ok"), false, {}, {}},
             CliToolResultEvent{QStringLiteral("t9"), QStringLiteral("stray"), true, {}, {}},
             CliToolUseEvent{QStringLiteral("bg"), QStringLiteral("Task"), Value::map()},
             CliToolResultEvent{QStringLiteral("bg"),
                                QStringLiteral("Async agent launched successfully"),
                                false,
                                {},
                                {}},
             CliToolUseEvent{QStringLiteral("bg2"), QStringLiteral("Task"), Value::map()},
             CliToolResultEvent{QStringLiteral("bg2"),
                                QStringLiteral("Async agent launched successfully"),
                                false,
                                {},
                                {}},
             CliUsageEvent{Value(), QStringLiteral("end_turn"), QStringLiteral("opus")},
             CliLocalCommandEvent{QStringLiteral("/compact"), {}, QStringLiteral("Compacted")},
             CliPlanExitedEvent{QStringLiteral("# Plan"), QStringLiteral("p")},
             CliSubagentFinishedEvent{QStringLiteral("a1"), true},
             CliTextDeltaEvent{QStringLiteral("Open at the end")}}),
        {{QStringLiteral("a1"), QStringLiteral("bg")}});
    // The result that arrives before any message is dropped, while the stray `t9` result inside an
    // open agent message becomes a block of its own. Two text deltas make two blocks, joined by a
    // blank line in the message text. The launch notice doesn't finish a background tool: `bg`
    // turns to error through the finish event for `a1`, and `bg2`, which has none, stays running.
    // The usage event supplies the model; the last message has no usage event, yet is kept,
    // without a model.
    EXPECT_EQ(
        replayDump(messages),
        (QStringList{
            QStringLiteral(R"(replay_1 user "Hello")"), QStringLiteral(R"(  text "Hello")"),
            QStringLiteral(R"(replay_3 agent "One.\n\nTwo." model=opus)"),
            QStringLiteral(R"(  thinking "hm")"), QStringLiteral(R"(  text "One.")"),
            QStringLiteral(R"(  text "Two.")"),
            QStringLiteral(R"(  tool t1 Read {"value":"x"} success result "ok")"),
            QStringLiteral(R"(  result "stray" error)"),
            QStringLiteral(R"(  tool bg Task {} error result "Async agent launched successfully")"),
            QStringLiteral(
                R"(  tool bg2 Task {} running result "Async agent launched successfully")"),
            QStringLiteral(R"(replay_14 system "/compact — Compacted")"),
            QStringLiteral(R"(replay_15 agent "" plan="# Plan")"),
            QStringLiteral(R"(replay_16 agent "Open at the end")"),
            QStringLiteral(R"(  text "Open at the end")")}));
}

// Reuses the store fixture for its workspace and `finish`; the separate name only groups the
// tests.
class TranscriptReplayFileTest : public SessionStoreTest {};

TEST_F(TranscriptReplayFileTest, ThePinnedCliTranscriptReplaysAsAGolden)
{
    // `RECORDED_SCREENS` must be a string literal macro, since it is joined to the path at compile
    // time.
    const Result<AgentMessageList> messages =
        finish(replayTranscript(QStringLiteral(RECORDED_SCREENS "/2.1.358/transcript.jsonl")));
    ASSERT_TRUE(messages.has_value()) << messages.error().message.toStdString();
    // The tool call, its result and the closing text end up in one agent message, with the result
    // stored on the tool block instead of as a separate user message.
    EXPECT_EQ(
        replayDump(*messages),
        (QStringList{
            QStringLiteral(R"(replay_1 user "What is in project.json?")"),
            QStringLiteral(R"(  text "What is in project.json?")"),
            QStringLiteral(R"(replay_3 agent "The file is empty." model=claude-opus-5-6)"),
            QStringLiteral(
                R"(  tool toolu_fake Read {"file_path":"/work/fixture-project/project.json"} success result "1\t{}")"),
            QStringLiteral(R"(  text "The file is empty.")")}));
}

TEST_F(TranscriptReplayFileTest, ALongTranscriptReplaysOnAWorkerAndSubagentsFinishFromTheirFiles)
{
    QFile fixture(QStringLiteral(RECORDED_SCREENS "/2.1.358/transcript.jsonl"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray once = fixture.readAll();
    const QString path = workspace.filePath(QStringLiteral("s.jsonl"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The integer division rounds down, so two more copies put the file above the limit for
    // certain. With a limit of 1000 bytes and a fixture of 300, that is 3 + 2 = 5 copies, or 1500
    // bytes.
    const int copies = int(kReplayOnWorkerBytes / once.size()) + 2;
    for (int i = 0; i < copies; ++i)
        file.write(once);
    // The added lines start a background task, answer it with the launch notice and later report
    // agent `a7` as completed. The notification names only the agent, not the tool call.
    file.write(
        R"({"type":"assistant","message":{"model":"m","content":[{"type":"tool_use","id":"toolu_task","name":"Task","input":{}}]}})"
        "\n"
        R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"toolu_task","content":"Async agent launched successfully"}]}})"
        "\n"
        R"({"type":"user","message":{"content":"<task-notification><task-id>a7</task-id><status>completed</status></task-notification>"}})"
        "\n");
    file.close();
    // The side folder is the transcript's name without its suffix, so `s.jsonl` goes with `s/`.
    // The meta file inside ties `a7` to `toolu_task`, the link that the notification lacks.
    ASSERT_TRUE(QDir().mkpath(workspace.filePath(QStringLiteral("s/subagents"))));
    QFile meta(workspace.filePath(QStringLiteral("s/subagents/agent-a7.meta.json")));
    ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
    meta.write(R"({"agentType":"x","toolUseId":"toolu_task"})");
    meta.close();

    const Result<AgentMessageList> messages = finish(replayTranscript(path));
    ASSERT_TRUE(messages.has_value());
    // Each copy replays as a user and an agent message, and the added lines give one more agent
    // message because the notification is not shown as user text. Five copies would give 11.
    EXPECT_EQ(messages->size(), std::size_t(copies * 2 + 1));
    // The tool ends as success although its result is still the launch notice: the status comes
    // from the notification, matched through the meta file.
    EXPECT_EQ(
        replayDump(*messages).back(),
        QStringLiteral(
            R"(  tool toolu_task Task {} success result "Async agent launched successfully")"));

    // A transcript that doesn't exist gives an error, unlike a registry, which loads as empty.
    EXPECT_FALSE(
        finish(replayTranscript(workspace.filePath(QStringLiteral("missing.jsonl")))).has_value());
}

} // namespace
} // namespace quorl
