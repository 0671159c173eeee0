/*
 * Supplies the answers for agent features that a back-end may leave out. Actions succeed without
 * doing anything, streams come from silentStream(), and questions or approvals get a fixed reply,
 * so a back-end overrides only what it supports. The router overrides these methods itself and
 * forwards them, so a default is reached through whichever back-end is active.
 */
#include "plugin_manager/agent_interface.h"

#include "plugin_manager/silent_stream.h"

namespace quorl {

namespace {

// Finishes with success without awaiting anything. Callers cannot tell a feature that was skipped
// from one that worked.
Task<Result<void>> done()
{
    co_return Result<void>();
}

} // namespace

TerminalSession::~TerminalSession() = default;
AgentInterface::~AgentInterface() = default;

Task<Result<void>> AgentInterface::sendSlashCommand(QString)
{
    return done();
}

Task<AgentAnalysisResult> AgentInterface::analyzeCurrentFile()
{
    co_return AgentAnalysisResult{};
}

Stream<std::vector<AgentChatSession>> AgentInterface::sessionsStream() const
{
    return silentStream<std::vector<AgentChatSession>>();
}

Stream<AgentLimitsSnapshot> AgentInterface::limitsStream() const
{
    return silentStream<AgentLimitsSnapshot>();
}

Stream<AgentBillingSnapshot> AgentInterface::billingStream() const
{
    return silentStream<AgentBillingSnapshot>();
}

Stream<QStringList> AgentInterface::availableSlashCommandsStream() const
{
    return silentStream<QStringList>();
}

// Fixed answer for a back-end without selectable modes, matched by a permissionModeStream() that
// comes from silentStream().
QString AgentInterface::permissionMode() const
{
    return QStringLiteral("bypassPermissions");
}

Stream<QString> AgentInterface::permissionModeStream() const
{
    return silentStream<QString>();
}

Stream<std::vector<AgentSubagentStatus>> AgentInterface::subagentsStream() const
{
    return silentStream<std::vector<AgentSubagentStatus>>();
}

Stream<AgentPermissionRequest> AgentInterface::permissionRequestStream() const
{
    return silentStream<AgentPermissionRequest>();
}

Stream<QString> AgentInterface::terminalAttentionStream() const
{
    return silentStream<QString>();
}

QStringList AgentInterface::availableModels() const
{
    return {QStringLiteral("default")};
}

bool AgentInterface::showQuestion(std::vector<AskQuestion>)
{
    return false;
}

Task<Result<void>> AgentInterface::answerQuestion(int, QString)
{
    return done();
}

Task<Result<void>> AgentInterface::answerQuestions(QStringList)
{
    return done();
}

Task<Result<void>> AgentInterface::toggleQuestionTick(int, QString)
{
    return done();
}

// Without a picker of its own, a back-end receives the choice as an ordinary chat message through
// its sendMessage().
Task<Result<void>> AgentInterface::answerPickerOption(QString option)
{
    return sendMessage(std::move(option));
}

// The choices become one message: "red" and "blue" are sent as "red, blue". An empty list still
// sends a message, with empty text.
Task<Result<void>> AgentInterface::answerPickerMultiSelect(QStringList options)
{
    return sendMessage(options.join(QStringLiteral(", ")));
}

// Refuses by default, so a back-end that does not handle approvals never grants a tool through
// this call.
Task<QString> AgentInterface::requestToolApproval(QString, Value)
{
    co_return QStringLiteral("deny");
}

Task<Result<void>> AgentInterface::approveToolAlways(QString)
{
    return done();
}

Task<bool> AgentInterface::beginProjectHandoff(QString)
{
    co_return false;
}

// Answers true although nothing is done, whereas beginProjectHandoff() answers false by default;
// the two defaults are not interchangeable.
Task<bool> AgentInterface::adoptWorkingDir(QString)
{
    co_return true;
}

Task<Result<void>> AgentInterface::prepareWorkspace(QString)
{
    return done();
}

Task<Result<void>> AgentInterface::resumeHomeSession(QString)
{
    return done();
}

Task<Result<void>> AgentInterface::archiveSession(QString)
{
    return done();
}

Task<Result<void>> AgentInterface::unarchiveSession(QString)
{
    return done();
}

Task<Result<void>> AgentInterface::deleteSession(QString)
{
    return done();
}

Task<Result<void>> AgentInterface::renameSession(QString, QString)
{
    return done();
}

} // namespace quorl
