/*
 * Turns two streams of events, the CLI's transcript and its screen, into the chat's messages and
 * the state of the current turn, both kept in the shared ProjectAgentState. Transcript events
 * bring the reply's content, and their usage event closes a turn; screen events mostly drive the
 * activity tracker, whose idle state closes a turn that is still open. Opening a turn appends an
 * empty agent message and points m_replyIndex at it, and later content goes to that message.
 * Messages are changed by replacing whole values in the list, which is then published through a
 * hook. Hooks are optional and are tested before each call.
 */
#include "agent_cli/cli_conversation.h"

#include "agent_model/agent_status.h"
#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "engine/microtask_queue.h"

namespace quorl {

using namespace value_fields;

namespace {

QString asJsonText(const Value& value)
{
    return encodeJson(value).value_or(QStringLiteral("?"));
}

// The usage's output tokens as the CLI wrote them, or "?".
QString outputTokensText(const Value& usage)
{
    const ValueMap* map = mapOf(usage);
    const Value tokens = map ? field(*map, u"output_tokens") : Value();
    return tokens.isNull() ? QStringLiteral("?") : asJsonText(tokens);
}

// Whether the event is content that goes into the reply.
bool isReplyContent(const CliTranscriptEvent& event)
{
    return std::holds_alternative<CliToolUseEvent>(event) ||
           std::holds_alternative<CliThinkingStartEvent>(event) ||
           std::holds_alternative<CliThinkingDeltaEvent>(event) ||
           std::holds_alternative<CliTextDeltaEvent>(event);
}

bool isStreamingTextOrThinking(const AgentMessageBlock& block)
{
    if (const auto* text = std::get_if<AgentTextBlock>(&block))
        return text->streaming;
    if (const auto* thinking = std::get_if<AgentThinkingBlock>(&block))
        return thinking->streaming;
    return false;
}

AgentMessageBlock finished(const AgentMessageBlock& block)
{
    if (const auto* text = std::get_if<AgentTextBlock>(&block))
        return text->copyWith(std::nullopt, false);
    if (const auto* thinking = std::get_if<AgentThinkingBlock>(&block))
        return thinking->copyWith(std::nullopt, false);
    return block;
}

// The blocks with every streaming text and thinking block finished; none when there was none.
std::optional<std::vector<AgentMessageBlock>>
withStreamingFinished(const std::vector<AgentMessageBlock>& blocks)
{
    // The empty answer tells callers that nothing changed: finalizeStreamingBlocks then leaves the
    // message alone, and pushToolUseBlock goes on with the original blocks.
    if (std::none_of(blocks.begin(), blocks.end(), isStreamingTextOrThinking))
        return std::nullopt;
    std::vector<AgentMessageBlock> result;
    result.reserve(blocks.size());
    for (const AgentMessageBlock& block : blocks)
        result.push_back(finished(block));
    return result;
}

// Finds the first tool call with this id and writes its position to "at" on a match only. The
// pointer leads into the message's own blocks, so callers must be done with it before they replace
// that message.
const AgentToolUseBlock* toolUseBlock(const AgentChatMessage& message, const QString& toolUseId,
                                      std::size_t* at = nullptr)
{
    for (std::size_t i = 0; i < message.blocks.size(); ++i) {
        const auto* block = std::get_if<AgentToolUseBlock>(&message.blocks[i]);
        if (block && block->toolUseId == toolUseId) {
            if (at)
                *at = i;
            return block;
        }
    }
    return nullptr;
}

} // namespace

QString truncatedText(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // The limit counts UTF-16 units of the kept text, not of the result: 250 units with a limit of
    // 200 give the first 200 followed by "…(+50)".
    return text.left(limit) + QStringLiteral("…(+%1)").arg(text.size() - limit);
}

// Joins the parts that are present and not empty. Name "compact", arguments "now" and output
// "done" give "compact now — done"; output with a line break starts on its own line instead, so
// that its layout survives.
QString localCommandLine(const CliLocalCommandEvent& event)
{
    QString line = event.name;
    if (event.arguments && !event.arguments->isEmpty())
        line += u' ' + *event.arguments;
    if (event.output && !event.output->isEmpty())
        line += (event.output->contains(u'\n') ? QStringLiteral("\n") : QStringLiteral(" — ")) +
                *event.output;
    return line;
}

// Adds up the three input counts, cached ones included, and leaves output tokens out: 10, 2000 and
// 30000 give 32010. A count that is missing or not a number adds 0, and a usage that is no map
// gives 0, which handleUsage takes as unknown.
std::int64_t usageContextTokens(const Value& usage)
{
    const ValueMap* map = mapOf(usage);
    if (!map)
        return 0;
    std::int64_t sum = 0;
    for (const char16_t* key :
         {u"input_tokens", u"cache_creation_input_tokens", u"cache_read_input_tokens"})
        sum += saturatedInt64(field(*map, QStringView(key))).value_or(0);
    return sum;
}

AgentToolStatus toolStatusFromResult(const QString& content, bool isError, const QString& toolName)
{
    // Tested before the error flag, because this result reports the launch of a background agent
    // and not its end. The block stays running until a later status is set, for which
    // setToolBlockStatus exists.
    if ((toolName == u"Agent" || toolName == u"Task") &&
        content.contains(u"Async agent launched successfully"))
        return AgentToolStatus::running;
    if (!isError)
        return AgentToolStatus::success;
    const QString trimmed = content.trimmed();
    if (trimmed.startsWith(u"Claude requested permissions to use "))
        return AgentToolStatus::needsApproval;
    // What is left is an error, unless it reads like a short question to the user: under 80 units
    // and ending in "?". "Answer questions?" has 17 units and starts with "answer ", so it gives
    // awaitingUser for any tool; "File not found" has no question mark and gives error.
    if (trimmed.size() >= 80 || !trimmed.endsWith(u'?'))
        return AgentToolStatus::error;
    if (toolName == u"AskUserQuestion" || toolName == u"ExitPlanMode")
        return AgentToolStatus::awaitingUser;
    const QString lower = trimmed.toLower();
    if (lower.startsWith(u"answer ") || lower.startsWith(u"exit "))
        return AgentToolStatus::awaitingUser;
    return AgentToolStatus::error;
}

// Keeps a reference to the state, which must outlive this object. Starting a session here creates
// the activity tracker, so the other methods can use m_activity without a null check.
CliConversation::CliConversation(ProjectAgentState& state, CliConversationHooks hooks)
    : m_state(state)
    , m_hooks(std::move(hooks))
{
    sessionStarted();
}

CliConversation::~CliConversation() = default;

// One counter serves messages and blocks alike, so a block never gets the id of a message made
// here.
QString CliConversation::newId()
{
    return QStringLiteral("claude_%1").arg(++m_idCounter);
}

// ---- Sources

void CliConversation::handleTranscriptEvent(const CliTranscriptEvent& event)
{
    // Records what the transcript itself says about the turn, apart from turnInProgress, which the
    // screen can change too. checkTurnDesync passes it on for the comparison; events that are
    // neither usage nor content leave it as it is.
    if (std::holds_alternative<CliUsageEvent>(event))
        m_state.transcriptTurnEnded = true;
    else if (isReplyContent(event))
        m_state.transcriptTurnEnded = false;
    // Work that begins outside a turn opens one. Text alone does not: it may be the tail of a turn
    // already closed by idleness, and it is added to the last reply as finished text.
    if (!m_state.turnInProgress && (std::holds_alternative<CliToolUseEvent>(event) ||
                                    std::holds_alternative<CliThinkingStartEvent>(event)))
        openTurn(QStringLiteral("OPEN (the CLI started it itself)"), true);
    // handleUsage clears turnInProgress, so the earlier value is needed to tell whether this event
    // closed the turn. A usage event that comes after the turn was closed must not report a second
    // end.
    const bool wasOpen = m_state.turnInProgress;
    // replyFor runs after a possible openTurn, so that it sees the new reply; it may itself move
    // m_replyIndex before the event is applied.
    handleParserEvent(event, replyFor(event));
    if (const auto* usage = std::get_if<CliUsageEvent>(&event);
        usage && wasOpen && !m_state.turnInProgress)
        onTurnEnd(*usage);
}

// Chooses the message an event belongs to. With five messages, the reply at 3 and a card at 4, new
// content gets a fresh message at 5, and m_replyIndex becomes 5. If a plain system message is at
// 4, the reply stays at 3.
int CliConversation::replyFor(const CliTranscriptEvent& event)
{
    if (!isReplyContent(event) || m_replyIndex < 0 ||
        m_replyIndex >= int(m_state.messages.size()) - 1)
        return m_replyIndex;
    bool cardBelow = false;
    for (std::size_t i = std::size_t(m_replyIndex) + 1; i < m_state.messages.size(); ++i)
        cardBelow = cardBelow || hasCard(m_state.messages[i]);
    if (!cardBelow)
        return m_replyIndex;
    // The reply goes on below the card shown during it; published with the next change.
    appendMessage(AgentChatMessage(newId(), AgentMessageRole::agent, QString()), false);
    m_replyIndex = int(m_state.messages.size()) - 1;
    return m_replyIndex;
}

void CliConversation::handleParserEvent(const CliTranscriptEvent& event, int index)
{
    if (const auto* e = std::get_if<CliErrorEvent>(&event)) {
        log(AgentLogLevel::error, QStringLiteral("error"), e->message);
        addSystemMessage(e->message);
    } else if (const auto* e = std::get_if<CliRawEvent>(&event)) {
        log(AgentLogLevel::debug, QStringLiteral("raw"), e->line);
    } else if (const auto* e = std::get_if<CliTranscriptWarningEvent>(&event)) {
        log(AgentLogLevel::warning, QStringLiteral("raw"), e->message);
    } else if (const auto* e = std::get_if<CliTitleEvent>(&event)) {
        if (m_hooks.titleReported)
            m_hooks.titleReported(e->title);
    } else if (const auto* e = std::get_if<CliLocalCommandEvent>(&event)) {
        addSystemMessage(localCommandLine(*e));
    } else if (const auto* e = std::get_if<CliUsageEvent>(&event)) {
        handleUsage(*e, index);
    } else if (const auto* e = std::get_if<CliPlanExitedEvent>(&event)) {
        log(AgentLogLevel::info, QStringLiteral("plan"),
            QStringLiteral("Модель просит выйти из плана (%1)").arg(e->toolUseId));
        // The id is kept to recognise the result that carries the decision, and is also hidden so
        // that attachToolResult adds no block for that result: the card shows the outcome.
        m_planToolUseId = e->toolUseId;
        m_hiddenToolUseIds.insert(e->toolUseId);
        m_activity->questionPending();
        AgentChatMessage card(newId(), AgentMessageRole::agent, QString());
        card.planProposal = AgentPlanProposal{e->plan, !m_state.projectPath.has_value(), {}};
        appendMessage(std::move(card));
    } else if (const auto* e = std::get_if<CliSubagentFinishedEvent>(&event)) {
        log(e->failed ? AgentLogLevel::warning : AgentLogLevel::info, QStringLiteral("subagent"),
            QStringLiteral("Finished %1 (%2)")
                .arg(e->agentId, e->failed ? u"failed" : u"completed"));
        if (m_hooks.subagentFinished)
            m_hooks.subagentFinished(e->agentId, e->failed);
    } else if (const auto* e = std::get_if<CliToolResultEvent>(&event)) {
        // Image data is logged as its type and size, and text is cut to 200 units, to keep the log
        // readable.
        const QString shown = e->imageData
                                  ? QStringLiteral("<image %1 %2b64>")
                                        .arg(e->imageMediaType.value_or(QStringLiteral("image")))
                                        .arg(e->imageData->size())
                                  : truncatedText(e->text, 200);
        log(e->isError ? AgentLogLevel::warning : AgentLogLevel::debug,
            QStringLiteral("tool_result"),
            QStringLiteral("id=%1 error=%2 result=%3")
                .arg(e->toolUseId, e->isError ? u"true" : u"false", shown));
        // A result without an error counts as approval. attachToolResult then meets the hidden id
        // and drops the result.
        if (m_planToolUseId && e->toolUseId == *m_planToolUseId)
            resolvePlanCard(!e->isError);
        attachToolResult(index, *e);
    } else if (const auto* e = std::get_if<CliToolUseEvent>(&event)) {
        setPhase(QStringLiteral("tool: ") + e->name);
        log(e->name.startsWith(u"mcp__quorl") ? AgentLogLevel::info : AgentLogLevel::debug,
            QStringLiteral("tool_use"),
            QStringLiteral("%1 (id=%2) input=%3").arg(e->name, e->toolUseId, asJsonText(e->input)));
        pushToolUseBlock(index, e->input, e->name, e->toolUseId);
    } else if (std::holds_alternative<CliThinkingStartEvent>(event)) {
        // Only the phase changes here; the thinking block is created by the first delta, so
        // thinking without text leaves no empty block.
        setPhase(QStringLiteral("thinking"));
    } else if (const auto* e = std::get_if<CliThinkingDeltaEvent>(&event)) {
        appendToThinking(index, e->text);
    } else if (const auto* e = std::get_if<CliTextDeltaEvent>(&event)) {
        // Outside a turn the text is added as already finished, since no end of turn is due that
        // would clear its streaming mark.
        addTextBlockDelta(index, e->text, m_state.turnInProgress);
    } else if (const auto* e = std::get_if<CliSessionStatusEvent>(&event)) {
        // An empty list is taken as no news, and the commands known so far stay.
        if (!e->skills.isEmpty()) {
            m_state.slashCommands = e->skills;
            if (m_hooks.slashCommandsChanged)
                m_hooks.slashCommandsChanged(m_state.slashCommands);
            log(AgentLogLevel::info, QStringLiteral("session"),
                QStringLiteral("Slash commands (%1): %2")
                    .arg(e->skills.size())
                    .arg(e->skills.join(QStringLiteral(", "))));
        }
        for (const CliMcpServerStatus& server : e->mcpServers) {
            // A server is logged once, even if its status changes, until onTurnEnd clears the set.
            if (m_state.announcedMcpServers.contains(server.name))
                continue;
            m_state.announcedMcpServers.insert(server.name);
            log(AgentLogLevel::info, QStringLiteral("mcp"), server.name + u": " + server.status);
        }
    }
}

// Closes the turn for both sources: the transcript's usage event and the one made up by
// finalizeTuiTurn. The part guarded by turnInProgress runs once per open turn, so a usage event
// that follows an end by idleness does not raise the turn count again.
void CliConversation::handleUsage(const CliUsageEvent& usage, int index)
{
    // Done even when the turn is already closed, because the made-up usage event names no model
    // and the transcript's own may come later.
    if (usage.model && validIndex(index)) {
        AgentChatMessageChanges changes;
        changes.agentModel = *usage.model;
        replaceMessage(index, m_state.messages[std::size_t(index)].copyWith(changes));
    }
    if (m_state.turnInProgress) {
        // Cleared before the hook is called, so that a listener reading the state already sees the
        // turn closed.
        m_state.turnInProgress = false;
        if (m_hooks.turnClosed)
            m_hooks.turnClosed();
        log(AgentLogLevel::info, QStringLiteral("usage"),
            QStringLiteral("stopReason=%1 tokens=%2")
                .arg(usage.stopReason, outputTokensText(usage.usage)));
        if (usage.model)
            m_state.respondingModel = usage.model;
        const std::int64_t context = usageContextTokens(usage.usage);
        m_state.limits = m_state.limits.copyWith(context > 0 ? std::optional<std::int64_t>(context)
                                                             : std::nullopt,
                                                 m_state.limits.turns + 1);
        if (m_hooks.limitsChanged)
            m_hooks.limitsChanged(m_state.limits);
    }
    // Runs for late usage events as well, to finish blocks that content added in the meantime has
    // left streaming.
    finalizeStreamingBlocks();
}

void CliConversation::handleScreenEvent(const CliScreenEvent& event)
{
    // The mode can change between turns, so it is handled before the test for an open turn.
    if (const auto* mode = std::get_if<CliPermissionModeEvent>(&event)) {
        if (m_hooks.permissionModeSeen)
            m_hooks.permissionModeSeen(mode->mode);
        return;
    }
    // With no turn open, a question opens one, while signs of work reopen one only if idleness
    // ended the last. After an end given by the transcript, a status still drawn on the screen
    // must not start a new reply; such events are dropped.
    if (!m_state.turnInProgress) {
        if (std::holds_alternative<CliQuestionPendingEvent>(event))
            openTurn(QStringLiteral("OPEN (a question on the CLI's screen)"), false);
        else if (m_state.endedByIdle && (std::holds_alternative<CliWorkingEvent>(event) ||
                                         std::holds_alternative<CliStatusEvent>(event)))
            resurrectTurn();
        else
            return;
    }
    // The review page that follows the answers is confirmed for the user. The tracker is told of a
    // pending question just while Enter is sent, and then released.
    if (std::holds_alternative<CliSubmitPromptEvent>(event)) {
        m_activity->questionPending();
        log(AgentLogLevel::info, QStringLiteral("question"),
            QStringLiteral("AskUserQuestion: auto-submit review"));
        if (m_hooks.pressEnter)
            m_hooks.pressEnter();
        m_activity->clearQuestion();
    } else if (const auto* question = std::get_if<CliQuestionPendingEvent>(&event)) {
        // While a plan awaits its decision its card is already in the chat, so the question on the
        // screen gets no second message.
        if (!m_planToolUseId)
            showQuestion(*question);
    } else if (std::holds_alternative<CliIdleEvent>(event)) {
        // The turn is not closed here. The tracker decides when idleness counts, and onActivity
        // acts on the state it reports.
        log(AgentLogLevel::info, QStringLiteral("trace"),
            QStringLiteral("idle edge (arms debounce)"));
        m_activity->onIdle();
    } else if (std::holds_alternative<CliWorkingEvent>(event)) {
        log(AgentLogLevel::info, QStringLiteral("trace"),
            QStringLiteral("WORKING edge (cancels debounce)"));
        m_activity->onWorking();
    } else if (const auto* answer = std::get_if<CliAnswerEvent>(&event)) {
        log(AgentLogLevel::info, QStringLiteral("trace"),
            QStringLiteral("tui answer (liveness only) len=%1 lines=%2")
                .arg(answer->text.size())
                .arg(answer->text.count(u'\n') + 1));
        // The text from the screen is only measured for the log; the reply's text comes from the
        // transcript. The busy mark still counts as a sign of work.
        if (answer->busy)
            m_activity->onWorking();
    } else if (const auto* status = std::get_if<CliStatusEvent>(&event)) {
        log(AgentLogLevel::info, QStringLiteral("trace"),
            QStringLiteral("status \"%1\"").arg(status->label));
        setPhase(status->label);
        m_activity->onStatus(parseAgentStatus(status->label));
    }
}

// Shows a question once and updates it when the screen draws it again. pendingPicker is renewed on
// each call, since the cursor may have moved, and while it is set onActivity does not close the
// turn.
void CliConversation::showQuestion(const CliQuestionPendingEvent& question)
{
    m_activity->questionPending();
    m_state.pendingPicker = CliPendingPicker{question.options, question.cursor, question.question};
    // The question's text identifies it, so changed options do not make it a new one. Without text
    // the options do: "Yes" and "No" give "opts:Yes|No".
    const QString key = !question.question.isEmpty()
                            ? question.question
                            : QStringLiteral("opts:") + question.realOptions.join(u'|');
    // The message id is tested too, because commitPickerAnswer clears it but leaves the key. The
    // same question asked again after an answer therefore gets a new message.
    if (key == m_state.pendingPickerKey && m_state.pendingQuestionMessageId) {
        // The same question drawn again, perhaps with more rows: its message grows.
        for (int i = int(m_state.messages.size()) - 1; i >= 0; --i) {
            const AgentChatMessage& message = m_state.messages[std::size_t(i)];
            if (message.id != *m_state.pendingQuestionMessageId)
                continue;
            // The comparison avoids publishing the whole list for a redraw that brings the same
            // rows.
            if (message.clarificationOptions != question.options) {
                AgentChatMessageChanges changes;
                changes.clarificationOptions = question.options;
                changes.clarificationMultiSelect = question.multiSelect;
                replaceMessage(i, message.copyWith(changes));
            }
            break;
        }
        return;
    }
    m_state.pendingPickerKey = key;
    log(AgentLogLevel::info, QStringLiteral("question"),
        QStringLiteral("AskUserQuestion: %1 options").arg(question.realOptions.size()));
    m_state.pendingQuestionMessageId = newId();
    AgentChatMessage message(*m_state.pendingQuestionMessageId, AgentMessageRole::agent,
                             question.question);
    message.clarificationOptions = question.options;
    message.clarificationMultiSelect = question.multiSelect;
    appendMessage(std::move(message));
}

// ---- Turns

void CliConversation::openSentTurn()
{
    // The empty reply is appended at once, so that the first delta has a target. No user message
    // is added here; one added after this call would stand below the reply.
    appendMessage(AgentChatMessage(newId(), AgentMessageRole::agent, QString()));
    m_replyIndex = int(m_state.messages.size()) - 1;
    m_state.turnInProgress = true;
    m_state.endedByIdle = false;
    // A picker left from an earlier turn would keep onActivity from closing this one, and an old
    // key could make a new question pass for a redraw.
    m_state.pendingPicker.reset();
    m_state.pendingPickerKey.reset();
    m_activity->beginTurn();
    // Hidden ids of earlier turns are dropped here. openTurn and resurrectTurn keep them, so
    // results still due for calls made before them stay hidden.
    m_hiddenToolUseIds.clear();
}

// Opens a turn that no sent message started. Unlike openSentTurn it leaves the pending picker and
// its key alone.
void CliConversation::openTurn(const QString& logText, bool asSelfStarted)
{
    m_state.endedByIdle = false;
    appendMessage(AgentChatMessage(newId(), AgentMessageRole::agent, QString()));
    m_replyIndex = int(m_state.messages.size()) - 1;
    m_state.turnInProgress = true;
    m_activity->beginTurn();
    if (asSelfStarted) {
        // The transcript shows work, so the tracker starts as working. If a screen exists but
        // shows no work, idle is signalled right away, because its idle event may already have
        // passed and the turn could otherwise wait for one in vain. Without a screen the tracker
        // stays working.
        m_activity->onWorking();
        if (m_hooks.hasScreen && m_hooks.hasScreen() &&
            !(m_hooks.screenShowsWorking && m_hooks.screenShowsWorking()))
            m_activity->onIdle();
    }
    log(AgentLogLevel::info, QStringLiteral("turn"), logText);
}

// Reopens a turn that idleness closed too early; further content goes into a new message below the
// old one. handleScreenEvent then passes the same event on to the tracker, which needs beginTurn
// first.
void CliConversation::resurrectTurn()
{
    m_state.endedByIdle = false;
    appendMessage(AgentChatMessage(newId(), AgentMessageRole::agent, QString()));
    m_replyIndex = int(m_state.messages.size()) - 1;
    m_state.turnInProgress = true;
    m_activity->beginTurn();
    log(AgentLogLevel::info, QStringLiteral("turn"),
        QStringLiteral("RESURRECT (inferred idle end was premature)"));
}

// Drops the open turn without an end: no turn is counted, turnEnded is not called and streaming
// blocks are not finished. With endedByIdle cleared, signs of work on the screen cannot reopen it,
// and a later idle state finds no open turn in onActivity.
void CliConversation::closeTurnWithoutReply()
{
    m_state.turnInProgress = false;
    m_state.endedByIdle = false;
    if (m_hooks.turnClosed)
        m_hooks.turnClosed();
    setPhase(std::nullopt);
}

// Closes a turn on the screen's word, with a usage event that holds no tokens and no model. It
// goes straight to handleParserEvent, not through handleTranscriptEvent, because the transcript
// has not reported an end and transcriptTurnEnded must not say so. For the same reason onTurnEnd
// is called by hand.
void CliConversation::finalizeTuiTurn()
{
    const CliUsageEvent usage{Value(), QStringLiteral("end_turn"), std::nullopt};
    handleParserEvent(usage, m_replyIndex);
    // Set after the close, this is what lets handleScreenEvent reopen the turn if work shows up
    // again.
    m_state.endedByIdle = true;
    onTurnEnd(usage);
}

void CliConversation::onTurnEnd(CliUsageEvent usage)
{
    // After the other listeners of the same event have run.
    scheduleMicrotask(m_lifetime.bind([this, usage = std::move(usage)] {
        // A listener may have opened the next turn before this callback ran; clearing the phase or
        // reporting an end would then hit the new turn.
        if (m_state.turnInProgress)
            return;
        setPhase(std::nullopt);
        m_state.announcedMcpServers.clear();
        log(AgentLogLevel::info, QStringLiteral("turn"),
            QStringLiteral("END stopReason=%1 tokens=%2")
                .arg(usage.stopReason, outputTokensText(usage.usage)));
        if (m_hooks.turnEnded)
            m_hooks.turnEnded();
    }));
}

void CliConversation::onActivity(const CliActivityState& state)
{
    log(AgentLogLevel::info, QStringLiteral("activity"), cliActivityName(state.activity));
    // A pending picker means the CLI is waiting for the user, so an idle screen is no end of the
    // turn.
    if (state.activity == CliActivity::idle && m_state.turnInProgress && !m_state.pendingPicker)
        finalizeTuiTurn();
}

// Each session gets a fresh tracker, so no activity carries over from the last one. The new
// tracker must be listened to here, or its idle state would never close a turn.
void CliConversation::sessionStarted()
{
    if (m_activity)
        m_activity->close();
    m_activity = std::make_unique<CliActivityTracker>();
    m_activityListening =
        m_activity->states().listen([this](const CliActivityState& state) { onActivity(state); });
}

void CliConversation::sessionEnded()
{
    // The tracker goes first, while turnInProgress is still set: an idle state reported during
    // this call can still close the turn through onActivity. Clearing endedByIdle afterwards keeps
    // the next session's first sign of work from reopening this turn.
    m_activity->endTurnNow();
    m_state.turnInProgress = false;
    m_state.endedByIdle = false;
    if (m_hooks.turnClosed)
        m_hooks.turnClosed();
    setPhase(std::nullopt);
}

// Compares what the chat shows with what the CLI does, and only logs a mismatch; no state of the
// turn is changed. Busy comes from the phase, not from turnInProgress. A pending picker makes both
// sides count as not working, since waiting for the user is no mismatch.
void CliConversation::checkTurnDesync(std::int64_t nowMicros)
{
    const bool pickerPending = m_state.pendingPicker.has_value();
    const bool busy = !pickerPending && m_state.phase.has_value();
    const bool screenWorking =
        !pickerPending && m_hooks.screenShowsWorking && m_hooks.screenShowsWorking();
    const std::optional<QString> report =
        m_desyncWatch.check(busy, nowMicros, screenWorking, m_state.transcriptTurnEnded);
    if (report)
        log(AgentLogLevel::warning, QStringLiteral("turn"),
            *report + QStringLiteral(" turnInProgress=%1 picker=%2")
                          .arg(m_state.turnInProgress ? u"true" : u"false",
                               pickerPending ? u"true" : u"false"));
}

// ---- Messages

void CliConversation::addSystemMessage(const QString& text)
{
    appendMessage(AgentChatMessage(newId(), AgentMessageRole::system, text));
}

void CliConversation::addUserMessage(const QString& text, std::vector<AttachmentRef> attachments)
{
    AgentChatMessage message(newId(), AgentMessageRole::user, text);
    message.attachments = std::move(attachments);
    appendMessage(std::move(message));
}

void CliConversation::setPhase(std::optional<QString> phase)
{
    m_state.phase = std::move(phase);
    if (m_hooks.phaseChanged)
        m_hooks.phaseChanged(m_state.phase);
}

// Puts another list in place and forgets the reply: until the next turn opens, the index is -1 and
// incoming content is dropped by the validIndex tests.
void CliConversation::resetMessages(AgentMessageList messages)
{
    m_state.messages = std::move(messages);
    m_replyIndex = -1;
    publishMessages();
}

// Here m_replyIndex stays, so the new list must hold the reply at the same position; otherwise
// later content lands in another message.
void CliConversation::resetMessagesKeepingReply(AgentMessageList messages)
{
    m_state.messages = std::move(messages);
    publishMessages();
}

// Adds the text as a block of its own, finishing a text block that still streams at the end,
// unless the last block is an empty text block, which is filled instead. The blocks are edited in
// a copy because the message in the list is replaced, not changed in place.
void CliConversation::addTextBlockDelta(int index, const QString& text, bool streaming)
{
    if (!validIndex(index))
        return;
    const AgentChatMessage& message = m_state.messages[std::size_t(index)];
    std::vector<AgentMessageBlock> blocks = message.blocks;
    bool filledEmpty = false;
    if (!blocks.empty()) {
        if (auto* last = std::get_if<AgentTextBlock>(&blocks.back())) {
            if (last->text.isEmpty()) {
                *last = last->copyWith(text, streaming);
                filledEmpty = true;
            } else if (last->streaming) {
                *last = last->copyWith(std::nullopt, false);
            }
        }
    }
    if (!filledEmpty)
        blocks.emplace_back(AgentTextBlock{newId(), text, streaming});
    QString joined = message.text;
    // The message's plain text mirrors the blocks with a blank line between them: "A" followed by
    // "B" gives "A\n\nB". Text that already ends in a line break, or a filled empty block, gets no
    // separator.
    if (!joined.isEmpty() && !filledEmpty && !joined.endsWith(u'\n'))
        joined += QStringLiteral("\n\n");
    joined += text;
    AgentChatMessageChanges changes;
    changes.text = joined;
    changes.blocks = std::move(blocks);
    replaceMessage(index, message.copyWith(changes));
}

// Unlike text, thinking grows within the last block, so its deltas are joined without a separator.
// Any other block in between makes the next delta start a new thinking block.
void CliConversation::appendToThinking(int index, const QString& thinking)
{
    if (!validIndex(index))
        return;
    const AgentChatMessage& message = m_state.messages[std::size_t(index)];
    std::vector<AgentMessageBlock> blocks = message.blocks;
    auto* last = blocks.empty() ? nullptr : std::get_if<AgentThinkingBlock>(&blocks.back());
    if (last)
        *last = last->copyWith(last->text + thinking, true);
    else
        blocks.emplace_back(AgentThinkingBlock{newId(), thinking, true});
    AgentChatMessageChanges changes;
    changes.thinkingText = message.thinkingText.value_or(QString()) + thinking;
    changes.blocks = std::move(blocks);
    replaceMessage(index, message.copyWith(changes));
}

void CliConversation::pushToolUseBlock(int index, const Value& input, const QString& name,
                                       const QString& id)
{
    if (!validIndex(index))
        return;
    if (name == u"AskUserQuestion") {
        // The question is shown from the screen; its result is not shown at all.
        m_hiddenToolUseIds.insert(id);
        return;
    }
    const AgentChatMessage& message = m_state.messages[std::size_t(index)];
    // A tool call ends whatever text or thinking was streaming before it, so these blocks are
    // finished in the same replacement that adds the call.
    std::vector<AgentMessageBlock> blocks =
        withStreamingFinished(message.blocks).value_or(message.blocks);
    AgentToolUseBlock block;
    block.id = newId();
    block.toolUseId = id;
    block.name = name;
    block.input = AgentToolUseBlock::normalizeInput(input);
    block.status = AgentToolStatus::running;
    blocks.emplace_back(std::move(block));
    AgentChatMessageChanges changes;
    changes.blocks = std::move(blocks);
    replaceMessage(index, message.copyWith(changes));
}

void CliConversation::attachToolResult(int index, const CliToolResultEvent& result)
{
    // remove() answers true if the id was there, so a hidden call swallows one result and its id
    // is then gone.
    if (m_hiddenToolUseIds.remove(result.toolUseId))
        return;
    if (!validIndex(index))
        return;
    int target = index;
    // The reply may have moved below a card since the call was made, so the search goes back from
    // it. With the call in message 3 and the reply now at 5, it looks at 5, 4 and 3. If no message
    // has the call, the target stays the current reply.
    for (int i = index; i >= 0; --i) {
        if (toolUseBlock(m_state.messages[std::size_t(i)], result.toolUseId)) {
            target = i;
            break;
        }
    }
    const AgentChatMessage& message = m_state.messages[std::size_t(target)];
    const AgentToolResultBlock resultBlock{newId(), result.text, result.isError, result.imageData};
    std::vector<AgentMessageBlock> blocks = message.blocks;
    std::size_t at = 0;
    if (const AgentToolUseBlock* call = toolUseBlock(message, result.toolUseId, &at)) {
        const AgentToolStatus status =
            toolStatusFromResult(result.text, result.isError, call->name);
        log(AgentLogLevel::debug, QStringLiteral("block"),
            QStringLiteral("Tool %1 (id=%2) → %3")
                .arg(call->name, result.toolUseId, agentToolStatusName(status)));
        // The position found in the message also fits the copy, as nothing was added or removed in
        // between. A result without its call becomes a separate block at the end.
        blocks[at] = call->copyWith(status, resultBlock);
    } else {
        blocks.emplace_back(resultBlock);
    }
    AgentChatMessageChanges changes;
    changes.blocks = std::move(blocks);
    replaceMessage(target, message.copyWith(changes));
}

// Searches from the newest message, not from the reply, so it also works between turns. An unknown
// id changes nothing, and an equal status returns without publishing.
void CliConversation::setToolBlockStatus(const QString& toolUseId, AgentToolStatus status)
{
    for (int i = int(m_state.messages.size()) - 1; i >= 0; --i) {
        const AgentChatMessage& message = m_state.messages[std::size_t(i)];
        std::size_t at = 0;
        const AgentToolUseBlock* call = toolUseBlock(message, toolUseId, &at);
        if (!call)
            continue;
        if (call->status == status)
            return;
        std::vector<AgentMessageBlock> blocks = message.blocks;
        blocks[at] = call->copyWith(status);
        AgentChatMessageChanges changes;
        changes.blocks = std::move(blocks);
        replaceMessage(i, message.copyWith(changes));
        return;
    }
}

// Goes through all messages, because blocks in a reply above a card may still be marked as
// streaming after the reply moved on. The changes are gathered in a local list and published once,
// or not at all if nothing was streaming.
void CliConversation::finalizeStreamingBlocks()
{
    AgentMessageList list = m_state.messages;
    bool changed = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (auto blocks = withStreamingFinished(list[i].blocks)) {
            AgentChatMessageChanges changes;
            changes.blocks = std::move(*blocks);
            list = list.set(i, list[i].copyWith(changes));
            changed = true;
        }
    }
    if (!changed)
        return;
    m_state.messages = std::move(list);
    publishMessages();
}

// The CLI recorded the decision on the plan: an error result means the plan stays to be refined.
void CliConversation::resolvePlanCard(bool approved)
{
    // Forgetting the id lets later questions on the screen be shown again, and the tracker stops
    // waiting for an answer.
    m_planToolUseId.reset();
    m_activity->clearQuestion();
    for (int i = int(m_state.messages.size()) - 1; i >= 0; --i) {
        const AgentChatMessage& message = m_state.messages[std::size_t(i)];
        if (!message.planProposal)
            continue;
        // Only the newest plan card is considered. A decision it already holds stays, so the CLI's
        // result does not overwrite it.
        if (!message.planProposal->decision) {
            AgentChatMessageChanges changes;
            changes.planProposal = message.planProposal->copyWith(
                approved ? QStringLiteral("approved") : QStringLiteral("refined"));
            replaceMessage(i, message.copyWith(changes));
            log(AgentLogLevel::info, QStringLiteral("plan"),
                approved ? QStringLiteral("План одобрен")
                         : QStringLiteral("План оставлен на доработку"));
        }
        return;
    }
}

void CliConversation::commitPickerAnswer(const QString& answer)
{
    // Taking the id out makes a second answer to the same question do nothing.
    const std::optional<QString> id = std::exchange(m_state.pendingQuestionMessageId, std::nullopt);
    if (!id)
        return;
    for (int i = int(m_state.messages.size()) - 1; i >= 0; --i) {
        const AgentChatMessage& message = m_state.messages[std::size_t(i)];
        if (message.id != *id)
            continue;
        AgentChatMessageChanges changes;
        changes.clarificationAnswer = answer;
        // Changes the list directly instead of through replaceMessage, so that the answer and the
        // new reply below it are published together.
        m_state.messages = m_state.messages.set(std::size_t(i), message.copyWith(changes));
        if (m_state.turnInProgress) {
            // The reply after the answer streams below the answered question.
            appendMessage(AgentChatMessage(newId(), AgentMessageRole::agent, QString()), false);
            m_replyIndex = int(m_state.messages.size()) - 1;
        }
        publishMessages();
        return;
    }
}

bool CliConversation::validIndex(int index) const
{
    return index >= 0 && index < int(m_state.messages.size());
}

// A card counts by the presence of its fields, so one already answered or decided still makes
// replyFor continue below it.
bool CliConversation::hasCard(const AgentChatMessage& message) const
{
    return message.projectConsent || message.clarificationOptions ||
           message.clarificationQuestions || message.planProposal;
}

// With publish false the caller must see to publishing: commitPickerAnswer does so itself, while
// replyFor leaves it to the change that follows.
void CliConversation::appendMessage(AgentChatMessage message, bool publish)
{
    m_state.messages = m_state.messages.pushBack(std::move(message));
    if (publish)
        publishMessages();
}

// Does not check the index; callers pass one they have tested or found by a search. A reference
// they hold to the old message must not be used after this call, as the list has been replaced.
void CliConversation::replaceMessage(int index, AgentChatMessage message)
{
    m_state.messages = m_state.messages.set(std::size_t(index), std::move(message));
    publishMessages();
}

void CliConversation::publishMessages()
{
    if (m_hooks.messagesChanged)
        m_hooks.messagesChanged(m_state.messages);
}

void CliConversation::log(AgentLogLevel level, const QString& tag, const QString& text)
{
    if (m_hooks.log)
        m_hooks.log(level, tag, text);
}

} // namespace quorl
