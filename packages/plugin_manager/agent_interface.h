#pragma once

// The contract of a chat agent back-end (the Claude Code, DeepSeek and local fleet back-ends, and
// the router in front of them). Everything else in the editor talks to "the agent" through it,
// finding it as the first AgentInterface plug-in of the engine (the router, in a window).
//
// The contract carries default behaviour: a back-end overrides only what it supports. The
// defaults are part of the contract: sessions, slash commands and sub-agents are empty, the only
// model is "default", the permission mode is "bypassPermissions", questions are not shown, a
// hand-off is refused, a working folder is adopted, optional streams never fire, providers are
// ignored. Members marked "= 0" have no default.
//
// Snapshots are values the caller may keep; later changes come on the streams. Operations that
// may fail answer Result<void>. A back-end lives on its engine's thread and is used there only.

#include "plugin_manager/plugin_interfaces.h"

#include "agent_model/agent_chat_message.h"
#include "agent_model/agent_log_entry.h"
#include "agent_model/agent_message_context.h"
#include "agent_model/agent_session.h"
#include "agent_model/agent_snapshots.h"
#include "agent_model/agent_types.h"

#include "async/stream.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

// The editor's content provider (open buffers and project files), made by the editor plug-in;
// the contract only hands it on.
class QuorlContentProvider;

// An agent's interactive terminal, offered by back-ends that drive a terminal program.
class TerminalSession {
public:
    virtual ~TerminalSession();
    // The raw terminal bytes.
    [[nodiscard]] virtual Stream<QByteArray> output() const = 0;
    // The person's keystrokes.
    virtual void write(const QByteArray& bytes) = 0;
    virtual void resize(int rows, int columns) = 0;
};

// Runs one editor tool for an in-process agent.
using ToolInvoker =
    std::function<Task<AgentToolInvocationResult>(QString toolName, Value arguments)>;
// The tools an in-process agent may call: maps with "name", "description", "inputSchema".
using ToolDefinitionsProvider = std::function<ValueList()>;
// The signed-in platform account's access token, or none.
using PlatformTokenProvider = std::function<Task<std::optional<QString>>()>;
// Where the editor's MCP service listens, or none while it has no address.
using McpConfigProvider = std::function<std::optional<EditorMcpServer>()>;

class AgentInterface : public PluginManagerInterface {
public:
    ~AgentInterface() override;

    // ---- Identity and lifecycle

    // "claude", "deepseek" or "local"; the router answers its active back-end's id.
    [[nodiscard]] virtual QString backendId() const = 0;
    // Must not be offered; the router's installation unregisters it.
    [[nodiscard]] virtual bool isDormant() const { return false; }
    // Starts what the back-end needs before a turn.
    [[nodiscard]] virtual Task<Result<void>> ensureRunning() = 0;
    // Stops processes and closes streams.
    [[nodiscard]] virtual Task<Result<void>> dispose() = 0;
    // The vendor's set-up documentation, linked from the chat's agent notice.
    [[nodiscard]] virtual std::optional<QString> setupDocsUrl() const = 0;

    // ---- Providers the editor hands over

    virtual void setToolInvoker(ToolInvoker) {}
    virtual void setToolDefinitionsProvider(ToolDefinitionsProvider) {}
    virtual void setPlatformTokenProvider(PlatformTokenProvider) {}
    virtual void setContentProvider(std::shared_ptr<QuorlContentProvider>) {}
    virtual void setMcpConfigProvider(McpConfigProvider) {}
    // The window's current project folder; the back-end follows it.
    virtual void setProjectPathStream(Stream<std::optional<QString>>) {}
    // The folder a project is being discovered in from the home screen.
    virtual void setDiscoveryWorkingDir(std::optional<QString>) {}

    // ---- Turns

    [[nodiscard]] virtual Task<Result<void>>
    sendMessage(QString text, std::optional<AgentMessageContext> context = std::nullopt) = 0;
    // A prompt the transcript does not show as the person's; a non-empty note is added to the
    // transcript as a system message.
    [[nodiscard]] virtual Task<Result<void>> sendSystemTurn(QString prompt, QString note) = 0;
    [[nodiscard]] virtual Task<Result<void>> cancelMessage() = 0;
    [[nodiscard]] virtual Task<Result<void>> sendSlashCommand(QString command);
    [[nodiscard]] virtual Task<AgentAnalysisResult> analyzeCurrentFile();
    // Adds an info-level entry with `tag` and `text` to the log.
    virtual void logUiAction(const QString& tag, const QString& text) = 0;

    // ---- Conversation state

    [[nodiscard]] virtual AgentMessageList messages() const = 0;
    [[nodiscard]] virtual Stream<AgentMessageList> messagesStream() const = 0;
    // What the agent is doing now; none when idle.
    [[nodiscard]] virtual std::optional<QString> currentPhase() const = 0;
    [[nodiscard]] virtual Stream<std::optional<QString>> currentPhaseStream() const = 0;
    [[nodiscard]] virtual AgentModelStatus modelStatus() const = 0;
    [[nodiscard]] virtual Stream<AgentModelStatus> modelStatusStream() const = 0;
    [[nodiscard]] virtual std::vector<AgentLogEntry> logHistory() const = 0;
    // One entry per event.
    [[nodiscard]] virtual Stream<AgentLogEntry> logStream() const = 0;
    [[nodiscard]] virtual std::vector<AgentChatSession> sessions() const { return {}; }
    [[nodiscard]] virtual Stream<std::vector<AgentChatSession>> sessionsStream() const;
    [[nodiscard]] virtual std::optional<AgentLimitsSnapshot> limitsSnapshot() const = 0;
    [[nodiscard]] virtual Stream<AgentLimitsSnapshot> limitsStream() const;
    [[nodiscard]] virtual std::optional<AgentBillingSnapshot> billingSnapshot() const = 0;
    [[nodiscard]] virtual Stream<AgentBillingSnapshot> billingStream() const;
    [[nodiscard]] virtual QStringList availableSlashCommands() const { return {}; }
    [[nodiscard]] virtual Stream<QStringList> availableSlashCommandsStream() const;
    [[nodiscard]] virtual QString permissionMode() const;
    virtual void setPermissionMode(QString) {}
    [[nodiscard]] virtual Stream<QString> permissionModeStream() const;
    [[nodiscard]] virtual std::vector<AgentSubagentStatus> subagents() const { return {}; }
    [[nodiscard]] virtual Stream<std::vector<AgentSubagentStatus>> subagentsStream() const;
    [[nodiscard]] virtual Stream<AgentPermissionRequest> permissionRequestStream() const;
    // Messages asking the person to look at the agent's terminal.
    [[nodiscard]] virtual Stream<QString> terminalAttentionStream() const;

    // ---- Models, modes and capabilities

    [[nodiscard]] virtual QStringList availableModels() const;
    [[nodiscard]] virtual QString selectedModel() const = 0;
    virtual void setSelectedModel(QString model) = 0;
    // The model that produced the last answer.
    [[nodiscard]] virtual std::optional<QString> respondingModel() const = 0;
    [[nodiscard]] virtual QStringList availablePermissionModes() const = 0;
    [[nodiscard]] virtual std::shared_ptr<TerminalSession> terminalSession() const = 0;
    // Turns are paid with platform credits.
    [[nodiscard]] virtual bool spendsPlatformCredits() const = 0;
    // The back-end discovers a new project inside the chat.
    [[nodiscard]] virtual bool usesInlineDiscovery() const = 0;
    [[nodiscard]] virtual bool canResumeHomeSession() const = 0;

    // ---- Questions, plans and approvals

    // True when the back-end placed an ask card.
    virtual bool showQuestion(std::vector<AskQuestion> questions);
    [[nodiscard]] virtual Task<Result<void>> answerQuestion(int index, QString answer);
    [[nodiscard]] virtual Task<Result<void>> answerQuestions(QStringList answers);
    [[nodiscard]] virtual Task<Result<void>> toggleQuestionTick(int index, QString option);
    // Sends the option as the next message (without context).
    [[nodiscard]] virtual Task<Result<void>> answerPickerOption(QString option);
    // Sends the options joined with ", " as the next message.
    [[nodiscard]] virtual Task<Result<void>> answerPickerMultiSelect(QStringList options);
    [[nodiscard]] virtual Task<Result<void>> answerPickerText(QString text) = 0;
    [[nodiscard]] virtual Task<Result<void>> approvePlan() = 0;
    [[nodiscard]] virtual Task<Result<void>> refinePlan(QString feedback) = 0;
    [[nodiscard]] virtual Task<Result<void>> approveToolAlways(QString toolName);
    virtual void approveToolForSession(const QString&) {}
    // decision: "allow", "deny" or "always".
    virtual void respondToPermission(const QString&, const QString&) {}
    // Asks the person whether the agent may run `toolName` with `input` (the tool invoker asks
    // before "run_shell"); answers "allow" or "deny". A back-end that asks publishes an
    // AgentPermissionRequest and waits for respondToPermission; the default denies.
    [[nodiscard]] virtual Task<QString> requestToolApproval(QString toolName, Value input);

    // ---- Project consent and hand-off

    // Adds an agent message carrying the consent card; true.
    virtual bool showProjectConsent(AgentProjectConsent consent) = 0;
    // Gives the last message whose card has `consentId` the decision "approved" or "declined".
    virtual void lockProjectConsent(const QString& consentId, bool approved) = 0;
    // True when the current home conversation is carried into `targetFolder`.
    [[nodiscard]] virtual Task<bool> beginProjectHandoff(QString targetFolder);
    // True when the back-end now works in `folder`.
    [[nodiscard]] virtual Task<bool> adoptWorkingDir(QString folder);
    // Writes what the back-end needs into the folder before the first turn.
    [[nodiscard]] virtual Task<Result<void>> prepareWorkspace(QString projectFolder);
    [[nodiscard]] virtual Task<Result<void>> resumeHomeSession(QString projectFolder);

    // ---- Sessions

    [[nodiscard]] virtual std::optional<QString> activeSessionId() const = 0;
    [[nodiscard]] virtual Task<Result<void>> newSession() = 0;
    [[nodiscard]] virtual Task<Result<void>> switchSession(QString sessionId) = 0;
    [[nodiscard]] virtual Task<Result<void>> archiveSession(QString sessionId);
    [[nodiscard]] virtual Task<Result<void>> unarchiveSession(QString sessionId);
    [[nodiscard]] virtual Task<Result<void>> deleteSession(QString sessionId);
    [[nodiscard]] virtual Task<Result<void>> renameSession(QString sessionId, QString title);
};

} // namespace quorl
