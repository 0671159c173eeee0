#pragma once

// The one state object of the agent CLI back-end: the conversation, the turn and what the live
// CLI session was started with. The back-end owns it for its whole life; its parts read and
// write it on the back-end's engine thread.

#include "agent_model/agent_chat_message.h"
#include "agent_model/agent_snapshots.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorl {

// A menu or question waiting on the CLI's screen.
struct CliPendingPicker {
    QStringList options;
    int cursor = 0;
    QString question;
};

struct ProjectAgentState {
    // The CLI's session id of the conversation.
    std::optional<QString> sessionId;
    // The folder the CLI runs in; none: the process's current directory.
    std::optional<QString> projectPath;
    std::optional<QString> respondingModel;
    QString spawnedModel = QStringLiteral("default");
    bool modelSwitching = false;
    // The session id names a conversation the CLI knows: the next start resumes it.
    bool resumable = false;

    // MCP servers already logged in this turn.
    QSet<QString> announcedMcpServers;
    bool turnInProgress = false;
    // The transcript's last content line ended a reply.
    bool transcriptTurnEnded = true;
    // The turn was closed because the screen stayed idle: it may come back.
    bool endedByIdle = false;

    // The key of the editor context last sent to the live CLI.
    std::optional<QString> lastContextKey;
    std::optional<QString> spawnedMcpUrl;
    // The live CLI was started in a folder it did not trust, so it has no editor tools.
    bool spawnedUntrusted = false;
    QStringList trustedTools{QStringLiteral("mcp__quorl-editor__*"),
                             QStringLiteral("mcp__quorl-knowledge__*")};
    QStringList spawnedTrustedTools;

    QStringList slashCommands;
    AgentLimitsSnapshot limits;
    std::optional<QString> phase;
    AgentMessageList messages;

    std::optional<CliPendingPicker> pendingPicker;
    std::optional<QString> pendingPickerKey;
    std::optional<QString> pendingQuestionMessageId;
};

} // namespace quorl
