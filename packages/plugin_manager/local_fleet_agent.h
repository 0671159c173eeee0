#pragma once

// The agent back-end "local": turns go to a fleet server on the loopback interface (found or
// started by FleetServerLink), whose event stream becomes the chat. The server's tool calls run
// through the editor's tool invoker and their results go back; "ask_user" becomes a
// clarification card and "submit_plan" a plan card that, once approved, creates a project through
// the editor tool "quorl_create_project".
//
// The back-end is dormant: it registers, answers isDormant, and the router's installation
// unregisters it, so in this system it never runs a turn. It works as described when used
// directly (the tests do).
//
// One per engine, on its thread; its tasks share state that outlives the back-end object (a
// disposed back-end's late continuations change nothing). Publishes the messages of the
// displayed session, the phase, the model status and the log (the history keeps the newest
// kMaxLogHistory entries).

#include "plugin_manager/agent_interface.h"

#include <QProcessEnvironment>

#include <memory>

namespace quorl {

class QuorlLocalAgentPlugin final : public AgentInterface {
public:
    static constexpr std::size_t kMaxLogHistory = 2000;

    struct Options {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        qint64 editorPid = 0;
    };

    QuorlLocalAgentPlugin();
    explicit QuorlLocalAgentPlugin(Options options);
    ~QuorlLocalAgentPlugin() override;

    // Creates one and registers it with the current engine's plug-in manager.
    static void registerWith();

    // ---- The contract
    QString backendId() const override { return QStringLiteral("local"); }
    bool isDormant() const override { return true; }
    Task<Result<void>> initialize() override;
    Task<Result<void>> ensureRunning() override;
    Task<Result<void>> dispose() override;
    std::optional<QString> setupDocsUrl() const override { return std::nullopt; }

    void setToolInvoker(ToolInvoker invoker) override;
    void setContentProvider(std::shared_ptr<QuorlContentProvider> provider) override;
    void setProjectPathStream(Stream<std::optional<QString>> paths) override;
    void setDiscoveryWorkingDir(std::optional<QString> folder) override;

    Task<Result<void>> sendMessage(QString text,
                                   std::optional<AgentMessageContext> context) override;
    Task<Result<void>> sendSystemTurn(QString prompt, QString note) override;
    Task<Result<void>> cancelMessage() override;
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
    std::optional<AgentLimitsSnapshot> limitsSnapshot() const override { return std::nullopt; }
    std::optional<AgentBillingSnapshot> billingSnapshot() const override { return std::nullopt; }

    QString selectedModel() const override { return QStringLiteral("default"); }
    void setSelectedModel(QString) override {}
    std::optional<QString> respondingModel() const override { return std::nullopt; }
    QStringList availablePermissionModes() const override { return {}; }
    std::shared_ptr<TerminalSession> terminalSession() const override { return nullptr; }
    bool spendsPlatformCredits() const override { return false; }
    bool usesInlineDiscovery() const override { return true; }
    bool canResumeHomeSession() const override { return false; }

    bool showQuestion(std::vector<AskQuestion>) override { return false; }
    Task<Result<void>> answerPickerOption(QString option) override;
    Task<Result<void>> answerPickerMultiSelect(QStringList options) override;
    Task<Result<void>> answerPickerText(QString text) override;
    Task<Result<void>> approvePlan() override;
    Task<Result<void>> refinePlan(QString feedback) override;

    bool showProjectConsent(AgentProjectConsent consent) override;
    void lockProjectConsent(const QString& consentId, bool approved) override;

    std::optional<QString> activeSessionId() const override;
    Task<Result<void>> newSession() override;
    Task<Result<void>> switchSession(QString sessionId) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorl
