/*
 * Builds chat messages by hand, turns them into rows of nested values with chatMessageRow and
 * chatAuthorRow, and checks what the rows hold for grouping, hiding, media, authors and cards. The
 * builders at the top make blocks with fixed ids and times, and mapAt, listAt and at read keys
 * back out of a finished row. One test compares a whole row, written as JSON, with a golden file,
 * while the others look at single keys. The tests share no state, so they can run in any order.
 */
#include "agent_chat/chat_message_rows.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// The tool use id comes from the block id, so "a" gives "tu-a". Every call is a Read of the same
// path; a test varies only the id, the status and the result, and a call without a result keeps
// nullopt there.
AgentToolUseBlock tool(const QString& id, AgentToolStatus status,
                       std::optional<AgentToolResultBlock> result = std::nullopt)
{
    Value input = Value::map();
    input.toMap()->insert(Value(u"file_path"_qs), Value(u"pages/home.quorl"_qs));
    return AgentToolUseBlock{.id = id,
                             .toolUseId = u"tu-"_qs + id,
                             .name = u"Read"_qs,
                             .input = input,
                             .status = status,
                             .result = std::move(result)};
}

AgentToolResultBlock result(const QString& id, const QString& content, bool isError = false)
{
    return AgentToolResultBlock{
        .id = id, .content = content, .isError = isError, .imageBase64 = std::nullopt};
}

// The id and the time are fixed because the tests depend on them: the golden file needs a stable
// row, "m1" is the id that opens spent groups, and 09:30:05 with 120 ms in UTC is expected back as
// text.
AgentChatMessage agentMessage(std::vector<AgentMessageBlock> blocks)
{
    AgentChatMessage message(u"m1"_qs, AgentMessageRole::agent, u"Done."_qs);
    message.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 5, 120), QTimeZone::utc());
    message.blocks = std::move(blocks);
    return message;
}

AgentTextBlock text(const QString& id, const QString& body)
{
    return AgentTextBlock{.id = id, .text = body, .streaming = false};
}

// Hands out a reference and not a copy, so callers keep the row in a variable for as long as they
// read the map. The key must hold a map, since the pointer is dereferenced unchecked.
const ValueMap& mapAt(const Value& row, const char16_t* key)
{
    return *row.toMap()->value(Value(key)).toMap();
}

// Returns the list by value, so unlike mapAt it can be called on a row that is only a temporary.
// The key must hold a list.
ValueList listAt(const Value& row, const char16_t* key)
{
    return *row.toMap()->value(Value(key)).toList();
}

Value at(const Value& row, const char16_t* key)
{
    return row.toMap()->value(Value(key));
}

// With CHAT_UPDATE_GOLDEN set, writes `actual` as the golden first (look at the diff).
QString goldenText(const QString& name, const QString& actual)
{
    // The directory macro is joined to "/" as adjacent string literals, so the build has to define
    // it as a quoted string.
    QFile file(QStringLiteral(CHAT_GOLDEN_DIR "/") + name);
    // Only the presence of the variable counts, so even the value 0 rewrites the file. The text is
    // then read back from what was just written, and such a run says nothing about whether the row
    // is right.
    if (qEnvironmentVariableIsSet("CHAT_UPDATE_GOLDEN") && file.open(QIODevice::WriteOnly)) {
        file.write(actual.toUtf8() + '\n');
        // The same QFile is opened again for reading below, which fails while it is still open for
        // writing.
        file.close();
    }
    // A golden that can't be opened gives an empty string, so the caller's comparison fails and
    // prints the actual text.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Trimming takes off the newline that was added when the golden was written.
    return QString::fromUtf8(file.readAll()).trimmed();
}

TEST(ChatMessageRowsTest, TextToolsTextToolsGiveFourRowsAsTheGoldenHolds)
{
    const AgentToolResultBlock ok = result(u"r-a"_qs, u"42 lines"_qs);
    const AgentChatMessage message = agentMessage({
        text(u"t1"_qs, u"Let me look."_qs),
        tool(u"a"_qs, AgentToolStatus::success, ok),
        tool(u"b"_qs, AgentToolStatus::success, result(u"r-b"_qs, u"ok"_qs)),
        text(u"t2"_qs, u"Both files read."_qs),
        tool(u"c"_qs, AgentToolStatus::success, result(u"r-c"_qs, u"ok"_qs)),
    });
    // The second argument is the set of opened ids, which takes message ids as well as block ids,
    // and the third is the media scanner. Here nothing is opened and nothing is scanned.
    const Value row = chatMessageRow(message, {}, {});
    const QString actual = *encodeJson(row, JsonStyle::Pretty);
    EXPECT_EQ(actual, goldenText(u"rows_text_tools_text_tools.json"_qs, actual))
        << actual.toStdString();
    // Five blocks give four rows because neighbouring calls share one: text, a with b, text, c.
    EXPECT_EQ(at(row, u"blockCount").toInt(), 4);
    const ValueList blocks = listAt(row, u"blocks");
    // A+B are spent (both succeeded, answered after); C stays, nothing follows it.
    EXPECT_TRUE(at(blocks[1], u"hidden").toBool());
    EXPECT_FALSE(at(blocks[3], u"hidden").toBool());
    // The message's id in the set shows its spent groups again.
    const Value opened = chatMessageRow(message, {u"m1"_qs}, {});
    EXPECT_FALSE(at(listAt(opened, u"blocks")[1], u"hidden").toBool());
}

TEST(ChatMessageRowsTest, FailedGroupsStayAndCountBothKindsOfError)
{
    // Call a fails by its status and has no result, b has status success but a result marked as an
    // error, and c is fine. That makes two errors in a group of three.
    const AgentChatMessage message = agentMessage({
        tool(u"a"_qs, AgentToolStatus::error),
        tool(u"b"_qs, AgentToolStatus::success, result(u"r-b"_qs, u"boom"_qs, true)),
        tool(u"c"_qs, AgentToolStatus::success),
        text(u"t"_qs, u"Sorry."_qs),
    });
    const Value tools = listAt(chatMessageRow(message, {}, {}), u"blocks")[0];
    EXPECT_EQ(at(tools, u"errorCount").toInt(), 2);
    // The text after the group would hide it had all calls succeeded; the errors keep it in view.
    EXPECT_FALSE(at(tools, u"hidden").toBool());
    EXPECT_TRUE(at(listAt(tools, u"tools")[1], u"isError").toBool());
}

TEST(ChatMessageRowsTest, ApprovalRunsTheChipButDoesNotStreamTheRow)
{
    const AgentChatMessage message = agentMessage({tool(u"a"_qs, AgentToolStatus::needsApproval)});
    const Value tools = listAt(chatMessageRow(message, {}, {}), u"blocks")[0];
    // A call waiting for approval counts as running on its own chip, yet its group is not
    // streaming. With status running, checked below, the group does stream.
    EXPECT_FALSE(at(tools, u"streaming").toBool());
    EXPECT_TRUE(at(listAt(tools, u"tools")[0], u"running").toBool());
    EXPECT_EQ(at(listAt(tools, u"tools")[0], u"status").toString(), u"needsApproval"_qs);
    const Value running =
        listAt(chatMessageRow(agentMessage({tool(u"a"_qs, AgentToolStatus::running)}), {}, {}),
               u"blocks")[0];
    EXPECT_TRUE(at(running, u"streaming").toBool());
}

TEST(ChatMessageRowsTest, BlankTextDoesNotAnswerAGroup)
{
    // The text holds only white space, so the group stays visible although its call succeeded and
    // a text block follows it.
    const AgentChatMessage message =
        agentMessage({tool(u"a"_qs, AgentToolStatus::success), text(u"t"_qs, u"  \n\t"_qs)});
    EXPECT_FALSE(at(listAt(chatMessageRow(message, {}, {}), u"blocks")[0], u"hidden").toBool());
}

TEST(ChatMessageRowsTest, ThinkingPreviewResultImagesAndMedia)
{
    // The thinking text starts with an empty and a blank line. The preview skips both, takes the
    // first line with content, trims it and folds each run of spaces and tabs into one space;
    // "more" on the next line is left out.
    AgentChatMessage message = agentMessage({
        AgentThinkingBlock{
            .id = u"th"_qs, .text = u"\n   \n  Look   at\tthe page\nmore"_qs, .streaming = false},
        AgentToolResultBlock{
            .id = u"shot"_qs, .content = QString(), .isError = false, .imageBase64 = u"iVBO"_qs},
        AgentTextBlock{.id = u"s"_qs, .text = u"see x.png"_qs, .streaming = true},
        text(u"d"_qs, u"see y.png"_qs),
    });
    int scanned = 0;
    // Returns one item for any text, so the length of a media list shows whether its block was
    // scanned, and the counter shows how often.
    const ChatMediaScanner media = [&scanned](const QString& body) {
        ++scanned;
        return ValueList{Value(body)};
    };
    const Value row = chatMessageRow(message, {u"th"_qs}, media);
    const ValueList blocks = listAt(row, u"blocks");
    EXPECT_EQ(at(blocks[0], u"preview").toString(), u"Look at the page"_qs);
    EXPECT_TRUE(at(blocks[0], u"expanded").toBool());
    EXPECT_EQ(at(blocks[1], u"kind").toString(), u"result"_qs);
    // The row names the picture by the result block's id, not by its base64 data.
    EXPECT_EQ(at(blocks[1], u"imageSrc").toString(), u"chat-image/shot"_qs);
    EXPECT_TRUE(at(blocks[1], u"durationMs").isNull());
    // A streaming text has no media yet; the finished one is scanned.
    EXPECT_TRUE(listAt(blocks[2], u"media").empty());
    EXPECT_EQ(listAt(blocks[3], u"media").size(), 1u);
    EXPECT_EQ(scanned, 1);
    // Block s is the only one streaming and is not the last, yet it sets the state of the whole
    // message.
    EXPECT_EQ(at(row, u"state").toString(), u"streaming"_qs);
    EXPECT_EQ(at(row, u"time").toString(), u"2026-03-01T09:30:05.120Z"_qs);
    EXPECT_EQ(chatFirstLine(u" \n\t\n"_qs), QString());
}

TEST(ChatMessageRowsTest, AttachmentsArePicturesByMimeFirstThenByExtension)
{
    AgentChatMessage message(u"m-1"_qs, AgentMessageRole::user, u"look"_qs);
    // Without a MIME type the extension decides, whatever its case, so Shot.PNG is a picture. A
    // given type wins both ways: notes.txt as image/png is one, photo.png as
    // application/octet-stream is not. Names are cut at either kind of slash, and a trailing slash
    // is dropped first.
    message.attachments = {{u"/p/.quorl/att/Shot.PNG"_qs, std::nullopt},
                           {u"C:\\docs\\notes.txt"_qs, u"image/png"_qs},
                           {u"/p/photo.png"_qs, u"application/octet-stream"_qs},
                           {u"/p/dir/"_qs, std::nullopt}};
    const ValueList rows = listAt(chatMessageRow(message, {}, {}), u"attachments");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(at(rows[0], u"name").toString(), u"Shot.PNG"_qs);
    // Built from the message id and the attachment's position. The id "m-1" has a dash of its own,
    // so the position is what follows the last dash.
    EXPECT_EQ(at(rows[0], u"imageSrc").toString(), u"chat-image/att-m-1-0"_qs);
    EXPECT_EQ(at(rows[1], u"name").toString(), u"notes.txt"_qs);
    EXPECT_EQ(at(rows[1], u"imageSrc").toString(), u"chat-image/att-m-1-1"_qs);
    EXPECT_EQ(at(rows[2], u"imageSrc").toString(), QString());
    EXPECT_EQ(at(rows[3], u"name").toString(), u"dir"_qs);
}

TEST(ChatMessageRowsTest, AuthorLabelsAndInitials)
{
    struct Case {
        AgentMessageRole role;
        std::optional<QString> agentRole;
        bool brand;
        QString userLabel;
        QString label;
        QString initials;
    };
    // Colours are written with alpha first, so the soft accent is the same colour with alpha 0x29,
    // expected as "#29D97757".
    const ChatAuthorBrand claude{.accent = chatColorText(0xFFD97757),
                                 .accentSoft = chatColorText(0x29D97757),
                                 .initials = u"Cl"_qs,
                                 .label = u"Claude Code"_qs};
    // A brand replaces both label and initials, even when the agent has a role. Without one, the
    // role is added to the label, but scout keeps the initials AI while vision gets its own. The
    // user's initial is the first letter of the label, or "?" when that is empty.
    const std::vector<Case> cases = {
        {AgentMessageRole::agent, std::nullopt, false, u"You"_qs, u"QUORL AI"_qs, u"AI"_qs},
        {AgentMessageRole::agent, u"vision"_qs, false, u"You"_qs, u"QUORL AI · Vision"_qs,
         u"Vi"_qs},
        {AgentMessageRole::agent, u"scout"_qs, false, u"You"_qs, u"QUORL AI · Scout"_qs, u"AI"_qs},
        {AgentMessageRole::agent, u"brain"_qs, true, u"You"_qs, u"Claude Code"_qs, u"Cl"_qs},
        {AgentMessageRole::user, std::nullopt, false, u"Вы"_qs, u"Вы"_qs, u"В"_qs},
        {AgentMessageRole::user, std::nullopt, false, QString(), QString(), u"?"_qs},
        {AgentMessageRole::system, std::nullopt, false, u"You"_qs, u"QUORL AI"_qs, u"Q"_qs},
    };
    for (const Case& c : cases) {
        AgentChatMessage message(u"m"_qs, c.role, u"x"_qs);
        message.agentRole = c.agentRole;
        const Value row =
            chatAuthorRow(message, c.brand ? std::optional(claude) : std::nullopt, c.userLabel);
        EXPECT_EQ(at(row, u"label").toString(), c.label);
        EXPECT_EQ(at(row, u"initials").toString(), c.initials) << c.label.toStdString();
        EXPECT_EQ(at(row, u"accent").toString(), c.brand ? u"#FFD97757"_qs : QString());
        EXPECT_EQ(at(row, u"accentSoft").toString(), c.brand ? u"#29D97757"_qs : QString());
    }
}

TEST(ChatMessageRowsTest, ModelLabels)
{
    // The trailing date is dropped and the version numbers are joined with a dot. A name that does
    // not have the family right after "claude-", such as claude-3-opus, comes back unchanged.
    EXPECT_EQ(chatModelLabel(u"claude-opus-4-1-20250805"_qs), u"Opus 4.1"_qs);
    EXPECT_EQ(chatModelLabel(u"claude-sonnet-4-5"_qs), u"Sonnet 4.5"_qs);
    EXPECT_EQ(chatModelLabel(u"claude-haiku"_qs), u"Haiku"_qs);
    EXPECT_EQ(chatModelLabel(u"deepseek-chat"_qs), u"deepseek-chat"_qs);
    EXPECT_EQ(chatModelLabel(u"claude-3-opus"_qs), u"claude-3-opus"_qs);
    EXPECT_EQ(chatModelLabel(QString()), QString());
}

TEST(ChatMessageRowsTest, CardsRowsWithAndWithoutPayloads)
{
    AgentChatMessage bare(u"m"_qs, AgentMessageRole::agent, u"Which?"_qs);
    const Value none = chatMessageRow(bare, {}, {});
    // The card maps exist even when the message has no payload, with a total of 0 and empty
    // actions, so mapAt can read them.
    const ValueMap& clarify = mapAt(none, u"clarify");
    EXPECT_EQ(clarify.value(Value(u"total"_qs)).toInt(), 0);
    EXPECT_EQ(clarify.value(Value(u"selectAction"_qs)).toString(), QString());
    EXPECT_EQ(clarify.value(Value(u"submitAction"_qs)).toString(), QString());
    EXPECT_EQ(mapAt(none, u"plan").value(Value(u"approveAction"_qs)).toString(), QString());
    EXPECT_EQ(mapAt(none, u"consent").value(Value(u"approveAction"_qs)).toString(), QString());

    AgentChatMessage asking = bare;
    asking.clarificationOptions = QStringList{u"A"_qs, u"B"_qs};
    asking.clarificationQuestions =
        std::vector<AskQuestion>{{u"Colour?"_qs, {}, false}, {u"Size?"_qs, {u"S"_qs}, true}};
    // One answer for two questions: step becomes 1, the zero-based index of the question still
    // open, and pairs holds the one already answered.
    asking.clarificationAnswers = QStringList{u"red"_qs};
    asking.projectConsent = AgentProjectConsent{.id = u"pc_1"_qs,
                                                .action = u"create"_qs,
                                                .path = u"/p/shop"_qs,
                                                .name = std::nullopt,
                                                .templateName = std::nullopt,
                                                .decision = std::nullopt};
    const Value row = chatMessageRow(asking, {}, {}, u"claude"_qs);
    const ValueMap& asked = mapAt(row, u"clarify");
    const ValueList questions = *asked.value(Value(u"questions"_qs)).toList();
    // Each question's options get one extra entry: Colour? has none of its own and still ends with
    // this one, and Size? goes from one to two.
    EXPECT_EQ(at(questions[0], u"options").toList()->back().toString(), u"Type something."_qs);
    EXPECT_EQ(at(questions[1], u"options").toList()->size(), 2u);
    EXPECT_EQ(asked.value(Value(u"step"_qs)).toInt(), 1);
    EXPECT_EQ(asked.value(Value(u"pairs"_qs)).toList()->size(), 1u);
    EXPECT_EQ(asked.value(Value(u"submitAction"_qs)).toString(), u"chat:clarify:submit:m"_qs);
    // Ends with a colon, so it is a prefix and not a whole action, unlike the submit action above.
    EXPECT_EQ(asked.value(Value(u"toggleAction"_qs)).toString(), u"chat:clarify:toggle:m:"_qs);
    const ValueMap& consent = mapAt(row, u"consent");
    EXPECT_EQ(consent.value(Value(u"agent"_qs)).toString(), u"claude"_qs);
    // Consent actions carry the consent's id, while the clarify actions carry the message's id.
    EXPECT_EQ(consent.value(Value(u"declineAction"_qs)).toString(), u"chat:consent:no:pc_1"_qs);
    EXPECT_EQ(consent.value(Value(u"name"_qs)).toString(), QString());
}

} // namespace
} // namespace quorl
