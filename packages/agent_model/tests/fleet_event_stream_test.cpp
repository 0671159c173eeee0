#include "agent_model/fleet_event_stream.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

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
    QStringList bytewise;
    for (const QChar c : crlf)
        bytewise << QString(c);
    EXPECT_EQ(fleetEventsOf(bytewise), expected) << "split anywhere, even inside \\r\\n";
    EXPECT_EQ(fleetEventsOf({u"event: x\ndata: never closed\n"_qs}), std::vector<FleetEvent>());
    EXPECT_EQ(expected[0].toString(), u"FleetEvent(status, thinking)");
}

TEST(FleetStep, ParsesRoundRecordsAndRefusesEverythingElse)
{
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

} // namespace
} // namespace quorl
