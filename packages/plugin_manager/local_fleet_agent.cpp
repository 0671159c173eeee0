/*
 * Runs chat turns against a local fleet server and turns its event stream into chat messages,
 * phase text and log entries. sendMessage and sendSystemTurn both end in runTurn, which passes
 * events to handleRound and handleToolCall; these write into a SessionChat, and publish sends out
 * the chat on display. Two tools, ask_user and submit_plan, park their handler on a PendingAnswer
 * until the person answers or the wait is abandoned. Shared data sits in one State held by
 * shared_ptr, so a suspended turn can outlive the plug-in.
 */
#include "plugin_manager/local_fleet_agent.h"
#include "plugin_manager/quorl_content_provider.h"

#include "plugin_manager/plugin_manager.h"

#include "agent_model/fleet_launch.h"
#include "async/file_tasks.h"
#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/timer.h"
#include "fs/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <coroutine>
#include <map>

namespace quorl {

namespace {

const QString kPreamble = QStringLiteral(
    "You are QUORL AI, the assistant built into the QUORL editor. You help build apps and UIs "
    "described in `.quorl` files — an indentation-based tree of elements. You operate a LIVE "
    "editor: use `screen` to see the current preview, and the file tools to read/edit `.quorl` "
    "files. Look before you act.");
const QString kNoInvoker = QStringLiteral("Tool execution is unavailable in the editor.");
const QString kOpenProjectPlan = QStringLiteral(
    "No plan approval inside an open project — the plan is yours to keep. Write it down if it "
    "helps you, then implement it with the file tools.");

// The first n characters, and "…" when there were more.
QString clipped(const QString& text, int n)
{
    // A clipped text is n + 1 characters long: "abcdef" with n = 4 gives "abcd…", while "abcd"
    // stays as it is.
    return text.size() > n ? text.left(n) + u'…' : text;
}

QString jsonText(const Value& value)
{
    // A value that cannot be encoded gives an empty string, not an error.
    return QString::fromUtf8(encodeJsonUtf8(value).value_or(QByteArray()));
}

// Thousands start at 1000 and get one decimal: 999 gives "999", 1500 gives "1.5k".
QString tokenCount(std::int64_t tokens)
{
    if (tokens > 999)
        return QString::number(double(tokens) / 1000.0, 'f', 1) + u'k';
    return QString::number(tokens);
}

// No folder or a blank one answers false before the disk is touched; a directory called
// project.json does not count either.
bool hasProjectFile(const std::optional<QString>& folder)
{
    const QString trimmed = folder.value_or(QString()).trimmed();
    return !trimmed.isEmpty() &&
           QFileInfo(QDir(trimmed).filePath(QStringLiteral("project.json"))).isFile();
}

// An answer that a waiting tool handler receives later.
template <class T> class PendingAnswer {
public:
    bool answered() const { return m_answer.has_value(); }
    // The first answer wins, later ones are ignored. The value is stored before the handler
    // resumes, because resume() runs that handler at once, inside this call, up to its next
    // suspension. The handle is taken out first, so it cannot be resumed twice.
    void answer(T value)
    {
        if (m_answer)
            return;
        m_answer = std::move(value);
        if (auto waiting = std::exchange(m_waiting, {}))
            waiting.resume();
    }

    // Shares ownership of the answer, so the wait survives State dropping its own pointer. An
    // answer given before the wait begins lets the handler go on without suspending. There is room
    // for one waiter: a second would overwrite the first one's handle.
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<PendingAnswer> pending)
            : m_pending(std::move(pending))
        {}
        bool await_ready() const { return m_pending->answered(); }
        void await_suspend(std::coroutine_handle<> waiting) { m_pending->m_waiting = waiting; }
        T await_resume() { return *m_pending->m_answer; }

    private:
        std::shared_ptr<PendingAnswer> m_pending;
    };

private:
    std::optional<T> m_answer;
    std::coroutine_handle<> m_waiting;
};

// The default value is a refusal without a note, the same decision abandonPending gives.
struct PlanDecision {
    bool approved = false;
    QString note;
};

// A session's transcript plus the parts of its open agent message. activeMessageId names that
// message; while it is empty, the next event that needs a message starts a new one. The fields
// after it gather what render builds the message from.
struct SessionChat {
    std::vector<AgentChatMessage> messages;
    std::optional<QString> activeMessageId;
    QString thinking;
    std::vector<AgentToolUseBlock> toolBlocks;
    QString answer;
    std::optional<QString> role;
    std::optional<QString> model;
};

} // namespace

struct QuorlLocalAgentPlugin::State {
    Options options;
    std::unique_ptr<FleetServerLink> link;
    StreamController<AgentMessageList> messagesOut;
    StreamController<std::optional<QString>> phaseOut;
    StreamController<AgentModelStatus> statusOut;
    StreamController<AgentLogEntry> logOut;
    std::deque<AgentLogEntry> logHistory;
    AgentModelStatus status = AgentModelStatus::notLoaded;
    std::optional<QString> phase;
    ToolInvoker toolInvoker;
    std::shared_ptr<QuorlContentProvider> contentProvider;
    // Set while an ask_user card waits. Whoever answers moves the pointer out with std::exchange,
    // so a second answer finds nothing here; pendingPlan works the same way for a plan card.
    std::shared_ptr<PendingAnswer<QString>> pendingClarification;
    std::shared_ptr<PendingAnswer<PlanDecision>> pendingPlan;
    std::map<QString, std::shared_ptr<SessionChat>> chats;
    // The chat of the running turn, empty between turns. The turn keeps writing here when the
    // person moves to another session.
    std::shared_ptr<SessionChat> turnChat;
    // Shared by all id prefixes, so ids run like "u0", "a1", "tool2" and a number is not used
    // twice within this State.
    int counter = 0;
    // Taken from the monotonic clock, so setting the system time does not bend the elapsed
    // seconds. Empty outside a turn.
    std::optional<std::int64_t> turnStartMicros;
    Timer phaseTimer;
    QString phaseLabel;
    // True while the phase text carries the elapsed seconds and token figures; false for a bare
    // label.
    bool ticking = false;
    // Summed over the rounds of the turn together with turnStepMs; the two give the token rate in
    // the phase text.
    std::int64_t turnOutTokens = 0;
    std::int64_t turnStepMs = 0;
    // The session that turns are sent to. displayedSessionId can lag behind it while
    // pendingDisplayId is set.
    QString activeSessionId = QStringLiteral("editor");
    QString displayedSessionId = QStringLiteral("editor");
    // A session that takes over the display at the first publish after its chat has a message.
    std::optional<QString> pendingDisplayId;
    // Raised by setDiscoveryWorkingDir and used up by the next project path that changes the
    // session.
    bool discoveryFlag = false;
    Subscription projectPaths;
    std::optional<QString> discoveryWorkingDir;
    // Raised by sendSystemTurn for the runTurn that follows, which then adds no user message.
    bool systemTurn = false;
    // The folder whose ".gitignore" was handled last, so further turns in it do not read the file
    // again.
    std::optional<QString> lastGitIgnored;
    // Set by the destructor before it releases the waits; resumed handlers read it to leave early.
    bool disposed = false;

    // ---- Log and status

    void log(AgentLogLevel level, const QString& tag, const QString& message, Value data = {})
    {
        AgentLogEntry entry(level, tag, message, std::move(data));
        logHistory.push_back(entry);
        // Drops the oldest entries, so a late reader of the history gets the newest
        // kMaxLogHistory; the stream still carries each entry.
        while (logHistory.size() > kMaxLogHistory)
            logHistory.pop_front();
        logOut.add(std::move(entry));
    }

    // ---- Chats

    QString nextId(const QString& prefix) { return prefix + QString::number(counter++); }

    std::shared_ptr<SessionChat>& chatFor(const QString& id)
    {
        // Creates the chat on first use, so the pointer is not null. The returned reference stays
        // valid when other sessions are added, since std::map does not move its nodes.
        std::shared_ptr<SessionChat>& chat = chats[id];
        if (!chat)
            chat = std::make_shared<SessionChat>();
        return chat;
    }
    std::shared_ptr<SessionChat> currentChat()
    {
        // During a turn, cards and tool blocks belong to the turn's chat, even when another
        // session is on display.
        return turnChat ? turnChat : chatFor(displayedSessionId);
    }

    AgentMessageList displayedMessages()
    {
        return AgentMessageList(chatFor(displayedSessionId)->messages);
    }
    void publish()
    {
        // The delayed display switch happens here: the old chat stays visible until the new one
        // has something to show, so the person does not face an empty transcript in between.
        if (pendingDisplayId) {
            const auto found = chats.find(*pendingDisplayId);
            if (found != chats.end() && !found->second->messages.empty()) {
                displayedSessionId = *pendingDisplayId;
                pendingDisplayId.reset();
            }
        }
        // Sends the displayed chat, whichever chat has changed. Progress in a background session
        // therefore stays out of view until that session is displayed.
        messagesOut.add(displayedMessages());
    }
    void switchTo(const QString& id)
    {
        // Activates and displays the session at once. The delayed switch is dropped, or a later
        // publish could move the display away again. An unknown id gets an empty chat.
        activeSessionId = id;
        displayedSessionId = id;
        pendingDisplayId.reset();
        chatFor(id);
        publish();
    }

    // ---- The agent message of a turn

    void startAgentMessage(SessionChat& chat)
    {
        const QString id = nextId(QStringLiteral("a"));
        chat.activeMessageId = id;
        // The gathered parts must go, or the new message would repeat the thinking, tool calls and
        // answer of the one before.
        chat.thinking.clear();
        chat.toolBlocks.clear();
        chat.answer.clear();
        chat.role.reset();
        chat.model.reset();
        chat.messages.emplace_back(id, AgentMessageRole::agent, QString());
        publish();
    }
    void ensureAgentMessage(SessionChat& chat)
    {
        if (!chat.activeMessageId)
            startAgentMessage(chat);
    }
    void render(SessionChat& chat)
    {
        if (!chat.activeMessageId)
            return;
        for (AgentChatMessage& message : chat.messages) {
            if (message.id != *chat.activeMessageId)
                continue;
            // The message is rebuilt whole from the gathered parts, so rendering twice gives the
            // same result. Just the id and the timestamp come from the old message; anything else
            // set on it would be lost.
            AgentChatMessage next(message.id, AgentMessageRole::agent, chat.answer);
            next.timestamp = message.timestamp;
            if (!chat.thinking.isEmpty())
                next.thinkingText = chat.thinking;
            next.agentRole = chat.role;
            next.agentModel = chat.model;
            // The blocks are ordered thinking, tool calls, answer, in whatever order the events
            // came.
            if (!chat.thinking.isEmpty())
                next.blocks.push_back(
                    AgentThinkingBlock{u"think_"_qs + message.id, chat.thinking, false});
            for (const AgentToolUseBlock& block : chat.toolBlocks)
                next.blocks.push_back(block);
            if (!chat.answer.isEmpty())
                next.blocks.push_back(AgentTextBlock{u"text_"_qs + message.id, chat.answer, false});
            message = std::move(next);
            publish();
            return;
        }
    }

    // ---- Phase

    void derivePhase()
    {
        // Builds the text from label, time and token figures. With "Thinking", 40 seconds, 1500
        // tokens and 30000 ms of steps it is "Thinking (40s · ↓ 1.5k · 50 tok/s)", as 1500 * 1000
        // / 30000 = 50. Without tokens it is "Thinking (40s)"; without ticking, the bare label;
        // with an empty label, none.
        std::optional<QString> next;
        if (ticking && turnStartMicros) {
            const std::int64_t seconds =
                (EngineContext::current()->clock().monotonicMicros() - *turnStartMicros) / 1000000;
            QString text = phaseLabel + u" ("_qs + QString::number(seconds) + u's';
            if (turnOutTokens >= 1)
                text += u" · ↓ "_qs + tokenCount(turnOutTokens);
            // The check on turnStepMs also keeps the division below from dividing by zero.
            if (turnOutTokens >= 1 && turnStepMs >= 1)
                text += u" · "_qs +
                        QString::number(
                            std::llround(double(turnOutTokens) * 1000.0 / double(turnStepMs))) +
                        u" tok/s"_qs;
            next = text + u')';
        } else if (!phaseLabel.isEmpty()) {
            next = phaseLabel;
        }
        // Listeners hear of changes only, so timer ticks that leave the text as it was send
        // nothing.
        if (next != phase) {
            phase = next;
            phaseOut.add(next);
        }
    }
    void workingPhase(const QString& label)
    {
        phaseLabel = label;
        ticking = true;
        derivePhase();
    }
    void plainPhase(const QString& label)
    {
        phaseLabel = label;
        ticking = false;
        derivePhase();
    }
    // An empty label gives no phase. turnStartMicros is kept, so when the turn goes on after a
    // card, the seconds include the time spent waiting for the person.
    void idlePhase() { plainPhase(QString()); }
    void startTurnPhase(const std::shared_ptr<State>& self)
    {
        turnStartMicros = EngineContext::current()->clock().monotonicMicros();
        turnOutTokens = 0;
        turnStepMs = 0;
        workingPhase(QStringLiteral("Thinking"));
        // State owns the timer, so a strong pointer in the callback would form a cycle and keep
        // State alive.
        const std::weak_ptr<State> weak = self;
        phaseTimer = Timer::periodic(Duration::fromSeconds(1), [weak] {
            if (auto state = weak.lock())
                state->derivePhase();
        });
    }
    void endTurnPhase()
    {
        phaseTimer.cancel();
        turnStartMicros.reset();
        phaseLabel.clear();
        ticking = false;
        if (phase) {
            phase.reset();
            phaseOut.add(std::nullopt);
        }
    }

    // ---- Pending waits

    void abandonPending()
    {
        // Each pointer is moved out before the answer, because the handler resumes inside answer()
        // and must find the field already empty. An empty answer and a refusal without a note
        // stand for "nobody answered".
        if (auto clarification = std::exchange(pendingClarification, nullptr))
            clarification->answer(QString());
        if (auto plan = std::exchange(pendingPlan, nullptr))
            plan->answer(PlanDecision{false, QString()});
    }
};

namespace {

using State = QuorlLocalAgentPlugin::State;

Task<Result<void>> postResult(std::shared_ptr<State> state, QString id, bool isError,
                              QString output)
{
    // The transport is fetched anew for each result, because a wait for the person can be long and
    // it may have changed since the turn began. Without one the failure goes back to the tool
    // handler, and from there ends the turn's stream.
    const std::shared_ptr<HttpFleetTransport> transport = state->link->transport();
    if (!transport)
        co_return fail(QStringLiteral("fleet"), QStringLiteral("No transport — fleet not running"));
    auto posting = transport->postToolResult(id, isError, output, state->activeSessionId);
    co_return co_await std::move(posting);
}

Task<Result<void>> handleAskUser(std::shared_ptr<State> state, QString id, ValueMap arguments)
{
    std::shared_ptr<SessionChat> chat = state->currentChat();
    Value question = arguments.value(QStringLiteral("question"));
    // The text may come under "question" or "prompt"; "prompt" is read when "question" is not a
    // string.
    if (!question.isString())
        question = arguments.value(QStringLiteral("prompt"));
    const QString asked = question.isString() ? question.toString().trimmed() : QString();
    QStringList options;
    const Value listed = arguments.value(QStringLiteral("options"));
    // Missing options are fine and leave a free-text question. A value of another kind is refused,
    // and the failure ends the stream before a card is shown.
    if (!listed.isNull() && !listed.isList())
        co_return fail(QStringLiteral("fleet"), QStringLiteral("ask_user options are no list"));
    if (listed.isList())
        for (const Value& option : *listed.toList()) {
            // Options that are not strings are shown as JSON, so the number 3 becomes "3"; blank
            // ones are dropped.
            const QString text =
                option.isString() ? option.toString().trimmed() : jsonText(option).trimmed();
            if (!text.isEmpty())
                options << text;
        }
    const Value multi = arguments.value(QStringLiteral("multiSelect"));
    // Several choices need something to choose from, so multiSelect is ignored without options.
    const bool multiSelect = multi.isBool() && multi.toBool() && !options.isEmpty();

    // Closes the open agent message, so what the agent says after the answer starts a new message
    // below the card.
    chat->activeMessageId.reset();
    const QString cardId = state->nextId(QStringLiteral("q"));
    AgentChatMessage card(cardId, AgentMessageRole::agent,
                          asked.isEmpty() ? QStringLiteral("Please clarify") : asked);
    card.clarificationOptions =
        options.isEmpty() ? QStringList{QStringLiteral("Type something.")} : options;
    card.clarificationMultiSelect = multiSelect;
    chat->messages.push_back(card);
    state->publish();

    auto pending = std::make_shared<PendingAnswer<QString>>();
    // The wait is registered before the handler suspends, so an answer can find it. The local
    // pointer keeps it alive after State lets go.
    state->pendingClarification = pending;
    // While the person thinks, the agent counts as idle and the phase text disappears.
    state->idlePhase();
    auto answering = PendingAnswer<QString>::Awaiter(pending);
    const QString answer = co_await std::move(answering);
    // Cleared only if it is still this wait; by now the field may be empty or hold a newer
    // question.
    if (state->pendingClarification == pending)
        state->pendingClarification.reset();
    // The destructor also wakes the handler, and then nothing may be published or posted any more.
    if (state->disposed)
        co_return Result<void>();

    // An abandoned or blank answer adds no user message, but it is still stored on the card and
    // posted, so the server's call gets its reply.
    if (!answer.trimmed().isEmpty())
        chat->messages.emplace_back(state->nextId(QStringLiteral("u")), AgentMessageRole::user,
                                    answer);
    // The card is looked up by id, since messages added during the wait may have moved the
    // vector's storage.
    for (AgentChatMessage& message : chat->messages)
        if (message.id == cardId)
            message = message.copyWith({.clarificationAnswer = answer});
    state->publish();
    auto posting = postResult(state, id, false, answer);
    const Result<void> posted = co_await std::move(posting);
    state->workingPhase(QStringLiteral("Thinking"));
    co_return posted;
}

Task<Result<void>> handleSubmitPlan(std::shared_ptr<State> state, QString id, ValueMap arguments)
{
    const Value planValue = arguments.value(QStringLiteral("plan"));
    const QString plan = planValue.isString() ? planValue.toString().trimmed() : QString();
    const Value nameValue = arguments.value(QStringLiteral("name"));
    const Value templateValue = arguments.value(QStringLiteral("template"));
    const QString name = nameValue.isString() ? nameValue.toString() : QString();
    const QString templateId = templateValue.isString() ? templateValue.toString() : QString();

    // With a project already in the folder there is nothing to create, so no card is shown. The
    // agent gets kOpenProjectPlan as an error result and the turn goes on.
    if (hasProjectFile(state->discoveryWorkingDir)) {
        auto posting = postResult(state, id, true, kOpenProjectPlan);
        const Result<void> posted = co_await std::move(posting);
        state->workingPhase(QStringLiteral("Thinking"));
        co_return posted;
    }

    std::shared_ptr<SessionChat> chat = state->currentChat();
    // As with a question, later agent output must start a new message below the plan card.
    chat->activeMessageId.reset();
    const QString cardId = state->nextId(QStringLiteral("p"));
    AgentChatMessage card(cardId, AgentMessageRole::agent, QString());
    AgentPlanProposal proposal;
    proposal.plan = plan;
    proposal.isCreate = true;
    card.planProposal = proposal;
    chat->messages.push_back(card);
    state->publish();

    auto pending = std::make_shared<PendingAnswer<PlanDecision>>();
    // Released by approvePlan, by refinePlan, by a text message sent meanwhile, or by
    // abandonPending; all but approvePlan count as a refusal.
    state->pendingPlan = pending;
    state->idlePhase();
    auto deciding = PendingAnswer<PlanDecision>::Awaiter(pending);
    const PlanDecision decision = co_await std::move(deciding);
    if (state->pendingPlan == pending)
        state->pendingPlan.reset();
    if (state->disposed)
        co_return Result<void>();

    // The card stays in the transcript with its outcome. An abandoned wait is recorded as
    // "refined" too, since it arrives as a refusal.
    proposal.decision = decision.approved ? QStringLiteral("approved") : QStringLiteral("refined");
    for (AgentChatMessage& message : chat->messages)
        if (message.id == cardId) {
            // The card is rebuilt with the decided proposal and keeps its timestamp, so its
            // recorded time does not change.
            AgentChatMessage decided(cardId, AgentMessageRole::agent, QString());
            decided.timestamp = message.timestamp;
            decided.planProposal = proposal;
            message = std::move(decided);
        }
    AgentToolInvocationResult result;
    if (decision.approved) {
        // An approval without an invoker is answered with an error result, so the server is not
        // left waiting for the call.
        if (!state->toolInvoker) {
            result = {kNoInvoker, true};
        } else {
            auto request = std::make_shared<ValueMap>();
            // Name and template are left out when empty, so the tool can tell a missing value from
            // a given one; the plan is passed in either case.
            if (!name.isEmpty())
                request->insert(QStringLiteral("name"), name);
            if (!templateId.isEmpty())
                request->insert(QStringLiteral("template"), templateId);
            request->insert(QStringLiteral("plan"), plan);
            auto creating =
                state->toolInvoker(QStringLiteral("quorl_create_project"), Value(request));
            result = co_await std::move(creating);
        }
    } else {
        const QString note = decision.note.trimmed();
        if (!note.isEmpty())
            chat->messages.emplace_back(state->nextId(QStringLiteral("u")), AgentMessageRole::user,
                                        note);
        // The refusal is flagged as an error and tells the agent what to do next. The note
        // "smaller" gives "User wants to refine the plan: smaller. Keep planning together; …";
        // without a note the colon part is left out.
        result = {QStringLiteral("User wants to refine the plan") +
                      (note.isEmpty() ? QString() : u": "_qs + note) +
                      QStringLiteral(". Keep planning together; do not submit again until they "
                                     "approve."),
                  true};
    }
    state->publish();
    auto posting = postResult(state, id, result.isError, result.text);
    const Result<void> posted = co_await std::move(posting);
    state->workingPhase(QStringLiteral("Thinking"));
    co_return posted;
}

Task<Result<void>> handleToolCall(std::shared_ptr<State> state, QString data)
{
    const Result<Value> decoded = decodeJson(data);
    // An unreadable payload has no id to answer, so it is logged and the stream goes on.
    if (!decoded || !decoded->isMap()) {
        state->log(AgentLogLevel::error, QStringLiteral("tool"),
                   QStringLiteral("bad tool_call payload: ") +
                       (decoded ? QStringLiteral("not a JSON object") : decoded.error().message));
        co_return Result<void>();
    }
    const ValueMap& call = *decoded->toMap();
    // Reads a field as text: strings as they are, null or missing as empty, other values as JSON,
    // so an id sent as the number 7 becomes "7".
    const auto text = [&call](const QString& key) {
        const Value value = call.value(key);
        return value.isString() ? value.toString() : value.isNull() ? QString() : jsonText(value);
    };
    const QString id = text(QStringLiteral("id"));
    const QString name = text(QStringLiteral("name"));
    const Value argumentValue = call.value(QStringLiteral("args"));
    // Missing arguments count as an empty map, but a list or a plain value is a failure that ends
    // the stream.
    if (!argumentValue.isNull() && !argumentValue.isMap())
        co_return fail(QStringLiteral("fleet"), QStringLiteral("tool_call args are no object"));
    const ValueMap arguments = argumentValue.isMap() ? *argumentValue.toMap() : ValueMap();
    const QString shown = clipped(jsonText(Value(std::make_shared<ValueMap>(arguments))), 120);

    // ask_user and submit_plan are answered by the person through a card, so they do not reach the
    // tool invoker and leave no tool block in the message.
    if (name == u"ask_user") {
        state->log(AgentLogLevel::info, QStringLiteral("tool"), u"ask_user "_qs + shown);
        auto asking = handleAskUser(state, id, arguments);
        co_return co_await std::move(asking);
    }
    if (name == u"submit_plan") {
        state->log(AgentLogLevel::info, QStringLiteral("tool"), u"submit_plan "_qs + shown);
        auto planning = handleSubmitPlan(state, id, arguments);
        co_return co_await std::move(planning);
    }

    auto data_ = std::make_shared<ValueMap>();
    data_->insert(QStringLiteral("name"), name);
    data_->insert(QStringLiteral("args"), Value(std::make_shared<ValueMap>(arguments)));
    state->log(AgentLogLevel::info, QStringLiteral("tool"), u"call "_qs + name + u' ' + shown,
               Value(data_));
    // The chat is held across the waits below, so the result lands where the call began, even if
    // the person changes session.
    std::shared_ptr<SessionChat> chat = state->currentChat();
    state->ensureAgentMessage(*chat);
    // A tool shows a bare label without seconds; the timer keeps running but changes nothing until
    // workingPhase turns ticking on again.
    state->plainPhase(u"tool: "_qs + name);
    AgentToolUseBlock block;
    // The block has its own id beside the server's call id, and this one finds it again after the
    // tool has run.
    block.id = state->nextId(QStringLiteral("tool"));
    block.toolUseId = id;
    block.name = name;
    block.input = Value(std::make_shared<ValueMap>(arguments));
    block.status = AgentToolStatus::running;
    // Rendered as running before the tool starts, so the person sees the call while it is at work.
    chat->toolBlocks.push_back(block);
    state->render(*chat);

    // Stands as the reply when there is no invoker, so the server gets an error result instead of
    // silence.
    AgentToolInvocationResult result{kNoInvoker, true};
    if (state->toolInvoker) {
        auto running = state->toolInvoker(name, Value(std::make_shared<ValueMap>(arguments)));
        result = co_await std::move(running);
    }
    state->log(result.isError ? AgentLogLevel::warning : AgentLogLevel::debug,
               QStringLiteral("tool"),
               u"result "_qs + name + u' ' + (result.isError ? u"ERROR "_qs : QString()) +
                   clipped(result.text, 120));
    auto posting = postResult(state, id, result.isError, result.text);
    if (Result<void> posted = co_await std::move(posting); !posted)
        co_return posted;
    // Searched by id, because the list may have grown or been cleared by a new agent message while
    // the tool ran; the local block is just a copy.
    for (AgentToolUseBlock& kept : chat->toolBlocks)
        if (kept.id == block.id) {
            kept.status = result.isError ? AgentToolStatus::error : AgentToolStatus::success;
            AgentToolResultBlock resultBlock;
            resultBlock.id = block.id + u"_res"_qs;
            resultBlock.content = result.text;
            resultBlock.isError = result.isError;
            kept.result = resultBlock;
        }
    state->workingPhase(QStringLiteral("Thinking"));
    state->render(*chat);
    co_return Result<void>();
}

void handleRound(State& state, SessionChat& chat, const QString& data)
{
    state.ensureAgentMessage(chat);
    // Data that does not parse as a step is taken as plain progress text: it goes into the
    // thinking on a line of its own, and the token sums stay as they are.
    const std::optional<FleetStep> step = FleetStep::tryParse(data);
    if (!step) {
        if (!chat.thinking.isEmpty())
            chat.thinking += u'\n';
        chat.thinking += data;
        state.log(AgentLogLevel::debug, QStringLiteral("round"), clipped(data, 160));
        state.render(chat);
        return;
    }
    // The sums come before workingPhase, so the phase text shows this round's tokens straight
    // away.
    state.turnOutTokens += step->outTokens;
    state.turnStepMs += step->ms;
    state.workingPhase(QStringLiteral("Thinking"));
    const QString thinking = step->thinking.trimmed();
    // A round that repeats the end of the thinking gathered so far adds nothing; new thinking
    // follows after a blank line.
    if (!thinking.isEmpty() && !chat.thinking.endsWith(thinking)) {
        if (!chat.thinking.isEmpty())
            chat.thinking += u"\n\n"_qs;
        chat.thinking += thinking;
    }
    auto details = std::make_shared<ValueMap>();
    details->insert(QStringLiteral("round"), step->round);
    details->insert(QStringLiteral("action"), step->action);
    details->insert(QStringLiteral("role"), step->role);
    details->insert(QStringLiteral("model"), step->model);
    details->insert(QStringLiteral("input"), step->input);
    details->insert(QStringLiteral("output"), step->output);
    // Empty thinking and raw texts are left out of the log data, while the other fields are
    // present in each step's entry.
    if (!step->thinking.isEmpty())
        details->insert(QStringLiteral("thinking"), step->thinking);
    if (!step->rawIn.isEmpty())
        details->insert(QStringLiteral("raw_in"), step->rawIn);
    if (!step->raw.isEmpty())
        details->insert(QStringLiteral("raw"), step->raw);
    details->insert(QStringLiteral("ms"), step->ms);
    details->insert(QStringLiteral("prompt_tokens"), step->promptTokens);
    details->insert(QStringLiteral("tokens"), step->outTokens);
    state.log(AgentLogLevel::debug, QStringLiteral("round"),
              QStringLiteral("%1 %2 %3/%4 [↑%5 ↓%6] → %7")
                  .arg(step->round)
                  .arg(step->action, step->role, step->model)
                  .arg(step->promptTokens)
                  .arg(step->outTokens)
                  .arg(clipped(step->output, 120)),
              Value(details));
    static const QStringList planners{QStringLiteral("orchestrator"), QStringLiteral("home"),
                                      QStringLiteral("planner"), QStringLiteral("brain")};
    // A planning role may set the label but not replace one. After "orchestrator" a step with role
    // "coder" takes over, and a later "planner" leaves "coder" and its model in place. A step
    // without a role changes nothing.
    if (!step->role.isEmpty() && !(chat.role && planners.contains(step->role))) {
        chat.role = step->role;
        chat.model = step->model;
    }
    state.render(chat);
}

// The mode and the sessions folder of a turn; makes sure the folder's ".gitignore" ignores the
// server's sessions.
Task<std::pair<QString, QString>> modeAndSessionsFolder(std::shared_ptr<State> state,
                                                        std::optional<AgentMessageContext> context)
{
    const QString folder = state->discoveryWorkingDir.value_or(QString()).trimmed();
    QString mode;
    // A brandkit workspace decides the mode before the folder is looked at. Otherwise the folder
    // counts: "app" when it holds a project.json, "home" when it does not or when no folder is
    // set.
    if (context && context->workspace && context->workspace->kind == u"brandkit")
        mode = QStringLiteral("brandkit");
    else if (folder.isEmpty())
        mode = QStringLiteral("home");
    else
        mode = hasProjectFile(folder) ? QStringLiteral("app") : QStringLiteral("home");
    // Without a folder there is no place for sessions, so the second value is empty and no
    // ".gitignore" is written.
    if (folder.isEmpty())
        co_return std::pair{mode, QString()};
    if (state->lastGitIgnored != folder) {
        // Noted before the work is done, so a folder whose update fails is not tried again until
        // another folder has come in between.
        state->lastGitIgnored = folder;
        const QString ignore = QDir(folder).filePath(QStringLiteral(".gitignore"));
        QString text;
        if (QFileInfo::exists(ignore)) {
            auto reading = readTextFileAsync(ignore);
            Result<QString> read = co_await std::move(reading);
            if (read)
                text = *read;
        }
        bool listed = false;
        // The entry must stand alone on its line, spaces aside; "/.quorl/llm/" is not recognised
        // and the line is added.
        for (const QString& line : text.split(u'\n'))
            listed = listed || line.trimmed() == u".quorl/llm/";
        if (!listed) {
            // A last line without a line break would otherwise merge with the new entry: "build"
            // becomes "build", then ".quorl/llm/" on the next line.
            if (!text.isEmpty() && !text.endsWith(u'\n'))
                text += u'\n';
            text += u".quorl/llm/\n"_qs;
            // A failed write is just a warning, as the turn does not depend on it.
            const Result<void> written =
                writeTextFileAtomicallyInside(folder, QStringLiteral(".gitignore"), text);
            if (!written)
                state->log(AgentLogLevel::warning, QStringLiteral("session"),
                           QStringLiteral("gitignore update skipped: ") + written.error().message);
        }
    }
    co_return std::pair{mode, folder + QStringLiteral("/.quorl/llm/sessions")};
}

Task<Result<void>> runTurn(std::shared_ptr<State> state, QString text,
                           std::optional<AgentMessageContext> context)
{
    // Taken and cleared first, ahead of the early returns, so the flag cannot leak into a later
    // message of the person.
    const bool systemTurn = std::exchange(state->systemTurn, false);
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        // While a card waits, typed text answers it instead of starting a second turn: a question
        // takes it as the answer, a plan as the refinement note. The turn that asked goes on with
        // it.
        if (auto clarification = std::exchange(state->pendingClarification, nullptr)) {
            clarification->answer(trimmed);
            co_return Result<void>();
        }
        if (auto plan = std::exchange(state->pendingPlan, nullptr)) {
            plan->answer(PlanDecision{false, trimmed});
            co_return Result<void>();
        }
    }
    // Matters for blank text: with other text a waiting card has already led to a return above.
    state->abandonPending();
    auto running = state->link->ensureRunning();
    co_await std::move(running);
    const std::shared_ptr<HttpFleetTransport> transport = state->link->transport();
    // What counts is whether there is a transport after the start attempt. The check comes before
    // the chat is touched, so a fleet that did not start leaves no half-begun turn behind.
    if (!transport) {
        state->log(AgentLogLevel::error, QStringLiteral("send"),
                   QStringLiteral("No transport — fleet not running"));
        co_return Result<void>();
    }
    state->log(AgentLogLevel::info, QStringLiteral("turn"),
               u"START session="_qs + state->activeSessionId + u" \""_qs + clipped(text, 120) +
                   u'"');
    std::shared_ptr<SessionChat> chat = state->chatFor(state->activeSessionId);
    // From here on currentChat answers this chat, which is how the tool handlers find it.
    state->turnChat = chat;
    if (!systemTurn) {
        AgentChatMessage user(state->nextId(QStringLiteral("u")), AgentMessageRole::user, text);
        if (context && context->attachments)
            user.attachments = *context->attachments;
        chat->messages.push_back(std::move(user));
    }
    if (state->contentProvider) {
        if (const std::optional<ActiveFile> active = state->contentProvider->activeFile())
            state->log(AgentLogLevel::debug, QStringLiteral("context"),
                       QStringLiteral("active file ") + active->path);
    }
    QString image;
    if (context && context->attachments)
        for (const AttachmentRef& attachment : *context->attachments)
            if (attachment.isImage()) {
                // The request has room for one image, so the first image attachment is used; the
                // user message still lists all attachments.
                image = attachment.path;
                break;
            }
    // The first event of this turn must open its own message, not write into one an earlier turn
    // left open.
    chat->activeMessageId.reset();
    state->startTurnPhase(state);

    QStringList contextParts{kPreamble};
    if (const std::optional<QString> serialized = serializeAgentContext(context))
        if (!serialized->isEmpty())
            contextParts << *serialized;
    auto preparing = modeAndSessionsFolder(state, context);
    const auto [mode, sessionsDir] = co_await std::move(preparing);
    FleetTaskRequest request;
    request.session = state->activeSessionId;
    request.question = text;
    request.locale = context && context->locale ? *context->locale : QStringLiteral("en");
    request.image = image;
    request.context = contextParts.join(u"\n\n"_qs);
    request.sessionsDir = sessionsDir;
    request.mode = mode;

    // Errors inside an event handler end the stream and are kept here.
    auto handlerError = std::make_shared<std::optional<Error>>();
    // The handler shares ownership of state and chat, so both last as long as the stream.
    // Returning false ends the stream. Events with other names are passed over and the turn goes
    // on.
    auto streaming =
        transport->taskStream(request, [state, chat, handlerError](FleetEvent event) -> Task<bool> {
            // Checked for each event, since the plug-in may be destroyed between two of them.
            if (state->disposed)
                co_return false;
            if (event.name == u"status" || event.name == u"steer") {
                state->workingPhase(event.data);
            } else if (event.name == u"round") {
                handleRound(*state, *chat, event.data);
            } else if (event.name == u"tool_call") {
                auto handling = handleToolCall(state, event.data);
                if (Result<void> handled = co_await std::move(handling); !handled) {
                    *handlerError = handled.error();
                    co_return false;
                }
            } else if (event.name == u"done") {
                // A turn can finish without a round or a tool call, or right after a card closed
                // its message; the answer then needs a message to stand in.
                if (!chat->activeMessageId)
                    state->startAgentMessage(*chat);
                // The answer replaces what was there, while the thinking and tool blocks gathered
                // before it stay in the message.
                chat->answer = event.data;
                auto details = std::make_shared<ValueMap>();
                details->insert(QStringLiteral("answer"), event.data);
                state->log(AgentLogLevel::info, QStringLiteral("done"), clipped(event.data, 160),
                           Value(details));
                state->render(*chat);
            }
            co_return true;
        });
    Result<void> streamed = co_await std::move(streaming);
    // A handler that fails just returns false, so the stream itself may report success; the kept
    // error then takes its place. An error of the stream itself is reported first. Either goes to
    // the log, and the turn still answers success.
    if (streamed && *handlerError)
        streamed = tl::unexpected(**handlerError);
    if (!streamed)
        state->log(AgentLogLevel::error, QStringLiteral("turn"),
                   QStringLiteral("stream error: ") + streamed.error().message);
    state->log(AgentLogLevel::info, QStringLiteral("turn"), QStringLiteral("END"));
    state->endTurnPhase();
    chat->activeMessageId.reset();
    // Released only if it is still this turn's chat, so the end of one turn does not detach
    // another that began meanwhile.
    if (state->turnChat == chat)
        state->turnChat.reset();
    co_return Result<void>();
}

} // namespace

// ---- Creation

QuorlLocalAgentPlugin::QuorlLocalAgentPlugin()
    : QuorlLocalAgentPlugin(
          Options{QProcessEnvironment::systemEnvironment(), QCoreApplication::applicationPid()})
{}

QuorlLocalAgentPlugin::QuorlLocalAgentPlugin(Options options)
    : m_state(std::make_shared<State>())
{
    m_state->options = options;
    // State owns the link and the link owns these callbacks, so they hold State weakly; a strong
    // pointer would keep both alive for good.
    const std::weak_ptr<State> weak = m_state;
    FleetServerLink::Options link;
    link.environment = options.environment;
    link.editorPid = options.editorPid;
    link.log = [weak](const AgentLogEntry& entry) {
        if (auto state = weak.lock()) {
            // The link delivers finished entries, so they skip State::log but follow the same
            // limit on the history.
            state->logHistory.push_back(entry);
            while (state->logHistory.size() > kMaxLogHistory)
                state->logHistory.pop_front();
            state->logOut.add(entry);
        }
    };
    link.statusChanged = [weak](AgentModelStatus status) {
        if (auto state = weak.lock()) {
            state->status = status;
            state->statusOut.add(status);
        }
    };
    m_state->link = std::make_unique<FleetServerLink>(std::move(link));
}

QuorlLocalAgentPlugin::~QuorlLocalAgentPlugin()
{
    // The flag comes first: abandonPending resumes the waiting handlers inside the call, and they
    // must already see it to leave without publishing.
    m_state->disposed = true;
    m_state->abandonPending();
}

void QuorlLocalAgentPlugin::registerWith()
{
    PluginManager::instance().registerPlugin(std::make_shared<QuorlLocalAgentPlugin>());
}

Task<Result<void>> QuorlLocalAgentPlugin::initialize()
{
    co_return Result<void>();
}

Task<Result<void>> QuorlLocalAgentPlugin::ensureRunning()
{
    auto running = m_state->link->ensureRunning();
    co_await std::move(running);
    co_return Result<void>();
}

Task<Result<void>> QuorlLocalAgentPlugin::dispose()
{
    // The coroutine holds its own pointer to State, so it does not depend on the plug-in object
    // while it runs.
    const std::shared_ptr<State> state = m_state;
    state->phaseTimer.cancel();
    state->projectPaths.cancel();
    state->messagesOut.close();
    state->phaseOut.close();
    state->statusOut.close();
    state->logOut.close();
    co_return Result<void>();
}

// ---- Providers

void QuorlLocalAgentPlugin::setToolInvoker(ToolInvoker invoker)
{
    m_state->toolInvoker = std::move(invoker);
}

void QuorlLocalAgentPlugin::setContentProvider(std::shared_ptr<QuorlContentProvider> provider)
{
    m_state->contentProvider = std::move(provider);
}

void QuorlLocalAgentPlugin::setDiscoveryWorkingDir(std::optional<QString> folder)
{
    m_state->discoveryWorkingDir = folder;
    // Raised even when the session stays the same, so the project path that follows is still
    // treated as coming from discovery.
    m_state->discoveryFlag = true;
    const QString id = fleetSessionIdForProject(folder);
    if (id != m_state->activeSessionId)
        m_state->switchTo(id);
}

void QuorlLocalAgentPlugin::setProjectPathStream(Stream<std::optional<QString>> paths)
{
    // The old subscription ends first, so two path streams cannot steer the session at the same
    // time.
    m_state->projectPaths.cancel();
    const std::weak_ptr<State> weak = m_state;
    m_state->projectPaths = paths.listen([weak](const std::optional<QString>& path) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        // The folder is updated even when the session id stays the same, because the mode and the
        // sessions folder of the next turn are derived from it.
        state->discoveryWorkingDir = path;
        const QString id = fleetSessionIdForProject(path);
        if (id == state->activeSessionId)
            return;
        const bool fromDiscovery = std::exchange(state->discoveryFlag, false);
        state->activeSessionId = id;
        std::shared_ptr<SessionChat>& chat = state->chatFor(id);
        // An ordinary project change shows the new session at once, as does a chat that already
        // has messages. After discovery, a new empty chat becomes active while the discovery
        // conversation stays on display; publish changes over once the first message is there.
        if (!fromDiscovery || !chat->messages.empty()) {
            state->displayedSessionId = id;
            state->pendingDisplayId.reset();
            state->publish();
        } else {
            state->pendingDisplayId = id;
        }
    });
}

// ---- Turns

Task<Result<void>> QuorlLocalAgentPlugin::sendMessage(QString text,
                                                      std::optional<AgentMessageContext> context)
{
    return runTurn(m_state, std::move(text), std::move(context));
}

Task<Result<void>> QuorlLocalAgentPlugin::sendSystemTurn(QString prompt, QString note)
{
    // The pointer is copied before the first wait, so the coroutine does not reach through the
    // plug-in object afterwards.
    const std::shared_ptr<State> state = m_state;
    auto running = state->link->ensureRunning();
    co_await std::move(running);
    if (!state->link->transport())
        co_return fail(QStringLiteral("state"),
                       QStringLiteral("флот не запущен — системный ход не ушёл"));
    // The note is added after the transport check, so a fleet that is not running leaves no system
    // message for a turn that did not start.
    if (!note.isEmpty()) {
        state->currentChat()->messages.emplace_back(state->nextId(QStringLiteral("sys")),
                                                    AgentMessageRole::system, note);
        state->publish();
    }
    // Raised after the waits above and directly before runTurn, so a message sent during the
    // start-up does not take the flag.
    state->systemTurn = true;
    auto turning = runTurn(state, prompt, std::nullopt);
    co_return co_await std::move(turning);
}

Task<Result<void>> QuorlLocalAgentPlugin::cancelMessage()
{
    const std::shared_ptr<State> state = m_state;
    // Waiting handlers are released first, as a turn parked on a card would otherwise stay
    // suspended; the server is told afterwards.
    state->abandonPending();
    if (const std::shared_ptr<HttpFleetTransport> transport = state->link->transport()) {
        auto cancelling = transport->cancel(state->activeSessionId);
        (void)co_await std::move(cancelling);
    }
    co_return Result<void>();
}

Task<AgentAnalysisResult> QuorlLocalAgentPlugin::analyzeCurrentFile()
{
    co_return AgentAnalysisResult{};
}

void QuorlLocalAgentPlugin::logUiAction(const QString& tag, const QString& text)
{
    m_state->log(AgentLogLevel::info, tag, text);
}

// ---- Published state

AgentMessageList QuorlLocalAgentPlugin::messages() const
{
    return m_state->displayedMessages();
}

Stream<AgentMessageList> QuorlLocalAgentPlugin::messagesStream() const
{
    return m_state->messagesOut.stream();
}

std::optional<QString> QuorlLocalAgentPlugin::currentPhase() const
{
    return m_state->phase;
}

Stream<std::optional<QString>> QuorlLocalAgentPlugin::currentPhaseStream() const
{
    return m_state->phaseOut.stream();
}

AgentModelStatus QuorlLocalAgentPlugin::modelStatus() const
{
    return m_state->status;
}

Stream<AgentModelStatus> QuorlLocalAgentPlugin::modelStatusStream() const
{
    return m_state->statusOut.stream();
}

std::vector<AgentLogEntry> QuorlLocalAgentPlugin::logHistory() const
{
    return {m_state->logHistory.begin(), m_state->logHistory.end()};
}

Stream<AgentLogEntry> QuorlLocalAgentPlugin::logStream() const
{
    return m_state->logOut.stream();
}

// ---- Answers

Task<Result<void>> QuorlLocalAgentPlugin::answerPickerOption(QString option)
{
    // A waiting question takes the option as it is, even an empty one. Without a question the
    // option becomes an ordinary message; a waiting plan card would then receive it as a
    // refinement note.
    if (auto clarification = std::exchange(m_state->pendingClarification, nullptr)) {
        clarification->answer(option);
        co_return Result<void>();
    }
    auto sending = sendMessage(option, std::nullopt);
    co_return co_await std::move(sending);
}

Task<Result<void>> QuorlLocalAgentPlugin::answerPickerMultiSelect(QStringList options)
{
    // The choices travel as one string: "Red" and "Blue" arrive as "Red, Blue", so a comma inside
    // an option cannot be told from the separator.
    auto answering = answerPickerOption(options.join(u", "_qs));
    co_return co_await std::move(answering);
}

Task<Result<void>> QuorlLocalAgentPlugin::answerPickerText(QString text)
{
    auto answering = answerPickerOption(std::move(text));
    co_return co_await std::move(answering);
}

Task<Result<void>> QuorlLocalAgentPlugin::approvePlan()
{
    // Without a waiting plan the call does nothing and still answers success, so a second click is
    // harmless.
    if (auto plan = std::exchange(m_state->pendingPlan, nullptr))
        plan->answer(PlanDecision{true, QString()});
    co_return Result<void>();
}

Task<Result<void>> QuorlLocalAgentPlugin::refinePlan(QString feedback)
{
    if (auto plan = std::exchange(m_state->pendingPlan, nullptr))
        plan->answer(PlanDecision{false, feedback});
    co_return Result<void>();
}

bool QuorlLocalAgentPlugin::showProjectConsent(AgentProjectConsent consent)
{
    AgentChatMessage card(m_state->nextId(QStringLiteral("consent")), AgentMessageRole::agent,
                          QString());
    card.projectConsent = std::move(consent);
    // During a turn the card goes into the turn's chat, otherwise into the displayed one.
    m_state->currentChat()->messages.push_back(std::move(card));
    m_state->publish();
    return true;
}

void QuorlLocalAgentPlugin::lockProjectConsent(const QString& consentId, bool approved)
{
    std::vector<AgentChatMessage>& messages = m_state->currentChat()->messages;
    // Searched from the end, so when an id occurs twice the newest card is decided. An unknown id
    // changes nothing and publishes nothing.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (!it->projectConsent || it->projectConsent->id != consentId)
            continue;
        AgentProjectConsent decided = *it->projectConsent;
        decided.decision = approved ? QStringLiteral("approved") : QStringLiteral("declined");
        *it = it->copyWith({.projectConsent = decided});
        m_state->publish();
        return;
    }
}

// ---- Sessions

std::optional<QString> QuorlLocalAgentPlugin::activeSessionId() const
{
    return m_state->activeSessionId;
}

Task<Result<void>> QuorlLocalAgentPlugin::newSession()
{
    // The time in milliseconds keeps the new id apart from earlier ones: project id "demo" at
    // 1700000000000 gives "demo-1700000000000". The former chat stays in memory and can be reached
    // again through switchSession.
    m_state->switchTo(fleetSessionIdForProject(m_state->discoveryWorkingDir) + u'-' +
                      QString::number(EngineContext::current()->clock().wallClockMillis()));
    co_return Result<void>();
}

Task<Result<void>> QuorlLocalAgentPlugin::switchSession(QString sessionId)
{
    m_state->switchTo(sessionId);
    co_return Result<void>();
}

} // namespace quorl
