/*
 * Feeds a CLI conversation from its two sources, the transcript events and the screen events, and
 * checks the messages, turn state, limits and log lines that come out. The conversation works on a
 * state object that the tests read and sometimes change directly, and it reports through hooks
 * that count or record. Time comes from a fake clock, so deferred work runs when a test flushes it
 * and the idle debounce when a test advances it. A turn is opened by the user's send or by the
 * CLI's own activity, and is ended by the transcript or, failing that, by 1200 ms of idle screen.
 * Much of the checking is about these two ends arriving in either order.
 */
#include "agent_cli/cli_conversation.h"

#include "base/json.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// JSON encoding turns line breaks and quotes into escapes, so a message with several paragraphs
// still takes one line of the dump and an empty text shows as a pair of quotes.
QString quoted(const QString& text)
{
    return encodeJson(Value(text)).value();
}

// The conversation as text: one line per message, one indented line per block.
QStringList dump(const AgentMessageList& messages)
{
    QStringList lines;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const AgentChatMessage& m = messages[i];
        QString line =
            QStringLiteral("%1 %2 %3").arg(m.id, agentMessageRoleName(m.role), quoted(m.text));
        // Optional parts are printed only when they are set, so a missing model, thinking text or
        // option list differs visibly from an empty one.
        if (m.agentModel)
            line += u" model=" + *m.agentModel;
        if (m.thinkingText)
            line += u" thinking=" + quoted(*m.thinkingText);
        if (m.clarificationOptions)
            line += u" options=" + m.clarificationOptions->join(u'|');
        if (m.planProposal)
            line +=
                QStringLiteral(" plan=%1 create=%2 decision=%3")
                    .arg(quoted(m.planProposal->plan), m.planProposal->isCreate ? u"yes" : u"no",
                         m.planProposal->decision.value_or(QStringLiteral("-")));
        lines << line;
        for (const AgentMessageBlock& block : m.blocks) {
            // The block is a variant, tried one alternative at a time. Streaming, error and result
            // are printed as suffixes only where they apply, so a missing suffix in an expected
            // line is itself part of the check.
            if (const auto* b = std::get_if<AgentTextBlock>(&block))
                lines << QStringLiteral("  text %1 %2%3")
                             .arg(b->id, quoted(b->text), b->streaming ? u" streaming" : u"");
            else if (const auto* b = std::get_if<AgentThinkingBlock>(&block))
                lines << QStringLiteral("  thinking %1 %2%3")
                             .arg(b->id, quoted(b->text), b->streaming ? u" streaming" : u"");
            else if (const auto* b = std::get_if<AgentToolUseBlock>(&block))
                lines << QStringLiteral("  tool %1 %2 %3 %4 %5%6")
                             .arg(b->id, b->toolUseId, b->name, encodeJson(b->input).value(),
                                  agentToolStatusName(b->status),
                                  b->result ? u" result " + quoted(b->result->content) : QString());
            else if (const auto* b = std::get_if<AgentToolResultBlock>(&block))
                lines << QStringLiteral("  result %1 %2%3")
                             .arg(b->id, quoted(b->content), b->isError ? u" error" : u"");
        }
    }
    return lines;
}

// Connects the conversation to counters, lists and two switches for the screen. The tests call the
// helpers below, which deliver a batch of events and then run the work those events left for the
// loop.
class CliConversationTest : public ::testing::Test {
protected:
    CliConversationTest()
    {
        CliConversationHooks hooks;
        // The tag in brackets at the start of the line is what takeLogs filters on.
        hooks.log = [this](AgentLogLevel, const QString& tag, const QString& text) {
            logs << u'[' + tag + u"] " + text;
        };
        hooks.messagesChanged = [this](const AgentMessageList&) { ++publishes; };
        hooks.limitsChanged = [this](const AgentLimitsSnapshot& l) { limits.push_back(l); };
        hooks.turnClosed = [this] { ++closed; };
        hooks.turnEnded = [this] { ++ended; };
        hooks.hasScreen = [this] { return hasScreen; };
        hooks.screenShowsWorking = [this] { return screenWorking; };
        // The finished event carries the id without the toolu_ prefix, while the tool block is
        // stored with it: a1 must update the block toolu_a1.
        hooks.subagentFinished = [this](const QString& id, bool failed) {
            conversation->setToolBlockStatus(u"toolu_" + id, failed ? AgentToolStatus::error
                                                                    : AgentToolStatus::success);
        };
        hooks.pressEnter = [this] { ++enters; };
        // The hooks are moved in, so they have to be filled in before this line. They capture the
        // fixture, and the state is declared before the conversation so that it is destroyed after
        // it.
        conversation = std::make_unique<CliConversation>(state, std::move(hooks));
    }

    // The whole batch is handled before the flush, so an end of turn at its close is completed
    // only after the last event. A test that wants to see the moment in between has to call the
    // conversation directly.
    void transcript(const std::vector<CliTranscriptEvent>& events)
    {
        for (const CliTranscriptEvent& event : events)
            conversation->handleTranscriptEvent(event);
        // Runs what is already due and does not use up the idle debounce, which still takes its
        // full 1200 ms of advanced time afterwards.
        clock->flush();
    }
    // Leaves the screenWorking switch alone. The events are the edges, the switch is what the
    // conversation sees when it asks about the screen itself, and a test sets each on its own.
    void screen(const std::vector<CliScreenEvent>& events)
    {
        for (const CliScreenEvent& event : events)
            conversation->handleScreenEvent(event);
        clock->flush();
    }
    // The log lines of these tags since the last call.
    QStringList takeLogs(const QStringList& tags)
    {
        // The lines keep the order in which they were logged, whatever the order of the tags.
        QStringList picked;
        for (const QString& line : logs) {
            for (const QString& tag : tags) {
                if (line.startsWith(u'[' + tag + u']'))
                    picked << line;
            }
        }
        // Drops the lines of other tags too. A test that needs two tags from the same stretch must
        // ask for both in one call.
        logs.clear();
        return picked;
    }

    // Shared with the engine context below, so it has to be declared, and thus built, before it.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    ProjectAgentState state;
    std::unique_ptr<CliConversation> conversation;
    QStringList logs;
    int publishes = 0;
    int closed = 0;
    int ended = 0;
    int enters = 0;
    // Both switches start on, so a test that never mentions the screen does not run into an idle
    // end.
    bool hasScreen = true;
    bool screenWorking = true;
    std::vector<AgentLimitsSnapshot> limits;
};

// An end without a usage map: the token count is unknown, which the log shows as tokens=?, while
// the model is still stamped on the reply.
const CliUsageEvent endTurn{Value(), QStringLiteral("end_turn"), QStringLiteral("opus")};

// Despite the name, the text need not be an object: one test passes the list [1,2].
Value map(const char* json)
{
    return decodeJsonUtf8(json).value();
}

TEST_F(CliConversationTest, AReplyOfTwoTextsAndAToolCallEndsOnTheTranscript)
{
    conversation->openSentTurn();
    // The two thinking pieces grow one block, but each text event makes a block of its own.
    // Second. and Third. arrive back to back and still stay apart.
    transcript(
        {CliThinkingStartEvent{}, CliThinkingDeltaEvent{QStringLiteral("Let me ")},
         CliThinkingDeltaEvent{QStringLiteral("look.")},
         CliTextDeltaEvent{QStringLiteral("First.")},
         CliToolUseEvent{QStringLiteral("toolu_1"), QStringLiteral("mcp__quorl-editor__read"),
                         map(R"({"path":"a.quorl"})")},
         CliToolResultEvent{QStringLiteral("toolu_1"), QStringLiteral("contents"), false, {}, {}},
         CliTextDeltaEvent{QStringLiteral("Second.")},
         CliTextDeltaEvent{QStringLiteral("Third.")}});
    // The message text joins the text blocks with blank lines and leaves out thinking and tool
    // calls. Only the last text is still streaming, as the earlier ones were finished by what
    // followed. The number claude_5 is on no line: the result arriving at that point is folded
    // into the block of its call.
    EXPECT_EQ(
        dump(state.messages),
        (QStringList{
            QStringLiteral(
                R"(claude_1 agent "First.\n\nSecond.\n\nThird." thinking="Let me look.")"),
            QStringLiteral(R"(  thinking claude_2 "Let me look.")"),
            QStringLiteral(R"(  text claude_3 "First.")"),
            QStringLiteral(
                R"(  tool claude_4 toolu_1 mcp__quorl-editor__read {"path":"a.quorl"} success result "contents")"),
            QStringLiteral(R"(  text claude_6 "Second.")"),
            QStringLiteral(R"(  text claude_7 "Third." streaming)")}));
    // The phase still names the tool although its result and two texts have arrived since.
    EXPECT_EQ(state.phase, QStringLiteral("tool: mcp__quorl-editor__read"));
    EXPECT_FALSE(state.transcriptTurnEnded);

    const CliUsageEvent usage{
        map(R"({"input_tokens":10,"cache_read_input_tokens":5,"output_tokens":7})"),
        QStringLiteral("end_turn"), QStringLiteral("opus")};
    logs.clear();
    // Called directly and not through the helper, because the helper would flush and hide the
    // state before the deferred end.
    conversation->handleTranscriptEvent(usage);
    EXPECT_EQ(ended, 0) << "the end waits one turn of the loop";
    clock->flush();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(state.turnInProgress);
    EXPECT_TRUE(state.transcriptTurnEnded);
    EXPECT_EQ(state.phase, std::nullopt);
    EXPECT_EQ(state.respondingModel, QStringLiteral("opus"));
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0].turns, 1);
    // 10 input tokens plus 5 read from the cache. The 7 output tokens are not part of the context
    // and appear as tokens=7 in the log.
    EXPECT_EQ(limits[0].contextTokens, 15);
    EXPECT_EQ(
        dump(state.messages).front(),
        QStringLiteral(
            R"(claude_1 agent "First.\n\nSecond.\n\nThird." model=opus thinking="Let me look.")"));
    // The end of the turn also finishes the last text, which was still marked as streaming above.
    EXPECT_EQ(dump(state.messages).back(), QStringLiteral(R"(  text claude_7 "Third.")"));
    EXPECT_EQ(takeLogs({QStringLiteral("usage"), QStringLiteral("turn")}),
              (QStringList{QStringLiteral("[usage] stopReason=end_turn tokens=7"),
                           QStringLiteral("[turn] END stopReason=end_turn tokens=7")}));

    // No usage map: the context stays, the turn still counts.
    conversation->openSentTurn();
    transcript({CliTextDeltaEvent{QStringLiteral("x")},
                CliUsageEvent{Value(), QStringLiteral("end_turn"), {}}});
    EXPECT_EQ(limits.back().turns, 2);
    EXPECT_EQ(limits.back().contextTokens, 15);
}

TEST_F(CliConversationTest, TextOutsideATurnIsFinishedAndAnEmptyBlockIsFilled)
{
    // An agent message whose only text block is empty. It is used twice, as history and as the
    // open reply, with the same ids, so the test also shows that the reply is found by its
    // position and not by its id.
    AgentChatMessage prepared(QStringLiteral("prep"), AgentMessageRole::agent, QString());
    prepared.blocks.emplace_back(AgentTextBlock{QStringLiteral("b0"), QString(), false});
    conversation->resetMessages(AgentMessageList().pushBack(prepared));
    conversation->openSentTurn();
    // Opening the turn added a reply at index 1. It is replaced by the prepared message, and
    // because set returns a new list the result has to be assigned back.
    state.messages = state.messages.set(1, prepared);
    transcript({CliTextDeltaEvent{QStringLiteral("Filled")}});
    // Only the flag is changed, without the normal end of turn, so the next text meets the reply
    // in place but no turn in progress.
    state.turnInProgress = false;
    transcript({CliTextDeltaEvent{QStringLiteral("Late")}});
    // The first text fills the empty block and keeps its id b0. The second becomes a new block
    // without the streaming mark, since no later event would finish it. Its number is claude_2
    // because claude_1 went to the reply that was replaced.
    EXPECT_EQ(dump(state.messages),
              (QStringList{QStringLiteral(R"(prep agent "")"), QStringLiteral(R"(  text b0 "")"),
                           QStringLiteral(R"(prep agent "Filled\n\nLate")"),
                           QStringLiteral(R"(  text b0 "Filled")"),
                           QStringLiteral(R"(  text claude_2 "Late")")}));
}

TEST_F(CliConversationTest, ToolResultsGiveTheirStatus)
{
    struct Case {
        const char* name;
        QString tool;
        QString content;
        bool isError;
        QString status;
    };
    // An error becomes a question to the user only if it is short and ends in a question mark: 80
    // letters plus the mark, 81 characters, are an error even from the plan tool. A permission
    // request is recognised by its wording, in spite of leading spaces and a long tail. The launch
    // text counts as running for the Task tool alone.
    const Case cases[] = {
        {"a result", QStringLiteral("Read"), QStringLiteral("ok"), false,
         QStringLiteral("success")},
        {"a short question from another tool, starting with answer", QStringLiteral("Bash"),
         QStringLiteral("Answer the question first?"), true, QStringLiteral("awaitingUser")},
        {"a short error without a question mark", QStringLiteral("Bash"),
         QStringLiteral("answer missing"), true, QStringLiteral("error")},
        {"a long question", QStringLiteral("ExitPlanMode"), QString(80, u'x') + u'?', true,
         QStringLiteral("error")},
        {"the plan tool asking", QStringLiteral("ExitPlanMode"), QStringLiteral("Approve?"), true,
         QStringLiteral("awaitingUser")},
        {"a permission request, whatever its length", QStringLiteral("Write"),
         QStringLiteral(
             "  Claude requested permissions to use Write, but you haven't granted it yet. ") +
             QString(100, u'x'),
         true, QStringLiteral("needsApproval")},
        {"a background task launched", QStringLiteral("Task"),
         QStringLiteral("Async agent launched successfully. agentId: a1"), false,
         QStringLiteral("running")},
        {"the same text from another tool", QStringLiteral("Bash"),
         QStringLiteral("Async agent launched successfully."), false, QStringLiteral("success")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agentToolStatusName(toolStatusFromResult(c.content, c.isError, c.tool)),
                  c.status);
    }
}

TEST_F(CliConversationTest, HiddenCallsOrphanResultsAndBackgroundTasks)
{
    conversation->openSentTurn();
    // Four special paths in one batch: a question call is hidden together with its result, a
    // result without a known call becomes a block of its own, an input that is not an object is
    // wrapped under value, and a launched background task stays running although it has a result.
    transcript(
        {CliToolUseEvent{QStringLiteral("q1"), QStringLiteral("AskUserQuestion"), map("{}")},
         CliToolResultEvent{QStringLiteral("q1"), QStringLiteral("Answer?"), true, {}, {}},
         CliToolResultEvent{QStringLiteral("nobody"), QStringLiteral("orphan"), true, {}, {}},
         CliToolUseEvent{QStringLiteral("l1"), QStringLiteral("Bash"), map(R"([1,2])")},
         CliToolUseEvent{QStringLiteral("toolu_a1"), QStringLiteral("Task"),
                         map(R"({"description":"d"})")},
         CliToolResultEvent{QStringLiteral("toolu_a1"),
                            QStringLiteral("Async agent launched successfully"),
                            false,
                            {},
                            {}}});
    EXPECT_EQ(
        dump(state.messages),
        (QStringList{
            QStringLiteral(R"(claude_1 agent "")"),
            QStringLiteral(R"(  result claude_2 "orphan" error)"),
            QStringLiteral(R"(  tool claude_3 l1 Bash {"value":[1,2]} running)"),
            QStringLiteral(
                R"(  tool claude_4 toolu_a1 Task {"description":"d"} running result "Async agent launched successfully")")}));
    // The way back for the background task: the conversation logs the finish and calls the hook,
    // which sets the status of toolu_a1. The launch text stays as the stored result, only the
    // status changes.
    transcript({CliSubagentFinishedEvent{QStringLiteral("a1"), false}});
    EXPECT_EQ(
        dump(state.messages).back(),
        QStringLiteral(
            R"(  tool claude_4 toolu_a1 Task {"description":"d"} success result "Async agent launched successfully")"));
    EXPECT_EQ(takeLogs({QStringLiteral("subagent")}),
              QStringList{QStringLiteral("[subagent] Finished a1 (completed)")});
}

TEST_F(CliConversationTest, TheCliStartingATurnItselfAndTheIdleEndAndResurrection)
{
    // Set before the first event, so the turn opens over a screen that is already idle and no idle
    // edge will follow to start the debounce.
    screenWorking = false;
    // No turn was opened by a send, so this tool call has to open one.
    transcript({CliToolUseEvent{QStringLiteral("t"), QStringLiteral("Read"), map("{}")}});
    EXPECT_TRUE(state.turnInProgress);
    EXPECT_EQ(takeLogs({QStringLiteral("turn")}),
              QStringList{QStringLiteral("[turn] OPEN (the CLI started it itself)")});
    // The screen was idle already: the debounce runs from the start.
    clock->advanceMillis(1199);
    // 1199 ms is one short of the limit. The next millisecond makes 1200 and ends the turn, which
    // fixes the boundary exactly.
    EXPECT_TRUE(state.turnInProgress);
    clock->advanceMillis(1);
    EXPECT_FALSE(state.turnInProgress);
    // Marks the end as inferred from the screen. Such an end can be undone by a later working
    // edge, as happens further down.
    EXPECT_TRUE(state.endedByIdle);
    EXPECT_EQ(takeLogs({QStringLiteral("turn"), QStringLiteral("activity")}),
              (QStringList{QStringLiteral("[activity] idle"),
                           QStringLiteral("[turn] END stopReason=end_turn tokens=?")}));

    // A late transcript end changes no turn state, but stamps the model.
    transcript({endTurn});
    EXPECT_EQ(takeLogs({QStringLiteral("turn")}), QStringList());
    EXPECT_EQ(dump(state.messages).front(), QStringLiteral(R"(claude_1 agent "" model=opus)"));

    // The screen is busy again after an inferred end, so the turn is reopened with a new reply at
    // index 1. The first reply keeps its content and its model.
    screen({CliWorkingEvent{}});
    EXPECT_TRUE(state.turnInProgress);
    EXPECT_EQ(state.messages.size(), 2u);
    EXPECT_EQ(conversation->replyIndex(), 1);
    EXPECT_EQ(takeLogs({QStringLiteral("turn")}),
              QStringList{QStringLiteral("[turn] RESURRECT (inferred idle end was premature)")});

    // A working edge after a transcript end is ignored.
    transcript({endTurn});
    // This time the transcript itself has closed the turn, which is final: no turn is reopened and
    // the list stays at two messages.
    screen({CliWorkingEvent{}});
    EXPECT_FALSE(state.turnInProgress);
    EXPECT_EQ(state.messages.size(), 2u);
}

TEST_F(CliConversationTest, TheIdleDebounceWaitsForQuietAndForQuestions)
{
    conversation->openSentTurn();
    screen({CliWorkingEvent{}, CliIdleEvent{}});
    // Less than the 1200 ms limit, so the end is still pending when the working edge arrives and
    // cancels it.
    clock->advanceMillis(1000);
    screen({CliWorkingEvent{}});
    clock->advanceMillis(1000);
    // 2000 ms have passed since the first idle edge, so a debounce that had not been cancelled
    // would have ended the turn by now.
    EXPECT_TRUE(state.turnInProgress) << "idle for 1 s, then busy again";
    screen({CliIdleEvent{}});
    clock->advanceMillis(1200);
    EXPECT_FALSE(state.turnInProgress);

    conversation->openSentTurn();
    // The question arrives before the idle edge. A CLI that waits for an answer looks idle, so
    // without this exception the turn would be closed while the user is still choosing.
    screen({CliWorkingEvent{},
            CliQuestionPendingEvent{QStringLiteral("Pick one"),
                                    {QStringLiteral("A"), QStringLiteral("B")},
                                    {QStringLiteral("A"), QStringLiteral("B")},
                                    false,
                                    0},
            CliIdleEvent{}});
    clock->advanceMillis(5000);
    EXPECT_TRUE(state.turnInProgress) << "a question is open";
    // Removes one of the two things that hold the turn open. The picker in the state is separate
    // and is enough to block the idle end by itself.
    conversation->activity().clearQuestion();
    screen({CliIdleEvent{}});
    clock->advanceMillis(5000);
    EXPECT_TRUE(state.turnInProgress) << "a picker is still pending";
}

TEST_F(CliConversationTest, QuestionsOnScreenGrowOneMessageAndWaitForAPlanCard)
{
    // Arrives with no turn open and with one option only, as if the list were still being drawn.
    screen({CliQuestionPendingEvent{QStringLiteral("Which colour?"),
                                    {QStringLiteral("Red")},
                                    {QStringLiteral("Red")},
                                    false,
                                    0}});
    EXPECT_TRUE(state.turnInProgress) << "a question opens a turn";
    // The same question with a longer list updates the options of the existing message instead of
    // adding a second one.
    screen({CliQuestionPendingEvent{QStringLiteral("Which colour?"),
                                    {QStringLiteral("Red"), QStringLiteral("Blue")},
                                    {QStringLiteral("Red"), QStringLiteral("Blue")},
                                    false,
                                    0}});
    // The reply goes on below the question.
    transcript({CliTextDeltaEvent{QStringLiteral("Thanks")}});
    // claude_1 is the empty reply that came with opening the turn, and claude_2 the question. The
    // later text starts claude_3 below it instead of going back into claude_1, so the messages
    // read in the order things happened.
    EXPECT_EQ(dump(state.messages),
              (QStringList{QStringLiteral(R"(claude_1 agent "")"),
                           QStringLiteral(R"(claude_2 agent "Which colour?" options=Red|Blue)"),
                           QStringLiteral(R"(claude_3 agent "Thanks")"),
                           QStringLiteral(R"(  text claude_4 "Thanks" streaming)")}));
    // Logged once, with the single option known at first sight; the growth to two options adds no
    // line.
    EXPECT_EQ(takeLogs({QStringLiteral("question")}),
              QStringList{QStringLiteral("[question] AskUserQuestion: 1 options")});

    // The id p1 ties the plan card to the tool result that decides it later.
    transcript({CliPlanExitedEvent{QStringLiteral("# Plan"), QStringLiteral("p1")}});
    // While the card is undecided, a question on screen is taken as the terminal's version of the
    // same approval and is not shown as a message.
    screen({CliQuestionPendingEvent{QStringLiteral("Approve the plan?"),
                                    {QStringLiteral("Yes")},
                                    {QStringLiteral("Yes")},
                                    false,
                                    0},
            CliSubmitPromptEvent{}});
    transcript(
        {CliToolResultEvent{QStringLiteral("p1"), QStringLiteral("approved"), false, {}, {}}});
    // The card is still the last message, so the approval question left nothing behind it. A
    // result that is not an error gives the decision approved.
    EXPECT_EQ(dump(state.messages).back(),
              QStringLiteral(R"(claude_5 agent "" plan="# Plan" create=yes decision=approved)"));
    // Counted over the whole test: the colour question earlier did not press Enter, and this
    // stretch pressed it once.
    EXPECT_EQ(enters, 1);
}

TEST_F(CliConversationTest, APlanRejectedInTheTerminalIsRefinedOnceAndQuestionsShowAgain)
{
    conversation->openSentTurn();
    transcript({CliPlanExitedEvent{QStringLiteral("# Plan"), QStringLiteral("p2")}});
    // The same kind of result as for an approval, but flagged as an error, which turns the
    // decision into refined.
    transcript({CliToolResultEvent{QStringLiteral("p2"),
                                   QStringLiteral("The user doesn't want to proceed"), true, {}, {}}});
    EXPECT_EQ(dump(state.messages).back(),
              QStringLiteral(R"(claude_2 agent "" plan="# Plan" create=yes decision=refined)"));
    EXPECT_EQ(takeLogs({QStringLiteral("plan")}).back(),
              QStringLiteral("[plan] План оставлен на доработку"));
    // The card is decided: a later result of the same call changes nothing, and a question on
    // screen is no longer taken for the plan's.
    transcript({CliToolResultEvent{QStringLiteral("p2"), QStringLiteral("late"), false, {}, {}}});
    EXPECT_TRUE(dump(state.messages).back().endsWith(u"decision=refined"));
    screen({CliQuestionPendingEvent{QStringLiteral("Which colour?"),
                                    {QStringLiteral("Red"), QStringLiteral("Blue")},
                                    {QStringLiteral("Red"), QStringLiteral("Blue")},
                                    false,
                                    0}});
    // The counterpart to the approval question in the previous test: with the card decided, the
    // question sets up a picker of its own.
    EXPECT_TRUE(state.pendingPicker.has_value());
}

TEST_F(CliConversationTest, McpServersAreLoggedOncePerTurn)
{
    // One slash command and one server with its state. The same event is sent three times in this
    // test, twice within a turn and once after its end.
    const CliSessionStatusEvent status{
        QStringLiteral("attachment"),
        {QStringLiteral("review")},
        {{QStringLiteral("quorl-editor"), QStringLiteral("connected")}}};
    conversation->openSentTurn();
    transcript({status, status});
    // The duplicate repeats the command line but not the server line, which is held back for the
    // rest of the turn.
    EXPECT_EQ(takeLogs({QStringLiteral("mcp"), QStringLiteral("session")}),
              (QStringList{QStringLiteral("[session] Slash commands (1): review"),
                           QStringLiteral("[mcp] quorl-editor: connected"),
                           QStringLiteral("[session] Slash commands (1): review")}));
    transcript({endTurn});
    transcript({status});
    // After the end of the turn the unchanged server state is logged again, so the memory of what
    // was logged does not outlast a turn.
    EXPECT_EQ(takeLogs({QStringLiteral("mcp")}),
              QStringList{QStringLiteral("[mcp] quorl-editor: connected")});
    // Three events with the same command leave one entry: the list does not pile up.
    EXPECT_EQ(state.slashCommands, QStringList{QStringLiteral("review")});
}

TEST_F(CliConversationTest, ScreenAndTranscriptInterleavedEitherWay)
{
    // The transcript's end before the screen's idle edge: one end, the idle changes nothing.
    conversation->openSentTurn();
    // Opening a sent turn writes no line with the turn tag, which is why the checks here expect
    // the END line alone. A turn that the CLI starts itself does log its opening.
    screen({CliWorkingEvent{}});
    transcript({CliTextDeltaEvent{QStringLiteral("a")}, endTurn});
    screen({CliIdleEvent{}});
    // Well past the 1200 ms debounce, so a second end caused by the idle edge would have shown up
    // by now.
    clock->advanceMillis(2000);
    EXPECT_EQ(takeLogs({QStringLiteral("turn")}),
              QStringList{QStringLiteral("[turn] END stopReason=end_turn tokens=?")});
    // Stays false because the transcript closed the turn, so a later working edge would not reopen
    // it.
    EXPECT_FALSE(state.endedByIdle);

    // The screen's idle end first, then the transcript's late lines: the text goes into the
    // closed reply unstreamed, the end logs nothing more.
    conversation->openSentTurn();
    screen({CliWorkingEvent{}, CliIdleEvent{}});
    clock->advanceMillis(1200);
    transcript({CliTextDeltaEvent{QStringLiteral("b")}, endTurn});
    EXPECT_EQ(takeLogs({QStringLiteral("turn")}),
              QStringList{QStringLiteral("[turn] END stopReason=end_turn tokens=?")});
    // The first two lines belong to the previous turn, one for its message and one for its text.
    // The late text still lands in the reply of its own turn, and the model is stamped although
    // the turn was closed before.
    EXPECT_EQ(dump(state.messages).mid(2),
              (QStringList{QStringLiteral(R"(claude_3 agent "b" model=opus)"),
                           QStringLiteral(R"(  text claude_4 "b")")}));
}

TEST_F(CliConversationTest, ADisagreementIsReportedOnceAfterFifteenSeconds)
{
    // A phase that is set says busy while the screen switch below says idle, and that
    // contradiction is what gets measured.
    state.phase = QStringLiteral("Thinking…");
    screenWorking = false;
    // The time is passed in as microseconds, so the fake clock plays no part. This first call only
    // notes when the disagreement began; 14 s later is too early, 15 s gives the report, and 20 s
    // must not repeat it.
    conversation->checkTurnDesync(0);
    conversation->checkTurnDesync(14'000'000);
    EXPECT_EQ(takeLogs({QStringLiteral("turn")}), QStringList());
    conversation->checkTurnDesync(15'000'000);
    conversation->checkTurnDesync(20'000'000);
    EXPECT_EQ(takeLogs({QStringLiteral("turn")}),
              QStringList{QStringLiteral("[turn] DESYNC busy-but-idle for 15s · phase=set "
                                         "screen=idle transcript=ended turnInProgress=false "
                                         "picker=false")});
    // One check in agreement ends the episode and forgets its start. The next one begins at 22 s
    // and is due at 37 s, again 15 s later.
    screenWorking = true;
    conversation->checkTurnDesync(21'000'000);
    screenWorking = false;
    conversation->checkTurnDesync(22'000'000);
    conversation->checkTurnDesync(37'000'000);
    EXPECT_EQ(takeLogs({QStringLiteral("turn")}).size(), 1u) << "a new episode";
}

TEST(CliConversationTextsTest, TruncationAndLocalCommands)
{
    // The limit counts the kept characters only: four of six stay, and the suffix tells that two
    // were cut. A text of exactly four is left unchanged.
    EXPECT_EQ(truncatedText(QStringLiteral("abcdef"), 4), QStringLiteral("abcd…(+2)"));
    EXPECT_EQ(truncatedText(QStringLiteral("abcd"), 4), QStringLiteral("abcd"));
    // A one-line output goes behind the command after a dash, while an output with a line break
    // starts on the line below. Arguments, when present, follow the command name.
    EXPECT_EQ(localCommandLine({QStringLiteral("/compact"), std::nullopt, QStringLiteral("Done")}),
              QStringLiteral("/compact — Done"));
    EXPECT_EQ(
        localCommandLine({QStringLiteral("/cost"), QStringLiteral("all"), QStringLiteral("a\nb")}),
        QStringLiteral("/cost all\na\nb"));
    // A value that is not a number counts as nothing and the fraction is dropped: 1 plus 0 plus
    // 2.5 gives 3.
    EXPECT_EQ(
        usageContextTokens(
            decodeJsonUtf8(
                R"({"input_tokens":1,"cache_creation_input_tokens":"x","cache_read_input_tokens":2.5})")
                .value()),
        3);
}

} // namespace
} // namespace quorl
