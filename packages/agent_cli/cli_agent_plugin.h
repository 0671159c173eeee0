#pragma once

// The chat back-end over the person's own agent CLI ("claude"): it runs the CLI in a
// pseudo-terminal in the open project, types each prompt with the editor's context as a person
// would, and turns the transcript the CLI writes into the chat's messages. One live CLI process at
// a time; the next prompt goes to the same process, and a conversation the CLI knows is resumed
// when the process has to start again.
//
// Registered first among the agent back-ends. Lives on its engine's thread and is used there only;
// its streams deliver asynchronously. Everything the CLI process needs lives while the process
// does; the conversation and the project's session registry outlive it.

#include "agent_cli/cli_capabilities.h"
#include "agent_cli/cli_conversation.h"
#include "agent_cli/cli_pty_runner.h"
#include "agent_cli/cli_session_handoff.h"
#include "agent_cli/cli_session_registry.h"
#include "agent_cli/cli_startup_wait.h"
#include "agent_cli/project_agent_state.h"
#include "agent_cli/tui_prompt_submitter.h"

#include "agent_model/agent_approval_store.h"
#include "agent_model/ask_card_controller.h"
#include "async/lifetime.h"
#include "async/serial_turns.h"
#include "async/shared_outcome.h"
#include "engine/timer.h"
#include "plugin_manager/agent_interface.h"

#include <QSet>

#include <deque>
#include <memory>

namespace quorl {

class CliKeyTypist;
class CliPtySession;
class CliSidechannelTailer;
class CliSubagentWatcher;
class CliTuiTextStreamer;
class CliTerminalSession;

class CliAgentPlugin : public AgentInterface {
public:
    static constexpr std::size_t kLogHistoryLimit = 1000;

    struct Options {
        // The CLI to run; the resolver finds the person's own when absent.
        std::optional<QString> executable;
        // What the CLI can do; probed from it when absent.
        std::optional<CliCapabilities> capabilities;
        // The CLI's configuration folder (transcripts live under it); the CLI's own when absent.
        std::optional<QString> configFolder;
        // The editor executable the project's guidance names; this process when absent.
        std::optional<QString> editorExecutable;
        CliStartupTimings startupTimings;
        TuiPromptSubmitter::Timings submitTimings;
        // The person's always-approvals; "~/.quorl/agent/trusted-tools.json" when absent.
        std::optional<QString> approvalStorePath;
        // rename(2) of the handoff's file work; the system's when empty.
        SessionHandoff::RenameFunction handoffRename;
    };

    // A pattern the person approves: one printable line of at most this many characters.
    static constexpr qsizetype kApprovalPatternLimit = 200;
    // How long a handoff waits for the running turn before it moves the conversation over it.
    static constexpr Duration handoffTurnLimit = Duration::fromSeconds(600);

    CliAgentPlugin();
    explicit CliAgentPlugin(Options options);
    ~CliAgentPlugin() override;

    // Creates the back-end and registers it with the engine's plug-in manager.
    static void registerWith();

    // ---- Lifecycle
    [[nodiscard]] Task<Result<void>> initialize() override;
    [[nodiscard]] Task<Result<void>> ensureRunning() override;
    [[nodiscard]] Task<Result<void>> dispose() override;
    [[nodiscard]] QString backendId() const override { return QStringLiteral("claude"); }
    [[nodiscard]] std::optional<QString> setupDocsUrl() const override;
    void setMcpConfigProvider(McpConfigProvider provider) override;

    // ---- Turns
    [[nodiscard]] Task<Result<void>>
    sendMessage(QString text, std::optional<AgentMessageContext> context) override;
    [[nodiscard]] Task<Result<void>> sendSystemTurn(QString prompt, QString note) override;
    [[nodiscard]] Task<Result<void>> cancelMessage() override;
    void logUiAction(const QString& tag, const QString& text) override;

    // ---- State
    [[nodiscard]] AgentMessageList messages() const override { return m_state.messages; }
    [[nodiscard]] Stream<AgentMessageList> messagesStream() const override;
    [[nodiscard]] std::optional<QString> currentPhase() const override { return m_state.phase; }
    [[nodiscard]] Stream<std::optional<QString>> currentPhaseStream() const override;
    [[nodiscard]] AgentModelStatus modelStatus() const override { return m_status; }
    [[nodiscard]] Stream<AgentModelStatus> modelStatusStream() const override;
    [[nodiscard]] std::vector<AgentLogEntry> logHistory() const override;
    [[nodiscard]] Stream<AgentLogEntry> logStream() const override;
    [[nodiscard]] std::vector<AgentChatSession> sessions() const override { return m_sessions; }
    [[nodiscard]] Stream<std::vector<AgentChatSession>> sessionsStream() const override;
    [[nodiscard]] std::optional<AgentLimitsSnapshot> limitsSnapshot() const override;
    [[nodiscard]] Stream<AgentLimitsSnapshot> limitsStream() const override;
    [[nodiscard]] std::optional<AgentBillingSnapshot> billingSnapshot() const override;
    [[nodiscard]] QStringList availableSlashCommands() const override;
    [[nodiscard]] Stream<QStringList> availableSlashCommandsStream() const override;
    [[nodiscard]] std::vector<AgentSubagentStatus> subagents() const override;
    [[nodiscard]] Stream<std::vector<AgentSubagentStatus>> subagentsStream() const override;
    [[nodiscard]] Stream<QString> terminalAttentionStream() const override;
    [[nodiscard]] QStringList availableModels() const override;
    [[nodiscard]] QString selectedModel() const override { return m_selectedModel; }
    // Only a model of availableModels; applied to the running CLI when it is idle.
    void setSelectedModel(QString model) override;
    [[nodiscard]] std::optional<QString> respondingModel() const override;
    [[nodiscard]] QStringList availablePermissionModes() const override;
    [[nodiscard]] QString permissionMode() const override { return m_permissionMode; }
    // Only a mode of the CLI's Shift+Tab cycle; a running CLI gets the presses, the stored mode
    // then follows its footer.
    void setPermissionMode(QString mode) override;
    [[nodiscard]] Stream<QString> permissionModeStream() const override;
    [[nodiscard]] Task<Result<void>> sendSlashCommand(QString command) override;
    [[nodiscard]] std::shared_ptr<TerminalSession> terminalSession() const override;
    [[nodiscard]] bool spendsPlatformCredits() const override { return false; }
    [[nodiscard]] bool usesInlineDiscovery() const override { return false; }
    [[nodiscard]] bool canResumeHomeSession() const override { return false; }

    // ---- Cards
    bool showQuestion(std::vector<AskQuestion> questions) override;
    [[nodiscard]] Task<Result<void>> answerQuestion(int step, QString answer) override;
    [[nodiscard]] Task<Result<void>> answerQuestions(QStringList answers) override;
    [[nodiscard]] Task<Result<void>> toggleQuestionTick(int step, QString option) override;
    [[nodiscard]] Task<Result<void>> answerPickerOption(QString option) override;
    [[nodiscard]] Task<Result<void>> answerPickerMultiSelect(QStringList options) override;
    [[nodiscard]] Task<Result<void>> answerPickerText(QString text) override;
    [[nodiscard]] Task<Result<void>> approvePlan() override;
    [[nodiscard]] Task<Result<void>> refinePlan(QString feedback) override;
    void approveToolForSession(const QString& tool) override;
    [[nodiscard]] Task<Result<void>> approveToolAlways(QString tool) override;
    bool showProjectConsent(AgentProjectConsent consent) override;
    void lockProjectConsent(const QString& consentId, bool approved) override;

    // ---- Sessions
    [[nodiscard]] std::optional<QString> activeSessionId() const override;
    [[nodiscard]] Task<Result<void>> newSession() override;
    [[nodiscard]] Task<Result<void>> switchSession(QString sessionId) override;
    [[nodiscard]] Task<Result<void>> archiveSession(QString sessionId) override;
    [[nodiscard]] Task<Result<void>> unarchiveSession(QString sessionId) override;
    [[nodiscard]] Task<Result<void>> deleteSession(QString sessionId) override;
    [[nodiscard]] Task<Result<void>> renameSession(QString sessionId, QString title) override;

    // ---- The open project
    // Each path that differs from the last one asked for is followed, one change after another.
    void setProjectPathStream(Stream<std::optional<QString>> paths) override;
    // True once the back-end works in `folder`; false after 5 s without.
    [[nodiscard]] Task<bool> adoptWorkingDir(QString folder) override;
    [[nodiscard]] Task<Result<void>> prepareWorkspace(QString projectFolder) override;
    [[nodiscard]] Task<Result<void>> resumeHomeSession(QString projectFolder) override;
    // Arms the carrying of this home conversation into `target`, answered when it ends.
    [[nodiscard]] Task<bool> beginProjectHandoff(QString target) override;
    // Deletes the CLI transcript folders of home conversations' scratch folders.
    [[nodiscard]] Task<> sweepScratchTranscripts(QStringList folders);
    // The form project paths are compared in: links resolved, no trailing "/".
    [[nodiscard]] static std::optional<QString> comparablePath(const std::optional<QString>& path);

    // ---- For the project following and for tests
    [[nodiscard]] const ProjectAgentState& state() const { return m_state; }
    [[nodiscard]] const SessionRegistry& registry() const { return m_registry; }
    // Where the CLI runs; none: this process's folder. Kills nothing by itself.
    void setProjectPathForTests(std::optional<QString> path, SessionRegistry registry);
    [[nodiscard]] std::optional<int> livePid() const;
    // The extra folder the CLI may read: the topmost repository or workspace root above the
    // folder, within 12 levels; empty when the folder is that root itself or there is none.
    [[nodiscard]] static QStringList collectAllowedDirs(const QString& folder);
    [[nodiscard]] Task<> killSession();

private:
    friend class CliTerminalSession;

    Task<Result<void>> send(QString text, std::optional<AgentMessageContext> context, QString note,
                            bool showUser);
    Task<Result<void>> spawnAndWait();
    Task<Result<void>> spawnSession(std::optional<EditorMcpServer> server);
    // Refuses a send the held terminal cannot take; true when the send stops.
    bool refusedWhileHeld(bool showUser);
    void holdForUnknownScreen(const QString& screen);
    void holdForSignIn();
    void abortTurn(bool questionWaiting);
    void onSessionExited(const CliPtySession* session, int code);
    void logRawOutput(const QByteArray& chunk);

    // Questions, pickers and the plan menu.
    AskCardController& askCards();
    Task<Result<void>> deliverAnswer(QString text);
    Task<> flushQueuedAnswer();
    // Records the answer on the open ask card's first step; false when no card is open.
    Task<std::optional<Result<void>>> answerOpenQuestion(QString answer);
    void clearPendingPicker();
    void forgetOwnRedraws();
    bool menuStillShown(const CliPendingPicker& answered) const;
    Task<> commitWhenAnswered(QString answer, CliPendingPicker answered);
    Task<> answerPlanMenu(QString label);
    std::unique_ptr<CliKeyTypist> typistForLiveSession();

    // Models, modes, approvals.
    void applyModelChoice();
    Task<> switchLiveModel(QString model);
    Task<> restoreUserModel(QString settingsPath, std::optional<QString> model);
    void followScreenPermissionMode(const QString& mode);
    Task<> pressShiftTabs(int count);
    Task<> loadPersistedTrustedTools();

    // The handoff.
    Task<> completeHandoff(QString target);
    Task<> awaitTurnEnd();
    void disarmHandoff(bool answer);
    // A project change that the armed handoff takes, or that cancels it; true: the change stops.
    bool handoffTakesProjectChange(const std::optional<QString>& path);
    void retuneSubagentWatcher();
    Task<> finishSubagent(QString agentId, bool failed);
    Task<> updateRegistryAtTurnEnd();
    Task<> updateRegistryTitle(QString title);
    Task<Result<void>> saveRegistry(SessionRegistry registry);
    void emitSessions();
    // After the running or active conversation was archived or deleted: the newest one left,
    // or a fresh one.
    Task<> continueAfterLosing();
    Task<> followProjectPath(std::optional<QString> path);
    Task<> onProjectPathChanged(std::optional<QString> path);
    QString workingFolder() const;
    std::optional<EditorMcpServer> mcpServer() const;

    void log(AgentLogLevel level, const QString& tag, const QString& text);
    void setStatus(AgentModelStatus status);
    void setPhase(std::optional<QString> phase) { m_conversation.setPhase(std::move(phase)); }
    void requestTerminal(const QString& reason);

    Options m_options;
    CliPtyRunner m_runner;
    CliCapabilityProbe m_probe;
    McpConfigProvider m_mcpConfigProvider;
    QString m_selectedModel = QStringLiteral("default");
    QString m_permissionMode = QStringLiteral("auto");
    std::optional<QString> m_cliPath;
    CliCapabilities m_capabilities;
    AgentModelStatus m_status = AgentModelStatus::notLoaded;
    std::deque<AgentLogEntry> m_logHistory;
    SessionRegistry m_registry;
    std::vector<AgentChatSession> m_sessions;
    bool m_switchingSession = false;
    Subscription m_projectPaths;
    // Changes of the project run one after another, in the order asked.
    SerialTurns m_projectChanges;
    // The last folder asked for (none: the home screen); absent before the first request.
    std::optional<std::optional<QString>> m_requestedProjectPath;

    ProjectAgentState m_state;
    CliConversation m_conversation;

    // What lives as long as the CLI process.
    // Shared with the waits on it, so that an exit during a wait never frees it under them.
    std::shared_ptr<CliPtySession> m_pty;
    std::unique_ptr<CliSidechannelTailer> m_tailer;
    std::unique_ptr<CliTuiTextStreamer> m_reader;
    Subscription m_tailing;
    Subscription m_reading;
    Subscription m_output;
    Timer m_desyncTimer;
    // Follows the session id, not the process.
    std::unique_ptr<CliSubagentWatcher> m_watcher;
    Subscription m_watching;
    std::optional<QString> m_subagentDir;
    std::shared_ptr<CliTerminalSession> m_terminal;

    StreamController<AgentMessageList> m_messagesStream;
    StreamController<std::optional<QString>> m_phaseStream;
    StreamController<AgentModelStatus> m_statusStream;
    StreamController<AgentLogEntry> m_logStream;
    StreamController<std::vector<AgentChatSession>> m_sessionsStream;
    StreamController<AgentLimitsSnapshot> m_limitsStream;
    StreamController<QStringList> m_slashCommandsStream;
    StreamController<std::vector<AgentSubagentStatus>> m_subagentsStream;
    StreamController<QString> m_terminalRequests;
    StreamController<QByteArray> m_terminalOutput;
    StreamController<QString> m_permissionModeStream;

    std::unique_ptr<AskCardController> m_askCards;
    std::optional<QString> m_queuedAnswer;
    AgentApprovalStore m_approvals;
    // Projects whose own allowed-tools file was already reported as ignored.
    QSet<QString> m_trustFileNoted;

    std::optional<QString> m_handoffTarget;
    std::optional<QString> m_handoffSource;
    std::optional<SharedOutcome<bool>> m_handoffWaiter;
    bool m_handoffRunning = false;
    // Completed when the running turn ends, is cancelled or aborted, or the CLI is killed.
    std::optional<SharedOutcome<bool>> m_turnWaiter;

    LifetimeToken m_lifetime;
};

} // namespace quorl
