/*
 * Runs a chat agent over an HTTP model API and keeps the conversation, its session file and the
 * streams a UI listens to. All mutable data sits in one shared State, which the free coroutines
 * below take by shared pointer, so it can outlive the plugin object. A message goes through
 * runTurn, which seeds the system prompt, builds an ApiAgentLoop and folds its events into the
 * last chat message; finishTurn then writes the new history to disk. Tool calls come back through
 * executeTool. A project change swaps the working folder and either restores a stored session or
 * carries the current one along, and waits while a turn runs.
 */
#include "agent_api/api_agent_plugin.h"

#include "agent_api/api_agent_loop.h"
#include "agent_api/api_system_prompt.h"
#include "agent_api/image_fit.h"
#include "agent_api/one_shot.h"

#include "agent_model/ask_card_controller.h"
#include "agent_model/agent_time.h"
#include "async/file_tasks.h"
#include "async/subscription.h"
#include "async/worker.h"
#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"
#include "plugin_manager/plugin_manager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeDatabase>

#include <map>

namespace quorl {

using namespace value_fields;

namespace {

// Matched in two places: sortedToolDefinitions leaves these names out of what the model is
// offered, and executeTool refuses them should the model call one anyway.
const QStringList kScreenshotTools = {u"capture_preview"_qs,          u"capture_screen"_qs,
                                      u"quorl_screenshot_preview"_qs, u"quorl_screenshot_editor"_qs,
                                      u"quorl_browser_screenshot"_qs, u"quorl_render"_qs};

const QString kLookPrompt = QStringLiteral(
    "You are looking at one picture from a UI editor and answering ONE question about it.\n"
    "Answer only from what is visible. Describe structurally — what is where, what size, what "
    "colour, what text — so that the answer can be acted on by someone who cannot see the "
    "picture.\nSay plainly when the picture does not answer the question. Never guess at what is "
    "outside the frame.");

// 64 << 20 is 67,108,864 bytes, that is 64 MiB. It caps the file as read from disk; fitting the
// picture to the model's budget is a separate, later step.
constexpr qint64 kMaxPictureBytes = 64 << 20;

// Shortens text for a log line and says how much was cut: 250 characters with a limit of 200 give
// the first 200 followed by "…(+50)". Text exactly at the limit is left whole.
QString clipLog(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    return text.left(limit) + QStringLiteral("…(+%1)").arg(text.size() - limit);
}

// Gives a map whatever comes in: blank text, invalid JSON and JSON that is not an object all
// become an empty map. Callers rely on this when they dereference toMap() without a test. Where
// bad JSON has to be reported, executeTool decodes by itself instead.
Value decodeArgs(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Value::map();
    const Result<Value> decoded = decodeJson(text);
    return decoded && decoded->isMap() ? *decoded : Value::map();
}

Value lookDefinition()
{
    const QString description = QStringLiteral(
        "Look at a picture and answer one question about it. Use it for what only a picture can "
        "answer: proportions, overlap, how a font actually renders, whether a layout looks cheap "
        "or crowded, what a photo the person attached contains.\n\nNOT for what is on screen and "
        "how big it is — `quorl_screen` names every element with its position, size, text and "
        "painted colour, and costs about as much as one element schema. NOT for what is broken — "
        "`quorl_diagnostics` says that outright and covers the source too. Reach here when you "
        "have looked at those and the question is still visual.\n\nIt is also the answer when "
        "the person says \"look at the screenshot\" and attached none: the live preview is the "
        "screenshot they mean, and `source` already defaults to it — do not search the disk for "
        "an image and do not ask them to attach one.\n\nAsk one specific question per call; the "
        "answer is words, not the picture, so a vague question gets a vague description. Calling "
        "again with a sharper question is cheap.");
    // The description holds quotes and line breaks, so it goes through encodeJson, which also
    // supplies the surrounding quotes; that is why %1 stands bare in the template. The result of
    // decodeJson is dereferenced untested, so an edit that breaks the JSON here fails at run time,
    // not at compile time.
    return *decodeJson(
        QStringLiteral(
            R"({"type":"function","function":{"name":"quorl_look","description":%1,)"
            R"("parameters":{"type":"object","properties":{)"
            R"("question":{"type":"string","description":"What you want to know about the picture, in a sentence."},)"
            R"("source":{"type":"string","description":"`preview` (default) captures the live preview as the person sees it right now — in a motion scene, the moment it stands on; `quorl_seek {at}` moves it there first. Anything else is read as a file path — a project file, or a picture the person attached to their message."}},)"
            R"("required":["question"]}}})")
            .arg(encodeJson(Value(description)).value()));
}

} // namespace

// Everything the coroutines share. They hold a strong pointer while they run, whereas callbacks
// stored elsewhere hold a weak one and do nothing once the state is gone. Because other work can
// run during a wait, code that resumes should test `disposed`, and whatever else it depends on,
// before it changes anything.
struct ApiAgentPlugin::State : std::enable_shared_from_this<ApiAgentPlugin::State> {
    Options options;
    bool disposed = false;

    // Filled by configured() on first need and kept from then on; setSelectedModel replaces it
    // with a changed copy. Accessors that read it directly see nothing until something has called
    // configured().
    std::optional<ApiConfig> config;
    ToolInvoker toolInvoker;
    ToolDefinitionsProvider toolDefinitions;
    ApiTokenProvider tokenProvider;
    std::optional<QString> workingDir;
    Subscription projectPaths;
    // Set by the two home entry points and cleared by applyProjectSwitch. Ask isHomeMode() rather
    // than this flag, since a project.json appearing in the folder ends home mode without the flag
    // changing.
    bool homeMode = false;
    std::optional<QString> locale;

    // The conversation's skills and the pieces of them already sent.
    std::vector<SkillDoc> skills;
    // Handed to renderSkillPayload with each load_skill call. It describes what the current
    // conversation has received, so it must be emptied whenever the conversation is replaced.
    QSet<QString> servedSkills;

    // The open session file and what of the history it already holds (non-system messages).
    std::optional<SessionLog> sessionLog;
    // Can be set while sessionLog is not: when creating the file fails, the id stays and the next
    // ensureSession tries again under the same one.
    std::optional<QString> activeSession;
    // Position in the history counted without system messages, so a rebuilt or newly seeded system
    // prompt does not shift it. It has to be brought down when history entries disappear, see
    // runTurn.
    std::size_t persistedCount = 0;
    // Paths attached to the current message. They are kept aside until persistNewMessages writes
    // that user message at the end of the turn.
    QStringList pendingAttachments;
    std::vector<AgentChatSession> sessionRows;

    // The home hand-over, and a project change that waits for the running turn or switch.
    std::optional<QString> handoffTarget;
    // Answers the caller that waits in beginProjectHandoff. It is completed through finishHandoff,
    // which empties the field first, so one hand-over gets one answer.
    std::optional<OneShot<bool>> handoffDone;
    // The folder to change to and whether the conversation goes with it. Only one is kept: a later
    // request overwrites an earlier one. The outer optional means "nothing waits", the inner one
    // "no folder".
    std::optional<std::pair<std::optional<QString>, bool>> pendingSwitch;
    // True while applyProjectSwitch is at work, so a second request is queued in pendingSwitch
    // instead of running a second switch over the same state.
    bool switching = false;

    AgentMessageList messages;
    // Shared with the running ApiAgentLoop, which appends to it. Starting over therefore puts a
    // new list in this pointer and leaves the old one alone: a cancelled loop that is still
    // winding down appends to the old list and not to the new conversation.
    std::shared_ptr<ApiHistory> history = std::make_shared<ApiHistory>();
    // One sequence for all message and request ids, whatever their prefix, so a conversation may
    // run u0, a1, u2, a3.
    int counter = 0;
    // Id of the reply last started. It stays set after the turn ends and is emptied with the
    // conversation; buildReply dereferences it, so startReply must have run before.
    std::optional<QString> replyId;
    QString thinking;
    QString text;
    std::vector<AgentToolUseBlock> toolBlocks;
    // Set when the model calls a tool. The next text delta then opens a new paragraph, so the
    // words before and after the call do not run together.
    bool toolJustRan = false;
    // Carries the picture from look() to the result block that applyLoopEvent builds for the same
    // call, because a ToolOutcome has room for the words only.
    std::optional<QString> lookImage;
    // The editor context as last sent to the model. runTurn compares against it and leaves out a
    // context that has not changed.
    std::optional<QString> lastContext;
    std::optional<OneShot<QString>> pendingQuestion;
    std::unique_ptr<AskCardController> askCards;

    // Holds a value from the moment a turn is accepted until it ends, so it serves both as the
    // stop switch and as the "a turn is running" flag that runTurn, switchSession and the project
    // switch test.
    std::optional<CancelToken> cancel;
    // Host, if one was named, and request id of the request in progress at the proxy;
    // cancelMessage needs both to stop it on that side too.
    std::optional<std::pair<std::optional<QString>, QString>> proxyHandle;
    // Control of the call now inside the tool invoker. An approval request arrives from there with
    // nothing but a tool name, and this is how it reaches the clock of the call it belongs to.
    std::optional<ToolCallControl> runningCall;
    // Approval requests still open, by request id, each with the completion its coroutine waits
    // on.
    std::map<QString, std::pair<AgentPermissionRequest, OneShot<QString>>> approvals;

    bool reasoningMode = false;
    // Makes the config's default count once only, so a later ensureRunning, which every message
    // triggers, does not overwrite reasoningMode.
    bool reasoningModeSet = false;
    // Sums over the conversation, except latestPromptTokens, which is the size of the newest
    // request alone and stands for how full the context is.
    std::int64_t promptTokens = 0, cacheHitTokens = 0, completionTokens = 0, turns = 0,
                 latestPromptTokens = 0;
    std::optional<AgentLimitsSnapshot> limits;
    std::optional<AgentBillingSnapshot> billing;
    AgentModelStatus status = AgentModelStatus::notLoaded;
    std::optional<QString> phase;
    std::vector<AgentLogEntry> log;

    StreamController<AgentMessageList> messagesStream;
    StreamController<std::optional<QString>> phaseStream;
    StreamController<AgentModelStatus> statusStream;
    StreamController<AgentLogEntry> logStream;
    StreamController<AgentLimitsSnapshot> limitsStream;
    StreamController<AgentBillingSnapshot> billingStream;
    StreamController<AgentPermissionRequest> permissionStream;
    StreamController<std::vector<AgentChatSession>> sessionsStream;

    // ---- Small state operations

    QString nextId(const QString& prefix) { return prefix + QString::number(counter++); }
    void emitMessages() { messagesStream.add(messages); }
    void setPhase(std::optional<QString> next)
    {
        phase = std::move(next);
        phaseStream.add(phase);
    }
    void setStatus(AgentModelStatus next)
    {
        status = next;
        statusStream.add(status);
    }
    // Each entry is both kept and streamed, so a listener that subscribes late can catch up
    // through logHistory().
    void addLog(const QString& tag, const QString& message, Value data = {},
                AgentLogLevel level = AgentLogLevel::info)
    {
        AgentLogEntry entry(level, tag, message, std::move(data));
        log.push_back(entry);
        logStream.add(entry);
    }
    const std::optional<ApiConfig>& configured()
    {
        // An absent config is not remembered: as long as the store gives none, each call reads it
        // again, so a config written while the program runs is picked up by the next message.
        if (!config)
            config = options.configStore.read();
        return config;
    }
    AskCardController& cards()
    {
        // Built on first use over the present message list. clearConversation and openSession drop
        // it, so the next card gets a controller for the new conversation. The callback can hold a
        // plain `this` because the state owns the controller.
        if (!askCards)
            askCards = std::make_unique<AskCardController>(messages, [this] { emitMessages(); });
        return *askCards;
    }

    // Builds the whole reply anew from the collected pieces instead of patching the old one.
    // Blocks come in a fixed order, thinking, then tools, then text, whatever order they arrived
    // in. Their ids derive from the reply's, as a3-think and a3-text for a3, so they stay the same
    // from one rebuild to the next. Needs replyId to be set.
    AgentChatMessage buildReply(bool streaming) const
    {
        AgentChatMessage message(*replyId, AgentMessageRole::agent, text);
        if (!thinking.isEmpty()) {
            message.thinkingText = thinking;
            message.blocks.push_back(
                AgentThinkingBlock{*replyId + u"-think"_qs, thinking, streaming});
        }
        for (const AgentToolUseBlock& block : toolBlocks)
            message.blocks.push_back(block);
        if (!text.isEmpty())
            message.blocks.push_back(AgentTextBlock{*replyId + u"-text"_qs, text, streaming});
        if (config)
            message.agentModel = config->chatModel;
        return message;
    }
    // The reply in progress is by convention the last message. Whoever appends something else
    // during a reply must call startReply afterwards, or the next event would overwrite the
    // appended message.
    void replaceLast(AgentChatMessage message)
    {
        if (messages.size() > 0)
            messages = messages.set(messages.size() - 1, std::move(message));
    }
    // Appends an empty streaming reply under a new id. The collected pieces are cleared before
    // buildReply runs, otherwise the new message would repeat the previous reply's content.
    void startReply()
    {
        thinking.clear();
        text.clear();
        toolBlocks.clear();
        toolJustRan = false;
        replyId = nextId(u"a"_qs);
        messages = messages.pushBack(buildReply(true));
    }

    // Sessions live in the working folder, or in the home folder while none is known.
    QString sessionBase() const
    {
        if (workingDir && !workingDir->isEmpty())
            return *workingDir;
        return options.homeFolder.value_or(QDir::homePath());
    }
    // Home mode holds while the working folder is not a project.
    bool isHomeMode() const
    {
        // The disk is asked each time, so home mode ends by itself as soon as the folder gets its
        // project.json. A missing folder counts as "not a project".
        return homeMode &&
               (!workingDir || !QFileInfo::exists(*workingDir + u"/project.json"_qs));
    }
    void resetUsage()
    {
        // Nothing is streamed here; the snapshot stays empty until the next emitLimits.
        promptTokens = cacheHitTokens = completionTokens = turns = latestPromptTokens = 0;
        limits.reset();
    }
    // Forgets the conversation in memory: history, chat, served skills and usage.
    void clearConversation()
    {
        // Touches memory only and emits nothing: callers pair it with forgetSession for the file
        // side and call emitMessages themselves. The loaded skills stay, since seeding the next
        // history loads them again.
        messages = AgentMessageList();
        history = std::make_shared<ApiHistory>();
        servedSkills.clear();
        askCards.reset();
        replyId.reset();
        lastContext.reset();
        resetUsage();
    }
    void forgetSession()
    {
        // Lets go of the session without touching its file. The count goes back to zero with it,
        // because it only has a meaning relative to the file that was open.
        sessionLog.reset();
        activeSession.reset();
        persistedCount = 0;
    }
    void finishHandoff(bool carried)
    {
        handoffTarget.reset();
        // The field is emptied before the waiter is completed, so a new hand-over begun in
        // response is not wiped. Without a waiter, only the target is cleared.
        if (auto done = std::exchange(handoffDone, std::nullopt))
            done->complete(carried);
    }

    void emitLimits()
    {
        AgentLimitsSnapshot snapshot;
        snapshot.turns = turns;
        snapshot.inputTokens = promptTokens;
        snapshot.outputTokens = completionTokens;
        // Guards the division: before any usage has arrived there is no rate to report. With 1200
        // prompt tokens of which 300 came from the cache, the rate is 0.25.
        if (promptTokens > 0)
            snapshot.cacheHitRate = double(cacheHitTokens) / double(promptTokens);
        snapshot.contextTokens = latestPromptTokens;
        if (config)
            snapshot.contextMax = config->contextWindow;
        limits = snapshot;
        limitsStream.add(snapshot);
    }
    // Adds one request's usage. Requests of 1000 and then 1500 prompt tokens leave promptTokens at
    // 2500, but latestPromptTokens at 1500, and it is the 1500 that is shown against the context
    // window.
    void accumulateUsage(const ApiUsage& usage)
    {
        promptTokens += usage.promptTokens;
        cacheHitTokens += usage.promptCacheHitTokens;
        completionTokens += usage.completionTokens;
        latestPromptTokens = usage.promptTokens;
        emitLimits();
    }
    void emitBilling(std::optional<double> balance, bool clearIssue,
                     std::optional<AgentBillingIssue> issue)
    {
        // Builds on the previous snapshot, or on an empty one the first time, so a caller passes
        // only what it has learned: a credits event brings a balance, a successful turn only
        // clears the issue.
        billing =
            billing.value_or(AgentBillingSnapshot::empty()).copyWith(balance, clearIssue, issue);
        billingStream.add(*billing);
    }

    // Abandons what waits for the person: an open question gets an empty answer, an open tool
    // request is denied.
    void abandonWaits()
    {
        // The completion is copied out and the field emptied before completing, so code that runs
        // as a result does not find the old question still open.
        if (pendingQuestion) {
            OneShot<QString> question = *pendingQuestion;
            pendingQuestion.reset();
            question.complete(QString());
        }
        // Moved to a local map first: completing a request lets its coroutine go on, and that must
        // neither find itself in the map nor change the map this loop walks over.
        auto open = std::move(approvals);
        approvals.clear();
        for (auto& [id, entry] : open)
            entry.second.complete(u"deny"_qs);
    }

    // Searches from the newest block backwards, as the same tool may have been called several
    // times in one reply, and asks for the expected old status so that a finished call is not
    // touched. Without a match nothing changes and nothing is emitted.
    void setBlockStatus(const QString& toolName, AgentToolStatus from, AgentToolStatus to)
    {
        for (auto it = toolBlocks.rbegin(); it != toolBlocks.rend(); ++it) {
            if (it->name == toolName && it->status == from) {
                it->status = to;
                replaceLast(buildReply(true));
                emitMessages();
                return;
            }
        }
    }
};

namespace {

using StatePtr = std::shared_ptr<ApiAgentPlugin::State>;

// Makes a client for a single request, so it reflects the config and working folder of that
// moment. The token provider is passed on only when the config goes through the proxy. The warning
// callback holds a weak pointer, which keeps the client from prolonging the state's life.
ApiChatClient makeClient(const StatePtr& state, const ApiConfig& config)
{
    ApiChatClient::Options options = state->options.client;
    if (config.isProxy())
        options.tokenProvider = state->tokenProvider;
    options.project = ProjectIdentity::read(state->workingDir);
    std::weak_ptr<ApiAgentPlugin::State> weak = state;
    options.warn = [weak](const QString& text) {
        if (auto s = weak.lock())
            s->addLog(u"round"_qs, text, {}, AgentLogLevel::warning);
    };
    return ApiChatClient(config, std::move(options));
}

// The completion function of one turn: logs the request and the reply, follows credits and
// the proxy handle, hands every event on.
ApiCompletion completionFor(StatePtr state, ApiConfig config, QString role)
{
    // A coroutine lambda reads its captures from the function object itself, so that object has to
    // live until the returned task is done. ApiAgentLoop is given it for the turn, and look()
    // keeps it in a named local.
    return [state, config, role](ValueList messages, ValueList tools, bool reasoning,
                                 ApiEventSink sink, CancelToken cancel) -> Task<ApiStreamResult> {
        // Built here for the log and the model name only; the client is given the messages and
        // tools themselves. It has to come before the call to stream, which moves both lists away.
        const Value body = buildApiBody(config, messages, reasoning, tools);
        const QString model = textOf(field(*body.toMap(), u"model")).value_or(config.chatModel);
        state->addLog(u"round"_qs,
                      QStringLiteral("API request · %1 msgs · %2 tools · thinking=%3")
                          .arg(messages.size())
                          .arg(tools.size())
                          .arg(reasoning ? u"true"_qs : u"false"_qs),
                      *decodeJson(QStringLiteral(R"({"role":%1,"model":%2})")
                                      .arg(encodeJson(Value(role)).value(),
                                           encodeJson(Value(model)).value())));
        // The whole body goes into a debug entry of its own: it can be large.
        state->addLog(u"round"_qs, u"request body"_qs,
                      Value(encodeJson(body, JsonStyle::Pretty).value_or(QString())),
                      AgentLogLevel::debug);
        // These live on the heap because two sides use them: the sink, which is copied into the
        // client, fills them, and this coroutine reads them once the stream has ended.
        auto finish = std::make_shared<std::optional<QString>>();
        auto usage = std::make_shared<std::optional<ApiUsage>>();
        auto toolNames = std::make_shared<QStringList>();
        auto reply = std::make_shared<QString>();
        std::weak_ptr<ApiAgentPlugin::State> weak = state;
        // Stands between the client and the caller's sink. Bookkeeping on the state stops once it
        // is disposed, but the event is handed on in either case, so the caller decides for itself
        // what to do with it.
        const ApiEventSink watching = [weak, sink, finish, usage, toolNames,
                                       reply](const ApiStreamEvent& event) {
            auto s = weak.lock();
            if (s && !s->disposed) {
                if (const auto* credits = std::get_if<CreditsEvent>(&event)) {
                    s->addLog(u"round"_qs, QStringLiteral("credits · spent %1 · balance %2")
                                               .arg(credits->spent)
                                               .arg(credits->balance));
                    s->emitBilling(credits->balance, false, std::nullopt);
                } else if (const auto* handle = std::get_if<ProxyHandleEvent>(&event)) {
                    s->proxyHandle = std::make_pair(handle->proxyHost, handle->requestId);
                    s->addLog(u"round"_qs, u"proxy request "_qs + handle->requestId +
                                               (handle->proxyHost ? u" on "_qs + *handle->proxyHost
                                                                  : QString()));
                }
            }
            if (const auto* u = std::get_if<UsageEvent>(&event))
                *usage = u->usage;
            else if (const auto* f = std::get_if<FinishEvent>(&event))
                *finish = f->reason;
            else if (const auto* c = std::get_if<ContentDelta>(&event))
                *reply += c->text;
            else if (const auto* t = std::get_if<ToolCallDelta>(&event)) {
                // Tool calls arrive in pieces, and only pieces that carry a name are counted. A
                // call whose name comes once and whose arguments are spread over five fragments
                // adds one to the tool_calls figure logged below.
                if (const ValueList* list = listOf(t->fragments)) {
                    for (const Value& fragment : *list) {
                        if (const ValueMap* map = mapOf(fragment)) {
                            if (const ValueMap* function = mapOf(field(*map, u"function"))) {
                                if (auto name = textOf(field(*function, u"name")))
                                    *toolNames << *name;
                            }
                        }
                    }
                }
            }
            sink(event);
        };
        // A local of the coroutine, so the client stays alive for as long as the stream is
        // awaited.
        ApiChatClient client = makeClient(state, config);
        auto streaming = client.stream(std::move(messages), reasoning, std::move(tools), watching,
                                       std::move(cancel));
        ApiStreamResult result = co_await std::move(streaming);
        // Only success is logged here. A failure goes back as the result, and the caller words it:
        // runTurn for the chat, look() for the model.
        if (result && !state->disposed) {
            QString line = u"API response · finish="_qs + finish->value_or(u"null"_qs);
            // The rate is a fraction, logged as a rounded percentage: 0.256 becomes 26%.
            if (*usage)
                line += QStringLiteral(" · cache %1%").arg(qRound((*usage)->cacheHitRate() * 100));
            state->addLog(u"round"_qs, line,
                          *decodeJson(QStringLiteral(R"({"role":%1,"model":%2,"tool_calls":%3})")
                                          .arg(encodeJson(Value(role)).value(),
                                               encodeJson(Value(model)).value(),
                                               QString::number(toolNames->size()))));
        }
        co_return result;
    };
}

Task<ToolOutcome> look(StatePtr state, QString question, QString source);

// Runs one tool call. Names are sorted out in order: screenshot tools are refused, quorl_look and
// load_skill are answered right here and need no invoker, the rest goes to the invoker. Whatever
// goes wrong comes back as an outcome with the error flag set, so the model reads the reason and
// the turn can continue.
Task<ToolOutcome> executeTool(StatePtr state, QString name, QString arguments,
                              ToolCallControl control)
{
    if (kScreenshotTools.contains(name))
        co_return ToolOutcome{name + u" is not available on this backend. To see the live preview "
                                     u"call `quorl_look` with a question — it captures the "
                                     u"preview itself and answers in words."_qs,
                              true};
    if (name == u"quorl_look") {
        const Value args = decodeArgs(arguments);
        const QString question = textOr(field(*args.toMap(), u"question"), {}).trimmed();
        QString source = textOr(field(*args.toMap(), u"source"), {}).trimmed();
        auto looking = look(state, question, source);
        co_return co_await std::move(looking);
    }
    if (name == u"load_skill") {
        const Value args = decodeArgs(arguments);
        const ValueMap& map = *args.toMap();
        // The served set travels along with the skills, which lets the renderer take into account
        // what this conversation already holds. Both skill and reference come from the model, so
        // an unknown name ends in the payload's own error text.
        const SkillPayload payload =
            renderSkillPayload(state->skills, textOr(field(map, u"skill"), {}),
                               textOf(field(map, u"reference")), state->servedSkills,
                               textOf(field(map, u"section")));
        co_return ToolOutcome{payload.text, payload.isError};
    }
    if (!state->toolInvoker)
        co_return ToolOutcome{u"No tool executor is wired for this backend."_qs, true};
    // Blank arguments are a call without parameters. Text that is not JSON is reported back so the
    // model can correct itself, while valid JSON of another kind, such as [1,2], is taken as an
    // empty map.
    Value args = Value::map();
    if (!arguments.trimmed().isEmpty()) {
        const Result<Value> decoded = decodeJson(arguments);
        if (!decoded)
            co_return ToolOutcome{u"Arguments are not valid JSON: "_qs + arguments, true};
        if (decoded->isMap())
            args = *decoded;
    }
    // Tools without the quorl_ prefix are logged at start and end with their duration. The start
    // line is written before the call, so a call that never returns still leaves a trace.
    const bool hostTool = !name.startsWith(u"quorl_");
    if (hostTool)
        state->addLog(u"mcp_call"_qs, u"start "_qs + name + u" args="_qs + clipLog(arguments, 200));
    QElapsedTimer elapsed;
    elapsed.start();
    // Must be set before the invoker is called, because the approval request comes from inside
    // that call and looks here for the clock to hold.
    state->runningCall = control;
    auto invoking = state->toolInvoker(name, args);
    const AgentToolInvocationResult result = co_await std::move(invoking);
    state->runningCall.reset();
    // A project that was not created takes the home conversation nowhere.
    if (name == u"quorl_create_project" && result.isError && state->handoffDone)
        state->finishHandoff(false);
    if (hostTool) {
        // Arguments are clipped to 200 characters and the result to the first 120 of its first
        // line, so one large answer cannot flood the log.
        QString line = QStringLiteral("done %1 args=%2 (%3ms)")
                           .arg(name, clipLog(arguments, 200))
                           .arg(elapsed.elapsed());
        if (result.isError)
            line += u" error=1"_qs;
        if (!result.text.isEmpty())
            line += u" result="_qs + clipLog(result.text.section(u'\n', 0, 0), 120);
        state->addLog(u"mcp_call"_qs, line);
    }
    co_return ToolOutcome{result.text, result.isError};
}

// The picture of a file the chat may show the model: inside the working folder or its
// attachment staging folder, links resolved.
Result<QString> pictureInside(const std::optional<QString>& workingDir, const QString& source)
{
    const Error refused(
        u"api.look"_qs,
        u"Only pictures of the project or attached to the chat can be looked at."_qs);
    if (!workingDir)
        return tl::unexpected(refused);
    // A relative source is completed with the working folder before either root is tried. With
    // folder /p, the source img/a.png is tested as /p/img/a.png against both roots, and the first
    // root that accepts it wins.
    const QString candidate = QFileInfo(source).isAbsolute() ? source : *workingDir + u'/' + source;
    const QStringList roots = {*workingDir + u"/.quorl/attachments"_qs, *workingDir};
    for (const QString& root : roots) {
        // The attachments folder exists only once something has been staged there; its absence
        // must not keep pictures of the project from being found.
        if (!QFileInfo(root).isDir())
            continue;
        const Result<QString> inside = resolveInside(root, candidate);
        if (inside)
            return inside;
    }
    // The same answer for each refusal, without saying whether the file exists outside the roots.
    return tl::unexpected(refused);
}

// Answers one question about one picture with a separate model request. The picture is read from a
// file or captured from the preview, shrunk on a worker to the image budget, and sent with the
// question under a system prompt of its own. The exchange does not enter the conversation's
// history; the agent receives only the words.
Task<ToolOutcome> look(StatePtr state, QString question, QString source)
{
    if (question.isEmpty())
        co_return ToolOutcome{u"Ask a question about the picture — `question` is required."_qs,
                              true};
    if (!state->configured())
        co_return ToolOutcome{u"The API back-end is not configured in this build."_qs, true};
    QByteArray bytes;
    QString mime;
    // An empty source, "preview" and "screen" all mean the live preview; anything else is a path.
    // A project file that is really called preview can still be reached as ./preview.
    if (!source.isEmpty() && source != u"preview" && source != u"screen") {
        const Result<QString> path = pictureInside(state->workingDir, source);
        if (!path)
            co_return ToolOutcome{path.error().message, true};
        if (!QFileInfo(*path).isFile())
            co_return ToolOutcome{u"No such picture: "_qs + source, true};
        // The size limit is applied while reading, before any decoding, so an oversized file is
        // refused without being loaded into the image code.
        const Result<QByteArray> read = readFileBytes(*path, kMaxPictureBytes);
        if (!read)
            co_return ToolOutcome{read.error().message, true};
        bytes = *read;
        // The type is taken from the file name alone, not from the content. fitImageForModel
        // receives it along with the bytes and has the last word on what is accepted.
        mime = QMimeDatabase().mimeTypeForFile(*path, QMimeDatabase::MatchExtension).name();
    } else {
        if (!state->toolInvoker)
            co_return ToolOutcome{u"No preview to capture in this build."_qs, true};
        Value args = Value::map();
        args.toMap()->insert(Value(u"pixelRatio"_qs), Value(1));
        // The invoker is called directly, not through executeTool, which would refuse the name
        // capture_preview as a screenshot tool.
        auto capturing = state->toolInvoker(u"capture_preview"_qs, args);
        const AgentToolInvocationResult captured = co_await std::move(capturing);
        if (captured.isError)
            co_return ToolOutcome{captured.text, true};
        // On success the tool's text is the path of the captured file, hence the trim before it is
        // opened.
        const Result<QByteArray> read = readFileBytes(captured.text.trimmed(), kMaxPictureBytes);
        if (!read)
            co_return ToolOutcome{u"The capture went missing: "_qs + captured.text, true};
        bytes = *read;
        mime = u"image/png"_qs;
    }
    // Decoding and scaling would block the engine thread. The lambda captures copies, so the
    // worker touches neither this frame nor the state.
    auto fitting = runOnWorker(*QThreadPool::globalInstance(), [bytes, mime] {
        return fitImageForModel(bytes, mime, ImageBudget());
    });
    const FittedImage fitted = co_await std::move(fitting);
    if (fitted.outcome == ImageFitOutcome::rejected)
        co_return ToolOutcome{fitted.reason.value_or(QString()), true};
    const QString base64 = QString::fromLatin1(fitted.bytes.toBase64());

    auto system = std::make_shared<ValueMap>();
    system->insert(Value(u"role"_qs), Value(u"system"_qs));
    system->insert(Value(u"content"_qs), Value(kLookPrompt));
    // Both values go into a single arg() call, which replaces all markers in one pass. With
    // chained calls, a question containing the text %2 would itself be filled with the picture.
    const Value user = *decodeJson(
        QStringLiteral(R"({"role":"user","content":[{"type":"text","text":%1},)"
                       R"({"type":"image_url","image_url":{"url":%2}}]})")
            .arg(encodeJson(Value(question)).value(),
                 encodeJson(Value(u"data:"_qs + fitted.mime + u";base64,"_qs + base64)).value()));
    QString answer;
    std::optional<ApiUsage> usage;
    const ApiCompletion completion = completionFor(state, *state->config, u"deepseek:look"_qs);
    // Asked without tools and without reasoning. The sink may hold `answer` and `usage` by
    // reference because this coroutine stays suspended, with its locals alive, until the request
    // has ended. The turn's token is passed on, so stopping the turn stops this request as well.
    auto asking = completion(
        {Value(system), user}, {}, false,
        [&](const ApiStreamEvent& event) {
            if (const auto* c = std::get_if<ContentDelta>(&event))
                answer += c->text;
            else if (const auto* u = std::get_if<UsageEvent>(&event))
                usage = u->usage;
        },
        state->cancel.value_or(CancelToken()));
    const ApiStreamResult result = co_await std::move(asking);
    // Set even when the request failed, so the chat can show which picture was meant next to the
    // error.
    state->lookImage = base64;
    // This request runs outside the agent loop, so no LoopUsage event reports it; without this its
    // tokens would be absent from the totals.
    if (usage) {
        state->accumulateUsage(*usage);
        state->emitLimits();
    }
    if (!result)
        co_return ToolOutcome{u"посмотреть не удалось: "_qs + result.error().toText(), true};
    answer = answer.trimmed();
    if (answer.isEmpty())
        co_return ToolOutcome{u"модель ничего не ответила про эту картинку"_qs, true};
    co_return ToolOutcome{answer, false};
}

// Puts together the tools offered for one turn. Names are compared only after normalizing, as
// definitions may come in different shapes. quorl_look is there in every case, load_skill only
// when there are skills to load. The final sort makes the order independent of the provider's.
ValueList sortedToolDefinitions(const StatePtr& state)
{
    ValueList tools;
    if (state->toolDefinitions) {
        for (const Value& definition : state->toolDefinitions()) {
            Value normalized = normalizeApiTool(definition);
            if (!kScreenshotTools.contains(apiToolName(normalized)))
                tools.push_back(std::move(normalized));
        }
    }
    tools.push_back(lookDefinition());
    if (!state->skills.empty())
        tools.push_back(loadSkillToolDefinition());
    sortToolDefinitions(tools);
    return tools;
}

// Turns the editor context into a bulleted text for the model; parts that are absent leave no
// line. An empty return means there is nothing to tell, and runTurn then sends the bare message.
QString renderContext(const AgentMessageContext& context)
{
    QStringList lines;
    if (context.workspace && !context.workspace->isEmpty()) {
        lines << u"- "_qs + context.workspace->title + u" ["_qs + context.workspace->kind + u"]"_qs;
        for (const QString& line : context.workspace->lines)
            lines << u"  "_qs + line;
    }
    if (context.previewSelection) {
        const PreviewSelectionContext& selection = *context.previewSelection;
        QString line = u"- Selected in the live preview: "_qs + selection.name;
        // Gives name (file:line:column), for example Button (main.xml:12:4). An unknown line is
        // written as a question mark and an unknown column is dropped.
        if (selection.file) {
            line += u" ("_qs + *selection.file + u':' +
                    (selection.line ? QString::number(*selection.line) : u"?"_qs);
            if (selection.column)
                line += u':' + QString::number(*selection.column);
            line += u')';
        }
        lines << line;
        for (const QString& detail : selection.detailLines())
            lines << u"  "_qs + detail;
    }
    if (context.codeSelection) {
        const CodeSelectionContext& code = *context.codeSelection;
        lines << QStringLiteral("- Code selection: %1:%2-%3")
                     .arg(code.path)
                     .arg(code.startLine)
                     .arg(code.endLine);
        if (code.text && !code.text->trimmed().isEmpty()) {
            QString text = *code.text;
            // Only the end is trimmed: leading white space is the indentation of the first
            // selected line and belongs to the code.
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            lines << u"  ```\n"_qs + text + u"\n  ```"_qs;
        }
    }
    // The tab is named only when it adds something; a selection in the same file has already given
    // the path above.
    if (context.activeTabPath && !context.activeTabPath->isEmpty() &&
        (!context.codeSelection || context.codeSelection->path != *context.activeTabPath))
        lines << u"- Active editor tab: "_qs + *context.activeTabPath;
    if (context.previewSource) {
        if (const std::optional<QString> described = context.previewSource->describe())
            lines << u"- Preview source: "_qs + *described;
    }
    if (context.previewErrors && !context.previewErrors->isEmpty()) {
        lines << u"- Live preview has errors (fix these — the layout is broken):"_qs;
        for (const QString& error : *context.previewErrors)
            lines << u"  - "_qs + error;
    }
    if (context.diagnostics && !context.diagnostics->isEmpty()) {
        lines << u"- Analyzer diagnostics for the open file (static analysis — these are real "
                 u"defects even when the preview looks fine; a null read renders as EMPTY, not as "
                 u"an error):"_qs;
        for (const QString& diagnostic : *context.diagnostics)
            lines << u"  - "_qs + diagnostic;
    }
    if (context.attachments && !context.attachments->empty()) {
        // Kept apart because the model can do different things with them: pictures can be examined
        // through quorl_look, other files cannot be seen at all and come with a warning not to
        // guess their content.
        QStringList pictures, others;
        for (const AttachmentRef& attachment : *context.attachments) {
            const QString line = u"  - "_qs + attachment.path +
                                 (attachment.mime ? u" — "_qs + *attachment.mime : QString());
            (attachment.isImage() ? pictures : others) << line;
        }
        if (!pictures.isEmpty())
            lines << u"- Pictures the user attached to THIS message. To SEE one, call "
                     u"`quorl_look` with its path and a specific question — the answer is words, "
                     u"so ask what you actually need to know. `quorl_add_asset` copies a picture "
                     u"into the project and returns the path to reference in markup (these paths "
                     u"are outside the project and do not survive publishing):"_qs
                  << pictures;
        if (!others.isEmpty())
            lines
                << u"- Other files the user attached to THIS message. You cannot see their "
                   u"content on this backend — never describe or infer what one contains. "
                   u"`quorl_read_file` gives format and weight; `quorl_add_asset` copies one into "
                   u"the project:"_qs
                << others;
    }
    if (lines.isEmpty())
        return {};
    return u"The user attached their current editor context (authoritative — prefer it over "
           u"guessing; use tools only to fetch more detail):\n"_qs +
           lines.join(u'\n');
}

// Folds one loop event into the reply being collected, then rebuilds the last message and emits
// the list. The rebuild at the end is shared by all kinds of event, so a branch only has to change
// the state.
void applyLoopEvent(const StatePtr& state, const LoopEvent& event)
{
    if (const auto* delta = std::get_if<LoopTextDelta>(&event)) {
        // Text that follows a tool call starts a new paragraph, unless there is no text yet or it
        // already ends with a blank line. The flag is cleared on the first delta, so the rest of
        // the same answer is joined without gaps.
        if (state->toolJustRan && !state->text.isEmpty() && !state->text.endsWith(u"\n\n"))
            state->text += u"\n\n"_qs;
        state->toolJustRan = false;
        state->text += delta->text;
        state->setPhase(u"Working…"_qs);
    } else if (const auto* thinking = std::get_if<LoopThinkingDelta>(&event)) {
        state->thinking += thinking->text;
        state->setPhase(u"Thinking…"_qs);
    } else if (const auto* use = std::get_if<LoopToolUse>(&event)) {
        state->toolJustRan = true;
        // These two get no block in the reply. Their result event finds no matching id further
        // down and changes nothing there.
        if (use->call.name != u"submit_plan" && use->call.name != u"quorl_ask_user") {
            AgentToolUseBlock block;
            block.id = u"tool-"_qs + use->call.id;
            block.toolUseId = use->call.id;
            block.name = use->call.name;
            block.input = decodeArgs(use->call.arguments);
            block.status = AgentToolStatus::running;
            state->toolBlocks.push_back(std::move(block));
            state->setPhase(u"Running "_qs + use->call.name + u"…"_qs);
        }
    } else if (const auto* result = std::get_if<LoopToolResult>(&event)) {
        // Matched by call id and not by name, as one reply may call the same tool repeatedly.
        for (AgentToolUseBlock& block : state->toolBlocks) {
            if (block.toolUseId != result->id)
                continue;
            AgentToolResultBlock done;
            done.id = u"res-"_qs + result->id;
            done.content = result->content;
            done.isError = result->isError;
            if (result->name == u"quorl_look")
                done.imageBase64 = state->lookImage;
            block.status = result->isError ? AgentToolStatus::error : AgentToolStatus::success;
            block.result = std::move(done);
            break;
        }
        // Cleared after each result, whichever tool it came from, so a picture cannot end up on a
        // later call.
        state->lookImage.reset();
    } else if (const auto* usage = std::get_if<LoopUsage>(&event)) {
        state->accumulateUsage(usage->usage);
    } else if (const auto* done = std::get_if<LoopDone>(&event)) {
        // The note is added to the text shown in the chat only. The history is left as it is, so
        // the model does not see these words as its own.
        if (done->hitTokenCeiling)
            state->text += u"\n\n_Ответ дважды упёрся в потолок длины — ход прерван, работа не "
                           u"закончена. Напишите «продолжай»: агент продолжит меньшими шагами._"_qs;
        if (done->hitIterationCeiling)
            state->text += u"\n\n_Остановился на пределе шагов — работа скорее всего не "
                           u"закончена. Напишите «продолжай», чтобы доделать._"_qs;
    }
    // Still marked as streaming, even after LoopDone; runTurn builds the final version once the
    // loop has returned.
    state->replaceLast(state->buildReply(true));
    state->emitMessages();
}

// ---- The conversation's system prompt and its session file

Task<std::vector<SkillDoc>> loadSkillsFor(StatePtr state)
{
    const SkillsLoader loader = state->options.skillsLoader;
    const std::optional<QString> folder = state->workingDir;
    // Loader and folder are copied to locals first, so the file worker never reads the state. The
    // loader's notes are gathered in a list for the same reason and logged only when the coroutine
    // is back.
    auto loading = runOnWorker(fileWorker(), [loader, folder] {
        QStringList notes;
        const auto note = [&notes](const QString& line) { notes << line; };
        std::vector<SkillDoc> skills =
            loader ? loader(folder, note) : defaultSkillsLoader(folder, note);
        return std::make_pair(std::move(skills), notes);
    });
    std::pair<std::vector<SkillDoc>, QStringList> loaded = co_await std::move(loading);
    for (const QString& note : loaded.second)
        state->addLog(u"setup"_qs, note, {}, AgentLogLevel::warning);
    co_return std::move(loaded.first);
}

// The prompt for the skills the state holds and the working folder's vocabulary.
Task<QString> buildSystemPrompt(StatePtr state)
{
    const VocabularyLoader loader = state->options.vocabularyLoader;
    const std::optional<QString> folder = state->workingDir;
    auto loading = runOnWorker(fileWorker(), [loader, folder] {
        return loader ? loader(folder) : defaultVocabularyLoader(folder);
    });
    ProjectVocabulary vocabulary = co_await std::move(loading);
    ApiSystemPromptInputs inputs;
    inputs.bounded = state->config && state->config->boundedPrompt;
    inputs.home = state->isHomeMode();
    inputs.languageCode = state->locale;
    // Taken from the state, so the caller must have stored the freshly loaded skills before asking
    // for the prompt. Both seedHistoryIfEmpty and openSession follow that order.
    inputs.skills = state->skills;
    inputs.terse = state->config && state->config->tersePrompt;
    inputs.vocabulary = std::move(vocabulary);
    co_return buildApiSystemPrompt(inputs);
}

// Puts the system prompt at the head of a new conversation and loads its skills. With a history
// that has entries it does nothing, so each turn may call it.
Task<void> seedHistoryIfEmpty(StatePtr state)
{
    if (!state->history->empty())
        co_return;
    auto loading = loadSkillsFor(state);
    std::vector<SkillDoc> skills = co_await std::move(loading);
    // Tested again after each wait: another coroutine, such as one opening a stored session, may
    // have filled the history meanwhile, and a second system prompt must not be added to it.
    if (state->disposed || !state->history->empty())
        co_return;
    state->skills = std::move(skills);
    auto building = buildSystemPrompt(state);
    const QString prompt = co_await std::move(building);
    if (state->disposed || !state->history->empty())
        co_return;
    state->history->push_back(SystemMessage{prompt});
    state->addLog(u"setup"_qs, u"Seeded system prompt · "_qs +
                                   QString::number(state->skills.size()) + u" skills · home="_qs +
                                   (state->isHomeMode() ? u"true"_qs : u"false"_qs) +
                                   u" · root="_qs + state->workingDir.value_or(QString()));
}

// Makes sure there is a file to write to. On failure it logs and leaves sessionLog empty, and the
// chat goes on in memory. As persistedCount does not move either, the first turn that manages to
// create the file also writes the messages that had to wait.
void ensureSession(const StatePtr& state)
{
    if (state->sessionLog)
        return;
    const QString id = state->activeSession.value_or(newSessionId());
    state->activeSession = id;
    const QString base = state->sessionBase();
    const QString model = state->config ? state->config->chatModel : u"deepseek"_qs;
    Result<SessionLog> created = SessionLog::create(
        sessionFile(base, id), id, model, formatIsoDateTime(QDateTime::currentDateTimeUtc()));
    if (!created) {
        state->addLog(u"session"_qs, u"cannot create the session file: "_qs + created.error().message,
                      {}, AgentLogLevel::warning);
        return;
    }
    state->sessionLog = std::move(*created);
    // Recorded under the same folder as the file, so restoreProjectSession reopens this
    // conversation next time.
    writeActiveSession(base, id);
}

QString sessionTitle(QString text)
{
    // The model's prompt carries the editor context behind this marker; a title should show only
    // what the person typed. After trimming, 75 characters become the first 60 plus an ellipsis.
    if (const qsizetype marker = text.indexOf(u"⟦editor-context⟧"_qs); marker >= 0)
        text.truncate(marker);
    text = text.trimmed();
    return text.size() > 60 ? text.left(60) + u"…"_qs : text;
}

// Appends what the file does not have yet. With persistedCount at 4 and a history of a system
// prompt and six messages, the first four are passed over and the fifth and sixth written. The
// walk starts at the beginning each time because the title needs the first user message.
void persistNewMessages(const StatePtr& state)
{
    if (!state->sessionLog)
        return;
    std::size_t index = 0;
    std::optional<QString> firstUser;
    for (const ApiChatMessage& message : *state->history) {
        if (std::holds_alternative<SystemMessage>(message))
            continue;
        const auto* user = std::get_if<UserMessage>(&message);
        if (user && !firstUser)
            firstUser = user->content;
        if (index++ < state->persistedCount)
            continue;
        QStringList attachments;
        // The paths go to the first user message written in this run, and taking them out of the
        // state keeps them off any later one.
        if (user && !state->pendingAttachments.isEmpty())
            attachments = std::exchange(state->pendingAttachments, {});
        const Result<void> appended = state->sessionLog->appendMessage(message, attachments);
        if (!appended) {
            state->addLog(u"session"_qs, u"cannot write the session file: "_qs +
                                             appended.error().message,
                          {}, AgentLogLevel::warning);
            return;
        }
        // Moved forward after each single message, so when a write fails halfway the next turn
        // resumes at the message that failed and does not repeat those before it.
        state->persistedCount = index;
    }
    // Only an untitled session gets one, so a name the person has given is kept.
    if (!state->sessionLog->meta().title && firstUser) {
        const Result<void> titled = state->sessionLog->setTitle(sessionTitle(*firstUser));
        if (!titled)
            state->addLog(u"session"_qs, u"cannot title the session: "_qs + titled.error().message,
                          {}, AgentLogLevel::warning);
    }
}

Task<std::vector<AgentChatSession>> listSessions(QString base)
{
    auto listing = runOnWorker(fileWorker(), [base] { return listSessionRows(base); });
    co_return co_await std::move(listing);
}

Task<void> refreshSessions(StatePtr state)
{
    const QString base = state->sessionBase();
    auto listing = listSessions(base);
    std::vector<AgentChatSession> rows = co_await std::move(listing);
    // The folder may have changed while the worker was listing; rows of the old folder must not
    // appear as those of the new one. The switch that changed it does its own refresh.
    if (state->disposed || base != state->sessionBase())
        co_return;
    state->sessionRows = std::move(rows);
    state->sessionsStream.add(state->sessionRows);
}

Task<std::optional<SessionLog>> loadSession(QString file)
{
    // The clock is read here on the calling side, and the worker is given the finished value.
    const QDateTime loadedAt = agentNow();
    auto loading = runOnWorker(fileWorker(), [file, loadedAt] {
        return SessionLog::load(file, loadedAt);
    });
    co_return co_await std::move(loading);
}

// Opens a stored session of the working folder with its whole history; false when there is no
// such file or it cannot be read.
Task<bool> openSession(StatePtr state, QString id)
{
    // Tested before anything else because the id becomes part of a file path.
    if (!isSessionId(id))
        co_return false;
    const QString base = state->sessionBase();
    auto loading = loadSession(sessionFile(base, id));
    std::optional<SessionLog> log = co_await std::move(loading);
    // Up to this point, and through the loading of the skills, nothing in the state has changed:
    // an unreadable file leaves the present conversation as it was.
    if (!log || state->disposed)
        co_return false;
    auto loadingSkills = loadSkillsFor(state);
    std::vector<SkillDoc> skills = co_await std::move(loadingSkills);
    if (state->disposed)
        co_return false;
    state->sessionLog = std::move(*log);
    state->activeSession = id;
    writeActiveSession(base, id);
    state->skills = std::move(skills);
    state->servedSkills.clear();
    auto building = buildSystemPrompt(state);
    const QString prompt = co_await std::move(building);
    if (state->disposed)
        co_return false;
    auto history = std::make_shared<ApiHistory>();
    // The prompt is built afresh for the present folder and skills, and the stored messages follow
    // it. The new list is put in place only when complete.
    history->push_back(SystemMessage{prompt});
    for (const ApiChatMessage& message : state->sessionLog->history())
        history->push_back(message);
    state->history = history;
    // Everything just loaded is in the file already; starting from zero would append it all a
    // second time.
    state->persistedCount = state->sessionLog->history().size();
    state->messages = state->sessionLog->uiMessages();
    // Continues beyond the loaded messages: after four of them, the next id ends in 5.
    state->counter = int(state->messages.size()) + 1;
    state->askCards.reset();
    state->replyId.reset();
    state->lastContext.reset();
    state->pendingAttachments.clear();
    state->resetUsage();
    // Token sums are not known for a stored session and start at zero, but the number of turns can
    // be recovered by counting the agent's messages.
    for (std::size_t i = 0; i < state->messages.size(); ++i) {
        if (state->messages[i].role == AgentMessageRole::agent)
            ++state->turns;
    }
    state->emitMessages();
    co_return true;
}

// Reopens the session the working folder's "active" file names, else its newest one, else
// starts empty.
Task<void> restoreProjectSession(StatePtr state)
{
    state->forgetSession();
    const QString base = state->sessionBase();
    std::optional<QString> id = readActiveSession(base);
    auto listing = listSessions(base);
    std::vector<AgentChatSession> rows = co_await std::move(listing);
    if (state->disposed)
        co_return;
    state->sessionRows = rows;
    // The newest row is used only when no active session is named. If one is named but can no
    // longer be opened, the newest is not tried and the chat starts empty.
    if (!id && !rows.empty())
        id = rows.front().id;
    bool opened = false;
    if (id) {
        auto opening = openSession(state, *id);
        opened = co_await std::move(opening);
    }
    if (state->disposed)
        co_return;
    // When nothing was opened, the previous folder's conversation is still in memory and has to
    // go. openSession has emitted the messages itself in the other case.
    if (!opened) {
        state->forgetSession();
        state->clearConversation();
        state->emitMessages();
    }
    state->sessionsStream.add(state->sessionRows);
}

// Moves the running conversation's file from the old working folder into the new one and keeps
// the conversation in memory. A file that cannot be moved stays where it was, and the session
// goes on writing there.
Task<void> carrySession(StatePtr state, QString oldFolder)
{
    state->handoffTarget.reset();
    // The conversation moves to another project, so the record of skill pieces already sent is
    // dropped and they can be sent again.
    state->servedSkills.clear();
    bool carried = true;
    if (state->activeSession) {
        const QString id = *state->activeSession;
        // applyProjectSwitch has already set the new working folder, so sessionBase() gives the
        // destination while the origin comes in as an argument.
        const QString base = state->sessionBase();
        const QString from = sessionFile(oldFolder, id);
        const QString to = sessionFile(base, id);
        // A conversation that has no file yet has nothing to move. That still counts as carried,
        // since it lives on in memory.
        if (QFileInfo::exists(from)) {
            QDir().mkpath(sessionsFolder(base));
            const Result<void> moved = moveSessionFile(from, to, state->options.fileMover);
            if (moved) {
                // Opened anew from its new place, because the log held so far belongs to the old
                // path.
                auto loading = loadSession(to);
                std::optional<SessionLog> log = co_await std::move(loading);
                if (state->disposed)
                    co_return;
                if (log)
                    state->sessionLog = std::move(*log);
                // Both folders are updated: the new one reopens this conversation, and the old one
                // no longer names a session whose file has left it.
                writeActiveSession(base, id);
                writeActiveSession(oldFolder, std::nullopt);
            } else {
                carried = false;
                state->addLog(u"handoff"_qs,
                              u"session carry failed: "_qs + moved.error().message +
                                  u" (the conversation stays in "_qs + from + u")"_qs,
                              {}, AgentLogLevel::warning);
            }
        }
    }
    auto refreshing = refreshSessions(state);
    co_await std::move(refreshing);
    if (state->disposed)
        co_return;
    state->emitMessages();
    // Answered last, so whoever waits in beginProjectHandoff finds the file moved and the session
    // list up to date.
    state->finishHandoff(carried);
}

// Applies a project change, then any that arrived meanwhile.
Task<void> applyProjectSwitch(StatePtr state, std::optional<QString> path, bool carry)
{
    state->switching = true;
    for (;;) {
        const std::optional<QString> old = state->workingDir;
        // Comes before everything else: the session paths, the skills and the prompt loaded below
        // all derive from the working folder.
        state->workingDir = path;
        state->homeMode = false;
        state->abandonWaits();
        // Carrying needs a real folder on both sides. Otherwise the stored session of the new
        // folder is restored, and so it is when the project is closed and the path is empty.
        if (carry && old && !old->isEmpty() && path && !path->isEmpty()) {
            auto carrying = carrySession(state, *old);
            co_await std::move(carrying);
        } else {
            auto restoring = restoreProjectSession(state);
            co_await std::move(restoring);
        }
        if (state->disposed)
            co_return;
        // If a turn has begun during the waits, a queued change is left where it is: finishTurn
        // applies it when that turn ends.
        if (state->cancel || !state->pendingSwitch)
            break;
        std::tie(path, carry) = *std::exchange(state->pendingSwitch, std::nullopt);
        if (path == state->workingDir)
            break;
    }
    state->switching = false;
}

// A project change asked for while a turn or another change runs waits for it; the latest wins.
void requestProjectSwitch(const StatePtr& state, std::optional<QString> path)
{
    if (path == state->workingDir)
        return;
    // Decided at the time of the request and stored with it. The hand-over may have been answered
    // or replaced by the time a queued change is carried out.
    const bool carry = state->handoffTarget && path && *path == *state->handoffTarget;
    if (state->cancel || state->switching) {
        state->pendingSwitch = std::make_pair(path, carry);
        return;
    }
    auto switching = applyProjectSwitch(state, std::move(path), carry);
    (void)switching;
}

// The end of every turn: its messages go to the session file, the list is refreshed, and a
// project change that waited for the turn is applied.
Task<void> finishTurn(StatePtr state)
{
    // Both callers have reset state->cancel before this, which is what lets the test below tell a
    // new turn from the one just ended.
    persistNewMessages(state);
    auto refreshing = refreshSessions(state);
    co_await std::move(refreshing);
    // A new turn started during the refresh; it takes over the duty to apply the waiting change at
    // its own end.
    if (state->disposed || state->cancel)
        co_return;
    if (auto pending = std::exchange(state->pendingSwitch, std::nullopt);
        pending && pending->first != state->workingDir) {
        auto switching = applyProjectSwitch(state, pending->first, pending->second);
        (void)switching;
    }
}

// `systemTurn`: a prompt the person did not type; the chat shows no bubble of it, and a turn that
// failed before the model answered is taken back and reported to the caller.
Task<Result<void>> runTurn(StatePtr state, QString text, std::optional<AgentMessageContext> context,
                           bool systemTurn = false)
{
    if (!text.trimmed().isEmpty() && state->pendingQuestion) {
        OneShot<QString> question = *state->pendingQuestion;
        state->pendingQuestion.reset();
        question.complete(text.trimmed());
        co_return Result<void>();
    }
    state->abandonWaits();
    // The person sees the reason as a system message and the call reports success. sendSystemTurn
    // wants a failure in this case and therefore tests the config before it comes here.
    if (!state->configured()) {
        state->setStatus(AgentModelStatus::error);
        AgentChatMessage note(state->nextId(u"s"_qs), AgentMessageRole::system,
                              u"The API back-end is not configured. Add an app_token to "
                              u"~/.quorl/deepseek.json."_qs);
        state->messages = state->messages.pushBack(note);
        state->emitMessages();
        co_return Result<void>();
    }
    if (state->cancel)
        co_return tl::unexpected(Error(u"api.busy"_qs, u"A turn is already running."_qs));
    // A copy for the whole turn, so choosing another model while it runs takes effect with the
    // next message.
    const ApiConfig config = *state->config;
    // The turn counts as running from here: a project change waits for it.
    CancelToken cancel;
    // Set before the first wait, so there is no gap in which a second message or a project change
    // could slip in.
    state->cancel = cancel;
    if (context && context->locale)
        state->locale = *context->locale;
    auto seeding = seedHistoryIfEmpty(state);
    co_await std::move(seeding);
    if (state->disposed)
        co_return Result<void>();
    // A turn that was stopped may leave tool calls without results. The repair can make the
    // history shorter, so the count of written messages is lowered with it: with 7 written and 5
    // left it becomes 5. At 7, the next two messages would be taken for written and never reach
    // the file.
    if (repairDanglingToolCalls(*state->history)) {
        state->addLog(u"turn"_qs, u"repaired tool calls left without a result"_qs);
        std::size_t kept = 0;
        for (const ApiChatMessage& message : *state->history)
            kept += std::holds_alternative<SystemMessage>(message) ? 0 : 1;
        state->persistedCount = std::min(state->persistedCount, kept);
    }
    ensureSession(state);

    // Two versions of the message: the chat bubble shows the plain text, while the model gets the
    // text followed by the marker and the editor context. sessionTitle cuts at the same marker.
    QString prompt = text;
    if (context && context->isNotEmpty()) {
        const QString rendered = renderContext(*context);
        if (!rendered.isEmpty() && rendered != state->lastContext) {
            state->lastContext = rendered;
            prompt = text + u"\n\n⟦editor-context⟧\n"_qs + rendered;
        }
    }
    if (!systemTurn) {
        AgentChatMessage user(state->nextId(u"u"_qs), AgentMessageRole::user, text);
        user.attachments =
            context && context->attachments ? *context->attachments : std::vector<AttachmentRef>();
        state->messages = state->messages.pushBack(user);
    }
    if (context && context->attachments && !context->attachments->empty()) {
        state->pendingAttachments.clear();
        for (const AttachmentRef& attachment : *context->attachments)
            state->pendingAttachments << attachment.path;
    }
    if (!systemTurn)
        state->emitMessages();
    // Taken before the loop adds the prompt, so that afterwards the size tells how far the turn
    // got.
    const std::size_t historyBefore = state->history->size();
    // Has to follow the user's bubble, because the reply must be the last message when events
    // start to arrive.
    state->startReply();
    state->emitMessages();
    state->setPhase(u"Working…"_qs);

    ApiAgentLoop::Options loopOptions;
    loopOptions.outputLimit = config.maxTokens;
    // Reasoning is on in home mode whatever the setting. The loop still decides round by round
    // whether to ask for it.
    loopOptions.reasoningEnabled = state->reasoningMode || state->isHomeMode();
    loopOptions.toolTimeout = state->options.toolTimeout;
    std::weak_ptr<ApiAgentPlugin::State> weak = state;
    loopOptions.warn = [weak](const QString& warning) {
        if (auto s = weak.lock())
            s->addLog(u"turn"_qs, warning, {}, AgentLogLevel::warning);
    };
    // The callbacks hold weak pointers and lock them on use. The list of tools is fixed here, so a
    // change in the provider's definitions counts from the next turn.
    ApiAgentLoop loop(
        completionFor(state, config, u"deepseek"_qs),
        [weak](QString name, QString arguments, ToolCallControl control) -> Task<ToolOutcome> {
            auto s = weak.lock();
            if (!s)
                co_return ToolOutcome{u"The chat has closed."_qs, true};
            auto running = executeTool(s, name, arguments, control);
            co_return co_await std::move(running);
        },
        sortedToolDefinitions(state), state->history, config.maxSteps, config.autoEscalateReasoning,
        loopOptions);
    auto turn = loop.runTurn(
        prompt,
        [weak](const LoopEvent& event) {
            if (auto s = weak.lock(); s && !s->disposed)
                applyLoopEvent(s, event);
        },
        cancel);
    const ApiStreamResult result = co_await std::move(turn);
    if (state->disposed)
        co_return Result<void>();
    // One entry more than before is the prompt alone. With 5 entries at the start, 6 means the
    // model contributed nothing and the turn can be undone, while 7 means part of an answer exists
    // and must be kept. Turns typed by the person are never undone.
    if (!result && systemTurn && state->history->size() <= historyBefore + 1) {
        // Nothing came of it: the prompt leaves the history and the reply the chat.
        state->history->resize(historyBefore);
        AgentMessageList kept;
        // Copies all but the last message, which is the empty reply that startReply added.
        for (std::size_t i = 0; i + 1 < state->messages.size(); ++i)
            kept = kept.pushBack(state->messages[i]);
        state->messages = kept;
        state->cancel.reset();
        state->proxyHandle.reset();
        state->emitMessages();
        state->setPhase(std::nullopt);
        // Runs even though the turn left nothing behind, as a project change may have been waiting
        // for it.
        auto finishing = finishTurn(state);
        co_await std::move(finishing);
        co_return tl::unexpected(Error(u"api.turn"_qs, result.error().toText()));
    }
    if (result) {
        // A turn that went through shows that the earlier billing problem is over, so only the
        // issue is cleared.
        if (state->billing && state->billing->issue)
            state->emitBilling(std::nullopt, true, std::nullopt);
    } else {
        // The reason is written into the reply in words for the person, and in more technical form
        // to the log. Text that had arrived before the failure stays above it.
        const ApiStreamFailure& failure = result.error();
        if (failure.type == ApiStreamFailure::Type::notSignedIn) {
            state->addLog(u"error"_qs, u"API turn needs a QUORL session"_qs, {},
                          AgentLogLevel::error);
            state->text += u"\n\n_Войдите в аккаунт QUORL — чат работает под вашей учётной "
                           u"записью._"_qs;
        } else if (failure.type == ApiStreamFailure::Type::api) {
            state->addLog(u"error"_qs, u"API turn failed: "_qs + failure.api.toText(), {},
                          AgentLogLevel::error);
            state->text += u"\n\n_"_qs + failure.api.userMessage() + u"_"_qs;
            if (failure.api.kind == ApiErrorKind::outOfBalance)
                state->emitBilling(failure.api.balance, false, AgentBillingIssue::outOfCredits);
            else if (failure.api.kind == ApiErrorKind::billingUnavailable)
                state->emitBilling(std::nullopt, false, AgentBillingIssue::unavailable);
        } else {
            state->addLog(u"error"_qs, u"API turn failed: "_qs + failure.message, {},
                          AgentLogLevel::error);
            state->text += u"\n\n_Ошибка: "_qs + failure.message + u"_"_qs;
        }
    }
    // The turn counts as over from here, which finishTurn depends on. The handle goes too, so a
    // late cancelMessage does not ask the proxy to stop a finished request.
    state->cancel.reset();
    state->proxyHandle.reset();
    state->replaceLast(state->buildReply(false));
    ++state->turns;
    state->emitMessages();
    state->setPhase(std::nullopt);
    state->emitLimits();
    auto finishing = finishTurn(state);
    co_await std::move(finishing);
    // Success also for a turn that failed, because the reply already shows the reason; an error
    // here would have the caller report it twice.
    co_return Result<void>();
}

} // namespace

// ---- Lifecycle

ApiAgentPlugin::ApiAgentPlugin()
    : ApiAgentPlugin(Options())
{}

ApiAgentPlugin::ApiAgentPlugin(Options options)
    : m_state(std::make_shared<State>())
{
    m_state->options = std::move(options);
}

ApiAgentPlugin::~ApiAgentPlugin()
{
    // Set before the waits are released, so coroutines that resume from them see it and stop. They
    // keep the state alive through their own pointers, which is why the object can go while they
    // are still suspended.
    m_state->disposed = true;
    m_state->abandonWaits();
    if (m_state->cancel)
        m_state->cancel->cancel();
}

void ApiAgentPlugin::registerWith()
{
    PluginManager::instance().registerPlugin(std::make_shared<ApiAgentPlugin>());
}

Task<Result<void>> ApiAgentPlugin::initialize()
{
    return ensureRunning();
}

// Makes no request: "ready" means only that a config was found. Without one the call still
// succeeds, and the status and the log tell the difference.
Task<Result<void>> ApiAgentPlugin::ensureRunning()
{
    const StatePtr state = m_state;
    const std::optional<ApiConfig>& config = state->configured();
    if (!config) {
        state->addLog(u"setup"_qs, u"No API config — set app_token in ~/.quorl/deepseek.json"_qs);
        state->setStatus(AgentModelStatus::error);
        co_return Result<void>();
    }
    if (!state->reasoningModeSet) {
        state->reasoningModeSet = true;
        state->reasoningMode = config->reasoningDefault;
    }
    state->setStatus(AgentModelStatus::ready);
    co_return Result<void>();
}

Task<Result<void>> ApiAgentPlugin::dispose()
{
    const StatePtr state = m_state;
    // The flag comes first, then the waits and the running turn are released, and only then are
    // the streams closed. Ending the hand-over answers a beginProjectHandoff that would otherwise
    // wait forever.
    state->disposed = true;
    state->abandonWaits();
    if (state->cancel)
        state->cancel->cancel();
    state->projectPaths = Subscription();
    state->limitsStream.close();
    state->billingStream.close();
    state->messagesStream.close();
    state->phaseStream.close();
    state->statusStream.close();
    state->logStream.close();
    state->permissionStream.close();
    state->sessionsStream.close();
    state->finishHandoff(false);
    co_return Result<void>();
}

std::optional<QString> ApiAgentPlugin::setupDocsUrl() const
{
    return u"https://api-docs.deepseek.com/"_qs;
}

// ---- Providers

void ApiAgentPlugin::setToolInvoker(ToolInvoker invoker)
{
    m_state->toolInvoker = std::move(invoker);
}

void ApiAgentPlugin::setToolDefinitionsProvider(ToolDefinitionsProvider provider)
{
    m_state->toolDefinitions = std::move(provider);
}

void ApiAgentPlugin::setPlatformTokenProvider(PlatformTokenProvider provider)
{
    // An empty provider must be stored as empty. Wrapped in the lambda below it would look like a
    // real one, and the test in cancelMessage would no longer notice. This setter and
    // setApiTokenProvider fill the same field, so the later call wins.
    if (!provider) {
        m_state->tokenProvider = nullptr;
        return;
    }
    // The contract's provider refreshes on its own; a stale token is not handed to it.
    m_state->tokenProvider = [provider](std::optional<QString>) { return provider(); };
}

void ApiAgentPlugin::setApiTokenProvider(ApiTokenProvider provider)
{
    m_state->tokenProvider = std::move(provider);
}

void ApiAgentPlugin::setProjectPathStream(Stream<std::optional<QString>> paths)
{
    std::weak_ptr<State> weak = m_state;
    // Listens through a weak pointer, as the subscription is stored in the very state it refers to
    // and a strong one would keep it alive in a circle.
    m_state->projectPaths = paths.listen([weak](const std::optional<QString>& path) {
        auto state = weak.lock();
        if (!state || state->disposed)
            return;
        requestProjectSwitch(state, path);
    });
}

void ApiAgentPlugin::setDiscoveryWorkingDir(std::optional<QString> folder)
{
    const StatePtr state = m_state;
    state->abandonWaits();
    // The folder must be set before the refresh, which lists the sessions of sessionBase(). Unlike
    // resumeHomeSession, this opens no stored conversation but starts with an empty one.
    state->workingDir = std::move(folder);
    state->homeMode = true;
    state->forgetSession();
    state->clearConversation();
    state->emitMessages();
    auto refreshing = refreshSessions(state);
    (void)refreshing;
}

Task<Result<void>> ApiAgentPlugin::resumeHomeSession(QString folder)
{
    const StatePtr state = m_state;
    state->abandonWaits();
    state->workingDir = std::move(folder);
    state->homeMode = true;
    auto restoring = restoreProjectSession(state);
    co_await std::move(restoring);
    co_return Result<void>();
}

Task<bool> ApiAgentPlugin::beginProjectHandoff(QString targetFolder)
{
    const StatePtr state = m_state;
    // A hand-over makes sense only from a home conversation that has begun: there is a folder, it
    // differs from the target and is not itself a project, a session is active and the chat has
    // messages.
    const bool possible = state->workingDir && !state->workingDir->isEmpty() &&
                          *state->workingDir != targetFolder && state->activeSession &&
                          state->messages.size() > 0 &&
                          !QFileInfo::exists(*state->workingDir + u"/project.json"_qs);
    if (!possible)
        co_return false;
    // An earlier hand-over that never completed is answered now.
    state->finishHandoff(false);
    // Set after finishHandoff, which clears both fields. From now on a project change to exactly
    // this folder carries the conversation along. The wait ends when that is done, when
    // quorl_create_project fails, when another hand-over begins or when the plugin is disposed.
    state->handoffTarget = targetFolder;
    OneShot<bool> done;
    state->handoffDone = done;
    auto waiting = done.wait();
    co_return co_await std::move(waiting);
}

// ---- Turns

Task<Result<void>> ApiAgentPlugin::sendMessage(QString text,
                                               std::optional<AgentMessageContext> context)
{
    // Taken before the first wait; the plugin object may be gone when the coroutine resumes, so
    // nothing after it goes through `this`.
    const StatePtr state = m_state;
    auto running = ensureRunning();
    co_await std::move(running);
    auto turn = runTurn(state, std::move(text), std::move(context));
    co_return co_await std::move(turn);
}

Task<Result<void>> ApiAgentPlugin::sendSystemTurn(QString prompt, QString note)
{
    const StatePtr state = m_state;
    auto running = ensureRunning();
    co_await std::move(running);
    if (!state->configured())
        co_return tl::unexpected(
            Error(u"api.setup"_qs, u"API-агент не настроен — системный ход не ушёл"_qs));
    if (!note.isEmpty()) {
        AgentChatMessage label(state->nextId(u"sys"_qs), AgentMessageRole::system, note);
        state->messages = state->messages.pushBack(label);
        state->emitMessages();
    }
    // The label is the last message here only because nothing has been awaited since it was added.
    // Its id is kept, not its index, as runTurn changes the list.
    const std::optional<QString> labelId =
        note.isEmpty() ? std::nullopt : std::optional<QString>(state->messages.back().id);
    auto turn = runTurn(state, std::move(prompt), std::nullopt, true);
    Result<void> result = co_await std::move(turn);
    // runTurn has taken back its reply; the note that announced the turn goes with it, found by id
    // wherever it now stands.
    if (!result && labelId) {
        AgentMessageList kept;
        for (std::size_t i = 0; i < state->messages.size(); ++i) {
            if (state->messages[i].id != *labelId)
                kept = kept.pushBack(state->messages[i]);
        }
        state->messages = kept;
        state->emitMessages();
    }
    co_return result;
}

// Stops the turn on this side through its token, and then, when the request went through the
// proxy, asks the proxy to stop it as well. The local stop does not depend on the remote one,
// which is left out when there is no handle or no token.
Task<Result<void>> ApiAgentPlugin::cancelMessage()
{
    const StatePtr state = m_state;
    if (state->cancel)
        state->cancel->cancel();
    state->abandonWaits();
    // Taken out of the state before the first wait, so pressing stop twice sends one request to
    // the proxy.
    const auto handle = std::exchange(state->proxyHandle, std::nullopt);
    if (!handle || !state->config || !state->tokenProvider)
        co_return Result<void>();
    auto asking = state->tokenProvider(std::nullopt);
    const std::optional<QString> token = co_await std::move(asking);
    if (!token || token->isEmpty())
        co_return Result<void>();
    ApiChatClient client = makeClient(state, *state->config);
    auto cancelling = client.cancelRequest(*token, handle->first, handle->second, std::nullopt);
    const ApiCancelOutcome outcome = co_await std::move(cancelling);
    auto data = std::make_shared<ValueMap>();
    data->insert(Value(u"requestId"_qs), Value(handle->second));
    data->insert(Value(u"proxyHost"_qs), Value(handle->first.value_or(u"-"_qs)));
    data->insert(Value(u"sessionId"_qs), Value(u"-"_qs));
    // Status 200 with zero cancelled is an ordinary answer: the stream had ended by itself. Any
    // other status is logged as a warning, but the call succeeds, since the turn has been stopped
    // locally.
    const QString text =
        outcome.status == 200
            ? (outcome.cancelled == 0
                   ? u"останавливать было нечего"_qs
                   : QStringLiteral("прокси остановил %1 стрим(ов)").arg(outcome.cancelled))
            : QStringLiteral("отмена отклонена (%1): %2")
                  .arg(outcome.status)
                  .arg(outcome.message.value_or(QString()));
    state->addLog(u"cancel"_qs, text, Value(data),
                  outcome.status == 200 ? AgentLogLevel::info : AgentLogLevel::warning);
    co_return Result<void>();
}

void ApiAgentPlugin::logUiAction(const QString& tag, const QString& text)
{
    m_state->addLog(tag, text);
}

// ---- Snapshots and streams

AgentMessageList ApiAgentPlugin::messages() const
{
    return m_state->messages;
}
Stream<AgentMessageList> ApiAgentPlugin::messagesStream() const
{
    return m_state->messagesStream.stream();
}
std::optional<QString> ApiAgentPlugin::currentPhase() const
{
    return m_state->phase;
}
Stream<std::optional<QString>> ApiAgentPlugin::currentPhaseStream() const
{
    return m_state->phaseStream.stream();
}
AgentModelStatus ApiAgentPlugin::modelStatus() const
{
    return m_state->status;
}
Stream<AgentModelStatus> ApiAgentPlugin::modelStatusStream() const
{
    return m_state->statusStream.stream();
}
std::vector<AgentLogEntry> ApiAgentPlugin::logHistory() const
{
    return m_state->log;
}
Stream<AgentLogEntry> ApiAgentPlugin::logStream() const
{
    return m_state->logStream.stream();
}
std::optional<AgentLimitsSnapshot> ApiAgentPlugin::limitsSnapshot() const
{
    return m_state->limits;
}
Stream<AgentLimitsSnapshot> ApiAgentPlugin::limitsStream() const
{
    return m_state->limitsStream.stream();
}
std::optional<AgentBillingSnapshot> ApiAgentPlugin::billingSnapshot() const
{
    return m_state->billing;
}
Stream<AgentBillingSnapshot> ApiAgentPlugin::billingStream() const
{
    return m_state->billingStream.stream();
}
Stream<AgentPermissionRequest> ApiAgentPlugin::permissionRequestStream() const
{
    return m_state->permissionStream.stream();
}

// ---- Models

QStringList ApiAgentPlugin::availableModels() const
{
    return {QString::fromUtf16(kApiDefaultModel)};
}

QString ApiAgentPlugin::selectedModel() const
{
    return m_state->config ? m_state->config->chatModel : QString::fromUtf16(kApiDefaultModel);
}

void ApiAgentPlugin::setSelectedModel(QString model)
{
    const StatePtr state = m_state;
    // Only names from availableModels() are accepted; an unknown name or an absent config leaves
    // everything as it is, without an error.
    if (!availableModels().contains(model) || !state->configured())
        return;
    if (model == state->config->chatModel)
        return;
    const QString old = state->config->chatModel;
    state->config = state->config->copyWith(model);
    // The new model is in force already. If it cannot be written, the choice holds for this run
    // and the failure is logged.
    if (const Result<void> written = state->options.configStore.writeChatModel(model); !written)
        state->addLog(u"setup"_qs, written.error().message, {}, AgentLogLevel::warning);
    state->addLog(u"setup"_qs, u"Model tier: "_qs + old + u" → "_qs + model);
    // The snapshot includes the context window, which is read from the config just replaced.
    state->emitLimits();
}

std::optional<QString> ApiAgentPlugin::respondingModel() const
{
    return m_state->config ? std::optional<QString>(m_state->config->chatModel) : std::nullopt;
}

bool ApiAgentPlugin::spendsPlatformCredits() const
{
    // Looks at the config already read and does not read it, so the answer is false until the
    // plugin has been started.
    return m_state->config && m_state->config->isProxy();
}

// ---- Questions, plans and approvals

namespace {

// Puts a card into the chat. Within a reply, the part so far is closed as a finished message, the
// card follows, and a new empty reply is opened after it, so later events extend that one and do
// not overwrite the card.
void placeCard(const StatePtr& state, std::vector<AskQuestion> questions)
{
    const bool inReply = state->replyId && state->messages.size() > 0;
    if (inReply)
        state->replaceLast(state->buildReply(false));
    state->cards().show(state->nextId(u"ask"_qs), std::move(questions));
    if (inReply) {
        state->startReply();
    }
    state->emitMessages();
}

} // namespace

bool ApiAgentPlugin::showQuestion(std::vector<AskQuestion> questions)
{
    if (questions.empty())
        return false;
    placeCard(m_state, std::move(questions));
    return true;
}

Task<Result<void>> ApiAgentPlugin::answerQuestion(int index, QString answer)
{
    // Records one answer and gives back the full list only when this completes it. Until then
    // there is nothing to send.
    const std::optional<QStringList> all = m_state->cards().recordStep(index, answer);
    if (!all)
        co_return Result<void>();
    auto answering = answerQuestions(*all);
    co_return co_await std::move(answering);
}

Task<Result<void>> ApiAgentPlugin::answerQuestions(QStringList answers)
{
    const StatePtr state = m_state;
    if (state->pendingQuestion) {
        OneShot<QString> question = *state->pendingQuestion;
        state->pendingQuestion.reset();
        question.complete(answers.join(QChar(0)));
        co_return Result<void>();
    }
    // Closing the card yields its questions, and none when no card is open, so a second click
    // sends nothing. The card shows the answers joined by a dot, while the model gets questions
    // and answers composed into one message.
    const std::optional<std::vector<AskQuestion>> questions =
        state->cards().close(answers.join(u" · "_qs));
    if (!questions)
        co_return Result<void>();
    auto sending = sendMessage(AskCardController::compose(*questions, answers), std::nullopt);
    co_return co_await std::move(sending);
}

Task<Result<void>> ApiAgentPlugin::toggleQuestionTick(int index, QString option)
{
    m_state->cards().toggleTick(index, option);
    co_return Result<void>();
}

Task<Result<void>> ApiAgentPlugin::answerPickerOption(QString option)
{
    if (m_state->pendingQuestion) {
        OneShot<QString> question = *m_state->pendingQuestion;
        m_state->pendingQuestion.reset();
        question.complete(option);
        co_return Result<void>();
    }
    auto sending = sendMessage(option, std::nullopt);
    co_return co_await std::move(sending);
}

Task<Result<void>> ApiAgentPlugin::answerPickerMultiSelect(QStringList options)
{
    // Several choices become one text, so A and B are sent as "A, B".
    auto answering = answerPickerOption(options.join(u", "_qs));
    co_return co_await std::move(answering);
}

Task<Result<void>> ApiAgentPlugin::answerPickerText(QString text)
{
    auto answering = answerPickerOption(std::move(text));
    co_return co_await std::move(answering);
}

Task<Result<void>> ApiAgentPlugin::approvePlan()
{
    m_state->setPhase(u"Working…"_qs);
    co_return Result<void>();
}

Task<Result<void>> ApiAgentPlugin::refinePlan(QString)
{
    co_return Result<void>();
}

// Asks the person whether a tool may run and waits for the answer, "allow" or "deny". An allowance
// stored for this folder and tool answers at once. Otherwise the request is streamed to the UI,
// and respondToPermission or abandonWaits completes the wait.
Task<QString> ApiAgentPlugin::requestToolApproval(QString toolName, Value input)
{
    const StatePtr state = m_state;
    if (state->workingDir && state->options.approvals.isAlwaysAllowed(*state->workingDir, toolName))
        co_return u"allow"_qs;
    if (state->disposed)
        co_return u"deny"_qs;
    AgentPermissionRequest request{state->nextId(u"perm"_qs), toolName, input};
    OneShot<QString> decision;
    // Registered before it is streamed, so a listener that answers immediately finds the entry.
    state->approvals.emplace(request.id, std::make_pair(request, decision));
    // The person's time is not the tool's: the call's clock waits with them.
    const std::optional<ToolCallControl> control = state->runningCall;
    // The control was copied above, so the same call's clock is released later, even if
    // runningCall has changed by then.
    if (control && control->holdClock)
        control->holdClock();
    state->setBlockStatus(toolName, AgentToolStatus::running, AgentToolStatus::needsApproval);
    state->addLog(u"approval"_qs, u"asks to run "_qs + toolName + u" (" + request.id + u')');
    state->permissionStream.add(request);
    auto waiting = decision.wait();
    QString answer = co_await std::move(waiting);
    // Comes before the test for disposal, so a clock that was held is released on each way out.
    if (control && control->releaseClock)
        control->releaseClock();
    if (state->disposed)
        co_return u"deny"_qs;
    // "always" is stored for the folder and then treated as "allow". Without a folder there is
    // nowhere to store it and it holds for this call only; a failed write does not take the
    // permission away.
    if (answer == u"always") {
        if (state->workingDir) {
            if (Result<void> saved =
                    state->options.approvals.allowAlways(*state->workingDir, toolName);
                !saved)
                state->addLog(u"approval"_qs, saved.error().message, {}, AgentLogLevel::warning);
        }
        answer = u"allow"_qs;
    }
    // Anything other than the known words counts as a refusal.
    if (answer != u"allow")
        answer = u"deny"_qs;
    // Back to running after a refusal too; the tool's result then sets the final status of the
    // block.
    state->setBlockStatus(toolName, AgentToolStatus::needsApproval, AgentToolStatus::running);
    state->addLog(u"approval"_qs, toolName + u": "_qs + answer);
    co_return answer;
}

void ApiAgentPlugin::respondToPermission(const QString& requestId, const QString& decision)
{
    // An unknown id is ignored, which covers a second answer and one that comes after the request
    // was abandoned.
    const auto it = m_state->approvals.find(requestId);
    if (it == m_state->approvals.end())
        return;
    // Copied out because erasing destroys the entry, and erased before completing so the resumed
    // coroutine does not meet its own request in the map.
    OneShot<QString> waiting = it->second.second;
    m_state->approvals.erase(it);
    waiting.complete(decision);
}

// ---- Consent cards and sessions

bool ApiAgentPlugin::showProjectConsent(AgentProjectConsent consent)
{
    const StatePtr state = m_state;
    const bool inReply = state->replyId && state->messages.size() > 0;
    // The same procedure as in placeCard: the reply so far is closed, the card added, and a new
    // reply opened behind it.
    if (inReply)
        state->replaceLast(state->buildReply(false));
    AgentChatMessage card(state->nextId(u"consent"_qs), AgentMessageRole::agent, QString());
    card.projectConsent = std::move(consent);
    state->messages = state->messages.pushBack(card);
    if (inReply)
        state->startReply();
    state->emitMessages();
    return true;
}

void ApiAgentPlugin::lockProjectConsent(const QString& consentId, bool approved)
{
    const StatePtr state = m_state;
    // Newest first. The decrement sits in the condition because the index is unsigned: with 3
    // messages it visits 2, 1 and 0, and an empty list is not entered.
    for (std::size_t i = state->messages.size(); i-- > 0;) {
        AgentChatMessage message = state->messages[i];
        if (message.projectConsent && message.projectConsent->id == consentId) {
            message.projectConsent->decision = approved ? u"approved"_qs : u"declined"_qs;
            state->messages = state->messages.set(i, std::move(message));
            state->emitMessages();
            return;
        }
    }
}

// ---- Sessions

std::vector<AgentChatSession> ApiAgentPlugin::sessions() const
{
    return m_state->sessionRows;
}

Stream<std::vector<AgentChatSession>> ApiAgentPlugin::sessionsStream() const
{
    return m_state->sessionsStream.stream();
}

std::optional<QString> ApiAgentPlugin::activeSessionId() const
{
    return m_state->activeSession;
}

Task<Result<void>> ApiAgentPlugin::newSession()
{
    const StatePtr state = m_state;
    if (state->cancel)
        state->cancel->cancel();
    state->abandonWaits();
    // The old conversation keeps its file and can be opened again. Only the folder's note of the
    // active session is removed, so a restart does not take it for one. The new file is created by
    // the next turn.
    writeActiveSession(state->sessionBase(), std::nullopt);
    state->forgetSession();
    state->clearConversation();
    state->pendingAttachments.clear();
    state->emitMessages();
    auto refreshing = refreshSessions(state);
    co_await std::move(refreshing);
    co_return Result<void>();
}

Task<Result<void>> ApiAgentPlugin::switchSession(QString sessionId)
{
    const StatePtr state = m_state;
    // A running turn writes to the present history and file, so switching is refused; newSession,
    // in contrast, cancels the turn.
    if (state->cancel)
        co_return tl::unexpected(Error(u"api.busy"_qs, u"A turn is running."_qs));
    const QString id = sessionId.trimmed();
    auto opening = openSession(state, id);
    const bool opened = co_await std::move(opening);
    if (!opened)
        co_return tl::unexpected(
            Error(u"api.sessions"_qs, u"No stored conversation \""_qs + id + u"\"."_qs));
    co_return Result<void>();
}

Task<Result<void>> ApiAgentPlugin::deleteSession(QString sessionId)
{
    const StatePtr state = m_state;
    const QString id = sessionId.trimmed();
    // As in openSession, the id is tested before a path is made from it. An id that does not pass
    // only leads to a refresh of the list.
    if (isSessionId(id)) {
        const QString file = sessionFile(state->sessionBase(), id);
        if (QFileInfo::exists(file))
            QFile::remove(file);
        // Deleting the open conversation also has to empty the chat and stop its turn; otherwise
        // the next write would go to a session that is no longer listed.
        if (id == state->activeSession) {
            auto starting = newSession();
            co_await std::move(starting);
            co_return Result<void>();
        }
    }
    auto refreshing = refreshSessions(state);
    co_await std::move(refreshing);
    co_return Result<void>();
}

Task<Result<void>> ApiAgentPlugin::renameSession(QString sessionId, QString title)
{
    const StatePtr state = m_state;
    const QString id = sessionId.trimmed();
    Result<void> titled;
    // The open session is renamed through the log already in memory, so its title there stays in
    // step with the file. Any other one is loaded just for the change.
    if (state->sessionLog && state->activeSession == id) {
        titled = state->sessionLog->setTitle(title);
    } else if (isSessionId(id)) {
        auto loading = loadSession(sessionFile(state->sessionBase(), id));
        std::optional<SessionLog> log = co_await std::move(loading);
        if (log)
            titled = log->setTitle(title);
    }
    if (!titled)
        state->addLog(u"session"_qs, u"cannot rename the session: "_qs + titled.error().message,
                      {}, AgentLogLevel::warning);
    auto refreshing = refreshSessions(state);
    co_await std::move(refreshing);
    co_return titled;
}

} // namespace quorl
