/*
 * Checks the agent model's plain records: messages and their blocks, attachments, log entries,
 * session metadata, snapshots and consents. Records change by copy, so the tests call copyWith and
 * compare what was replaced with what was kept. Time comes from a fake clock that the fixture puts
 * in scope, so stamps and ids can be compared exactly. Session metadata also goes to JSON text and
 * back, and its reader is given records it must refuse.
 */
#include "agent_model/agent_chat_message.h"
#include "agent_model/agent_log_entry.h"
#include "agent_model/agent_session.h"
#include "agent_model/agent_snapshots.h"
#include "agent_model/agent_time.h"

#include "base/json.h"
#include "base/value_map.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Records made on a fake clock standing at 2026-01-01T00:00:00Z.
class ChatRecordsTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the engine takes the clock and the
    // scope refers to the engine, so the scope must come last and end first.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    // This is 20454 days of 86400000 ms after the epoch. Comparisons hold in any time zone,
    // because QDateTime equality compares instants.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1767225600000);
};

// Takes only text that parses, since the result is dereferenced unchecked; the records to be
// refused are valid JSON, wrong only in fields or shape.
Value recordJson(const char* text)
{
    return *decodeJsonUtf8(QByteArray(text));
}

TEST_F(ChatRecordsTest, AMessageStartsEmptyAndStampedNow)
{
    clock->advanceMillis(250);
    AgentChatMessage message(QStringLiteral("m1"), AgentMessageRole::user, QStringLiteral("hi"));
    EXPECT_TRUE(message.blocks.empty());
    EXPECT_TRUE(message.attachments.empty());
    EXPECT_EQ(message.timestamp, start.addMSecs(250));
    EXPECT_FALSE(message.clarificationMultiSelect);
}

TEST_F(ChatRecordsTest, CopyWithKeepsWhatItMayNotChange)
{
    AgentChatMessage message(QStringLiteral("m1"), AgentMessageRole::agent, QStringLiteral("a"));
    message.clarificationQuestions = std::vector<AskQuestion>{{QStringLiteral("Why?"), {}, false}};
    message.agentRole = QStringLiteral("planner");
    message.attachments = {{QStringLiteral("a.png"), std::nullopt}};
    // A second passes before the copy, so a copy that stamped itself anew would be 1000 ms later
    // than the original and fail the timestamp check.
    clock->advanceMillis(1000);
    // Members left out of the braces keep their default, which copyWith takes as leave unchanged.
    AgentChatMessage copy =
        message.copyWith({.text = QStringLiteral("b"),
                          .blocks = std::vector<AgentMessageBlock>{AgentTextBlock{
                              QStringLiteral("t1"), QStringLiteral("b"), true}},
                          .agentModel = QStringLiteral("m")});
    EXPECT_EQ(copy.text, QStringLiteral("b"));
    EXPECT_EQ(copy.blocks.size(), 1u);
    EXPECT_EQ(copy.agentModel, QStringLiteral("m"));
    EXPECT_EQ(copy.id, message.id);
    EXPECT_EQ(copy.clarificationQuestions, message.clarificationQuestions);
    EXPECT_EQ(copy.agentRole, QStringLiteral("planner"));
    EXPECT_EQ(copy.attachments, message.attachments);
    EXPECT_EQ(copy.timestamp, message.timestamp);
    EXPECT_EQ(message.copyWith({}).text, QStringLiteral("a")) << "nothing given keeps everything";
}

TEST_F(ChatRecordsTest, BlocksChangeByCopy)
{
    AgentTextBlock text{QStringLiteral("t"), QStringLiteral("Hel"), true};
    AgentTextBlock finished = text.copyWith(std::nullopt, false);
    EXPECT_EQ(finished.id, text.id);
    EXPECT_EQ(finished.text, QStringLiteral("Hel"));
    EXPECT_FALSE(finished.streaming);

    // normalizeInput puts a bare string into a map under the key value, so x.quorl becomes {value:
    // x.quorl} and toMap can be dereferenced below.
    AgentToolUseBlock use{QStringLiteral("u"),
                          QStringLiteral("toolu_1"),
                          QStringLiteral("read"),
                          AgentToolUseBlock::normalizeInput(Value(QStringLiteral("x.quorl"))),
                          AgentToolStatus::running,
                          std::nullopt};
    EXPECT_EQ(use.input.toMap()->value(Value(QStringLiteral("value"))),
              Value(QStringLiteral("x.quorl")));
    AgentToolUseBlock done =
        use.copyWith(AgentToolStatus::success,
                     AgentToolResultBlock{QStringLiteral("r"), QStringLiteral("ok"), false, {}});
    EXPECT_EQ(done.status, AgentToolStatus::success);
    ASSERT_TRUE(done.result);
    EXPECT_EQ(done.result->content, QStringLiteral("ok"));
    EXPECT_EQ(done.toolUseId, use.toolUseId);
    EXPECT_EQ(blockId(AgentMessageBlock(done)), QStringLiteral("u"));
}

TEST_F(ChatRecordsTest, AttachmentsAreImagesByTypeOrExtension)
{
    // A given type decides alone: shot.png with application/pdf is no image, and blob with
    // image/webp is one without any extension. When the type is absent the extension counts, and
    // its case is ignored, as shot.PNG shows.
    const struct {
        const char* path;
        std::optional<QString> mime;
        bool image;
    } cases[] = {
        {"shot.PNG", std::nullopt, true},
        {"logo.svg", std::nullopt, true},
        {"notes.txt", std::nullopt, false},
        {"shot.png", QStringLiteral("application/pdf"), false},
        {"blob", QStringLiteral("image/webp"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ((AttachmentRef{QString::fromUtf8(c.path), c.mime}.isImage()), c.image) << c.path;
}

TEST_F(ChatRecordsTest, LogLinesShowDetailsOnlyWhenThereAreSome)
{
    AgentLogEntry plain(AgentLogLevel::info, QStringLiteral("ui"), QStringLiteral("clicked"),
                        Value::map());
    const QString time = formatIsoDateTime(plain.time);
    EXPECT_EQ(plain.toLogLine(), u'[' + time + u"] [info] [ui] clicked");
    Value data = Value::map();
    data.toMap()->insert(Value(QStringLiteral("button")), Value(QStringLiteral("send")));
    data.toMap()->insert(Value(QStringLiteral("count")), Value(2));
    AgentLogEntry detailed(AgentLogLevel::warning, QStringLiteral("plan"), QStringLiteral("x"),
                           data);
    EXPECT_EQ(detailed.toLogLine(), u'[' + time + u"] [warning] [plan] x {button: send, count: 2}");
    EXPECT_FALSE(time.endsWith(u'Z')) << "local times carry no zone";
}

TEST_F(ChatRecordsTest, SessionMetaRoundTripsThroughJson)
{
    // Both times are local, which makes the written form zone-free, and the second has 1234 ms
    // added so that a fraction of a second has to survive the round trip.
    SessionMeta meta{QStringLiteral("s1"),
                     QStringLiteral("Landing page"),
                     true,
                     start.toLocalTime(),
                     start.addMSecs(1234).toLocalTime(),
                     false,
                     7,
                     QStringLiteral("last words")};
    const Value json = meta.toJson();
    EXPECT_EQ(
        *encodeJson(json),
        u"{\"id\":\"s1\",\"title\":\"Landing page\",\"titleOverridden\":true,\"createdAt\":\"" +
            formatIsoDateTime(meta.createdAt) + u"\",\"updatedAt\":\"" +
            formatIsoDateTime(meta.updatedAt) +
            u"\",\"archived\":false,\"messageCount\":7,\"lastPreview\":\"last words\"}");
    // Reading goes through text and not straight from the Value, so it covers what the JSON
    // decoder hands to fromJson. Zone-free times are read as local again, so the instants match.
    Result<SessionMeta> back = SessionMeta::fromJson(*decodeJson(*encodeJson(json)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, meta.id);
    EXPECT_EQ(back->title, meta.title);
    EXPECT_TRUE(back->titleOverridden);
    EXPECT_EQ(back->createdAt, meta.createdAt);
    EXPECT_EQ(back->updatedAt, meta.updatedAt);
    EXPECT_EQ(back->messageCount, 7);
    EXPECT_EQ(back->lastPreview, meta.lastPreview);

    // An absent preview leaves its key out instead of writing null. A UTC time is written with
    // milliseconds and a Z, and reads back to the same instant.
    meta.lastPreview.reset();
    meta.createdAt = start.toUTC();
    const Value bare = meta.toJson();
    EXPECT_FALSE(bare.toMap()->contains(Value(QStringLiteral("lastPreview"))));
    EXPECT_EQ(bare.toMap()->value(Value(QStringLiteral("createdAt"))),
              Value(QStringLiteral("2026-01-01T00:00:00.000Z")));
    EXPECT_EQ(SessionMeta::fromJson(bare)->createdAt, start);
}

TEST_F(ChatRecordsTest, SessionMetaReadsDefaultsAndRefusesWrongTypes)
{
    // Just the four required keys are given; the rest take defaults. The second time has a blank
    // instead of T and a fraction of .5, which must become 500 ms and not 5.
    Result<SessionMeta> minimal = SessionMeta::fromJson(recordJson(
        R"({"id":"s","title":"t","createdAt":"2026-01-02T03:04:05","updatedAt":"2026-01-02 03:04:05.5"})"));
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->titleOverridden);
    EXPECT_FALSE(minimal->archived);
    EXPECT_EQ(minimal->messageCount, 0);
    EXPECT_FALSE(minimal->lastPreview);
    EXPECT_EQ(minimal->updatedAt.time().msec(), 500);

    // One rule is broken in each: id absent, id a number, a word for a date, 30 February, archived
    // as text, a fractional count, a numeric preview, and a list where an object belongs.
    const char* refused[] = {
        R"({"title":"t","createdAt":"2026-01-02T03:04:05","updatedAt":"2026-01-02T03:04:05"})",
        R"({"id":1,"title":"t","createdAt":"2026-01-02T03:04:05","updatedAt":"2026-01-02T03:04:05"})",
        R"({"id":"s","title":"t","createdAt":"yesterday","updatedAt":"2026-01-02T03:04:05"})",
        R"({"id":"s","title":"t","createdAt":"2026-02-30T03:04:05","updatedAt":"2026-01-02T03:04:05"})",
        R"({"id":"s","title":"t","createdAt":"2026-01-02T03:04:05","updatedAt":"2026-01-02T03:04:05","archived":"no"})",
        R"({"id":"s","title":"t","createdAt":"2026-01-02T03:04:05","updatedAt":"2026-01-02T03:04:05","messageCount":1.5})",
        R"({"id":"s","title":"t","createdAt":"2026-01-02T03:04:05","updatedAt":"2026-01-02T03:04:05","lastPreview":3})",
        R"(["s"])",
    };
    for (const char* json : refused) {
        Result<SessionMeta> meta = SessionMeta::fromJson(recordJson(json));
        // This has to be an ASSERT: the next line reads error(), which makes sense only when the
        // result failed.
        ASSERT_FALSE(meta) << json;
        EXPECT_EQ(meta.error().kind, QStringLiteral("session.meta"));
    }
}

TEST_F(ChatRecordsTest, SessionMetaCopyWithClearsThePreviewOnlyWhenAskedTo)
{
    SessionMeta meta{QStringLiteral("s"), QStringLiteral("t"), false, start, start, false, 1,
                     QStringLiteral("p")};
    EXPECT_EQ(meta.copyWith({.title = QStringLiteral("u")}).lastPreview, QStringLiteral("p"));
    // The empty optional is itself a given value here and clears the preview; leaving lastPreview
    // out, as in the line before, keeps it.
    EXPECT_FALSE(meta.copyWith({.lastPreview = std::optional<QString>()}).lastPreview);
    SessionMeta later = meta.copyWith({.updatedAt = start.addDays(1), .messageCount = 2});
    EXPECT_EQ(later.createdAt, start);
    EXPECT_EQ(later.messageCount, 2);
}

TEST_F(ChatRecordsTest, SnapshotsChangeByCopy)
{
    AgentBillingSnapshot billing{12.5, AgentBillingIssue::outOfCredits};
    EXPECT_EQ(billing.toText(),
              u"AgentBillingSnapshot(balance: 12.5, issue: AgentBillingIssue.outOfCredits)"_qs);
    // The second argument clears the issue and outranks the third: signedOut is passed along and
    // still no issue remains. With false and no issue given, the old one stays.
    EXPECT_FALSE(billing.copyWith(std::nullopt, true, AgentBillingIssue::signedOut).issue);
    EXPECT_EQ(billing.copyWith(3.0, false, std::nullopt).issue, AgentBillingIssue::outOfCredits);
    EXPECT_EQ(AgentBillingSnapshot::empty().toText(),
              u"AgentBillingSnapshot(balance: null, issue: null)"_qs);

    AgentLimitsSnapshot limits{0.0, 3, 100, 50, 0.5, 900, 128000};
    // The arguments are context tokens, then turns. Passing only 4 moves turns from 3 to 4 and
    // leaves the tokens at 900.
    AgentLimitsSnapshot next = limits.copyWith(std::nullopt, 4);
    EXPECT_EQ(next.turns, 4);
    EXPECT_EQ(next.contextTokens, 900);
    EXPECT_EQ(next.contextMax, 128000);
    EXPECT_EQ(limits.copyWith(1200, std::nullopt).contextTokens, 1200);

    AgentSubagentStatus a{QStringLiteral("a"),
                          QStringLiteral("agent"),
                          QStringLiteral("t"),
                          QStringLiteral("d"),
                          start,
                          QStringLiteral("Read"),
                          10};
    AgentSubagentStatus b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    b.outputTokens = 11;
    EXPECT_NE(a, b);
    EXPECT_EQ(AgentSubagentStatus::typeOrDefault(QString()), QStringLiteral("agent"));
}

TEST_F(ChatRecordsTest, ProjectConsentIdsAreTheTimeInBase36)
{
    // One millisecond tells the current time from the fixture's start. The id counts microseconds,
    // so the number put into base 36 is 1767225600001 * 1000 = 1767225600001000.
    clock->advanceMillis(1);
    const QString id = AgentProjectConsent::newId();
    EXPECT_EQ(id, u"pc_" + QString::number((1767225600000LL + 1) * 1000, 36));
    AgentProjectConsent consent{id, QStringLiteral("create"), QStringLiteral("/p"), {}, {}, {}};
    EXPECT_EQ(consent.copyWith(QStringLiteral("approved")).decision, QStringLiteral("approved"));
    EXPECT_EQ(consent.copyWith(QStringLiteral("approved")).path, QStringLiteral("/p"));
}

} // namespace
} // namespace quorl
