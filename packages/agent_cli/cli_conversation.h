#pragma once

// Turns what the agent CLI does into the chat: the transcript's events become the reply's text,
// thinking and tool blocks; the screen's events keep the activity (and with it the idle end of a
// turn) and show the CLI's questions. It opens and closes turns: on send, when the CLI starts
// one itself, when the screen's idle inference was premature, and it watches the phase and the
// screen for a lasting disagreement.
//
// Works on the back-end's ProjectAgentState; reaches the rest of the back-end (log, streams, the
// session registry, the screen reader, the sub-agent watcher, the terminal) through its hooks.
// Owned by the back-end; used on its engine thread. Every change of the message list is
// published at once, as a new list that shares the unchanged messages.

#include "agent_cli/cli_activity.h"
#include "agent_cli/cli_screen_events.h"
#include "agent_cli/cli_transcript_events.h"
#include "agent_cli/project_agent_state.h"

#include "agent_model/agent_log_entry.h"
#include "async/lifetime.h"
#include "async/subscription.h"

#include <functional>
#include <memory>

namespace quorl {

struct CliConversationHooks {
    std::function<void(AgentLogLevel, const QString& tag, const QString& text)> log;
    std::function<void(const std::optional<QString>& phase)> phaseChanged;
    std::function<void(const AgentMessageList&)> messagesChanged;
    std::function<void(const AgentLimitsSnapshot&)> limitsChanged;
    std::function<void(const QStringList&)> slashCommandsChanged;
    // The CLI named the conversation.
    std::function<void(const QString& title)> titleReported;
    // A turn closed, however: wake who waits for it, reset the screen reader's turn.
    std::function<void()> turnClosed;
    // A turn ended with a reply: update the conversation's entry in the session registry.
    std::function<void()> turnEnded;
    // The screen reader has a screen, and whether it shows the working indicator.
    std::function<bool()> hasScreen;
    std::function<bool()> screenShowsWorking;
    // A background sub-agent ended: the watcher forgets it, its task block gets a status.
    std::function<void(const QString& agentId, bool failed)> subagentFinished;
    std::function<void(const QString& mode)> permissionModeSeen;
    // Presses Enter in the live CLI.
    std::function<void()> pressEnter;
};

// The text after its first `limit` characters replaced by "…(+" and the number cut, ")".
[[nodiscard]] QString truncatedText(const QString& text, qsizetype limit);
// "/compact" with its arguments and what it printed.
[[nodiscard]] QString localCommandLine(const CliLocalCommandEvent& event);
// The tokens the reply's prompt took: its input, cache-creation and cache-read tokens.
[[nodiscard]] std::int64_t usageContextTokens(const Value& usage);
// The status a tool result gives its call.
[[nodiscard]] AgentToolStatus toolStatusFromResult(const QString& content, bool isError,
                                                   const QString& toolName);

class CliConversation {
public:
    CliConversation(ProjectAgentState& state, CliConversationHooks hooks);
    ~CliConversation();
    CliConversation(const CliConversation&) = delete;
    CliConversation& operator=(const CliConversation&) = delete;

    // For an owner that builds the hooks after the conversation.
    void setHooks(CliConversationHooks hooks) { m_hooks = std::move(hooks); }

    // "claude_" and the next number; messages and blocks share the counter.
    [[nodiscard]] QString newId();
    [[nodiscard]] int replyIndex() const { return m_replyIndex; }
    [[nodiscard]] CliActivityTracker& activity() { return *m_activity; }

    // ---- Sources
    void handleTranscriptEvent(const CliTranscriptEvent& event);
    void handleScreenEvent(const CliScreenEvent& event);

    // ---- Turns and the session
    // A send typed a prompt: a fresh reply message and an open turn.
    void openSentTurn();
    // Abort, cancel or the end of the session: the turn closes without a reply.
    void closeTurnWithoutReply();
    // A CLI session started: a fresh activity for its screen.
    void sessionStarted();
    // The live session ended: the activity goes idle, the turn closes.
    void sessionEnded();
    // Runs every 5 s while a session is live; logs a lasting disagreement.
    void checkTurnDesync(std::int64_t nowMicros);

    // ---- Messages
    void addSystemMessage(const QString& text);
    void addUserMessage(const QString& text, std::vector<AttachmentRef> attachments);
    void setPhase(std::optional<QString> phase);
    // The first call block with this id, newest message first, gets the status.
    void setToolBlockStatus(const QString& toolUseId, AgentToolStatus status);
    // Replaces the whole conversation (a session switched or replayed).
    void resetMessages(AgentMessageList messages);
    // Replaces the list with one that keeps every message where it was (a card added or locked).
    void resetMessagesKeepingReply(AgentMessageList messages);
    // The answer of the question waiting on screen landed: its message shows it, and a turn that
    // goes on gets a fresh reply message below it.
    void commitPickerAnswer(const QString& answer);
    // The plan-exit call waiting for the person's decision, if any.
    [[nodiscard]] const std::optional<QString>& planToolUseId() const { return m_planToolUseId; }

private:
    void handleParserEvent(const CliTranscriptEvent& event, int index);
    void handleUsage(const CliUsageEvent& usage, int index);
    int replyFor(const CliTranscriptEvent& event);
    void openTurn(const QString& logText, bool asSelfStarted);
    void resurrectTurn();
    void finalizeTuiTurn();
    void onTurnEnd(CliUsageEvent usage);
    void onActivity(const CliActivityState& state);
    void showQuestion(const CliQuestionPendingEvent& question);

    void addTextBlockDelta(int index, const QString& text, bool streaming);
    void appendToThinking(int index, const QString& thinking);
    void pushToolUseBlock(int index, const Value& input, const QString& name, const QString& id);
    void attachToolResult(int index, const CliToolResultEvent& result);
    void finalizeStreamingBlocks();
    void resolvePlanCard(bool approved);

    [[nodiscard]] bool validIndex(int index) const;
    [[nodiscard]] bool hasCard(const AgentChatMessage& message) const;
    void appendMessage(AgentChatMessage message, bool publish = true);
    void replaceMessage(int index, AgentChatMessage message);
    void publishMessages();
    void log(AgentLogLevel level, const QString& tag, const QString& text);

    ProjectAgentState& m_state;
    CliConversationHooks m_hooks;
    int m_replyIndex = -1;
    std::uint64_t m_idCounter = 0;
    QSet<QString> m_hiddenToolUseIds;
    std::optional<QString> m_planToolUseId;
    std::unique_ptr<CliActivityTracker> m_activity;
    Subscription m_activityListening;
    TurnDesyncWatch m_desyncWatch;
    LifetimeToken m_lifetime;
};

} // namespace quorl
