/*
 * Tests the agent loop against scripted model rounds, together with the tool-call accumulator and
 * the history and tool-definition helpers. The fixture gives ApiAgentLoop a completion that
 * replays one entry of m_rounds per request and an executor that notes what it ran. A test sets
 * the rounds, builds a loop, runs a turn, then compares the events as text, the executed calls and
 * the history as JSON. Time is a FakeClock moved by hand, so limits of a minute or more pass
 * without real waiting. Loops built in one test share m_history, so a second loop continues the
 * conversation of the first.
 */
#include "agent_api/api_agent_loop.h"
#include "agent_api/tests/api_event_text.h"
#include "agent_api/tool_call_accumulator.h"

#include "base/json.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <deque>

namespace quorl {
namespace {

// The text must be valid JSON, because the decoded result is dereferenced without a check.
Value json(const QString& text)
{
    return *decodeJson(text);
}

ApiStreamEvent content(const char16_t* text)
{
    return ContentDelta{QString::fromUtf16(text)};
}
// Arguments travel as a JSON string inside the JSON, so they are passed here as plain text and
// encodeJson adds the outer quotes and escapes: {"a":1} becomes "{\"a\":1}". That is why %4 has no
// quotes in the template. The last three values go into a single arg() call, so a percent sign
// inside one of them is not taken for a placeholder.
ApiStreamEvent call(int index, const char16_t* id, const char16_t* name, const char16_t* args)
{
    return ToolCallDelta{
        json((QStringLiteral(R"([{"index":%1,"id":"%2","function":{"name":"%3","arguments":%4}}])")
                  .arg(index)
                  .arg(QString::fromUtf16(id), QString::fromUtf16(name),
                       encodeJson(Value(QString::fromUtf16(args))).value())))};
}
ApiStreamEvent finish(const char16_t* reason)
{
    return FinishEvent{QString::fromUtf16(reason)};
}
ApiStreamEvent completionTokens(std::int64_t tokens)
{
    ApiUsage usage;
    usage.completionTokens = tokens;
    return UsageEvent{usage};
}

// Flattens the events into one line that a test can compare whole. A failed tool result gets a "!"
// after its name, and the two digits after "done:" are the round ceiling and the token ceiling, so
// "done:10" means that the rounds ran out and "done:01" that the output was cut off.
QString loopText(const std::vector<LoopEvent>& events)
{
    QStringList parts;
    for (const LoopEvent& event : events) {
        if (const auto* text = std::get_if<LoopTextDelta>(&event))
            parts << u"text:" + text->text;
        else if (const auto* thinking = std::get_if<LoopThinkingDelta>(&event))
            parts << u"think:" + thinking->text;
        else if (std::holds_alternative<LoopUsage>(event))
            parts << u"usage"_qs;
        else if (const auto* use = std::get_if<LoopToolUse>(&event))
            parts << u"use:" + use->call.name;
        else if (const auto* result = std::get_if<LoopToolResult>(&event))
            parts << u"result:" + result->name + (result->isError ? u"!"_qs : QString());
        else if (const auto* done = std::get_if<LoopDone>(&event))
            parts << QStringLiteral("done:%1%2")
                         .arg(int(done->hitIterationCeiling))
                         .arg(int(done->hitTokenCeiling));
    }
    return parts.join(u' ');
}

class ApiAgentLoopTest : public ::testing::Test {
protected:
    // Each request consumes the front round. Once the script is used up, a request still succeeds
    // but delivers no events, which the loop sees as an empty reply. m_sent gains one entry per
    // request, so its size tells how often the loop asked the model.
    ApiCompletion scripted()
    {
        return [this](ValueList messages, ValueList, bool reasoning, ApiEventSink sink,
                      CancelToken) -> Task<ApiStreamResult> {
            m_sent.push_back(messages);
            m_reasoning.push_back(reasoning);
            std::vector<ApiStreamEvent> round;
            if (!m_rounds.empty()) {
                round = m_rounds.front();
                m_rounds.pop_front();
            }
            for (const ApiStreamEvent& event : round)
                sink(event);
            co_return ApiStreamResult();
        };
    }
    // The tool's name decides its outcome: one that starts with "fail" returns an error, any other
    // succeeds. Calls are noted as name(arguments), in the order they ran.
    ApiToolExecutor recording()
    {
        return [this](QString name, QString args, ToolCallControl) -> Task<ToolOutcome> {
            m_executed << name + u'(' + args + u')';
            const bool fails = name.startsWith(u"fail");
            co_return ToolOutcome{u"ran "_qs + name, fails};
        };
    }
    // Runs one turn to its end and returns its events. If the turn never ends, the expectation
    // fails and the events gathered so far are still returned.
    std::vector<LoopEvent> run(ApiAgentLoop& loop, const QString& text = u"go"_qs)
    {
        std::vector<LoopEvent> events;
        std::optional<ApiStreamResult> result;
        auto turn = loop.runTurn(
            text, [&](const LoopEvent& e) { events.push_back(e); }, m_cancel);
        auto done = std::move(turn).then([&](ApiStreamResult r) { result = r; });
        // One-second steps, at most 1000 of them, cap the wait at 1000 s of fake time. The test
        // that holds the clock for the person needs 650 s, so a lower cap must stay above that.
        for (int i = 0; i < 1000 && !result; ++i)
            m_clock->advanceMillis(1000);
        EXPECT_TRUE(result);
        return events;
    }
    ApiAgentLoop loop(ApiToolExecutor executor, ApiAgentLoop::Options options = {},
                      int ceiling = 50, bool autoReasoning = false)
    {
        return ApiAgentLoop(scripted(), std::move(executor), {}, m_history, ceiling, autoReasoning,
                            std::move(options));
    }
    QString history() const { return compactJson(Value::list(historyToWire(*m_history))); }

    // The order of these three matters: the engine context is built from the clock and the scope
    // from the context, and they are torn down in reverse, so the scope ends before the context it
    // refers to.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    std::deque<std::vector<ApiStreamEvent>> m_rounds;
    std::vector<ValueList> m_sent;
    std::vector<bool> m_reasoning;
    QStringList m_executed;
    CancelToken m_cancel;
    std::shared_ptr<ApiHistory> m_history = std::make_shared<ApiHistory>();
};

// Fragments arrive out of order and in pieces, yet the calls come out sorted by index. Names and
// arguments are joined in arrival order: "read_" and "file" give read_file, and {"p" followed by
// :1} gives {"p":1}. Index 0 never receives an id, so it gets call_0, made from its index. Its
// joined arguments, {"x"}, are not valid JSON and are still returned unchanged.
TEST(ToolCallAccumulatorTest, FragmentsBuildCallsInIndexOrder)
{
    QStringList warnings;
    ToolCallAccumulator calls([&](const QString& w) { warnings << w; });
    calls.add(json(QStringLiteral(
        uR"([{"index":1,"id":"b","function":{"name":"list_","arguments":"{\"p\""}}])")));
    calls.add(json(QStringLiteral(uR"([{"index":0,"function":{"name":"read_"}}])")));
    calls.add(json(QStringLiteral(uR"([{"index":0,"function":{"name":"file","arguments":""}}])")));
    // The template puts each piece between quotes, so a piece that is itself a quote must be
    // escaped first or the fragment would not parse.
    for (const char16_t* piece : {u"{", u"\"", u"x", u"\"", u"}"})
        calls.add(json(QStringLiteral(R"([{"index":0,"function":{"arguments":"%1"}}])")
                           .arg(QString::fromUtf16(piece).replace(u'"', u"\\\""_qs))));
    calls.add(json(QStringLiteral(uR"([{"index":1,"function":{"arguments":":1}"}}])")));
    // None of these three entries may produce a call: one has no index, one has an index of 128,
    // and one is not an object. Two warnings are expected for the three.
    calls.add(json(QStringLiteral(
        uR"([{"function":{"name":"noindex"}},{"index":128,"function":{"name":"far"}},"x"])")));
    const std::vector<ApiToolCall> built = calls.build();
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0], (ApiToolCall{u"call_0"_qs, u"read_file"_qs, uR"({"x"})"_qs}));
    EXPECT_EQ(built[1], (ApiToolCall{u"b"_qs, u"list_"_qs, uR"({"p":1})"_qs}));
    EXPECT_EQ(warnings.size(), 2);
}

TEST(ApiChatRecordsTest, WireFormsTruncationAndToolDefinitions)
{
    const ApiHistory history = {
        SystemMessage{u"s"_qs}, UserMessage{u"u"_qs},
        AssistantMessage{std::nullopt, std::nullopt, {{u"c1"_qs, u"t"_qs, u"{}"_qs}}},
        ToolMessage{u"c1"_qs, u"r"_qs}, AssistantMessage{u"a"_qs, u"why"_qs, {}}};
    // An assistant message without text leaves out the "content" key, while "reasoning_content" is
    // written even when there is none, as an empty string.
    EXPECT_EQ(
        compactJson(Value::list(historyToWire(history))),
        uR"([{"role":"system","content":"s"},{"role":"user","content":"u"},)"
        uR"({"role":"assistant","reasoning_content":"","tool_calls":[{"id":"c1","type":"function",)"
        uR"("function":{"name":"t","arguments":"{}"}}]},{"role":"tool","tool_call_id":"c1","content":"r"},)"
        uR"({"role":"assistant","content":"a","reasoning_content":"why"}])");
    // The limit applies to the text that is kept, not to the final length: 30000 characters become
    // the first 24000 plus a notice naming the original size. A result of exactly 24000 passes
    // through untouched.
    const QString big(30000, u'x');
    const QString cut = truncateToolResult(big);
    EXPECT_EQ(cut, QString(24000, u'x') + u"\n\n[…truncated, 30000 chars total]");
    EXPECT_EQ(truncateToolResult(QString(24000, u'y')), QString(24000, u'y'));

    // Three input shapes must end up as one. A flat definition has its inputSchema moved to
    // "parameters", one already wrapped as a function stays as it is, and a bare name gets an
    // empty object schema. Sorting then goes by the name inside "function", giving alpha, mid,
    // zeta.
    ValueList tools = {
        json(QStringLiteral(
            uR"({"name":"zeta","description":"z","inputSchema":{"type":"object"}})")),
        json(QStringLiteral(uR"({"type":"function","function":{"name":"alpha"}})")),
        json(QStringLiteral(uR"({"name":"mid"})"))};
    for (Value& tool : tools)
        tool = normalizeApiTool(tool);
    sortToolDefinitions(tools);
    EXPECT_EQ(
        compactJson(Value::list(tools)),
        uR"([{"type":"function","function":{"name":"alpha"}},)"
        uR"({"type":"function","function":{"name":"mid","parameters":{"type":"object","properties":{}}}},)"
        uR"({"type":"function","function":{"name":"zeta","description":"z","parameters":{"type":"object"}}}])");
}

// The history breaks the pairing of calls and results in three ways: a result with no call before
// it, a second result for call a, and no result for call b. The repair drops the stray one, keeps
// the first answer to a, and inserts a notice for b right after it, ahead of the next user
// message.
TEST(ApiChatRecordsTest, DanglingToolCallsAreRepaired)
{
    ApiHistory history = {
        SystemMessage{u"s"_qs},
        ToolMessage{u"stray"_qs, u"no call"_qs},
        AssistantMessage{std::nullopt,
                         std::nullopt,
                         {{u"a"_qs, u"t"_qs, u"{}"_qs}, {u"b"_qs, u"t"_qs, u"{}"_qs}}},
        ToolMessage{u"a"_qs, u"first"_qs},
        ToolMessage{u"a"_qs, u"again"_qs},
        UserMessage{u"next"_qs}};
    ASSERT_TRUE(repairDanglingToolCalls(history));
    EXPECT_EQ(
        compactJson(Value::list(historyToWire(history))),
        uR"([{"role":"system","content":"s"},)"
        uR"({"role":"assistant","reasoning_content":"","tool_calls":[)"
        uR"({"id":"a","type":"function","function":{"name":"t","arguments":"{}"}},)"
        uR"({"id":"b","type":"function","function":{"name":"t","arguments":"{}"}}]},)"
        uR"({"role":"tool","tool_call_id":"a","content":"first"},)"
        uR"({"role":"tool","tool_call_id":"b","content":"The turn was interrupted before this )"
        uR"(tool ran. Re-issue the call if the work still needs doing."},)"
        uR"({"role":"user","content":"next"}])");
    // The return value tells whether anything was changed, so running the repair on its own output
    // must give false.
    EXPECT_FALSE(repairDanglingToolCalls(history)) << "a sound history is left as it is";
}

// The call with index 1 arrives before the one with index 0, but execution, events and history all
// follow the index. Each result comes before the next use, so the tools run one after another. The
// text and both calls of the round are stored in a single assistant message.
TEST_F(ApiAgentLoopTest, ToolsRunInOrderAndTheModelAnswers)
{
    m_rounds = {{content(u"Looking"), call(1, u"c1", u"list_directory", u"{}"),
                 call(0, u"c0", u"read_file", u"{\"path\":\"a\"}"), finish(u"tool_calls")},
                {content(u"Done."), finish(u"stop")}};
    ApiAgentLoop agent = loop(recording());
    EXPECT_EQ(loopText(run(agent)),
              u"text:Looking use:read_file result:read_file use:list_directory "
              u"result:list_directory text:Done. done:00");
    EXPECT_EQ(m_executed,
              (QStringList{u"read_file({\"path\":\"a\"})"_qs, u"list_directory({})"_qs}));
    EXPECT_EQ(
        history(),
        uR"([{"role":"user","content":"go"},{"role":"assistant","content":"Looking","reasoning_content":"",)"
        uR"("tool_calls":[{"id":"c0","type":"function","function":{"name":"read_file","arguments":"{\"path\":\"a\"}"}},)"
        uR"({"id":"c1","type":"function","function":{"name":"list_directory","arguments":"{}"}}]},)"
        uR"({"role":"tool","tool_call_id":"c0","content":"ran read_file"},)"
        uR"({"role":"tool","tool_call_id":"c1","content":"ran list_directory"},)"
        uR"({"role":"assistant","content":"Done.","reasoning_content":""}])");
}

// In the first round the arguments stop in the middle of a string and the finish reason is
// "length", so the call is reported as failed without reaching the executor. The loop then asks
// once more. The second round is cut off as well, and that ends the turn with done:01.
TEST_F(ApiAgentLoopTest, ACutOffCallIsAnsweredWithTheNoticeAndASecondCutOffEndsTheTurn)
{
    m_rounds = {{call(0, u"w", u"write_file", u"{\"content\":\"...")}, {finish(u"length")}};
    m_rounds.front().push_back(finish(u"length"));
    ApiAgentLoop agent = loop(recording());
    EXPECT_EQ(loopText(run(agent)), u"use:write_file result:write_file! done:01");
    EXPECT_TRUE(m_executed.isEmpty());
    // The broken argument text is replaced by an empty object in the history, so what is sent back
    // to the model holds valid JSON arguments.
    EXPECT_TRUE(history().contains(uR"("arguments":"{}")"));
    EXPECT_TRUE(history().contains(u"so the tool call in it was NOT run"));
}

// Using exactly outputLimit tokens already counts as cut off, whatever the finish reason says:
// 32768 of 32768 puts the notice into the history and triggers another request. The second round
// is complete, so the turn ends with done:00.
TEST_F(ApiAgentLoopTest, TheOutputLimitCountsAsACutOffEvenWhenTheReasonIsStop)
{
    m_rounds = {{content(u"part"), completionTokens(32768), finish(u"stop")},
                {content(u"rest"), finish(u"stop")}};
    ApiAgentLoop::Options options;
    options.outputLimit = 32768;
    ApiAgentLoop agent = loop(recording(), options);
    EXPECT_EQ(loopText(run(agent)), u"text:part usage text:rest done:00");
    EXPECT_TRUE(
        history().contains(u"cut off at the output limit (32768 tokens) before it was complete. "));
}

// The first step reasons. After one failure the next request does not, after two in a row it does,
// and the success that follows clears the streak. The five requests therefore see failure counts
// of 0, 1, 2, 0 and 0, and only the first and third reason.
TEST_F(ApiAgentLoopTest, AutomaticReasoningFollowsTheStepAndTheFailureStreak)
{
    m_rounds = {{call(0, u"a", u"fail_1", u"{}")},
                {call(0, u"b", u"fail_2", u"{}")},
                {call(0, u"c", u"ok", u"{}")},
                {call(0, u"d", u"ok", u"{}")},
                {content(u"end")}};
    ApiAgentLoop agent = loop(recording(), {}, 50, true);
    run(agent);
    EXPECT_EQ(m_reasoning, (std::vector<bool>{true, false, true, false, false}));
}

// The first empty round gets a nudge and one more request. The second empty round ends the turn
// normally, which makes three requests and one nudge.
TEST_F(ApiAgentLoopTest, AnEmptyReplyAfterToolsIsNudgedOnce)
{
    m_rounds = {{call(0, u"a", u"ok", u"{}")}, {}, {}};
    ApiAgentLoop agent = loop(recording());
    EXPECT_EQ(loopText(run(agent)), u"use:ok result:ok done:00");
    EXPECT_EQ(m_sent.size(), 3u);
    EXPECT_EQ(history().count(u"you sent an empty reply"), 1);
}

// With a ceiling of 2, both rounds run their tools and the turn ends before a third request could
// use the results. A ceiling of 0 ends the turn with done:10 and no other event.
TEST_F(ApiAgentLoopTest, TheRoundCeilingEndsTheTurn)
{
    m_rounds = {{call(0, u"a", u"ok", u"{}")}, {call(0, u"b", u"ok", u"{}")}};
    ApiAgentLoop agent = loop(recording(), {}, 2);
    EXPECT_EQ(loopText(run(agent)), u"use:ok result:ok use:ok result:ok done:10");
    ApiAgentLoop none = loop(recording(), {}, 0);
    EXPECT_EQ(loopText(run(none)), u"done:10");
}

// A question takes over its whole round: the calls before and after it are not run and raise no
// events, but each still gets a "Skipped" result in the history so that no call is left
// unanswered. The gate returns one answer for two questions, and the missing one is written as a
// dash.
TEST_F(ApiAgentLoopTest, AQuestionGoesToTheGateAndTheOtherCallsAreSkipped)
{
    m_rounds = {{call(0, u"x", u"read_file", u"{}"),
                 call(1, u"q", u"quorl_ask_user",
                      u"{\"questions\":[{\"question\":\"Colour?\"},{\"question\":\"Size?\"}]}"),
                 call(2, u"y", u"write_file", u"{}")},
                {content(u"ok")}};
    ApiAgentLoop::Options options;
    options.askUserGate = [](std::vector<AskQuestion> questions) -> Task<QStringList> {
        EXPECT_EQ(questions.size(), 2u);
        co_return QStringList{u"red"_qs};
    };
    ApiAgentLoop agent = loop(recording(), options);
    EXPECT_EQ(loopText(run(agent)), u"use:quorl_ask_user result:quorl_ask_user text:ok done:00");
    EXPECT_TRUE(m_executed.isEmpty());
    EXPECT_TRUE(history().contains(uR"("content":"Colour? → red\nSize? → —")"));
    EXPECT_EQ(history().count(u"Skipped — answer the user first"), 2);

    // Without a gate the question is an ordinary tool.
    m_rounds = {{call(0, u"q", u"quorl_ask_user", u"{}")}, {content(u"ok")}};
    ApiAgentLoop plain = loop(recording());
    run(plain);
    EXPECT_EQ(m_executed, QStringList{u"quorl_ask_user({})"_qs});
}

// The tool looks at its cancel token every 100 ms and never finishes by itself, so only the loop's
// 60 s limit can end it. The outcome it returns after being cancelled is dropped, and the model is
// told that the call failed.
TEST_F(ApiAgentLoopTest, AToolThatNeverAnswersFailsAfterSixtySecondsAndIsCancelled)
{
    m_rounds = {{call(0, u"a", u"hang", u"{}")}, {content(u"moving on")}};
    auto cancelled = std::make_shared<bool>(false);
    ApiAgentLoop agent =
        loop([cancelled](QString, QString, ToolCallControl control) -> Task<ToolOutcome> {
            while (!control.cancel.isCancelled()) {
                auto wait = delay(Duration::fromMilliseconds(100));
                co_await std::move(wait);
            }
            *cancelled = true;
            co_return ToolOutcome{u"late"_qs, false};
        });
    // The turn is started by hand here, since run() would carry the clock past the limit in one go
    // and leave no chance to look at the state just before it.
    std::vector<LoopEvent> events;
    std::optional<ApiStreamResult> result;
    auto turn = agent.runTurn(
        u"go"_qs, [&](const LoopEvent& e) { events.push_back(e); }, m_cancel);
    auto done = std::move(turn).then([&](ApiStreamResult r) { result = r; });
    m_clock->advanceMillis(59999);
    EXPECT_FALSE(*cancelled);
    EXPECT_EQ(loopText(events), u"use:hang");
    // This brings the clock to 60199 ms, past the 60000 ms limit and at least one more 100 ms
    // poll, so the tool has had time to notice the cancellation.
    m_clock->advanceMillis(200);
    ASSERT_TRUE(result);
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(loopText(events), u"use:hang result:hang! text:moving on done:00");
    EXPECT_TRUE(history().contains(u"Tool hang failed: no result within 60 s"));
}

// The call lasts 650 s in all, but 600 of them pass while the clock is held. Only the 50 s after
// releaseClock() count against the 60 s limit, so the tool succeeds.
TEST_F(ApiAgentLoopTest, ACallHoldingItsClockForThePersonIsNotTimed)
{
    m_rounds = {{call(0, u"a", u"run_shell", u"{}")}, {content(u"ok")}};
    auto release = std::make_shared<std::function<void()>>();
    ApiAgentLoop agent =
        loop([release](QString, QString, ToolCallControl control) -> Task<ToolOutcome> {
            control.holdClock();
            // Ten minutes waiting for the person.
            auto asking = delay(Duration::fromSeconds(600));
            co_await std::move(asking);
            control.releaseClock();
            auto working = delay(Duration::fromSeconds(50));
            co_await std::move(working);
            co_return ToolOutcome{u"ran"_qs, false};
        });
    EXPECT_EQ(loopText(run(agent)), u"use:run_shell result:run_shell text:ok done:00");
}

// The tool cancels the turn while it is itself running. Its result still goes into the history, so
// the call there has its answer, but no result or done event follows and the second round is never
// requested.
TEST_F(ApiAgentLoopTest, CancellingStopsAtTheNextEventAfterTheRunningToolIsRecorded)
{
    m_rounds = {{call(0, u"a", u"slow", u"{}")}, {content(u"never")}};
    ApiAgentLoop agent = loop([this](QString, QString, ToolCallControl) -> Task<ToolOutcome> {
        m_cancel.cancel();
        co_return ToolOutcome{u"finished anyway"_qs, false};
    });
    EXPECT_EQ(loopText(run(agent)), u"use:slow");
    EXPECT_TRUE(history().contains(u"finished anyway"));
    EXPECT_EQ(m_sent.size(), 1u);
}

// The completion fails before sending any event. The turn then returns that same failure, and the
// history keeps just the user's message, with no assistant entry for the failed round.
TEST_F(ApiAgentLoopTest, ACompletionErrorEndsTheTurnWithIt)
{
    ApiAgentLoop agent(
        [](ValueList, ValueList, bool, ApiEventSink, CancelToken) -> Task<ApiStreamResult> {
            ApiStreamFailure failure;
            failure.type = ApiStreamFailure::Type::transport;
            failure.message = u"down"_qs;
            co_return tl::unexpected(failure);
        },
        recording(), {}, m_history, 5, false, {});
    std::optional<ApiStreamResult> result;
    auto turn = agent.runTurn(
        u"go"_qs, [](const LoopEvent&) {}, m_cancel);
    auto done = std::move(turn).then([&](ApiStreamResult r) { result = r; });
    m_clock->flush();
    // The first assertion checks that the turn ended at all and the second that it ended in a
    // failure. Both must hold before error() may be read.
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().message, u"down");
    EXPECT_EQ(m_history->size(), 1u);
}

} // namespace
} // namespace quorl
