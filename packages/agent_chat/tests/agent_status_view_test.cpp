/*
 * Checks how an agent's raw phase string is split into a short text and telemetry, how the status
 * line shows both along with its sub-agents, and how StableHeight keeps a box from jumping. The
 * splitting is tested alone first, then the same kind of strings go through the view. Within a
 * test the widgets are pumped again under the same key, so their state carries over and the order
 * of the pumps matters.
 */
#include "agent_chat/agent_status_view.h"

#include "agent_model/agent_time.h"

#include "toolkit/material/material.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::Finder;

bool statusShows(tk::ViewTester& t, const QString& text)
{
    return !t.findAll(Finder::byText(text)).empty();
}

// The "tool:" prefix is matched in any letter case, and an empty tool name leaves "Using " with
// its space. Telemetry is present only when the phase carries numbers: "Thinking…" has none, while
// "Thinking… (12s · ↓ 1.2k tokens)" gives the same text plus the time and tokens.
TEST(AgentStatusViewTest, PhasesReadAsTheirTextAndTelemetry)
{
    struct Case {
        QString phase;
        QString text;
        bool telemetry;
    };
    const Case cases[] = {
        {u"Tool: Bash"_qs, u"Using Bash"_qs, false},
        {u"tool:"_qs, u"Using "_qs, false},
        {u"Thinking…"_qs, u"Thinking"_qs, false},
        {u"Thinking… (12s · ↓ 1.2k tokens)"_qs, u"Thinking"_qs, true},
        {u"Retrying in 5s … attempt 2/10"_qs, u"Retrying"_qs, true},
        {u"Compacting…"_qs, u"Compacting"_qs, false},
    };
    for (const Case& c : cases) {
        const InterpretedPhase got = interpretAgentPhase(c.phase);
        EXPECT_EQ(got.text, c.text) << c.phase.toStdString();
        EXPECT_EQ(got.telemetry.has_value(), c.telemetry) << c.phase.toStdString();
    }
}

TEST(AgentStatusViewTest, TheLineShowsTimeTokensAttemptsAndSubAgents)
{
    tk::ViewTester t;
    auto view = [](std::optional<QString> phase, std::vector<AgentSubagentStatus> subs) {
        return tk::make<tk::Material>(
            {.child = tk::make<AgentStatusView>({.key = tk::valueKey(Value(u"status"_qs)),
                                                 .phase = std::move(phase),
                                                 .brand = u"Claude"_qs,
                                                 .subagents = std::move(subs)})});
    };
    t.pumpView(view(u"Thinking… (12s · ↓ 1.2k tokens)"_qs, {}));
    EXPECT_TRUE(statusShows(t, u"Claude"_qs));
    EXPECT_TRUE(statusShows(t, u"Thinking"_qs));
    EXPECT_TRUE(statusShows(t, u"12s"_qs));
    EXPECT_TRUE(statusShows(t, u"1.2k"_qs));

    t.pumpView(view(u"Retrying in 5s … attempt 2/10"_qs, {}));
    EXPECT_TRUE(statusShows(t, u"5s"_qs));
    EXPECT_TRUE(statusShows(t, u"attempt 2/10"_qs));

    AgentSubagentStatus explorer;
    explorer.id = u"s1"_qs;
    explorer.type = u"Explore"_qs;
    // Shown as just "locate": the server part and the "quorl_" prefix are both dropped.
    explorer.lastTool = u"mcp__quorl-editor__quorl_locate"_qs;
    // 75 seconds back, which the line shows as 1m 15s.
    explorer.startedAt = agentNow().addSecs(-75);
    // The last count written out in full; the next sub-agent's 1000 is the first to be shortened,
    // to "1k".
    explorer.outputTokens = 999;
    AgentSubagentStatus writer = explorer;
    writer.id = u"s2"_qs;
    writer.type = u"Write"_qs;
    writer.lastTool.reset();
    writer.startedAt.reset();
    writer.outputTokens = 1000;
    // Like the one before but with no tokens, so its line has the type alone.
    AgentSubagentStatus quiet = writer;
    quiet.id = u"s3"_qs;
    quiet.outputTokens = 0;
    t.pumpView(view(std::nullopt, {explorer, writer, quiet}));
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"status-main"_qs))).empty()) << "no phase";
    EXPECT_TRUE(statusShows(t, u"⤷ Explore · locate · 1m 15s"_qs));
    EXPECT_TRUE(statusShows(t, u"999"_qs));
    EXPECT_TRUE(statusShows(t, u"1k"_qs));
    // Compares a ratio, not fixed counts, because the finder may match one line through more than
    // one widget; two such lines must give twice the matches of one.
    EXPECT_EQ(t.findAll(Finder::byText(u"⤷ Write"_qs)).size(),
              2 * t.findAll(Finder::byText(u"⤷ Explore · locate · 1m 15s"_qs)).size())
        << "two lines without tool or time";

    // Elapsed times move on with the one-second tick, and the tick ends with the sub-agents.
    t.pump(Duration::fromMilliseconds(1000));
    t.pump();
    EXPECT_TRUE(statusShows(t, u"⤷ Explore · locate · 1m 16s"_qs));
    t.pumpView(view(u"Working"_qs, {}));
    EXPECT_TRUE(statusShows(t, u"Working"_qs));
}

TEST(StableHeightTest, HoldsTheTallestHeightWhileActiveAndLetsGoAfter)
{
    tk::ViewTester t;
    // The key stays the same across pumps, so the height held so far survives a change of content.
    // Align lets the box choose its own height instead of being stretched to the window.
    auto box = [](bool active, double height) {
        return tk::make<tk::Align>(
            {.alignment = tk::Alignment::topLeft(),
             .child = tk::make<StableHeight>(
                 {.key = tk::valueKey(Value(u"stable"_qs)),
                  .active = active,
                  .child = tk::make<tk::SizedBox>({.width = 50.0, .height = height})})});
    };
    const auto height = [&] { return t.globalRect(Finder::byKey(Value(u"stable"_qs))).height(); };
    t.pumpView(box(true, 100));
    t.pumpAndSettle();
    EXPECT_DOUBLE_EQ(height(), 100);
    t.pumpView(box(true, 100.4));
    t.pumpAndSettle();
    // The content drops to 99 so that the box shows the held height: still 100, as the rise to
    // 100.4 was only 0.4.
    t.pumpView(box(true, 99));
    t.pumpAndSettle();
    EXPECT_DOUBLE_EQ(height(), 100) << "growth below half a pixel does not raise the floor";
    // A rise of 0.6 passes the half pixel, so the floor becomes 100.6 and holds when the content
    // falls to 50.
    t.pumpView(box(true, 100.6));
    t.pumpAndSettle();
    t.pumpView(box(true, 50));
    t.pumpAndSettle();
    EXPECT_DOUBLE_EQ(height(), 100.6);

    t.pumpView(box(true, 200));
    t.pumpAndSettle();
    t.pumpView(box(true, 120));
    t.pumpAndSettle();
    EXPECT_DOUBLE_EQ(height(), 200) << "shrinking content keeps the box";
    // Turning active off starts the release from 200 to 120. At 80 ms the height is between the
    // two; 100 ms more makes 180, past the 160 ms it may take.
    t.pumpView(box(false, 120));
    t.pump(Duration::fromMilliseconds(80));
    EXPECT_GT(height(), 120);
    EXPECT_LT(height(), 200);
    t.pump(Duration::fromMilliseconds(100));
    EXPECT_DOUBLE_EQ(height(), 120) << "let go within 160 ms";
}

} // namespace
} // namespace quorl
