/*
 * Runs one documentation question as a model conversation with tools and turns the state it leaves
 * behind into an outcome. ask() builds a fresh toolset, ledger and history, then gives the agent
 * loop an executor that passes tool calls to the toolset and a sink that counts tokens and cancels
 * the turn. The outcome is read from the toolset and the shared run record, not from the model's
 * closing text. The other functions supply what ask() needs: a prompt for the mode, sorted tool
 * definitions, decoded arguments, and a driver whose streamer wraps the API client.
 */
#include "knowledge_engine/knowledge_traversal.h"

#include "knowledge_engine/knowledge_toolset.h"

#include "base/json.h"

#include <stdexcept>

namespace quorl {

namespace {

QStringList searchPromptLines()
{
    // solvePromptLines edits this list by index, so adding, removing or splitting an entry shifts
    // the positions it relies on. Adjacent literals closed by a single _qs are one entry: the
    // paragraph on the project's own documentation counts once, at index 24.
    return {
        u"Answer only from the documentation you are given, and only through the tools."_qs,
        QString(),
        u"Call outline to see which documents exist and what is in them, and grep to find"_qs,
        u"a phrase. Then read: `read` takes `paths`, so ask for EVERY section you mean to"_qs,
        u"look at in ONE call — a section costs milliseconds, a round trip costs a whole"_qs,
        u"turn. Then finish in exactly one of two ways:"_qs,
        QString(),
        u"- answer: every statement paired with the document and section it came from and"_qs,
        u"  a fragment copied out of that section word for word;"_qs,
        u"- not_found: the documentation does not cover the question."_qs,
        QString(),
        u"These are checked, not merely asked:"_qs,
        u"- you may cite only a section you have read in this session;"_qs,
        u"- a quote must appear in that section verbatim; do not paraphrase it;"_qs,
        u"- a refused claim comes back alone; the claims that passed are kept, so send"_qs,
        u"  only the fixed ones again (or no claims at all to finish with the kept ones);"_qs,
        u"- an answer with no cited statement is refused. Report not_found instead."_qs,
        QString(),
        QString(),
        u"When a section shows code, quote the code. Prose describing what the code does"_qs,
        u"is not a substitute: the reader has to be able to write the thing, not to agree"_qs,
        u"that it can be written."_qs,
        QString(),
        QString(),
        u"The project's own documentation outranks a shared library. When both answer, the "
        u"project's is the answer and the library is background: it is their project, and a "
        u"question about \"this project\" is a question about what they wrote."_qs,
        QString(),
        u"Do not answer from memory. Something you know that the documentation does not"_qs,
        u"say does not belong in the answer, however true it is."_qs,
    };
}

QStringList solvePromptLines()
{
    // Replaced from the end, so that the earlier line numbers still hold.
    QStringList lines = searchPromptLines();
    // Index 26 starts the closing paragraph that bans answering from memory. Solve mode allows
    // reasoning, so both lines of it give way to one narrower rule.
    lines.erase(lines.begin() + 26, lines.end());
    lines.append(u"Do not present something you know as something the documentation says."_qs);
    // Entry 16 is the rule that refuses an answer without a cited statement; four lines take its
    // place at 16 to 19.
    lines.erase(lines.begin() + 16);
    lines.insert(16, u"- conclusions never go among the cited statements. They are shown to the "
                     u"reader"_qs);
    lines.insert(17, u"  as yours, not as the documentation's;"_qs);
    lines.insert(18, u"- an answer that is all conclusion and no citation is refused. Report "
                     u"not_found"_qs);
    lines.insert(19, u"  instead."_qs);
    // Indices 8 and 9 still mean what they do in the search prompt, because the edits so far were
    // at 16 and beyond. The insertion at 9 below pushes this line to 10, so it has to be reworded
    // first.
    lines[9] = u"- not_found: the documentation gives you nothing to reason from."_qs;
    lines[8] = u"  a fragment copied out of that section word for word, plus — in its own "
               u"field —"_qs;
    lines.insert(9, u"  what you conclude on top of them;"_qs);
    lines[0] = u"Answer from the documentation you are given, and only through the tools. You"_qs;
    lines.insert(1,
                 u"may reason past it, but the reasoning is kept apart from what it rests on."_qs);
    return lines;
}

const char16_t* reasonText(StopReason reason)
{
    switch (reason) {
    case StopReason::tokenCeiling:
        return u"The search ran out of its token budget before reaching an answer.";
    case StopReason::iterationCeiling:
        return u"The search ran out of steps before reaching an answer.";
    // ask() passes turnEnded when the model stopped without finishing through a tool and no
    // ceiling was hit.
    case StopReason::answered:
    case StopReason::turnEnded:
        break;
    }
    return u"The search ended without an answer that could be checked against the documentation.";
}

// What one question's run heard from the loop.
struct Run {
    // Prompt plus completion tokens summed over the rounds. The cache counts are not added to it.
    std::int64_t tokens = 0;
    bool hitTokenCeiling = false;
    bool hitIterationCeiling = false;
    // Kept per kind beside the total; only the total decides.
    std::int64_t promptTokens = 0;
    std::int64_t cacheHitTokens = 0;
    std::int64_t cacheMissTokens = 0;
    std::int64_t completionTokens = 0;
    int rounds = 0;
};

} // namespace

KnowledgeTraversal::KnowledgeTraversal(ApiCompletion streamer, int roundLimit,
                                       std::int64_t tokenCeiling)
    : m_streamer(std::move(streamer))
    , m_roundLimit(roundLimit)
    , m_tokenCeiling(tokenCeiling)
{}

ValueList KnowledgeTraversal::toolDefinitions()
{
    ValueList tools;
    for (const Value& definition : KnowledgeToolset::definitions())
        tools.push_back(normalizeApiTool(definition));
    sortToolDefinitions(tools);
    return tools;
}

Value KnowledgeTraversal::decodeArguments(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Value::map();
    // Text such as "[1]" decodes but is not an object, so it also becomes an empty map and the
    // toolset deals with the missing arguments.
    const Result<Value> decoded = decodeJson(text);
    return decoded && decoded->isMap() ? *decoded : Value::map();
}

QString KnowledgeTraversal::systemPrompt(KnowledgeMode mode)
{
    return (mode == KnowledgeMode::solve ? solvePromptLines() : searchPromptLines()).join(u'\n');
}

Task<KnowledgeOutcome> KnowledgeTraversal::ask(QString question, DocCorpusRef corpus,
                                               KnowledgeMode mode)
{
    // Shared because the executor and the sink hold the toolset as well as this coroutine, which
    // reads the result from it after the turn.
    auto toolset = std::make_shared<KnowledgeToolset>(
        KnowledgeOps(corpus, std::make_shared<ServedLedger>()), mode);
    auto history = std::make_shared<ApiHistory>(ApiHistory{SystemMessage{systemPrompt(mode)}});
    const ApiToolExecutor executor = [toolset](QString name, QString arguments,
                                               ToolCallControl) -> Task<ToolOutcome> {
        const KnowledgeToolResult result = toolset->invoke(name, decodeArguments(arguments));
        co_return ToolOutcome{result.text, result.isError};
    };
    ApiAgentLoop::Options options;
    options.reasoningEnabled = false;
    ApiAgentLoop loop(m_streamer, executor, toolDefinitions(), history, m_roundLimit,
                      /*autoReasoning=*/false, std::move(options));

    auto run = std::make_shared<Run>();
    CancelToken cancel;
    // A local copy, so that the sink does not have to capture this.
    const std::int64_t ceiling = m_tokenCeiling;
    // The sink cancels its own copy of the token, so stopping the loop depends on copies of a
    // CancelToken sharing one state.
    const LoopEventSink sink = [run, toolset, cancel, ceiling](const LoopEvent& event) mutable {
        if (const auto* usage = std::get_if<LoopUsage>(&event)) {
            ++run->rounds;
            run->promptTokens += usage->usage.promptTokens;
            run->cacheHitTokens += usage->usage.promptCacheHitTokens;
            run->cacheMissTokens += usage->usage.promptCacheMissTokens;
            run->completionTokens += usage->usage.completionTokens;
            run->tokens += usage->usage.promptTokens + usage->usage.completionTokens;
            // The budget is checked after a round has been paid for, so the total can overshoot.
            // With a ceiling of 200,000 and rounds of 105,000 tokens, the first passes and the
            // second brings 210,000 and cancels; exactly 200,000 would go on.
            if (run->tokens > ceiling) {
                run->hitTokenCeiling = true;
                cancel.cancel();
            }
        } else if (const auto* done = std::get_if<LoopDone>(&event)) {
            run->hitIterationCeiling = done->hitIterationCeiling;
        }
        // Tested on each event, not only on usage, so the turn is cancelled at the first event
        // after answer or not_found was accepted.
        if (toolset->isFinished())
            cancel.cancel();
    };
    auto turn = loop.runTurn(question, sink, cancel);
    const ApiStreamResult ended = co_await std::move(turn);
    cancel.cancel();
    // An error after the toolset finished or the token ceiling was hit is put down to the sink's
    // own cancel, and the outcome is still built. Any other error is thrown to the caller, even if
    // some claims were kept.
    if (!ended && !toolset->isFinished() && !run->hitTokenCeiling)
        throw std::runtime_error(ended.error().toText().toStdString());

    KnowledgeOutcome outcome;
    outcome.sources = toolset->ops().ledger()->sources();
    // A finished answer takes precedence over a ceiling reached in the same turn, so it is
    // returned without being marked incomplete.
    if (toolset->answer()) {
        outcome.answer = toolset->answer();
        co_return outcome;
    }
    if (toolset->notFound()) {
        outcome.notFound = toolset->notFound();
        co_return outcome;
    }
    // The token ceiling is named first when both limits were hit.
    const StopReason reason = run->hitTokenCeiling       ? StopReason::tokenCeiling
                              : run->hitIterationCeiling ? StopReason::iterationCeiling
                                                         : StopReason::turnEnded;
    outcome.incomplete = true;
    // Claims that already passed the check are returned with the stop reason instead of being
    // lost. Without them the caller gets the reason as text, along with the outline.
    if (std::optional<KnowledgeAnswer> partial = toolset->partial()) {
        partial->stopReason = reason;
        outcome.answer = std::move(partial);
        co_return outcome;
    }
    outcome.notFound =
        KnowledgeNotFound{QString::fromUtf16(reasonText(reason)), toolset->ops().outline()};
    co_return outcome;
}

KnowledgeDriverRef buildApiKnowledgeDriver(const ApiConfigStore& store,
                                           ApiTokenProvider tokenProvider,
                                           ApiChatClient::Options clientOptions)
{
    // Read once here: the driver keeps this configuration, and later changes to the store reach
    // only drivers built afterwards.
    const std::optional<ApiConfig> configured = store.read();
    if (!configured)
        return nullptr;
    const ApiConfig config = configured->copyWith(QString::fromUtf16(kApiDefaultModel));
    // Outside proxy mode an empty provider overwrites one the caller may have set in
    // clientOptions.
    clientOptions.tokenProvider = config.isProxy() ? std::move(tokenProvider) : ApiTokenProvider();
    ApiCompletion streamer = [config, clientOptions](ValueList messages, ValueList tools,
                                                     bool reasoning, ApiEventSink sink,
                                                     CancelToken cancel) -> Task<ApiStreamResult> {
        // The client lives in this coroutine's frame, so the stream is awaited here instead of
        // being handed back; otherwise the client would be destroyed while still streaming.
        ApiChatClient client(config, clientOptions);
        auto streaming = client.stream(std::move(messages), reasoning, std::move(tools),
                                       std::move(sink), std::move(cancel));
        ApiStreamResult result = co_await std::move(streaming);
        co_return result;
    };
    return std::make_shared<KnowledgeTraversal>(std::move(streamer));
}

} // namespace quorl
