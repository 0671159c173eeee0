/*
 * Checks three conversions of text: server-sent event chunks into events, JSON round records into
 * steps, and an editor context into the lines that describe it. The parser keeps state between
 * chunks, so the same body is fed whole and cut up; the other two are single calls that give
 * nothing when there is nothing usable.
 */
#include "agent_model/fleet_event_stream.h"

#include "agent_model/agent_chat_message.h"
#include "agent_model/agent_message_context.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// One parser takes all the pieces, because it holds the unfinished line and event between calls.
// An event comes out only once a blank line closes it.
std::vector<FleetEvent> fleetEventsOf(const QStringList& pieces)
{
    FleetSseParser parser;
    std::vector<FleetEvent> events;
    for (const QString& piece : pieces)
        for (FleetEvent& event : parser.addChunk(piece))
            events.push_back(std::move(event));
    return events;
}

TEST(FleetSseParser, PiecesLineEndsAndBlanksAfterDataGiveTheSameEvents)
{
    // The second event has no name and becomes message; its comment and id lines add nothing. Its
    // two data lines are joined by a line feed, and only one blank after the colon is dropped, so
    // "data:  two" gives " two".
    const QString body = u"event: status\ndata: thinking\n\n: a comment\nid: 7\ndata:{\"a\":1}\n"
                         u"data:  two\n\nevent: done\ndata: answer\n\nevent: late\n"_qs;
    const std::vector<FleetEvent> expected = {
        {u"status"_qs, u"thinking"_qs},
        {u"message"_qs, u"{\"a\":1}\n two"_qs},
        {u"done"_qs, u"answer"_qs},
    };
    EXPECT_EQ(fleetEventsOf({body}), expected);
    QString crlf = body;
    crlf.replace(u"\n"_qs, u"\r\n"_qs);
    EXPECT_EQ(fleetEventsOf({crlf}), expected);
    // One character per piece puts \r and \n into different chunks; counting them as two line ends
    // would look like a blank line and close events early.
    QStringList bytewise;
    for (const QChar c : crlf)
        bytewise << QString(c);
    EXPECT_EQ(fleetEventsOf(bytewise), expected) << "split anywhere, even inside \\r\\n";
    EXPECT_EQ(fleetEventsOf({u"event: x\ndata: never closed\n"_qs}), std::vector<FleetEvent>());
    EXPECT_EQ(expected[0].toString(), u"FleetEvent(status, thinking)");
}

TEST(FleetStep, ParsesRoundRecordsAndRefusesEverythingElse)
{
    // Leading blanks are allowed, 3.9 is cut to 3 and not rounded to 4, and the absent token count
    // reads as 0.
    const std::optional<FleetStep> step = FleetStep::tryParse(
        u"  {\"round\": 3.9, \"action\": \"tool\", \"ms\": 12, \"raw_in\": \"q\"}"_qs);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->round, 3);
    EXPECT_EQ(step->action, u"tool");
    EXPECT_EQ(step->ms, 12);
    EXPECT_EQ(step->rawIn, u"q");
    EXPECT_EQ(step->outTokens, 0);
    for (const char16_t* text :
         {u"  { not json", u"[1, 2]", u"{\"round\": \"3\"}", u"{\"model\": 5}", u"plain text"})
        EXPECT_FALSE(FleetStep::tryParse(QString::fromUtf16(text)))
            << QString::fromUtf16(text).toStdString();
}

TEST(SerializeAgentContext, OneLineEachPartAndNoneWithNothingToSay)
{
    EXPECT_EQ(serializeAgentContext(std::nullopt), std::nullopt);
    AgentMessageContext quiet;
    quiet.locale = u"ru"_qs;
    quiet.activeTabPath = u""_qs;
    EXPECT_EQ(serializeAgentContext(quiet), std::nullopt)
        << "a locale and an empty tab say nothing";

    AgentMessageContext context;
    context.workspace = WorkspaceContext{u"website"_qs, u"Shop"_qs, {}};
    context.activeTabPath = u"quorl/home.quorl"_qs;
    context.codeSelection = CodeSelectionContext{u"quorl/home.quorl"_qs, 3, 7, std::nullopt};
    context.attachments =
        std::vector<AttachmentRef>{{u"a.png"_qs, std::nullopt}, {u"b.txt"_qs, std::nullopt}};
    // Four diagnostics go in and three come out: d4 is dropped from the expected last line.
    context.diagnostics = QStringList{u"d1"_qs, u"d2"_qs, u"d3"_qs, u"d4"_qs};
    EXPECT_EQ(serializeAgentContext(context),
              u"Project: Shop [website]\nActive file: quorl/home.quorl\nCode selection: "
              u"quorl/home.quorl:3-7\nAttached: a.png, b.txt\nAnalyzer diagnostics: d1; d2; d3"_qs);
}

} // namespace
} // namespace quorl
