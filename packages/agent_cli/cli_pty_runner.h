#pragma once

// Builds the agent CLI's command line and environment and starts it in a pseudo-terminal of 400
// columns by 50 rows in the project folder.
//
// The environment is the editor's own, less what the CLI must not inherit: every variable whose
// name begins with "CLAUDE" in any letter case (but the CLI's configuration folder, so that the
// editor and the CLI read one folder), the API back-end's variables ("DEEPSEEK_...") and the
// editor's own secrets; plus CLAUDE_CODE_CHILD_SESSION (empty), the tool server's token in
// QUORL_MCP_TOKEN, and TERM and LANG where unset. The permission mode started with is one of
// the CLI's Shift+Tab cycle; another one starts "auto" with a warning, so the editor never
// starts the CLI with every permission bypassed.
//
// Holds no state; one per back-end, used on its engine's thread.

#include "agent_cli/cli_capabilities.h"
#include "base/result.h"

#include <QString>
#include <QStringList>

#include "agent_cli/cli_pty_session.h"

#include <memory>
#include <optional>

namespace quorl {

class CliPtySession;

struct CliSpawnOptions {
    // Tool names and patterns the CLI may use without asking.
    QStringList allowedTools;
    QString executable;
    CliCapabilities capabilities;
    // The project root; empty: this process's current folder.
    QString workingDirectory;
    QStringList additionalDirectories;
    std::optional<QString> model;
    QString permissionMode = QStringLiteral("auto");
    bool resume = false;
    QString sessionId;
    // The editor tool server's per-launch token, handed over as QUORL_MCP_TOKEN.
    QString mcpToken;
};

struct CliLaunch {
    QStringList arguments;
    // "NAME=value" entries: the CLI's whole environment.
    QStringList environment;
    // Set when the wanted permission mode was replaced by "auto".
    std::optional<QString> warning;
};

struct CliSpawned {
    std::unique_ptr<CliPtySession> session;
    // CliLaunch::warning, for the back-end's log.
    std::optional<QString> warning;
};

class CliPtyRunner {
public:
    static constexpr int rows = 50;
    static constexpr int columns = 400;

    // The value of QUORL_AGENT_DEBUG_FILE, read once.
    static const std::optional<QString>& agentDebugFile();

    // The command line and environment for `options` over the editor's environment.
    [[nodiscard]] static CliLaunch prepare(const CliSpawnOptions& options,
                                           const QStringList& editorEnvironment);
    // The argument list as one text for the log; arguments with a space or a double quote are
    // wrapped in single quotes.
    [[nodiscard]] static QString previewArgs(const QStringList& arguments);
    // The environment the CLI inherits from `editorEnvironment` (steps before the additions).
    [[nodiscard]] static QStringList inheritableEnvironment(const QStringList& editorEnvironment);

    // Starts the CLI. Fails with the terminal's error ("Failed to create PTY: ...").
    [[nodiscard]] Result<CliSpawned> spawn(const CliSpawnOptions& options) const;
};

// The permission modes the CLI cycles through with Shift+Tab, in order.
[[nodiscard]] const QStringList& cliPermissionModeCycle();

} // namespace quorl
