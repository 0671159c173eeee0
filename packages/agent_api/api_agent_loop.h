#pragma once

// One user turn of the tool-using agent: asks the model for a reply, streams its text and
// reasoning out as LoopEvents, assembles its tool calls, runs them one after another through the
// executor (60 s each), feeds the results back and repeats until the model answers without tool
// calls or a ceiling is reached. It recovers once per turn from a reply cut off at the output
// limit, nudges the model once when it goes silent after tool results, decides per round whether
// to ask for reasoning, and hands a "quorl_ask_user" call to the ask gate when one is given.
//
// The history is the owner's and outlives the loop; the loop appends the whole exchange to it.
// Cancelling the turn's token stops the loop at the next event it would emit: a completion in
// progress is cancelled, a running tool finishes and its result is recorded, no round follows.
// Engine thread only.

#include "agent_api/api_chat_client.h"
#include "agent_api/api_chat_records.h"

#include "agent_model/ask_question.h"
#include "async/cancel_token.h"
#include "async/task.h"

#include <functional>
#include <memory>

namespace quorl {

// One request: the wire messages, the tool definitions and the reasoning flag; events go to the
// sink; the token aborts it.
using ApiCompletion = std::function<Task<ApiStreamResult>(
    ValueList messages, ValueList tools, bool reasoning, ApiEventSink sink, CancelToken cancel)>;

// What a running tool call may do with its time limit and how it learns it must stop.
struct ToolCallControl {
    // Cancelled when the call's time is up or the turn is cancelled.
    CancelToken cancel;
    // While the call waits for the person (an approval), its time does not run; the full limit
    // starts again when it is released.
    std::function<void()> holdClock;
    std::function<void()> releaseClock;
};

using ApiToolExecutor =
    std::function<Task<ToolOutcome>(QString name, QString arguments, ToolCallControl control)>;
// The answers, one per question in order (fewer, or none, when the person did not answer).
using ApiAskUserGate = std::function<Task<QStringList>(std::vector<AskQuestion> questions)>;
using LoopEventSink = std::function<void(const LoopEvent&)>;
// Hands a piece of work to an expert: its id, the brief, the work items and a copy of the
// conversation before the delegating reply.
using ApiDelegateGate = std::function<Task<ToolOutcome>(QString expert, QString brief,
                                                        QStringList items, ApiHistory parent)>;

class ApiAgentLoop {
public:
    struct Options {
        ApiAskUserGate askUserGate;
        // With a gate, a call named "delegate" goes to it instead of the executor.
        ApiDelegateGate delegateGate;
        std::optional<std::int64_t> outputLimit;
        bool reasoningEnabled = false;
        Duration toolTimeout = Duration::fromSeconds(60);
        std::function<void(const QString&)> warn;
    };

    ApiAgentLoop(ApiCompletion completion, ApiToolExecutor executor, ValueList tools,
                 std::shared_ptr<ApiHistory> history, int roundCeiling, bool autoReasoning,
                 Options options);
    ~ApiAgentLoop();

    // Runs the turn; ends with the completion's failure when a request fails (no LoopDone then).
    [[nodiscard]] Task<ApiStreamResult> runTurn(QString userText, LoopEventSink sink,
                                                CancelToken cancel);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorl
