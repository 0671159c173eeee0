/*
 * Finds the agent's command-line program by trying a fixed order of candidates and keeping the
 * first that passes a check, by default a short run with --version. Both the environment lookup
 * and the check come from the options, and the constructor fills in whichever is left empty.
 * resolve() remembers the answer, including "nothing found", so a program installed later is not
 * noticed by the same resolver.
 */
#include "agent_cli/cli_binary_resolver.h"

#include "engine/engine_context.h"
#include "pty/program_run.h"

#include <QStandardPaths>

namespace quorl {

namespace {

// These are the shell's exit codes for a command that was found but could not be executed, and for
// one that was not found. A launcher script can start and still end with either.
constexpr int exitCannotExecute = 126;
constexpr int exitNotFound = 127;

// Keeps an unset variable (nullopt) apart from one that is set but empty.
std::optional<QString> processVariable(const QString& name)
{
    const QByteArray key = name.toLocal8Bit();
    if (!qEnvironmentVariableIsSet(key.constData()))
        return std::nullopt;
    return qEnvironmentVariable(key.constData());
}

} // namespace

CliBinaryResolver::CliBinaryResolver()
    : CliBinaryResolver(Options{})
{}

CliBinaryResolver::CliBinaryResolver(Options options)
    : m_options(std::move(options))
{
    if (!m_options.environment)
        m_options.environment = processVariable;
    if (!m_options.isInvocable)
        m_options.isInvocable = runsAsProgram;
}

CliBinaryResolver& CliBinaryResolver::instance()
{
    return EngineContext::require().slot<CliBinaryResolver>();
}

Task<std::optional<QString>> CliBinaryResolver::resolve()
{
    // Copies: QCoro moves from a non-const lvalue handed to co_return.
    if (m_resolved) {
        std::optional<QString> stored = m_path;
        co_return stored;
    }
    auto resolving = doResolve();
    std::optional<QString> found = co_await std::move(resolving);
    // Calls that overlap may each run the search. The first to finish stores its answer and the
    // later ones return that, so they all agree.
    if (!m_resolved) {
        m_resolved = true;
        m_path = found;
    }
    std::optional<QString> stored = m_path;
    co_return stored;
}

// Asks whether the file can run, not whether it succeeds: exit code 1 passes, 127 does not. A
// failed start counts against it only for a missing file, a denied permission or a broken path,
// and a run past 3 seconds is a no.
Task<bool> CliBinaryResolver::runsAsProgram(QString path)
{
    ProgramRunOptions options;
    options.program = path;
    options.arguments = {QStringLiteral("--version")};
    options.timeLimit = Duration::fromSeconds(3);
    options.outputLimit = 64 * 1024;
    auto running = runProgram(std::move(options));
    const ProgramRun run = co_await std::move(running);
    switch (run.outcome) {
    case ProgramRun::Outcome::Exited:
        co_return run.exitCode != exitCannotExecute&& run.exitCode != exitNotFound;
    case ProgramRun::Outcome::FailedToStart:
        co_return run.startError != ENOENT&& run.startError != EACCES&& run.startError != ENOTDIR;
    case ProgramRun::Outcome::TimedOut:
        co_return false;
    }
    co_return false;
}

std::optional<QString> CliBinaryResolver::variable(const QString& name) const
{
    return m_options.environment(name);
}

std::optional<QString> CliBinaryResolver::which(const QString& name) const
{
    const QString searchPath = variable(QStringLiteral("PATH")).value_or(QString());
    QStringList folders;
    for (const QString& folder : searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << folder;
    // Needed because findExecutable searches the system's own PATH when given an empty list, which
    // would bypass the environment set in the options.
    if (folders.isEmpty())
        return std::nullopt;
    const QString found = QStandardPaths::findExecutable(name, folders);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

Task<std::optional<QString>> CliBinaryResolver::doResolve()
{
    if (variable(QStringLiteral("QUORL_FORCE_NO_AGENT")) == QStringLiteral("1"))
        co_return std::nullopt;

    QStringList candidates;
    // A set CLAUDE_BIN goes first but does not shut out the rest: if it fails the check, the
    // search moves on.
    const QString override = variable(QStringLiteral("CLAUDE_BIN")).value_or(QString());
    if (!override.isEmpty())
        candidates << override;
    if (std::optional<QString> onPath = which(QStringLiteral("claude")))
        candidates << *onPath;
    const QString home = variable(QStringLiteral("HOME")).value_or(QString());
    if (!home.isEmpty()) {
        // These places are tried even when PATH does not list them. Nothing tests here that the
        // files exist; the check below rejects those that do not.
        for (const char* relative : {"/.local/bin/claude", "/.claude/local/claude",
                                     "/.bun/bin/claude", "/.npm-global/bin/claude"})
            candidates << home + QLatin1String(relative);
    }
    if (std::optional<QString> alternative = which(QStringLiteral("openclaude")))
        candidates << *alternative;

    // Checked one after another, so the order of the list decides. With the default check and all
    // seven possible candidates timing out at 3 seconds, the search takes about 21 seconds.
    for (const QString& candidate : candidates) {
        auto checking = m_options.isInvocable(candidate);
        const bool invocable = co_await std::move(checking);
        if (invocable)
            co_return candidate;
    }
    co_return std::nullopt;
}

} // namespace quorl
