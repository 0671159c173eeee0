/*
 * Tests the chat session log, a text file with one JSON record per line, together with the folder
 * that holds the sessions and the note of which one is active. Files are made in a temporary
 * folder, either through the log's own append calls or by writing raw lines, which allows damaged
 * and unusual records. Loading such a file yields two views that the tests compare: the history
 * meant for the model and the messages meant for the chat window. Peeking gives only a summary and
 * is stricter than loading, as it needs a meta record.
 */
#include "agent_api/session_log.h"

#include "base/json.h"
#include "base/value_map.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace quorl {
namespace {

// A fixed load time, because the message records used here carry no time of their own and a loaded
// message takes this one.
const QDateTime kLoadedAt = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

class SessionLogTest : public ::testing::Test {
protected:
    QString file(const QString& id = u"ds_abc"_qs) const
    {
        return sessionFile(m_dir.path(), id);
    }
    // Replaces the whole file of that id, so a test can call it again with other content. The
    // folder is created first because QFile does not create missing folders.
    void writeLines(const QStringList& lines, const QString& id = u"ds_abc"_qs)
    {
        QDir().mkpath(sessionsFolder(m_dir.path()));
        QFile out(file(id));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(lines.join(u'\n').toUtf8() + '\n');
    }
    // Dropping empty parts removes the piece after the final line break, so the result has one
    // entry per record.
    QStringList fileLines() const
    {
        QFile in(file());
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return QString::fromUtf8(in.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QTemporaryDir m_dir;
};

// Serves both as input and as the exact first line that a newly created log must write, so its key
// order and the null title matter.
const QString kMeta = uR"({"v":1,"type":"meta","id":"ds_abc","model":"m","created":"c","title":null})"_qs;

// Compares the raw text, which pins down the order of keys and shows that absent values are left
// out and not written as null: the first assistant record has no content, the last no reasoning
// and no tool calls.
TEST_F(SessionLogTest, WritesRecordsWithTheirKeysInOrder)
{
    Result<SessionLog> log = SessionLog::create(file(), u"ds_abc"_qs, u"m"_qs, u"c"_qs);
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->appendMessage(UserMessage{u"hi"_qs}, {u"/tmp/a.png"_qs}));
    ASSERT_TRUE(log->appendMessage(
        AssistantMessage{std::nullopt, u"why"_qs, {ApiToolCall{u"c1"_qs, u"read_file"_qs, u"{}"_qs}}}));
    ASSERT_TRUE(log->appendMessage(ToolMessage{u"c1"_qs, u"text"_qs}));
    ASSERT_TRUE(log->appendMessage(AssistantMessage{u"done"_qs, std::nullopt, {}}));
    // A new title adds a second meta record at the end and leaves the first line as it was.
    ASSERT_TRUE(log->setTitle(u"Title"_qs));
    EXPECT_EQ(fileLines(),
              (QStringList{
                  kMeta,
                  uR"({"v":1,"type":"msg","role":"user","content":"hi","attachments":["/tmp/a.png"]})"_qs,
                  uR"({"v":1,"type":"msg","role":"assistant","reasoning":"why","toolCalls":[{"id":"c1","name":"read_file","args":"{}"}]})"_qs,
                  uR"({"v":1,"type":"msg","role":"tool","toolCallId":"c1","content":"text"})"_qs,
                  uR"({"v":1,"type":"msg","role":"assistant","content":"done"})"_qs,
                  uR"({"v":1,"type":"meta","id":"ds_abc","model":"m","created":"c","title":"Title"})"_qs}));
    // Four messages; the two meta records do not count.
    EXPECT_EQ(log->history().size(), 4u);
}

TEST_F(SessionLogTest, LoadAppendLoadGivesTheSameHistory)
{
    Result<SessionLog> created = SessionLog::create(file(), u"ds_abc"_qs, u"m"_qs, u"c"_qs);
    ASSERT_TRUE(created);
    ASSERT_TRUE(created->appendMessage(UserMessage{u"one"_qs}));
    ASSERT_TRUE(created->appendMessage(AssistantMessage{u"two"_qs, u"r"_qs, {}}));
    std::optional<SessionLog> loaded = SessionLog::load(file(), kLoadedAt);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->appendMessage(UserMessage{u"three"_qs}));
    std::optional<SessionLog> again = SessionLog::load(file(), kLoadedAt);
    ASSERT_TRUE(again);
    // Comparing the encoded wire form covers whatever would be sent to the model, without
    // comparing message types field by field. The size check below rules out two histories that
    // are equal but too short.
    EXPECT_EQ(encodeJson(Value::list(historyToWire(again->history()))).value(),
              encodeJson(Value::list(historyToWire(loaded->history()))).value());
    EXPECT_EQ(again->history().size(), 3u);
}

TEST_F(SessionLogTest, SkipsBrokenLinesAndUnknownRecords)
{
    // Each line after the second is bad in its own way: no JSON, an unknown type, an unknown role,
    // an assistant with nothing to say, a list instead of an object, and a record that breaks off
    // inside its string.
    writeLines({kMeta,
                uR"({"v":1,"type":"msg","role":"user","content":"kept"})"_qs,
                u"not json"_qs,
                uR"({"v":1,"type":"other","role":"user","content":"ignored"})"_qs,
                uR"({"v":1,"type":"msg","role":"robot","content":"dropped"})"_qs,
                uR"({"v":1,"type":"msg","role":"assistant"})"_qs,
                uR"([1,2])"_qs,
                uR"({"v":1,"type":"msg","role":"assistant","content":"cut sh)"_qs});
    std::optional<SessionLog> log = SessionLog::load(file(), kLoadedAt);
    ASSERT_TRUE(log);
    ASSERT_EQ(log->history().size(), 1u);
    EXPECT_EQ(std::get<UserMessage>(log->history()[0]).content, u"kept");
    // The three counts differ because the rules do. The model history keeps one message, the chat
    // view two, and peek counts the three lines that parse as records of type "msg", whatever
    // their role or content.
    EXPECT_EQ(log->uiMessages().size(), 2u);
    EXPECT_EQ(SessionLog::peek(file())->messageCount, 3);
}

TEST_F(SessionLogTest, TheLastMetaRecordWinsAndWithoutOneTheNameIsTheId)
{
    writeLines({kMeta, uR"({"v":1,"type":"meta","id":"ds_abc","model":"m","created":"c","updated":"u","title":"Later"})"_qs});
    std::optional<SessionLog> log = SessionLog::load(file(), kLoadedAt);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->meta().title, u"Later");
    EXPECT_EQ(log->meta().updated, u"u");

    // Loading works without a meta record and takes the id from the file name, while peek returns
    // nothing for the same file.
    writeLines({uR"({"v":1,"type":"msg","role":"user","content":"x"})"_qs}, u"ds_nometa"_qs);
    std::optional<SessionLog> bare = SessionLog::load(file(u"ds_nometa"_qs), kLoadedAt);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->meta().id, u"ds_nometa");
    EXPECT_EQ(bare->meta().title, std::nullopt);
    EXPECT_FALSE(SessionLog::peek(file(u"ds_nometa"_qs)));
    EXPECT_FALSE(SessionLog::load(file(u"ds_missing"_qs), kLoadedAt));
}

TEST_F(SessionLogTest, ChatMessagesHideTheEditorContextAndPairToolResults)
{
    // Covers a hidden context block, a tool call whose arguments are a list, and a result whose
    // call id, c9, matches no call.
    writeLines(
        {kMeta,
         uR"({"v":1,"type":"msg","role":"user","content":"Fix it\n\n⟦editor-context⟧\n- file","attachments":["/a.png"]})"_qs,
         uR"({"v":1,"type":"msg","role":"assistant","reasoning":"think","toolCalls":[{"id":"c1","name":"read_file","args":"{\"path\":\"a\"}"},{"id":"c2","name":"quorl_lens","args":"[1]"}]})"_qs,
         uR"({"v":1,"type":"msg","role":"tool","toolCallId":"c1","content":"one"})"_qs,
         uR"({"v":1,"type":"msg","role":"tool","toolCallId":"c2","content":"two"})"_qs,
         uR"({"v":1,"type":"msg","role":"tool","toolCallId":"c9","content":"orphan"})"_qs});
    std::optional<SessionLog> log = SessionLog::load(file(), kLoadedAt);
    ASSERT_TRUE(log);
    const AgentMessageList& ui = log->uiMessages();
    // Tool records do not become messages of their own: their text is attached to the matching
    // call, and the one without a call shows up nowhere.
    ASSERT_EQ(ui.size(), 2u);
    EXPECT_EQ(ui[0].id, u"r0");
    EXPECT_EQ(ui[0].text, u"Fix it");
    ASSERT_EQ(ui[0].attachments.size(), 1u);
    EXPECT_EQ(ui[0].attachments[0].path, u"/a.png");
    EXPECT_EQ(ui[0].timestamp, kLoadedAt);
    const AgentChatMessage& reply = ui[1];
    EXPECT_EQ(reply.id, u"r1");
    EXPECT_EQ(reply.role, AgentMessageRole::agent);
    // One thinking block, then the two tool calls in the order they were recorded.
    ASSERT_EQ(reply.blocks.size(), 3u);
    EXPECT_EQ(std::get<AgentThinkingBlock>(reply.blocks[0]).id, u"r1-t");
    for (int i : {1, 2}) {
        const auto& use = std::get<AgentToolUseBlock>(reply.blocks[std::size_t(i)]);
        EXPECT_EQ(use.status, AgentToolStatus::success);
        ASSERT_TRUE(use.result);
        EXPECT_EQ(use.result->id, u"res-"_qs + use.toolUseId);
        EXPECT_TRUE(use.input.isMap());
    }
    EXPECT_EQ(std::get<AgentToolUseBlock>(reply.blocks[1]).result->content, u"one");
    // The arguments `[1]` are no map, so the chat view gets an empty one.
    EXPECT_EQ(std::get<AgentToolUseBlock>(reply.blocks[2]).input.toMap()->size(), 0u);
    // The model keeps what the person typed and the context it was sent.
    EXPECT_TRUE(std::get<UserMessage>(log->history()[0]).content.contains(u"- file"_qs));
}

TEST_F(SessionLogTest, PeekCountsMessagesAndCutsThePreview)
{
    writeLines({kMeta,
                u"{\"v\":1,\"type\":\"msg\",\"role\":\"user\",\"content\":\""_qs +
                    QString(100, u'a') + u"\"}"_qs,
                uR"({"v":1,"type":"msg","role":"assistant","content":"b"})"_qs,
                uR"({"v":1,"type":"msg","role":"user","content":"second"})"_qs});
    const std::optional<SessionLog::Summary> summary = SessionLog::peek(file());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->messageCount, 3);
    // The preview comes from the first user message, not from "second", and 100 characters are cut
    // to 80 plus an ellipsis.
    EXPECT_EQ(summary->preview, QString(80, u'a') + u"…"_qs);
    EXPECT_EQ(summary->meta.id, u"ds_abc");
}

TEST_F(SessionLogTest, ActiveFileNamesOnlyWellFormedIds)
{
    EXPECT_FALSE(readActiveSession(m_dir.path()));
    // This call also creates the sessions folder, which the loop below needs when it opens the
    // file directly.
    writeActiveSession(m_dir.path(), u"ds_k3j2"_qs);
    EXPECT_EQ(readActiveSession(m_dir.path()), u"ds_k3j2");
    // Written past the normal function to show that reading checks the id again. Path parts, dots
    // and capitals are refused, so the content of this file cannot point outside the folder.
    for (const QString& bad : {u"../../etc/passwd"_qs, u"ds_../x"_qs, u""_qs, u"DS_ABC"_qs}) {
        QFile active(sessionsFolder(m_dir.path()) + u"/active"_qs);
        ASSERT_TRUE(active.open(QIODevice::WriteOnly));
        active.write(bad.toUtf8() + "\n");
        // Closed before reading, as buffered bytes might otherwise not be in the file yet.
        active.close();
        EXPECT_FALSE(readActiveSession(m_dir.path())) << bad.toStdString();
    }
    writeActiveSession(m_dir.path(), std::nullopt);
    EXPECT_FALSE(QFile::exists(sessionsFolder(m_dir.path()) + u"/active"_qs));
    EXPECT_TRUE(isSessionId(newSessionId()));
    EXPECT_NE(newSessionId(), newSessionId());
}

// Four files, two rows: one file is left out for having no meta record and one because its name is
// not a session id.
TEST_F(SessionLogTest, ListsSessionsNewestFirstWithoutFilesLackingAMeta)
{
    writeLines({kMeta, uR"({"v":1,"type":"msg","role":"user","content":"old"})"_qs}, u"ds_old"_qs);
    writeLines({uR"({"v":1,"type":"meta","id":"ds_new","model":"m","created":"c","title":"New"})"_qs},
               u"ds_new"_qs);
    writeLines({uR"({"v":1,"type":"msg","role":"user","content":"x"})"_qs}, u"ds_bare"_qs);
    writeLines({kMeta}, u"not-an-id"_qs);
    QFile old(file(u"ds_old"_qs));
    // Opened for reading and writing because write-only would empty the file, and changing the
    // file time needs it open. Setting it a day back keeps the order from depending on files
    // written within the same moment.
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                QFileDevice::FileModificationTime));
    old.close();
    const std::vector<AgentChatSession> rows = listSessionRows(m_dir.path());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, u"ds_new");
    EXPECT_EQ(rows[0].title, u"New");
    // The null title in the meta record is replaced by a standard one.
    EXPECT_EQ(rows[1].title, u"DeepSeek session");
    EXPECT_EQ(rows[1].lastPreview, u"old");
    EXPECT_TRUE(rows[1].resumable);
    EXPECT_TRUE(listSessionRows(m_dir.path() + u"/none"_qs).empty());
}

} // namespace
} // namespace quorl
