#pragma once

// The agent back-end "deepseek": the chat runs in process over the chat-completions service,
// through the platform's proxy or with the person's own key (ApiConfigStore). Every prompt is one
// turn of ApiAgentLoop; its events become the chat's messages (a thinking block, tool blocks and
// a text block per reply), usage becomes the limits snapshot, proxy credit reports the billing
// snapshot. The model's tool calls run through the tool invoker the editor hands over; the
// back-end's own tool "quorl_look" asks the model about a picture. A tool call that needs the
// person's consent (the invoker asks through requestToolApproval) publishes a permission
// request, marks its block `needsApproval` and waits, untimed, for respondToPermission.
//
// One per window, on its engine's thread; its tasks share state that outlives the object (a
// disposed back-end's late continuations change nothing). One turn runs at a time.
//
// Every conversation opens with a system prompt built from the project's skills and vocabulary,
// and is kept as a session file in the working folder (session_log.h), written as the turn ends.
// The back-end follows the open project: a change reopens that project's last conversation, or,
// during the home hand-over, carries the running one into the new project. A project change
// during a turn waits until the turn has ended.

#include "agent_api/api_chat_client.h"
#include "agent_api/api_config_store.h"
#include "agent_api/project_vocabulary.h"
#include "agent_api/session_log.h"
#include "agent_api/skill_docs.h"

#include "agent_model/agent_approval_store.h"
#include "plugin_manager/agent_interface.h"

#include <memory>

namespace quorl {

class ApiAgentPlugin final : public AgentInterface {
public:
    struct Options {
        ApiConfigStore configStore;
        AgentApprovalStore approvals;
        // The client's time limits (tests shorten them) and network access.
        ApiChatClient::Options client;
        Duration toolTimeout = Duration::fromSeconds(60);
        // Default: defaultSkillsLoader and defaultVocabularyLoader.
        SkillsLoader skillsLoader;
        VocabularyLoader vocabularyLoader;
        // Where sessions live while no working folder is known; default the user's home.
        std::optional<QString> homeFolder;
        SessionFileMover fileMover = defaultSessionFileMover();
    };

    ApiAgentPlugin();
    explicit ApiAgentPlugin(Options options);
    ~ApiAgentPlugin() override;

    // Creates one and registers it with the current engine's plug-in manager.
    static void registerWith();

    // The stale-token aware provider the client uses; the contract's provider is adapted to it.
    void setApiTokenProvider(ApiTokenProvider provider);

    // ---- The contract
    QString backendId() const override { return QStringLiteral("deepseek"); }
    Task<Result<void>> initialize() override;
    Task<Result<void>> ensureRunning() override;
    Task<Result<void>> dispose() override;
    std::optional<QString> setupDocsUrl() const override;

    void setToolInvoker(ToolInvoker invoker) override;
    void setToolDefinitionsProvider(ToolDefinitionsProvider provider) override;
    void setPlatformTokenProvider(PlatformTokenProvider provider) override;
    void setProjectPathStream(Stream<std::optional<QString>> paths) override;
    void setDiscoveryWorkingDir(std::optional<QString> folder) override;

    Task<Result<void>> sendMessage(QString text,
                                   std::optional<AgentMessageContext> context) override;
    Task<Result<void>> sendSystemTurn(QString prompt, QString note) override;
    Task<Result<void>> cancelMessage() override;
    void logUiAction(const QString& tag, const QString& text) override;

    AgentMessageList messages() const override;
    Stream<AgentMessageList> messagesStream() const override;
    std::optional<QString> currentPhase() const override;
    Stream<std::optional<QString>> currentPhaseStream() const override;
    AgentModelStatus modelStatus() const override;
    Stream<AgentModelStatus> modelStatusStream() const override;
    std::vector<AgentLogEntry> logHistory() const override;
    Stream<AgentLogEntry> logStream() const override;
    std::optional<AgentLimitsSnapshot> limitsSnapshot() const override;
    Stream<AgentLimitsSnapshot> limitsStream() const override;
    std::optional<AgentBillingSnapshot> billingSnapshot() const override;
    Stream<AgentBillingSnapshot> billingStream() const override;
    Stream<AgentPermissionRequest> permissionRequestStream() const override;

    QStringList availableModels() const override;
    QString selectedModel() const override;
    void setSelectedModel(QString model) override;
    std::optional<QString> respondingModel() const override;
    QStringList availablePermissionModes() const override { return {}; }
    std::shared_ptr<TerminalSession> terminalSession() const override { return nullptr; }
    bool spendsPlatformCredits() const override;
    bool usesInlineDiscovery() const override { return true; }
    bool canResumeHomeSession() const override { return true; }

    bool showQuestion(std::vector<AskQuestion> questions) override;
    Task<Result<void>> answerQuestion(int index, QString answer) override;
    Task<Result<void>> answerQuestions(QStringList answers) override;
    Task<Result<void>> toggleQuestionTick(int index, QString option) override;
    Task<Result<void>> answerPickerOption(QString option) override;
    Task<Result<void>> answerPickerMultiSelect(QStringList options) override;
    Task<Result<void>> answerPickerText(QString text) override;
    Task<Result<void>> approvePlan() override;
    Task<Result<void>> refinePlan(QString feedback) override;
    void respondToPermission(const QString& requestId, const QString& decision) override;
    Task<QString> requestToolApproval(QString toolName, Value input) override;

    bool showProjectConsent(AgentProjectConsent consent) override;
    void lockProjectConsent(const QString& consentId, bool approved) override;

    Task<bool> beginProjectHandoff(QString targetFolder) override;
    Task<Result<void>> resumeHomeSession(QString folder) override;

    std::vector<AgentChatSession> sessions() const override;
    Stream<std::vector<AgentChatSession>> sessionsStream() const override;
    std::optional<QString> activeSessionId() const override;
    Task<Result<void>> newSession() override;
    Task<Result<void>> switchSession(QString sessionId) override;
    Task<Result<void>> deleteSession(QString sessionId) override;
    Task<Result<void>> renameSession(QString sessionId, QString title) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorl
