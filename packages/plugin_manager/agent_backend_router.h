#pragma once

// The agent a window's editor talks to: it stands in front of the window's agent back-ends,
// forwards every call to the active one, switches the active one by id, and re-publishes the
// active back-end's streams on streams of its own, so a listener subscribes once and keeps
// hearing events across switches.
//
// Re-published, in this order: messages, phase, model status, log, sessions, limits, billing,
// slash commands, permission requests, terminal attention, sub-agents. The permission-mode
// stream is not: the router answers the active back-end's own. Only events are forwarded; a
// source that ends or fails does not end the router's stream.
//
// installAgentRouter() builds it at start-up from the back-ends that registered as plug-ins and
// puts it in their place in the plug-in manager. The choice of back-end is not saved here (the
// agent back-end store does that). Engine thread only.

#include "plugin_manager/agent_interface.h"

#include "async/subscription.h"

#include <utility>

namespace quorl {

class PluginManager;

class AgentBackendRouter final : public AgentInterface {
public:
    // Back-ends by id, in order.
    using Backends = std::vector<std::pair<QString, std::shared_ptr<AgentInterface>>>;

    // Fails with "Unknown active backend id: " + id when `activeId` names none of `backends`.
    [[nodiscard]] static Result<std::shared_ptr<AgentBackendRouter>> create(Backends backends,
                                                                            QString activeId);
    ~AgentBackendRouter() override;

    // Makes another back-end active and pushes its current state to the router's listeners.
    // Fails with "Unknown backend id: " + id, changing nothing; the active id does nothing.
    [[nodiscard]] Result<void> setBackend(const QString& id);
    // The routed ids, in order.
    [[nodiscard]] QStringList backendIds() const;
    [[nodiscard]] const Backends& backends() const { return m_backends; }

    // ---- AgentInterface
    QString backendId() const override { return m_activeId; }
    bool isDormant() const override { return false; }
    Task<Result<void>> initialize() override;
    Task<Result<void>> ensureRunning() override;
    Task<Result<void>> dispose() override;
    std::optional<QString> setupDocsUrl() const override;

    void setToolInvoker(ToolInvoker invoker) override;
    void setToolDefinitionsProvider(ToolDefinitionsProvider provider) override;
    void setPlatformTokenProvider(PlatformTokenProvider provider) override;
    void setContentProvider(std::shared_ptr<QuorlContentProvider> provider) override;
    void setMcpConfigProvider(McpConfigProvider provider) override;
    void setProjectPathStream(Stream<std::optional<QString>> stream) override;
    void setDiscoveryWorkingDir(std::optional<QString> folder) override;

    Task<Result<void>>
    sendMessage(QString text, std::optional<AgentMessageContext> context = std::nullopt) override;
    Task<Result<void>> sendSystemTurn(QString prompt, QString note) override;
    Task<Result<void>> cancelMessage() override;
    Task<Result<void>> sendSlashCommand(QString command) override;
    Task<AgentAnalysisResult> analyzeCurrentFile() override;
    void logUiAction(const QString& tag, const QString& text) override;

    AgentMessageList messages() const override;
    Stream<AgentMessageList> messagesStream() const override;
    std::optional<QString> currentPhase() const override;
    Stream<std::optional<QString>> currentPhaseStream() const override;
    AgentModelStatus modelStatus() const override;
    Stream<AgentModelStatus> modelStatusStream() const override;
    std::vector<AgentLogEntry> logHistory() const override;
    Stream<AgentLogEntry> logStream() const override;
    std::vector<AgentChatSession> sessions() const override;
    Stream<std::vector<AgentChatSession>> sessionsStream() const override;
    std::optional<AgentLimitsSnapshot> limitsSnapshot() const override;
    Stream<AgentLimitsSnapshot> limitsStream() const override;
    std::optional<AgentBillingSnapshot> billingSnapshot() const override;
    Stream<AgentBillingSnapshot> billingStream() const override;
    QStringList availableSlashCommands() const override;
    Stream<QStringList> availableSlashCommandsStream() const override;
    QString permissionMode() const override;
    void setPermissionMode(QString mode) override;
    Stream<QString> permissionModeStream() const override;
    std::vector<AgentSubagentStatus> subagents() const override;
    Stream<std::vector<AgentSubagentStatus>> subagentsStream() const override;
    Stream<AgentPermissionRequest> permissionRequestStream() const override;
    Stream<QString> terminalAttentionStream() const override;

    QStringList availableModels() const override;
    QString selectedModel() const override;
    void setSelectedModel(QString model) override;
    std::optional<QString> respondingModel() const override;
    QStringList availablePermissionModes() const override;
    std::shared_ptr<TerminalSession> terminalSession() const override;
    bool spendsPlatformCredits() const override;
    bool usesInlineDiscovery() const override;
    bool canResumeHomeSession() const override;

    bool showQuestion(std::vector<AskQuestion> questions) override;
    Task<Result<void>> answerQuestion(int index, QString answer) override;
    Task<Result<void>> answerQuestions(QStringList answers) override;
    Task<Result<void>> toggleQuestionTick(int index, QString option) override;
    Task<Result<void>> answerPickerOption(QString option) override;
    Task<Result<void>> answerPickerMultiSelect(QStringList options) override;
    Task<Result<void>> answerPickerText(QString text) override;
    Task<Result<void>> approvePlan() override;
    Task<Result<void>> refinePlan(QString feedback) override;
    Task<Result<void>> approveToolAlways(QString toolName) override;
    void approveToolForSession(const QString& toolName) override;
    void respondToPermission(const QString& requestId, const QString& decision) override;
    Task<QString> requestToolApproval(QString toolName, Value input) override;

    bool showProjectConsent(AgentProjectConsent consent) override;
    void lockProjectConsent(const QString& consentId, bool approved) override;
    Task<bool> beginProjectHandoff(QString targetFolder) override;
    Task<bool> adoptWorkingDir(QString folder) override;
    Task<Result<void>> prepareWorkspace(QString projectFolder) override;
    Task<Result<void>> resumeHomeSession(QString projectFolder) override;

    std::optional<QString> activeSessionId() const override;
    Task<Result<void>> newSession() override;
    Task<Result<void>> switchSession(QString sessionId) override;
    Task<Result<void>> archiveSession(QString sessionId) override;
    Task<Result<void>> unarchiveSession(QString sessionId) override;
    Task<Result<void>> deleteSession(QString sessionId) override;
    Task<Result<void>> renameSession(QString sessionId, QString title) override;

private:
    AgentBackendRouter(Backends backends, QString activeId);

    AgentInterface& active() const;
    void bind();
    void unbind();
    void pushActiveState();

    Backends m_backends;
    QString m_activeId;
    StreamController<AgentMessageList> m_messages;
    StreamController<std::optional<QString>> m_phase;
    StreamController<AgentModelStatus> m_modelStatus;
    StreamController<AgentLogEntry> m_log;
    StreamController<std::vector<AgentChatSession>> m_sessions;
    StreamController<AgentLimitsSnapshot> m_limits;
    StreamController<AgentBillingSnapshot> m_billing;
    StreamController<QStringList> m_slashCommands;
    StreamController<AgentPermissionRequest> m_permissionRequests;
    StreamController<QString> m_terminalAttention;
    StreamController<std::vector<AgentSubagentStatus>> m_subagents;
    std::vector<Subscription> m_subscriptions;
};

// Replaces the engine's agent back-ends in `manager` by one router at the end of its registry:
// dormant back-ends are unregistered; with fewer than two others nothing more happens and the
// answer is null (a single back-end stays registered and is used directly); otherwise they are
// unregistered and routed by id (a later one with the same id replaces the earlier), the first
// active.
std::shared_ptr<AgentBackendRouter> installAgentRouter(PluginManager& manager);

} // namespace quorl
