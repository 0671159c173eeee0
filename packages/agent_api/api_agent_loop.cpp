/*
 * Drives one user turn of a tool-using chat model as a coroutine. Each round sends the shared
 * history to the completion function, gathers the streamed events into text, reasoning and tool
 * calls, and then either repairs a cut-off or empty reply, asks the user, runs the tools, or ends
 * the turn. What the model must see next is appended to the history, while the caller follows
 * progress through the event sink. Ordinary tool calls race a time limit that the tool can hold
 * and release, and cancellation is checked around events and awaits.
 */
#include "agent_api/api_agent_loop.h"

#include "agent_api/tool_call_accumulator.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/timer.h"

#include <coroutine>

namespace quorl {

struct ApiAgentLoop::State {
    ApiCompletion completion;
    ApiToolExecutor executor;
    ValueList tools;
    std::shared_ptr<ApiHistory> history;
    // Compared with the round count before each request, so 0 ends the turn without asking the
    // model. Repair rounds count too.
    int roundCeiling = 0;
    bool autoReasoning = false;
    Options options;
};

namespace {

// What the previous round did. Only plan affects the next request: it turns reasoning on when
// automatic reasoning is enabled.
enum class StepKind { plan, edit, toolChain };

const QString kNudge = QStringLiteral(
    "You called tools and their tool results are above, but you sent an empty reply. Act on the "
    "results or answer the request — do not stop here.");
const QString kSkipped = QStringLiteral("Skipped — answer the user first, then call this again.");
const QString kNoAnswer =
    QStringLiteral("The user did not answer. Proceed with a sensible default.");

// With 4096 tokens and a tool call, the notice starts "Your previous reply was cut off at the
// output limit (4096 tokens) before it was complete, so the tool call in it was NOT run". Without
// a token count the parenthesis is left out.
QString cutOffNotice(std::optional<std::int64_t> completionTokens, bool hadToolCalls)
{
    QString notice = QStringLiteral("Your previous reply was cut off at the output limit");
    if (completionTokens)
        notice += QStringLiteral(" (%1 tokens)").arg(*completionTokens);
    notice += QStringLiteral(" before it was complete");
    if (hadToolCalls)
        notice += QStringLiteral(", so the tool call in it was NOT run");
    notice += QStringLiteral(
        ". Reasoning spends the same budget as the reply. Act now in small steps: write a large "
        "file in parts (write_file with the first part, then edit_file to add the rest), or move "
        "self-contained pieces into components under quorl/components/ and import them.");
    return notice;
}

std::optional<QString> presentText(const QString& text, bool blankCountsAsAbsent)
{
    // A text of two spaces is absent when the flag is true and kept when it is false. Text that is
    // kept is returned untrimmed.
    if (blankCountsAsAbsent ? text.trimmed().isEmpty() : text.isEmpty())
        return std::nullopt;
    return text;
}

// A tool call racing its time limit. Whichever comes first resumes the turn.
struct ToolRace {
    std::optional<ToolOutcome> outcome;
    bool timedOut = false;
    bool resumed = false;
    // Number of holds not yet released. The clock runs only while this is 0.
    int holds = 0;
    std::coroutine_handle<> waiting;
    Timer timer;
    Task<> watcher;

    void finish()
    {
        // With no waiter yet there is nothing to resume: the result is already stored, and
        // await_ready will see it and skip the suspension. The flag is set before resuming so that
        // a second finish cannot resume the same handle again.
        if (resumed || !waiting)
            return;
        resumed = true;
        waiting.resume();
    }
};

class ToolRaceAwaiter {
public:
    explicit ToolRaceAwaiter(std::shared_ptr<ToolRace> race)
        : m_race(std::move(race))
    {}
    bool await_ready() const { return m_race->outcome.has_value() || m_race->timedOut; }
    void await_suspend(std::coroutine_handle<> waiting) { m_race->waiting = waiting; }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<ToolRace> m_race;
};

void armToolTimer(const std::shared_ptr<ToolRace>& race, Duration limit, CancelToken callCancel)
{
    // The race owns the timer, so a strong pointer in the callback would keep the race alive
    // through its own member. The pointer locked inside the callback holds the race while the
    // resumed coroutine lets go of its own.
    std::weak_ptr<ToolRace> weak = race;
    race->timer = Timer::singleShot(limit, [weak, callCancel]() mutable {
        auto race = weak.lock();
        if (!race || race->outcome)
            return;
        // Must be set before the cancel: a tool that answers the cancellation at once would
        // otherwise store an outcome, and the timeout would be lost.
        race->timedOut = true;
        callCancel.cancel();
        race->finish();
    });
}

// The arguments as an object for the ask gate: blank is "{}", anything but an object is empty.
Value decodeObject(const QString& arguments)
{
    if (arguments.trimmed().isEmpty())
        return Value::map();
    const Result<Value> decoded = decodeJson(arguments);
    return decoded && decoded->isMap() ? *decoded : Value::map();
}

} // namespace

ApiAgentLoop::ApiAgentLoop(ApiCompletion completion, ApiToolExecutor executor, ValueList tools,
                           std::shared_ptr<ApiHistory> history, int roundCeiling,
                           bool autoReasoning, Options options)
    : m_state(std::make_shared<State>())
{
    m_state->completion = std::move(completion);
    m_state->executor = std::move(executor);
    m_state->tools = std::move(tools);
    m_state->history = std::move(history);
    m_state->roundCeiling = roundCeiling;
    m_state->autoReasoning = autoReasoning;
    m_state->options = std::move(options);
}

ApiAgentLoop::~ApiAgentLoop() = default;

namespace {

// Runs one call with its time limit; the call's own token is cancelled at the limit and with the
// turn.
Task<ToolOutcome> runTool(std::shared_ptr<ApiAgentLoop::State> state, ApiToolCall call,
                          CancelToken turn);

Task<ToolOutcome> delegate(ApiDelegateGate gate, ApiToolCall call, ApiHistory parent)
{
    using namespace value_fields;
    const Value args = decodeObject(call.arguments);
    // decodeObject returns a map on every path, so the pointer can be dereferenced even for
    // malformed arguments.
    const ValueMap& map = *args.toMap();
    const QString expert = textOr(field(map, u"expert"), {}).trimmed();
    // The presence of the key decides, not its content: an empty "brief" still wins over a filled
    // "task".
    const Value briefValue = map.contains(Value(u"brief"_qs)) ? field(map, u"brief")
                                                              : field(map, u"task");
    const QString brief = textOr(briefValue, {}).trimmed();
    QStringList items;
    if (const ValueList* list = listOf(field(map, u"items"))) {
        for (const Value& item : *list) {
            // A number or an object the model wrote as an item counts as its JSON text.
            const QString text =
                (item.isString() ? item.toString() : encodeJson(item).value_or(QString()))
                    .trimmed();
            if (!text.isEmpty())
                items << text;
        }
    }
    auto running = gate(expert, brief, items, std::move(parent));
    ToolOutcome outcome = co_await std::move(running);
    outcome.text = truncateToolResult(outcome.text);
    co_return outcome;
}

} // namespace

Task<ApiStreamResult> ApiAgentLoop::runTurn(QString userText, LoopEventSink sink,
                                            CancelToken cancel)
{
    // A copy of the shared pointer in the coroutine frame keeps the state, and the references
    // taken from it, valid if the loop object is destroyed during the turn.
    const std::shared_ptr<State> state = m_state;
    ApiHistory& history = *state->history;
    const Options& options = state->options;
    history.push_back(UserMessage{userText});

    int round = 0;
    int cutOffs = 0;
    int failureStreak = 0;
    bool nudgeUsed = false;
    StepKind step = StepKind::plan;
    // Emits unless the turn was cancelled; false tells the caller to stop.
    const auto emit = [&](LoopEvent event) {
        if (cancel.isCancelled())
            return false;
        sink(event);
        // Checked again because the sink itself may cancel the turn while handling the event.
        return !cancel.isCancelled();
    };

    while (true) {
        if (cancel.isCancelled())
            co_return ApiStreamResult();
        if (round >= state->roundCeiling) {
            emit(LoopDone{true, false});
            co_return ApiStreamResult();
        }
        // With automatic reasoning, the first round reasons, rounds after successful tools do not,
        // and two failing tool rounds in a row turn it on again.
        const bool reasoning =
            options.reasoningEnabled ||
            (state->autoReasoning && (step == StepKind::plan || failureStreak >= 2));

        QString reasoningText;
        QString replyText;
        ToolCallAccumulator accumulator(options.warn);
        std::optional<QString> finishReason;
        std::optional<ApiUsage> usage;
        // Captures this round's locals by reference, so the completion must not call it after the
        // awaited task has finished.
        const ApiEventSink onEvent = [&](const ApiStreamEvent& event) {
            if (const auto* u = std::get_if<UsageEvent>(&event)) {
                usage = u->usage;
                emit(LoopUsage{u->usage});
            } else if (const auto* finish = std::get_if<FinishEvent>(&event)) {
                finishReason = finish->reason;
            } else if (const auto* tools = std::get_if<ToolCallDelta>(&event)) {
                accumulator.add(tools->fragments);
            } else if (const auto* content = std::get_if<ContentDelta>(&event)) {
                replyText += content->text;
                emit(LoopTextDelta{content->text});
            } else if (const auto* thinking = std::get_if<ReasoningDelta>(&event)) {
                reasoningText += thinking->text;
                if (!thinking->text.isEmpty())
                    emit(LoopThinkingDelta{thinking->text});
            }
        };
        auto requesting =
            state->completion(historyToWire(history), state->tools, reasoning, onEvent, cancel);
        const ApiStreamResult answered = co_await std::move(requesting);
        // A failed request ends the turn with its own error. No LoopDone is sent, and nothing from
        // the partial reply enters the history.
        if (!answered)
            co_return answered;
        if (cancel.isCancelled())
            co_return ApiStreamResult();

        const std::vector<ApiToolCall> calls = accumulator.build();
        const std::int64_t completionTokens = usage ? usage->completionTokens : 0;
        // The token count catches a cut-off that the finish reason does not name: with a limit of
        // 4096, a reply of 4096 tokens counts even if the reason is "stop". Without usage data the
        // count is taken as 0.
        const bool cutOff = finishReason == u"length" ||
                            (options.outputLimit && completionTokens >= *options.outputLimit);
        if (cutOff) {
            // One cut-off per turn is repaired. The counter is not reset by good rounds in
            // between, so a second one ends the turn.
            if (cutOffs >= 1) {
                emit(LoopDone{false, true});
                co_return ApiStreamResult();
            }
            const QString notice =
                cutOffNotice(usage ? std::optional<std::int64_t>(completionTokens) : std::nullopt,
                             !calls.empty());
            if (!calls.empty()) {
                // Arguments from a cut-off reply may be incomplete JSON, so the history gets "{}"
                // in their place. The sink still receives the calls as they arrived. Each call is
                // answered with the notice, since chat APIs expect a result for every tool call
                // id.
                std::vector<ApiToolCall> stripped = calls;
                for (ApiToolCall& call : stripped)
                    call.arguments = u"{}"_qs;
                history.push_back(AssistantMessage{presentText(replyText, true),
                                                   presentText(reasoningText, false), stripped});
                for (const ApiToolCall& call : calls) {
                    if (!emit(LoopToolUse{call}))
                        co_return ApiStreamResult();
                    history.push_back(ToolMessage{call.id, notice});
                    if (!emit(LoopToolResult{call.id, call.name, notice, true}))
                        co_return ApiStreamResult();
                }
            } else {
                // A blank reply is not stored, so the notice may directly follow the previous
                // message.
                if (!replyText.trimmed().isEmpty())
                    history.push_back(
                        AssistantMessage{replyText, presentText(reasoningText, false), {}});
                history.push_back(UserMessage{notice});
            }
            step = StepKind::edit;
            ++cutOffs;
            ++round;
            continue;
        }

        const bool empty = calls.empty() && replyText.trimmed().isEmpty();
        // Taken before the reply is added, so a delegate does not receive the tool call that
        // started it, which has no result yet. The history is copied only when a delegate gate is
        // set.
        const ApiHistory beforeReply = options.delegateGate ? history : ApiHistory();
        if (!empty)
            history.push_back(AssistantMessage{presentText(replyText, false),
                                               presentText(reasoningText, false), calls});
        // Applies only when the model goes silent right after a tool result, and once per turn.
        // Any other empty reply falls through to the end of the turn without being stored.
        if (empty && !nudgeUsed && !history.empty() &&
            std::holds_alternative<ToolMessage>(history.back())) {
            history.push_back(UserMessage{kNudge});
            nudgeUsed = true;
            ++round;
            continue;
        }

        if (options.askUserGate) {
            // A question takes precedence over the rest of the reply. Only the first one is asked,
            // and other calls are answered as skipped without being run.
            const auto question =
                std::find_if(calls.begin(), calls.end(),
                             [](const ApiToolCall& c) { return c.name == u"quorl_ask_user"; });
            if (question != calls.end()) {
                if (!emit(LoopToolUse{*question}))
                    co_return ApiStreamResult();
                const Result<std::vector<AskQuestion>> parsed =
                    AskQuestion::parseAll(decodeObject(question->arguments));
                // Arguments that do not parse count as no questions: the gate is not called, and
                // the model is told to go on with a default.
                const std::vector<AskQuestion> questions =
                    parsed ? *parsed : std::vector<AskQuestion>();
                QStringList answers;
                if (!questions.empty()) {
                    auto asking = options.askUserGate(questions);
                    answers = co_await std::move(asking);
                }
                QStringList lines;
                if (!answers.isEmpty()) {
                    // Lines follow the questions, not the answers. Two questions with one answer
                    // give a second line ending in "→ —".
                    for (std::size_t i = 0; i < questions.size(); ++i)
                        lines << questions[i].question + u" → "_qs +
                                     (qsizetype(i) < answers.size() ? answers[qsizetype(i)]
                                                                    : u"—"_qs);
                }
                const QString result = lines.join(u'\n');
                // The fallback text goes only to the model, while the sink gets the empty result.
                // The history receives all the results before the event is sent, so a cancel from
                // the sink leaves no call here unanswered.
                history.push_back(ToolMessage{question->id, result.isEmpty() ? kNoAnswer : result});
                for (const ApiToolCall& other : calls) {
                    if (other.id != question->id)
                        history.push_back(ToolMessage{other.id, kSkipped});
                }
                if (!emit(LoopToolResult{question->id, u"quorl_ask_user"_qs, result, false}))
                    co_return ApiStreamResult();
                step = StepKind::plan;
                ++round;
                continue;
            }
        }

        if (!calls.empty()) {
            bool anyError = false;
            // Calls run one after another in the order the model gave them, and a failing call
            // does not stop the ones behind it.
            for (const ApiToolCall& call : calls) {
                if (!emit(LoopToolUse{call}))
                    co_return ApiStreamResult();
                ToolOutcome outcome;
                if (options.delegateGate && call.name == u"delegate") {
                    auto delegating = delegate(options.delegateGate, call, beforeReply);
                    outcome = co_await std::move(delegating);
                } else {
                    auto running = runTool(state, call, cancel);
                    outcome = co_await std::move(running);
                }
                anyError = anyError || outcome.isError;
                history.push_back(ToolMessage{call.id, outcome.text});
                if (!emit(LoopToolResult{call.id, call.name, outcome.text, outcome.isError}))
                    co_return ApiStreamResult();
            }
            // Counts rounds, not calls: three failing calls in one round add 1, and a round
            // without errors resets it to 0. Rounds that run no tools leave it unchanged.
            failureStreak = anyError ? failureStreak + 1 : 0;
            step = StepKind::toolChain;
            ++round;
            continue;
        }

        // Reached when the reply holds no calls, with its text already in the history.
        emit(LoopDone{false, false});
        co_return ApiStreamResult();
    }
}

namespace {

Task<ToolOutcome> runTool(std::shared_ptr<ApiAgentLoop::State> state, ApiToolCall call,
                          CancelToken turn)
{
    const Duration limit = state->options.toolTimeout;
    CancelToken callCancel;
    // Cancellation passes from the turn to the call but not back, so a timeout stops just this
    // tool. Cancelling does not resume the wait by itself: the tool must still return, or the
    // limit must pass.
    const CancelToken::CallbackId turnId =
        turn.onCancel([callCancel]() mutable { callCancel.cancel(); });
    auto race = std::make_shared<ToolRace>();
    std::weak_ptr<ToolRace> weak = race;
    ToolCallControl control;
    control.cancel = callCancel;
    // Only the first of several nested holds stops the timer. Until the last one is released, just
    // the tool's own result can end the wait.
    control.holdClock = [weak] {
        if (auto r = weak.lock(); r && ++r->holds == 1)
            r->timer.cancel();
    };
    // The last release starts the full limit again, not the rest of it: with a 30 s limit, a hold
    // after 20 s is followed by another 30 s. Releases without a matching hold are ignored, and so
    // is one after the outcome is in.
    control.releaseClock = [weak, limit, callCancel] {
        if (auto r = weak.lock(); r && r->holds > 0 && --r->holds == 0 && !r->outcome)
            armToolTimer(r, limit, callCancel);
    };
    // Armed before the executor is called, because the tool may take a hold straight away. Arming
    // afterwards would start the clock in spite of that hold.
    armToolTimer(race, limit, callCancel);
    auto executing = state->executor(call.name, call.arguments, control);
    // Storing the continuation in the race keeps it alive while the coroutine waits. A result that
    // comes after the timeout is dropped, since the failure has already been decided.
    race->watcher = std::move(executing).then([weak](ToolOutcome outcome) {
        auto r = weak.lock();
        if (!r || r->timedOut)
            return;
        r->outcome = std::move(outcome);
        r->timer.cancel();
        r->finish();
    });
    ToolRaceAwaiter awaiter(race);
    co_await std::move(awaiter);
    // The registration belongs to the turn's token, which outlives this call, so it is removed
    // here to keep callbacks from piling up over a long turn.
    turn.forget(turnId);
    // A timeout becomes an ordinary error result that the model can react to; it does not end the
    // turn. A limit of 30000 ms reads "no result within 30 s".
    if (race->timedOut || !race->outcome)
        co_return ToolOutcome{QStringLiteral("Tool %1 failed: no result within %2 s")
                                  .arg(call.name)
                                  .arg(limit.inMilliseconds() / 1000),
                              true};
    co_return ToolOutcome{truncateToolResult(race->outcome->text), race->outcome->isError};
}

} // namespace

} // namespace quorl
