/*
 * Turns spawn options into the CLI's arguments and environment, then starts it in a
 * pseudo-terminal and wraps the process in a session. prepare does the deciding and starts
 * nothing, so its result can be inspected alone; spawn feeds it the editor's real environment. The
 * inherited variables are filtered first and the launch's own values added after, an order that
 * keeps the filter from removing them. A permission mode outside the cycle does not stop the
 * launch but yields a warning that travels with the session.
 */
#include "agent_cli/cli_pty_runner.h"

#include "agent_cli/cli_pty_session.h"
#include "pty/child_start.h"
#include "pty/pty_process.h"

namespace quorl {

namespace {

// Cuts at the first "=", so "A=b=c" gives "A"; an entry without one is returned whole.
QString nameOf(const QString& entry)
{
    return entry.section(QLatin1Char('='), 0, 0);
}

bool isWithheld(const QString& name)
{
    const QString upper = name.toUpper();
    // Must come before the prefix test, which would otherwise withhold this variable as well.
    // Comparing in upper case makes the filter ignore case.
    if (upper == QLatin1String("CLAUDE_CONFIG_DIR"))
        return false;
    if (upper.startsWith(QLatin1String("CLAUDE")) || upper.startsWith(QLatin1String("DEEPSEEK_")))
        return true;
    // The editor's own secrets: the tool server's token is set anew for each launch.
    return upper == QLatin1String("QUORL_MCP_TOKEN");
}

bool hasVariable(const QStringList& environment, QLatin1StringView name)
{
    // The name is compared with its case, and a variable set to an empty value counts as present,
    // so the defaults in prepare do not override it.
    for (const QString& entry : environment) {
        if (nameOf(entry) == name)
            return true;
    }
    return false;
}

} // namespace

const QStringList& cliPermissionModeCycle()
{
    static const QStringList cycle{QStringLiteral("auto"), QStringLiteral("manual"),
                                   QStringLiteral("acceptEdits"), QStringLiteral("plan")};
    return cycle;
}

const std::optional<QString>& CliPtyRunner::agentDebugFile()
{
    // Read once, on first use; later changes to the variable have no effect while the editor runs.
    // A variable that is set but empty still counts as set.
    static const std::optional<QString> file = []() -> std::optional<QString> {
        if (!qEnvironmentVariableIsSet("QUORL_AGENT_DEBUG_FILE"))
            return std::nullopt;
        return qEnvironmentVariable("QUORL_AGENT_DEBUG_FILE");
    }();
    return file;
}

QStringList CliPtyRunner::inheritableEnvironment(const QStringList& editorEnvironment)
{
    QStringList environment;
    for (const QString& entry : editorEnvironment) {
        if (!isWithheld(nameOf(entry)))
            environment << entry;
    }
    // Added after the loop because its name starts with a withheld prefix; an inherited value has
    // been dropped by then, so this empty one is the only entry.
    environment << QStringLiteral("CLAUDE_CODE_CHILD_SESSION=");
    return environment;
}

CliLaunch CliPtyRunner::prepare(const CliSpawnOptions& options,
                                const QStringList& editorEnvironment)
{
    CliLaunch launch;
    QStringList& args = launch.arguments;
    if (const std::optional<QString>& debugFile = agentDebugFile())
        args << QStringLiteral("--debug-file") << *debugFile;
    // Either flag is followed by the same session id: one continues that conversation, the other
    // starts a new one under an id the caller chose.
    if (options.resume)
        args << options.capabilities.resumeFlag << options.sessionId;
    else
        args << QStringLiteral("--session-id") << options.sessionId;
    // For an absent, empty or "default" model no flag is passed, which leaves the choice to the
    // CLI.
    if (options.model && !options.model->isEmpty() && *options.model != QLatin1String("default"))
        args << QStringLiteral("--model") << *options.model;
    QString mode = options.permissionMode;
    // The same list drives the Shift+Tab steps, so a session always starts in a mode from which
    // the others can be reached.
    if (!cliPermissionModeCycle().contains(mode)) {
        launch.warning = QStringLiteral("Permission mode \"") + mode +
                         QStringLiteral("\" cannot be started from the editor; starting \"auto\"");
        mode = QStringLiteral("auto");
    }
    args << QStringLiteral("--permission-mode") << mode;
    args << QStringLiteral("--disallowedTools") << QStringLiteral("AskUserQuestion");
    if (options.capabilities.supportsSettingSources)
        args << QStringLiteral("--setting-sources") << QStringLiteral("user,project,local");
    // The list is appended entry by entry, so one flag is followed by several separate arguments.
    // An empty list must skip the flag too, or it would stand there without a value.
    if (options.capabilities.supportsAdditionalDirectories &&
        !options.additionalDirectories.isEmpty())
        args << QStringLiteral("--add-dir") << options.additionalDirectories;
    if (options.capabilities.supportsAllowedTools && !options.allowedTools.isEmpty())
        args << QStringLiteral("--allowedTools") << options.allowedTools;

    launch.environment = inheritableEnvironment(editorEnvironment);
    // Any inherited token was filtered out above, so the child sees exactly one, the one for this
    // launch.
    launch.environment << QStringLiteral("QUORL_MCP_TOKEN=") + options.mcpToken;
    if (!hasVariable(launch.environment, QLatin1StringView("TERM")))
        launch.environment << QStringLiteral("TERM=xterm-256color");
    if (!hasVariable(launch.environment, QLatin1StringView("LANG")))
        launch.environment << QStringLiteral("LANG=en_US.UTF-8");
    return launch;
}

// For display, not for a shell: arguments with a space or a double quote get single quotes, but
// single quotes inside them are not escaped.
QString CliPtyRunner::previewArgs(const QStringList& arguments)
{
    QStringList shown;
    for (const QString& argument : arguments) {
        if (argument.contains(QLatin1Char(' ')) || argument.contains(QLatin1Char('"')))
            shown << QLatin1Char('\'') + argument + QLatin1Char('\'');
        else
            shown << argument;
    }
    return shown.join(QLatin1Char(' '));
}

Result<CliSpawned> CliPtyRunner::spawn(const CliSpawnOptions& options) const
{
    const CliLaunch launch = prepare(options, child_start::currentEnvironment());
    PtyStartOptions start;
    start.program = options.executable;
    start.arguments = launch.arguments;
    start.workingDirectory = options.workingDirectory;
    start.environment = launch.environment;
    start.rows = rows;
    start.columns = columns;
    Result<std::unique_ptr<PtyProcess>> process = PtyProcess::start(start);
    if (!process)
        return tl::unexpected(process.error());
    // The session takes over ownership of the process here; on a failed start the function has
    // already returned the error and no session exists.
    return CliSpawned{std::make_unique<CliPtySession>(std::move(*process)), launch.warning};
}

} // namespace quorl
