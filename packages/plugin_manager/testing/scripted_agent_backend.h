#pragma once

// An agent back-end that plays a JSON scenario, for trying the chat by hand and for window
// tests: each prompt starts the next turn of the scenario (or the first turn whose "match" text
// the prompt contains), whose steps publish phases, thinking, text streamed in chunks, tool calls
// with status changes and results (images too), plans, pickers, questions, consent cards,
// permission requests, sub-agents, limits and sessions on the engine's clock. A reply may quote
// what it got: "{{prompt}}", "{{attachments}}" (the staged files' names), "{{context}}" (the
// context's parts), and what it was set to: "{{model}}", "{{mode}}" (the permission mode). Its
// terminal echoes what is typed into it.
//
// Scenario:
//   {"id": "test", "models": ["scripted"], "modes": ["default", "plan"], "commands": ["cost"],
//    "turns": [{"match": "optional text", "steps": [
//        {"phase": "Thinking"}, {"wait": 200},
//        {"thinking": "...", "chunk": 20, "every": 40},
//        {"text": "Hello **there**", "chunk": 8, "every": 30},
//        {"tool": "read_file", "input": {...}, "status": ["running", "success"],
//         "result": "...", "image": "<base64>", "every": 100},
//        {"tool": "edit_file", "input": {...}, "host": true},
//        {"plan": "..."}, {"picker": ["A", "B"], "multi": false}, {"questions": [{...}]},
//        {"consent": {"action": "open", "path": "/x"}}, {"permission": {"id", "tool"}},
//        {"subagent": {"id", "type", "description"}}, {"limits": {"turns": 1}},
//        {"session": "title"}, {"billing": "outOfCredits"}]}]}
// A turn without steps replies with its "text"; past the last turn the prompt is echoed. Phases
// and sub-agents end with the turn. A "host" tool step runs the tool through the editor's tool
// invoker, as an in-process agent does, and shows what it answered; the invoker's approval
// questions (requestToolApproval) become permission requests answered by respondToPermission.
// Engine thread only.

#include "plugin_manager/agent_interface.h"

#include "async/lifetime.h"
#include "base/value.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace quorl::testing {

class ScriptedAgentBackend final : public AgentInterface {
public:
    // Reads and checks the scenario; an error of kind "scenario" says what is wrong and where.
    [[nodiscard]] static Result<std::shared_ptr<ScriptedAgentBackend>>
    fromFile(const QString& path);
    [[nodiscard]] static Result<std::shared_ptr<ScriptedAgentBackend>>
    fromJson(const QString& json);
    // The back-end named by QUORL_TEST_AGENT when it names a readable scenario, else none; logs
    // which scenario it plays or why it plays none.
    [[nodiscard]] static std::shared_ptr<ScriptedAgentBackend> fromEnvironment();

    explicit ScriptedAgentBackend(Value scenario);
    ~ScriptedAgentBackend() override;

    // What it was asked, for tests.
    [[nodiscard]] const QStringList& prompts() const { return m_prompts; }
    [[nodiscard]] const std::vector<std::optional<AgentMessageContext>>& contexts() const
    {
        return m_contexts;
    }
    [[nodiscard]] const QStringList& uiLog() const { return m_uiLog; }
    // The approvals it got, in order: "session:" + tool, "always:" + pattern,
    // "permission:" + id + ":" + decision, "answers:" + answers joined by " | ". A tool step that
    // waits for approval ("needsApproval" before its last status) goes on once its tool is approved
    // for the session or by pattern.
    [[nodiscard]] const QStringList& approvals() const { return m_approvals; }

    // ---- AgentInterface

    QString backendId() const override;
    Task<Result<void>> initialize() override;
    Task<Result<void>> ensureRunning() override;
    Task<Result<void>> dispose() override;
    std::optional<QString> setupDocsUrl() const override { return std::nullopt; }
    void setToolInvoker(ToolInvoker invoker) override { m_toolInvoker = std::move(invoker); }

    Task<Result<void>> sendMessage(QString text,
                                   std::optional<AgentMessageContext> context) override;
    Task<Result<void>> sendSystemTurn(QString prompt, QString note) override;
    Task<Result<void>> cancelMessage() override;
    Task<Result<void>> sendSlashCommand(QString command) override;
    void logUiAction(const QString& tag, const QString& text) override;

    AgentMessageList messages() const override { return m_messages; }
    Stream<AgentMessageList> messagesStream() const override { return m_messagesOut.stream(); }
    std::optional<QString> currentPhase() const override { return m_phase; }
    Stream<std::optional<QString>> currentPhaseStream() const override
    {
        return m_phaseOut.stream();
    }
    AgentModelStatus modelStatus() const override { return AgentModelStatus::ready; }
    Stream<AgentModelStatus> modelStatusStream() const override { return m_statusOut.stream(); }
    std::vector<AgentLogEntry> logHistory() const override { return m_log; }
    Stream<AgentLogEntry> logStream() const override { return m_logOut.stream(); }
    std::vector<AgentChatSession> sessions() const override { return m_sessions; }
    Stream<std::vector<AgentChatSession>> sessionsStream() const override
    {
        return m_sessionsOut.stream();
    }
    std::optional<AgentLimitsSnapshot> limitsSnapshot() const override { return m_limits; }
    Stream<AgentLimitsSnapshot> limitsStream() const override { return m_limitsOut.stream(); }
    std::optional<AgentBillingSnapshot> billingSnapshot() const override { return m_billing; }
    QString permissionMode() const override { return m_mode; }
    void setPermissionMode(QString mode) override;
    Stream<QString> permissionModeStream() const override { return m_modeOut.stream(); }
    std::vector<AgentSubagentStatus> subagents() const override { return m_subagents; }
    Stream<std::vector<AgentSubagentStatus>> subagentsStream() const override
    {
        return m_subagentsOut.stream();
    }
    Stream<AgentPermissionRequest> permissionRequestStream() const override
    {
        return m_permissionsOut.stream();
    }

    QStringList availableModels() const override { return m_models; }
    QString selectedModel() const override { return m_model; }
    void setSelectedModel(QString model) override { m_model = std::move(model); }
    std::optional<QString> respondingModel() const override { return m_model; }
    QStringList availablePermissionModes() const override { return m_modes; }
    // The slash commands it offers, without their "/".
    QStringList availableSlashCommands() const override { return m_commands; }
    std::shared_ptr<TerminalSession> terminalSession() const override { return m_terminal; }
    // From the first "billing" step on, it plays a back-end that spends platform credits.
    bool spendsPlatformCredits() const override { return m_billing.has_value(); }
    bool usesInlineDiscovery() const override { return false; }
    bool canResumeHomeSession() const override { return false; }

    Task<Result<void>> answerPickerText(QString text) override;
    Task<Result<void>> approvePlan() override;
    Task<Result<void>> answerQuestions(QStringList answers) override;
    // One answer of the open card in its order; the last one answers the card as a whole.
    Task<Result<void>> answerQuestion(int index, QString answer) override;
    Task<Result<void>> refinePlan(QString feedback) override;
    void approveToolForSession(const QString& toolName) override;
    Task<Result<void>> approveToolAlways(QString pattern) override;
    void respondToPermission(const QString& id, const QString& decision) override;
    // Publishes a permission request and waits for its answer: "allow" for "allow" or
    // "always", else "deny" (also when the turn is cancelled or the back-end disposed).
    Task<QString> requestToolApproval(QString toolName, Value input) override;
    bool showProjectConsent(AgentProjectConsent consent) override;
    void lockProjectConsent(const QString& consentId, bool approved) override;

    std::optional<QString> activeSessionId() const override { return m_activeSession; }
    Task<Result<void>> newSession() override;
    Task<Result<void>> switchSession(QString sessionId) override;

private:
    Task<> play(Value turn, QString prompt, std::optional<AgentMessageContext> context);
    Task<> playStep(const Value& step, QString messageId, QString prompt,
                    const std::optional<AgentMessageContext>& context);
    // The block's last state after the editor's invoker ran the tool.
    Task<AgentToolUseBlock> invokeHostTool(AgentToolUseBlock use);
    Value nextTurn(const QString& prompt);
    bool approves(const QString& toolName) const;
    // Records the decision on the last undecided plan, as an agent's back-end does.
    void recordPlanDecision(const QString& decision);
    QString nextId(const QString& prefix);
    void setPhase(std::optional<QString> phase);
    void publishMessages();
    void replaceLast(const AgentChatMessage& message);
    void addMessage(AgentChatMessage message);
    void log(const QString& tag, const QString& text);
    QString quote(QString text, const QString& prompt,
                  const std::optional<AgentMessageContext>& context) const;

    Value m_scenario;
    std::vector<bool> m_played;
    QString m_id;
    QStringList m_models;
    QString m_model;
    QStringList m_modes;
    QStringList m_commands;
    QString m_mode;
    QStringList m_prompts;
    std::vector<std::optional<AgentMessageContext>> m_contexts;
    QStringList m_uiLog;
    QStringList m_approvals;
    std::optional<AgentBillingSnapshot> m_billing;
    AgentMessageList m_messages;
    std::optional<QString> m_phase;
    std::optional<AgentLimitsSnapshot> m_limits;
    std::vector<AgentChatSession> m_sessions;
    std::optional<QString> m_activeSession;
    std::vector<AgentSubagentStatus> m_subagents;
    std::vector<AgentLogEntry> m_log;
    std::shared_ptr<TerminalSession> m_terminal;
    ToolInvoker m_toolInvoker;
    // The person's answers to permission requests, by request id.
    QHash<QString, QString> m_permissionAnswers;
    std::int64_t m_counter = 0;
    // Bumped by cancelMessage and newSession: a playing turn stops at its next step.
    std::int64_t m_generation = 0;

    StreamController<AgentMessageList> m_messagesOut;
    StreamController<std::optional<QString>> m_phaseOut;
    StreamController<AgentModelStatus> m_statusOut;
    StreamController<AgentLogEntry> m_logOut;
    StreamController<std::vector<AgentChatSession>> m_sessionsOut;
    StreamController<AgentLimitsSnapshot> m_limitsOut;
    StreamController<QString> m_modeOut;
    StreamController<std::vector<AgentSubagentStatus>> m_subagentsOut;
    StreamController<AgentPermissionRequest> m_permissionsOut;
    LifetimeToken m_lifetime;
};

} // namespace quorl::testing
