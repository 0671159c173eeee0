/*
 * Plays an agent from a JSON scenario, so the chat can run without a real one. The factory
 * functions check the scenario's outer shape and build the back-end; a prompt then picks a turn in
 * nextTurn(), and play() walks its steps through playStep(), which changes messages, phase, limits
 * and other state and feeds the streams. m_generation ties a running turn to the present: starting
 * a turn, cancelling, disposing or opening a session raises it, and a turn that holds an older
 * number stops at its next check.
 */
#include "plugin_manager/testing/scripted_agent_backend.h"

#include "async/task.h"
#include "base/env_switch.h"
#include "base/json.h"
#include "base/log_sink.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "fs/files.h"

namespace quorl::testing {

using namespace value_fields;

namespace {

// 8 shifted left by 20 is 8388608 bytes, or 8 MiB. The cast comes first so that the shift is done
// in 64 bits.
constexpr qint64 kMaxScenarioBytes = qint64(8) << 20;

// Gives the loading errors one shared code, so fromFile() can wrap an error of fromJson() again by
// its message alone.
Error scenarioError(const QString& message)
{
    return Error(u"scenario"_qs, message);
}

// Something that is not a map counts as having no fields. Callers can therefore pass a null turn
// or a step whose shape was not checked before.
QString textField(const Value& map, QStringView key, const QString& fallback = {})
{
    const ValueMap* m = mapOf(map);
    return m ? textOr(field(*m, key), fallback) : fallback;
}

// The fallback stands in for a missing map as well as for a value that yields no integer.
std::int64_t intField(const Value& map, QStringView key, std::int64_t fallback)
{
    const ValueMap* m = mapOf(map);
    if (!m)
        return fallback;
    return saturatedInt64(field(*m, key)).value_or(fallback);
}

// Returns a null value when there is nothing to read, so callers need a single type test, such as
// isString(), to tell a usable field from a missing or mistyped one.
Value member(const Value& map, QStringView key)
{
    const ValueMap* m = mapOf(map);
    return m ? field(*m, key) : Value();
}

// A terminal that writes back what it is given.
class EchoTerminal final : public TerminalSession {
public:
    Stream<QByteArray> output() const override { return m_output.stream(); }
    void write(const QByteArray& bytes) override
    {
        // A copy, because replace() edits in place. A lone carriage return would only move the
        // cursor to the start of the line, so "ls\r" comes back as "ls\r\n".
        QByteArray echoed = bytes;
        echoed.replace('\r', "\r\n");
        m_output.add(echoed);
    }
    void resize(int, int) override {}

private:
    StreamController<QByteArray> m_output;
};

// A name that is not listed, a misspelt one included, counts as running.
AgentToolStatus toolStatusNamed(const QString& name)
{
    if (name == u"success")
        return AgentToolStatus::success;
    if (name == u"error")
        return AgentToolStatus::error;
    if (name == u"awaitingUser")
        return AgentToolStatus::awaitingUser;
    if (name == u"needsApproval")
        return AgentToolStatus::needsApproval;
    return AgentToolStatus::running;
}

// Joins the text blocks without a separator and leaves out thinking and tool blocks: the texts "A"
// and "B" with a tool call between them give "AB". playStep() uses it to keep a message's plain
// text in line with its blocks.
QString joinedText(const std::vector<AgentMessageBlock>& blocks)
{
    QString text;
    for (const AgentMessageBlock& block : blocks) {
        if (const auto* t = std::get_if<AgentTextBlock>(&block))
            text += t->text;
    }
    return text;
}

} // namespace

// Checks the outer shape only: an object, a "turns" list, objects in it, and lists for "steps".
// What a step contains is not checked; playStep() does nothing for a step it does not know. Turn
// numbers in the messages count from 0.
Result<std::shared_ptr<ScriptedAgentBackend>> ScriptedAgentBackend::fromJson(const QString& json)
{
    Result<Value> scenario = decodeJson(json);
    if (!scenario)
        return tl::unexpected(scenarioError(scenario.error().message));
    if (!scenario->isMap())
        return tl::unexpected(scenarioError(u"the scenario must be a JSON object"_qs));
    const Value turns = member(*scenario, u"turns");
    if (!turns.isList())
        return tl::unexpected(scenarioError(u"\"turns\" must be a list"_qs));
    for (std::size_t i = 0; i < turns.toList()->size(); ++i) {
        const Value& turn = (*turns.toList())[i];
        if (!turn.isMap())
            return tl::unexpected(
                scenarioError(u"turn "_qs + QString::number(i) + u" must be an object"_qs));
        const Value steps = member(turn, u"steps");
        // A turn may leave out its steps; play() then streams the turn's "text" or an echo of the
        // prompt.
        if (!steps.isNull() && !steps.isList())
            return tl::unexpected(
                scenarioError(u"turn "_qs + QString::number(i) + u": \"steps\" must be a list"_qs));
    }
    return std::make_shared<ScriptedAgentBackend>(std::move(*scenario));
}

// Puts the path in front of both reading and parsing errors, so the message names the scenario at
// fault.
Result<std::shared_ptr<ScriptedAgentBackend>> ScriptedAgentBackend::fromFile(const QString& path)
{
    Result<QString> text = readTextFile(path, kMaxScenarioBytes);
    if (!text)
        return tl::unexpected(scenarioError(path + u": "_qs + text.error().message));
    auto backend = fromJson(*text);
    if (!backend)
        return tl::unexpected(scenarioError(path + u": "_qs + backend.error().message));
    return backend;
}

// Returns null in three cases the caller has to expect: the variable is unset, it is empty, or the
// scenario cannot be loaded. Only the last one is logged as a warning.
std::shared_ptr<ScriptedAgentBackend> ScriptedAgentBackend::fromEnvironment()
{
    const std::optional<QString> path = envText("QUORL_TEST_AGENT");
    if (!path || path->isEmpty())
        return nullptr;
    auto backend = fromFile(*path);
    if (!backend) {
        logEvent(LogLevel::Warning, u"agent",
                 QString(u"QUORL_TEST_AGENT not played: "_qs + backend.error().message));
        return nullptr;
    }
    logEvent(LogLevel::Info, u"agent", QString(u"test back-end plays "_qs + *path));
    return *backend;
}

ScriptedAgentBackend::ScriptedAgentBackend(Value scenario)
    : m_scenario(std::move(scenario))
    , m_terminal(std::make_shared<EchoTerminal>())
{
    m_id = textField(m_scenario, u"id", u"test"_qs);
    m_models = nonEmptyTextsOf(member(m_scenario, u"models"));
    // The list must not stay empty, because front() below needs an element.
    if (m_models.isEmpty())
        m_models = {u"scripted"_qs};
    m_model = m_models.front();
    m_modes = nonEmptyTextsOf(member(m_scenario, u"modes"));
    // Without listed modes the current mode still gets a value, while m_modes itself stays empty.
    m_mode = m_modes.isEmpty() ? u"bypassPermissions"_qs : m_modes.front();
    m_commands = nonEmptyTextsOf(member(m_scenario, u"commands"));
    const Value turns = member(m_scenario, u"turns");
    // One flag for each turn, at the same index as in the list. nextTurn() relies on the two
    // having equal length.
    m_played.assign(turns.isList() ? turns.toList()->size() : 0, false);
    m_activeSession = nextId(u"session"_qs);
    m_sessions.push_back(AgentChatSession{*m_activeSession, u"New Chat"_qs, {}, false, {}, true});
}

ScriptedAgentBackend::~ScriptedAgentBackend() = default;

QString ScriptedAgentBackend::backendId() const
{
    return m_id;
}

Task<Result<void>> ScriptedAgentBackend::initialize()
{
    co_return Result<void>();
}

Task<Result<void>> ScriptedAgentBackend::ensureRunning()
{
    co_return Result<void>();
}

Task<Result<void>> ScriptedAgentBackend::dispose()
{
    // A turn still playing sees the changed number at its next check and ends; a pending
    // requestToolApproval() answers "deny".
    ++m_generation;
    co_return Result<void>();
}

// ---- Turns

Task<Result<void>> ScriptedAgentBackend::sendMessage(QString text,
                                                     std::optional<AgentMessageContext> context)
{
    m_prompts << text;
    m_contexts.push_back(context);
    AgentChatMessage mine(nextId(u"user"_qs), AgentMessageRole::user, text);
    if (context && context->attachments)
        mine.attachments = *context->attachments;
    // Added before play() appends the agent's empty reply, so the prompt stands above its answer.
    addMessage(std::move(mine));
    log(u"turn"_qs, u"prompt: "_qs + text);
    (void)play(nextTurn(text), text, std::move(context));
    // The task of play() is dropped rather than awaited, so success here says nothing about how
    // the turn ends. Callers follow the streams for that.
    co_return Result<void>();
}

// The prompt selects and feeds a turn but does not appear in the chat; only the note does, and an
// empty note adds no message. Unlike sendMessage(), this leaves m_prompts alone.
Task<Result<void>> ScriptedAgentBackend::sendSystemTurn(QString prompt, QString note)
{
    if (!note.isEmpty())
        addMessage(AgentChatMessage(nextId(u"system"_qs), AgentMessageRole::system, note));
    (void)play(nextTurn(prompt), prompt, std::nullopt);
    co_return Result<void>();
}

Task<Result<void>> ScriptedAgentBackend::cancelMessage()
{
    // Raising the number stops the running turn. That turn then returns before it reaches its own
    // clearing of the phase, so the phase is cleared here.
    ++m_generation;
    setPhase(std::nullopt);
    co_return Result<void>();
}

// Leaves a log entry and a system message; no turn is played and none is used up.
Task<Result<void>> ScriptedAgentBackend::sendSlashCommand(QString command)
{
    log(u"slash"_qs, command);
    addMessage(
        AgentChatMessage(nextId(u"system"_qs), AgentMessageRole::system, u"Ran "_qs + command));
    co_return Result<void>();
}

void ScriptedAgentBackend::approveToolForSession(const QString& toolName)
{
    // The "session:" prefix and the exact tool name are what approves() compares, so the two must
    // change together.
    m_approvals << u"session:"_qs + toolName;
}

Task<Result<void>> ScriptedAgentBackend::approveToolAlways(QString pattern)
{
    m_approvals << u"always:"_qs + pattern;
    co_return Result<void>();
}

void ScriptedAgentBackend::respondToPermission(const QString& id, const QString& decision)
{
    // The entry in m_approvals is a record only, since approves() does not look at the
    // "permission:" prefix. The waiting requestToolApproval() is released by the answer stored
    // under the id below.
    m_approvals << u"permission:"_qs + id + u":"_qs + decision;
    m_permissionAnswers.insert(id, decision);
    log(u"permission"_qs, id + u" "_qs + decision);
}

// Publishes a request under a fresh id and looks every 50 milliseconds for the answer that
// respondToPermission() stores under it. There is no time limit.
Task<QString> ScriptedAgentBackend::requestToolApproval(QString toolName, Value input)
{
    const LifetimeWatch alive = m_lifetime.watch();
    const std::int64_t generation = m_generation;
    const QString id = nextId(u"perm"_qs);
    log(u"approval"_qs, u"asks to run "_qs + toolName + u" (" + id + u')');
    m_permissionsOut.add(AgentPermissionRequest{id, toolName, std::move(input)});
    // The person takes their time; a cancelled turn or a disposed back-end is a no.
    while (alive.alive() && generation == m_generation && !m_permissionAnswers.contains(id)) {
        auto waiting = delay(Duration::fromMilliseconds(50));
        co_await std::move(waiting);
    }
    // The lifetime is tested first, because m_generation may be read only while the back-end still
    // exists.
    if (!alive.alive() || generation != m_generation)
        co_return u"deny"_qs;
    // Taking the answer also removes it from the map. "allow" and "always" let the call through
    // and any other word refuses it; "always" counts for this one request and adds no lasting
    // approval.
    const QString decision = m_permissionAnswers.take(id);
    co_return decision == u"allow" || decision == u"always" ? u"allow"_qs : u"deny"_qs;
}

Task<AgentToolUseBlock> ScriptedAgentBackend::invokeHostTool(AgentToolUseBlock use)
{
    // Starts out as a failure, so a step without an invoker ends in a visible error instead of a
    // call that never finishes.
    AgentToolInvocationResult answer{u"no tool invoker: the editor gave this back-end none"_qs,
                                     true};
    if (m_toolInvoker) {
        // The tool may still be running when the back-end is destroyed. The block then goes back
        // unchanged, and no member is touched after the wait.
        const LifetimeWatch alive = m_lifetime.watch();
        auto invoking = m_toolInvoker(use.name, use.input);
        answer = co_await std::move(invoking);
        if (!alive.alive())
            co_return use;
    }
    // What the tool answered, for the agent log a window test reads.
    constexpr qsizetype kLoggedAnswer = 2000;
    // The cut applies to the log entry; the result block below keeps the whole answer.
    log(u"tool"_qs, use.name + (answer.isError ? u" failed: "_qs : u" answered: "_qs) +
                        answer.text.left(kLoggedAnswer));
    use.status = answer.isError ? AgentToolStatus::error : AgentToolStatus::success;
    use.result = AgentToolResultBlock{nextId(u"result"_qs), answer.text, answer.isError,
                                      std::nullopt};
    co_return use;
}

// Reads the entries written by approveToolForSession() and approveToolAlways(). For
// "always:mcp__server__*", mid(7) drops the seven characters of "always:" and chopped(1) drops the
// star, which leaves the prefix "mcp__server__".
bool ScriptedAgentBackend::approves(const QString& toolName) const
{
    for (const QString& approval : m_approvals) {
        if (approval == u"session:"_qs + toolName)
            return true;
        // "always:mcp__server__*" allows every tool of that server.
        if (approval.startsWith(u"always:") && approval.endsWith(u'*') &&
            toolName.startsWith(QStringView(approval).mid(7).chopped(1)))
            return true;
    }
    return false;
}

void ScriptedAgentBackend::logUiAction(const QString& tag, const QString& text)
{
    m_uiLog << tag + u": "_qs + text;
    log(tag, text);
}

// Picks a turn and marks it as played, so each is used once. A turn whose "match" occurs in the
// prompt goes before one without "match", whatever their order: with a plain turn first and a
// "fix" turn second, "fix it" takes the second and "hello" the first. When nothing fits, the null
// value makes play() echo the prompt.
Value ScriptedAgentBackend::nextTurn(const QString& prompt)
{
    const Value turns = member(m_scenario, u"turns");
    if (!turns.isList())
        return Value();
    const ValueList& list = *turns.toList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const QString match = textField(list[i], u"match");
        if (!m_played[i] && !match.isEmpty() && prompt.contains(match)) {
            m_played[i] = true;
            return list[i];
        }
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!m_played[i] && textField(list[i], u"match").isEmpty()) {
            m_played[i] = true;
            return list[i];
        }
    }
    return Value();
}

// The arguments are taken by value because the turn goes on after the caller has returned. They
// live in this coroutine's frame, and playStep() refers to them there.
Task<> ScriptedAgentBackend::play(Value turn, QString prompt,
                                  std::optional<AgentMessageContext> context)
{
    // Taking a new number also stops a turn that is still playing, so the latest prompt wins.
    const std::int64_t generation = ++m_generation;
    const LifetimeWatch alive = m_lifetime.watch();
    const QString messageId = nextId(u"agent"_qs);
    AgentChatMessage reply(messageId, AgentMessageRole::agent, QString());
    reply.agentModel = m_model;
    // The reply enters the list empty; the steps find it again by its id and fill it.
    addMessage(reply);
    setPhase(textField(turn, u"phase", u"Thinking"_qs));

    // A list of its own, which stays in place while playStep() holds a reference to one of its
    // elements across waits.
    ValueList steps;
    if (const ValueList* listed = listOf(member(turn, u"steps")))
        steps = *listed;
    // Without steps the turn becomes a single text step. A turn with the text "Hi {{prompt}}" and
    // the prompt "Bob" streams "Hi Bob".
    if (steps.empty()) {
        Value echo = Value::map();
        const QString text = turn.isNull() ? u"You said: {{prompt}}"_qs
                                           : textField(turn, u"text", u"You said: {{prompt}}"_qs);
        echo.toMap()->insert(Value(u"text"_qs), Value(text));
        steps.push_back(echo);
    }
    for (const Value& step : steps) {
        // A step that was interrupted returns like a finished one, so the check between steps is
        // what ends a stopped turn.
        if (!alive.alive() || generation != m_generation)
            co_return;
        // A false result ends the turn at once, before a member is used again.
        auto playing = alive.guard(playStep(step, messageId, prompt, context));
        if (!co_await std::move(playing))
            co_return;
    }
    // Asked again for the last step. Without this, a stopped turn would still be counted and would
    // clear the phase of the turn that replaced it.
    if (!alive.alive() || generation != m_generation)
        co_return;
    // Adds one to whatever the steps left behind: after a "limits" step with 5 turns, the turn
    // ends with 6. The other values of the snapshot stay.
    if (m_limits) {
        AgentLimitsSnapshot next = *m_limits;
        ++next.turns;
        m_limits = next;
    } else {
        m_limits = AgentLimitsSnapshot{};
        m_limits->turns = 1;
    }
    m_limitsOut.add(*m_limits);
    // Sub-agents finish with the turn that started them.
    if (!m_subagents.empty()) {
        m_subagents.clear();
        m_subagentsOut.add(m_subagents);
    }
    // Comes last, so a listener that takes the empty phase as the end of the turn finds limits and
    // sub-agents already settled.
    setPhase(std::nullopt);
}

// Tests the kinds of step in a fixed order and plays the first that fits, then returns. A step
// with both "phase" and "text" therefore only sets the phase, and a step of no known kind does
// nothing. It takes no number of its own but holds on to the one play() runs under.
Task<> ScriptedAgentBackend::playStep(const Value& step, QString messageId, QString prompt,
                                      const std::optional<AgentMessageContext>& context)
{
    const LifetimeWatch alive = m_lifetime.watch();
    const std::int64_t generation = m_generation;
    // The order matters: m_generation is read only once the back-end is known to exist.
    const auto stillPlaying = [&] { return alive.alive() && generation == m_generation; };
    const Duration every = Duration::fromMilliseconds(intField(step, u"every", 30));
    // At least 1, since a chunk of 0 would keep the streaming loop below at the same length for
    // good.
    const qsizetype chunk = qMax<qsizetype>(1, intField(step, u"chunk", 12));
    // Looks the reply up by id each time, because the list can change during a wait. The result is
    // empty when the reply is gone, as after newSession().
    auto lastMessage = [&]() -> std::optional<AgentChatMessage> {
        for (std::size_t i = m_messages.size(); i-- > 0;) {
            if (m_messages[i].id == messageId)
                return m_messages[i];
        }
        return std::nullopt;
    };

    if (const Value phase = member(step, u"phase"); phase.isString()) {
        setPhase(phase.toString());
        co_return;
    }
    // A wait of zero or less does not count as a wait step, and the tests below go on.
    if (const std::int64_t wait = intField(step, u"wait", 0); wait > 0) {
        auto waiting = delay(Duration::fromMilliseconds(wait));
        co_await std::move(waiting);
        co_return;
    }
    const bool thinking = member(step, u"thinking").isString();
    if (thinking || member(step, u"text").isString()) {
        // The placeholders are filled before the text is cut into pieces, so no half of a marker
        // is ever shown.
        const QString whole =
            quote(textField(step, thinking ? u"thinking" : u"text"), prompt, context);
        // One id for the whole stream, by which later rounds recognise the block they have to
        // replace.
        const QString blockId = nextId(thinking ? u"thinking"_qs : u"text"_qs);
        // Each round shows a longer beginning of the text. With 30 characters and a chunk of 12
        // the lengths are 12, 24 and 30, and the last is marked as no longer streaming. An empty
        // text makes one round with a finished, empty block.
        for (qsizetype shown = qMin(chunk, whole.size());;
             shown = qMin(shown + chunk, whole.size())) {
            std::optional<AgentChatMessage> message = lastMessage();
            if (!message || !stillPlaying())
                co_return;
            std::vector<AgentMessageBlock> blocks = message->blocks;
            const bool streaming = shown < whole.size();
            AgentMessageBlock block =
                thinking
                    ? AgentMessageBlock(AgentThinkingBlock{blockId, whole.left(shown), streaming})
                    : AgentMessageBlock(AgentTextBlock{blockId, whole.left(shown), streaming});
            // The first round appends the block and later rounds replace it, so the message holds
            // one growing block instead of a row of pieces.
            if (!blocks.empty() && quorl::blockId(blocks.back()) == blockId)
                blocks.back() = block;
            else
                blocks.push_back(block);
            AgentChatMessageChanges changes;
            changes.text = joinedText(blocks);
            changes.blocks = blocks;
            replaceLast(message->copyWith(changes));
            // Leaves before the delay, so nothing is waited for after the last piece.
            if (!streaming)
                co_return;
            auto waiting = delay(every);
            co_await std::move(waiting);
        }
    }
    // A tool step with "host" set to true runs the editor's real tool. It has to be tested before
    // the scripted kind below, which accepts a tool step with or without "host".
    if (const Value tool = member(step, u"tool");
        tool.isString() && boolOr(member(step, u"host"), false)) {
        const QString blockId = nextId(u"tool"_qs);
        AgentToolUseBlock use{blockId,
                              blockId,
                              tool.toString(),
                              AgentToolUseBlock::normalizeInput(member(step, u"input")),
                              AgentToolStatus::running,
                              std::nullopt};
        std::optional<AgentChatMessage> message = lastMessage();
        if (!message || !stillPlaying())
            co_return;
        std::vector<AgentMessageBlock> blocks = message->blocks;
        blocks.push_back(use);
        AgentChatMessageChanges running;
        running.blocks = blocks;
        // Published before the call, so the chat shows the tool as running while it works.
        replaceLast(message->copyWith(running));
        auto invoking = invokeHostTool(use);
        const AgentToolUseBlock done = co_await std::move(invoking);
        // Fetched again because the message may have changed during the call; writing back the
        // earlier copy would undo that.
        message = lastMessage();
        if (!message || !stillPlaying())
            co_return;
        blocks = message->blocks;
        for (AgentMessageBlock& block : blocks) {
            if (quorl::blockId(block) == blockId)
                block = done;
        }
        AgentChatMessageChanges finished;
        finished.blocks = blocks;
        replaceLast(message->copyWith(finished));
        co_return;
    }
    // Plays a tool call that never runs: its block goes through the listed statuses, one per
    // round, with "every" milliseconds between them. Without a list it goes from running to
    // success.
    if (const Value tool = member(step, u"tool"); tool.isString()) {
        const QString blockId = nextId(u"tool"_qs);
        QStringList statuses = nonEmptyTextsOf(member(step, u"status"));
        if (statuses.isEmpty())
            statuses = {u"running"_qs, u"success"_qs};
        for (qsizetype i = 0; i < statuses.size(); ++i) {
            std::optional<AgentChatMessage> message = lastMessage();
            if (!message || !stillPlaying())
                co_return;
            const bool last = i + 1 == statuses.size();
            AgentToolUseBlock use{blockId,
                                  blockId,
                                  tool.toString(),
                                  AgentToolUseBlock::normalizeInput(member(step, u"input")),
                                  toolStatusNamed(statuses[i]),
                                  std::nullopt};
            // The result comes with the last status only, and only if the step gives a text or an
            // image. It counts as an error when that last status is "error".
            if (last && (member(step, u"result").isString() || member(step, u"image").isString()))
                use.result = AgentToolResultBlock{
                    nextId(u"result"_qs), quote(textField(step, u"result"), prompt, context),
                    statuses[i] == u"error", textOf(member(step, u"image"))};
            std::vector<AgentMessageBlock> blocks = message->blocks;
            // The first round finds nothing and appends; the following rounds overwrite the same
            // block.
            auto found = std::find_if(blocks.begin(), blocks.end(),
                                      [&](const auto& b) { return quorl::blockId(b) == blockId; });
            if (found != blocks.end())
                *found = use;
            else
                blocks.push_back(use);
            AgentChatMessageChanges changes;
            changes.blocks = blocks;
            replaceLast(message->copyWith(changes));
            // Holds the call until approves() accepts the tool or the turn is stopped. A
            // needsApproval that ends the list is not waited for, so the card stays in that state.
            if (!last && use.status == AgentToolStatus::needsApproval) {
                // As a real agent does: the call goes on once the person allows it.
                while (stillPlaying() && !approves(use.name)) {
                    auto waiting = delay(Duration::fromMilliseconds(50));
                    co_await std::move(waiting);
                }
            } else if (!last) {
                auto waiting = delay(every);
                co_await std::move(waiting);
            }
        }
        co_return;
    }
    if (const Value plan = member(step, u"plan"); plan.isString()) {
        if (std::optional<AgentChatMessage> message = lastMessage()) {
            AgentChatMessageChanges changes;
            // The empty decision marks the plan as open, which is what recordPlanDecision()
            // searches for.
            changes.planProposal = AgentPlanProposal{plan.toString(), false, std::nullopt};
            replaceLast(message->copyWith(changes));
        }
        co_return;
    }
    if (const Value picker = member(step, u"picker"); picker.isList()) {
        if (std::optional<AgentChatMessage> message = lastMessage()) {
            AgentChatMessageChanges changes;
            // The options are put on the reply itself, unlike questions, which get a message of
            // their own.
            changes.clarificationOptions = nonEmptyTextsOf(picker);
            changes.clarificationMultiSelect = boolOr(member(step, u"multi"), false);
            replaceLast(message->copyWith(changes));
        }
        co_return;
    }
    if (const Value questions = member(step, u"questions"); questions.isList()) {
        // parseAll() expects a map with a "questions" field, so the bare list is wrapped again. If
        // it cannot be parsed or holds no question, no card is added.
        Value input = Value::map();
        input.toMap()->insert(Value(u"questions"_qs), questions);
        if (auto parsed = AskQuestion::parseAll(input); parsed && !parsed->empty()) {
            AgentChatMessage card(nextId(u"agent"_qs), AgentMessageRole::agent,
                                  parsed->front().question);
            card.clarificationQuestions = *parsed;
            addMessage(std::move(card));
        }
        co_return;
    }
    if (const Value consent = member(step, u"consent"); consent.isMap()) {
        // Takes the same way as a consent shown from outside. The new id is what
        // lockProjectConsent() later uses to find the card.
        showProjectConsent(AgentProjectConsent{
            AgentProjectConsent::newId(), textField(consent, u"action", u"open"_qs),
            textField(consent, u"path"), std::nullopt, std::nullopt, std::nullopt});
        co_return;
    }
    if (const Value billing = member(step, u"billing"); billing.isString()) {
        // Starts from a fresh snapshot, so an unknown word replaces an earlier issue with the
        // default one.
        AgentBillingSnapshot snapshot;
        if (billing.toString() == u"outOfCredits")
            snapshot.issue = AgentBillingIssue::outOfCredits;
        else if (billing.toString() == u"signedOut")
            snapshot.issue = AgentBillingIssue::signedOut;
        else if (billing.toString() == u"unavailable")
            snapshot.issue = AgentBillingIssue::unavailable;
        m_billing = snapshot;
        co_return;
    }
    if (const Value permission = member(step, u"permission"); permission.isMap()) {
        // Announces the request and moves on without waiting for an answer, unlike
        // requestToolApproval(). The fallback id is drawn even when the step names one, so the
        // counter advances either way.
        m_permissionsOut.add(
            AgentPermissionRequest{textField(permission, u"id", nextId(u"perm"_qs)),
                                   textField(permission, u"tool"), member(permission, u"input")});
        co_return;
    }
    if (const Value subagent = member(step, u"subagent"); subagent.isMap()) {
        AgentSubagentStatus status;
        status.id = textField(subagent, u"id", nextId(u"sub"_qs));
        status.type = AgentSubagentStatus::typeOrDefault(textField(subagent, u"type"));
        status.description = textField(subagent, u"description");
        // Sub-agents pile up over the steps, and listeners get the whole list each time; play()
        // empties it at the end of the turn.
        m_subagents.push_back(status);
        m_subagentsOut.add(m_subagents);
        co_return;
    }
    if (const Value limits = member(step, u"limits"); limits.isMap()) {
        // Starts from the current snapshot, so a value the step leaves out keeps its number.
        AgentLimitsSnapshot snapshot = m_limits.value_or(AgentLimitsSnapshot{});
        snapshot.turns = intField(limits, u"turns", snapshot.turns);
        snapshot.contextTokens = intField(limits, u"contextTokens", snapshot.contextTokens);
        m_limits = snapshot;
        m_limitsOut.add(snapshot);
        co_return;
    }
    if (const Value title = member(step, u"session"); title.isString()) {
        // Renames the session that is active when the step plays.
        for (AgentChatSession& session : m_sessions) {
            if (session.id == m_activeSession)
                session.title = title.toString();
        }
        m_sessionsOut.add(m_sessions);
        co_return;
    }
}

// Fills the markers of a scenario text from the prompt, its context and the current model and
// mode, so a test can see in the reply what reached the back-end.
QString ScriptedAgentBackend::quote(QString text, const QString& prompt,
                                    const std::optional<AgentMessageContext>& context) const
{
    QStringList names;
    QStringList parts;
    if (context) {
        if (context->attachments) {
            // Keeps the last two parts of the path: "/home/u/docs/a.png" has its last slashes at 7
            // and 12, so the name starts at 8 and reads "docs/a.png". With fewer than two slashes,
            // as in "docs/a.png", the search gives -1 and the whole path stays.
            for (const AttachmentRef& a : *context->attachments)
                names << a.path.mid(a.path.lastIndexOf(u'/', a.path.lastIndexOf(u'/') - 1) + 1);
        }
        if (context->previewSelection)
            parts << u"selection "_qs + context->previewSelection->name;
        if (context->activeTabPath)
            parts << u"tab "_qs + *context->activeTabPath;
        if (context->codeSelection)
            parts << u"code "_qs + QString::number(context->codeSelection->startLine) + u'-' +
                         QString::number(context->codeSelection->endLine);
        if (context->locale)
            parts << u"locale "_qs + *context->locale;
    }
    // The prompt goes in first, so a marker typed into the prompt is filled by the lines below as
    // well.
    text.replace(u"{{prompt}}"_qs, prompt);
    text.replace(u"{{attachments}}"_qs, names.isEmpty() ? u"no files"_qs : names.join(u", "_qs));
    text.replace(u"{{context}}"_qs, parts.isEmpty() ? u"no context"_qs : parts.join(u", "_qs));
    text.replace(u"{{model}}"_qs, m_model);
    text.replace(u"{{mode}}"_qs, m_mode);
    return text;
}

// ---- Cards

Task<Result<void>> ScriptedAgentBackend::answerPickerText(QString text)
{
    // A picked answer is an ordinary prompt: it appears as a user message and plays the next turn.
    return sendMessage(std::move(text), std::nullopt);
}

// Closes the newest plan that has no decision yet. Older decided plans stay as they are, and
// without an open plan nothing is published.
void ScriptedAgentBackend::recordPlanDecision(const QString& decision)
{
    for (std::size_t i = m_messages.size(); i-- > 0;) {
        const AgentChatMessage& message = m_messages[i];
        if (message.planProposal && !message.planProposal->decision) {
            AgentChatMessageChanges changes;
            changes.planProposal = message.planProposal->copyWith(decision);
            // set() hands back the changed list, so its result must be assigned. `message` refers
            // into the list being replaced and is not to be used after this line.
            m_messages = m_messages.set(i, message.copyWith(changes));
            publishMessages();
            return;
        }
    }
}

Task<Result<void>> ScriptedAgentBackend::approvePlan()
{
    // Decided before the prompt goes out, so the card is closed when the next turn starts. A
    // scenario can answer with a turn whose "match" is "Plan approved".
    recordPlanDecision(u"approved"_qs);
    return sendMessage(u"Plan approved"_qs, std::nullopt);
}

Task<Result<void>> ScriptedAgentBackend::refinePlan(QString feedback)
{
    recordPlanDecision(u"refined"_qs);
    // The feedback is part of the prompt, so a turn can match on the fixed words or on the
    // feedback itself.
    return sendMessage(u"Refine the plan: "_qs + feedback, std::nullopt);
}

bool ScriptedAgentBackend::showProjectConsent(AgentProjectConsent consent)
{
    AgentChatMessage card(nextId(u"agent"_qs), AgentMessageRole::agent, QString());
    card.projectConsent = std::move(consent);
    addMessage(std::move(card));
    return true;
}

// Collects answers one by one on the newest open question card. With two questions, index 0 stores
// the first answer on the card, and index 1 completes the set and passes both to
// answerQuestions(). Without an open card the call succeeds and changes nothing.
Task<Result<void>> ScriptedAgentBackend::answerQuestion(int index, QString answer)
{
    for (std::size_t i = m_messages.size(); i-- > 0;) {
        const AgentChatMessage& message = m_messages[i];
        if (!message.clarificationQuestions || message.clarificationAnswer)
            continue;
        QStringList given = message.clarificationAnswers.value_or(QStringList{});
        // Only the next answer counts: a repeated or skipped step changes nothing.
        if (index != given.size())
            co_return Result<void>();
        given << answer;
        // The last answer is not stored as a partial one; answerQuestions() closes the card and
        // sends the set on.
        if (std::size_t(given.size()) >= message.clarificationQuestions->size()) {
            auto answering = answerQuestions(given);
            co_return co_await std::move(answering);
        }
        AgentChatMessageChanges changes;
        changes.clarificationAnswers = given;
        m_messages = m_messages.set(i, message.copyWith(changes));
        publishMessages();
        co_return Result<void>();
    }
    co_return Result<void>();
}

Task<Result<void>> ScriptedAgentBackend::answerQuestions(QStringList answers)
{
    // The answers are joined in three ways: "A" and "B" are recorded here as "answers:A | B",
    // shown on the card as "A; B", and sent as a prompt of two lines.
    m_approvals << u"answers:"_qs + answers.join(u" | ");
    // The card of the questions is answered; the answers go on as the next prompt.
    for (std::size_t i = m_messages.size(); i-- > 0;) {
        const AgentChatMessage& message = m_messages[i];
        if (message.clarificationQuestions && !message.clarificationAnswer) {
            AgentChatMessageChanges changes;
            changes.clarificationAnswer = answers.join(u"; ");
            m_messages = m_messages.set(i, message.copyWith(changes));
            publishMessages();
            break;
        }
    }
    return sendMessage(answers.join(u"\n"), std::nullopt);
}

// Finds the card by the consent's id, so an older card can be locked while newer ones stay open.
// An unknown id changes nothing.
void ScriptedAgentBackend::lockProjectConsent(const QString& consentId, bool approved)
{
    for (std::size_t i = m_messages.size(); i-- > 0;) {
        const AgentChatMessage& message = m_messages[i];
        if (message.projectConsent && message.projectConsent->id == consentId) {
            AgentChatMessageChanges changes;
            changes.projectConsent =
                message.projectConsent->copyWith(approved ? u"approved"_qs : u"declined"_qs);
            m_messages = m_messages.set(i, message.copyWith(changes));
            publishMessages();
            return;
        }
    }
}

void ScriptedAgentBackend::setPermissionMode(QString mode)
{
    m_mode = std::move(mode);
    m_modeOut.add(m_mode);
}

// ---- Sessions

Task<Result<void>> ScriptedAgentBackend::newSession()
{
    // Raised first, so a turn still playing cannot go on in the new session. Its phase is cleared
    // here because the turn no longer does so.
    ++m_generation;
    setPhase(std::nullopt);
    m_activeSession = nextId(u"session"_qs);
    m_sessions.push_back(AgentChatSession{*m_activeSession, u"New Chat"_qs, {}, false, {}, true});
    // An empty list takes the place of the old one, so a stopped step that looks for its reply
    // finds none.
    m_messages = AgentMessageList();
    publishMessages();
    m_sessionsOut.add(m_sessions);
    co_return Result<void>();
}

// Accepts only the id of a session in the list; an unknown one gives an error and leaves the
// active session as it was.
Task<Result<void>> ScriptedAgentBackend::switchSession(QString sessionId)
{
    for (const AgentChatSession& session : m_sessions) {
        if (session.id == sessionId) {
            m_activeSession = sessionId;
            m_sessionsOut.add(m_sessions);
            co_return Result<void>();
        }
    }
    co_return fail(u"agent.session"_qs, u"No such session: "_qs + sessionId);
}

// ---- State

QString ScriptedAgentBackend::nextId(const QString& prefix)
{
    // One counter serves all prefixes, so a number is not used twice: "user-4" is followed by
    // "agent-5", not "agent-1".
    return prefix + u'-' + QString::number(++m_counter);
}

void ScriptedAgentBackend::setPhase(std::optional<QString> phase)
{
    // An unchanged phase makes no event, so callers can clear it without asking whether a turn was
    // running.
    if (phase == m_phase)
        return;
    // Stored before the event, so a listener that reads the phase back sees the new one; the copy
    // must precede the move.
    m_phase = phase;
    m_phaseOut.add(std::move(phase));
}

void ScriptedAgentBackend::publishMessages()
{
    m_messagesOut.add(m_messages);
}

void ScriptedAgentBackend::addMessage(AgentChatMessage message)
{
    m_messages = m_messages.pushBack(std::move(message));
    publishMessages();
}

// Goes by the message's id and not by its position, so a reply is still updated when other
// messages have followed it. If the id is gone, nothing is changed or published.
void ScriptedAgentBackend::replaceLast(const AgentChatMessage& message)
{
    for (std::size_t i = m_messages.size(); i-- > 0;) {
        if (m_messages[i].id == message.id) {
            m_messages = m_messages.set(i, message);
            publishMessages();
            return;
        }
    }
}

void ScriptedAgentBackend::log(const QString& tag, const QString& text)
{
    AgentLogEntry entry(AgentLogLevel::info, tag, text);
    // Kept in the history before it is streamed, so a listener that reads the history finds the
    // entry there.
    m_log.push_back(entry);
    m_logOut.add(std::move(entry));
}

} // namespace quorl::testing
