// The CLI back-end follows the project the window has open: a change stops the CLI, clears the
// chat and brings back the new folder's active conversation from its transcript.

#include "agent_cli/cli_agent_plugin.h"

#include "agent_cli/cli_transcript_paths.h"
#include "agent_cli/cli_transcript_replay.h"
#include "agent_cli/cli_workspace_files.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "engine/clock.h"
#include "engine/engine_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quorl {

// Brings a path to one form for comparison. canonicalFilePath resolves links but gives an empty
// string for a path that does not exist, and then the text is only tidied: a missing /a/b/../c/
// becomes /a/c. No path stays no path, so "no project" equals only itself.
std::optional<QString> CliAgentPlugin::comparablePath(const std::optional<QString>& path)
{
    if (!path)
        return std::nullopt;
    const QString resolved = QFileInfo(*path).canonicalFilePath();
    QString text = resolved.isEmpty() ? QDir::cleanPath(*path) : resolved;
    // The size test keeps the root folder "/" from being cut down to an empty string.
    while (text.size() > 1 && text.endsWith(u'/'))
        text.chop(1);
    return text;
}

// Each reported path starts its own followProjectPath without waiting for the one before, so
// several can be pending; m_projectChanges puts them in order.
void CliAgentPlugin::setProjectPathStream(Stream<std::optional<QString>> paths)
{
    m_projectPaths = paths.listen(
        [this](const std::optional<QString>& path) { auto following = followProjectPath(path); });
}

// Compared with the last path asked for, not the folder in use: A, B, A in quick succession ends
// in A even while the change to B still runs.
Task<> CliAgentPlugin::followProjectPath(std::optional<QString> path)
{
    const std::optional<QString> wanted = comparablePath(path);
    // The fallback to the folder in use applies only until a first request is recorded. A recorded
    // request for no folder counts as a request of its own and does not fall back.
    if (wanted == comparablePath(m_requestedProjectPath.value_or(m_state.projectPath)))
        co_return;
    // Recorded before waiting for a turn, so that requests arriving meanwhile are compared with
    // this one.
    m_requestedProjectPath = wanted;
    // The turn is held in a local until the change below has finished, which keeps the next queued
    // change from starting halfway through it.
    auto waiting = m_lifetime.guard(m_projectChanges.next());
    std::optional<SerialTurns::Turn> turn = co_await std::move(waiting);
    if (!turn)
        co_return;
    auto changing = m_lifetime.guard(onProjectPathChanged(wanted));
    (void)co_await std::move(changing);
}

// Stops the session, empties the chat, then tries to restore the folder's active conversation;
// whatever cannot be restored ends in a fresh chat. The path is expected in comparablePath form,
// which both callers supply.
Task<> CliAgentPlugin::onProjectPathChanged(std::optional<QString> path)
{
    // Asked first, because a handoff keeps the chat and session id that the steps below throw
    // away.
    if (handoffTakesProjectChange(path))
        co_return;
    if (m_state.turnInProgress)
        m_conversation.addSystemMessage(
            QStringLiteral("Project changing — current turn truncated."));
    auto killing = m_lifetime.guard(killSession());
    if (!co_await std::move(killing))
        co_return;
    m_conversation.resetMessages({});
    m_state.sessionId.reset();
    m_state.resumable = false;
    m_state.projectPath = path;
    // The list starts over from the editor's own tools, so trust gathered in the former folder
    // does not follow into this one. The persisted entries are loaded after projectPath is set.
    m_state.trustedTools = QStringList{QStringLiteral("mcp__quorl-editor__*")};
    auto trusting = m_lifetime.guard(loadPersistedTrustedTools());
    if (!co_await std::move(trusting))
        co_return;
    if (!path) {
        m_registry = SessionRegistry{};
        retuneSubagentWatcher();
        emitSessions();
        log(AgentLogLevel::info, QStringLiteral("project"),
            QStringLiteral("Project changed to (none)."));
        co_return;
    }

    auto loading = m_lifetime.guard(SessionRegistryStore::load(*path));
    std::optional<SessionRegistry::Read> read = co_await std::move(loading);
    // The folder in use may have changed during the load, since resumeHomeSession and
    // completeHandoff do not queue in m_projectChanges. A registry read for the former folder is
    // then dropped.
    if (!read || m_state.projectPath != path)
        co_return;
    for (const QString& warning : read->warnings)
        log(AgentLogLevel::warning, QStringLiteral("registry"), warning);
    m_registry = read->registry;
    bool resumed = false;
    if (const std::optional<QString> active = m_registry.activeSessionId) {
        const QString transcript =
            cliTranscriptPath(m_options.configFolder.value_or(cliConfigFolder()), *path, *active);
        // Three endings follow: a transcript that replays is restored, one that fails to replay
        // gives a fresh chat, and a missing one also clears the active session in the registry.
        auto checking = m_lifetime.guard(SessionRegistryStore::fileExists(transcript));
        std::optional<bool> exists = co_await std::move(checking);
        if (!exists)
            co_return;
        if (*exists) {
            auto replaying = m_lifetime.guard(replayTranscript(transcript));
            std::optional<Result<AgentMessageList>> replayed = co_await std::move(replaying);
            if (!replayed)
                co_return;
            if (*replayed) {
                m_conversation.resetMessages(**replayed);
                m_state.sessionId = *active;
                m_state.resumable = true;
                retuneSubagentWatcher();
                emitSessions();
                log(AgentLogLevel::info, QStringLiteral("project"),
                    QStringLiteral("Restored session %1 (%2 messages) for %3.")
                        .arg(*active)
                        .arg((*replayed)->size())
                        .arg(*path));
                resumed = true;
            } else {
                // The registry keeps its active id here, so opening the folder again tries the
                // same transcript once more.
                log(AgentLogLevel::warning, QStringLiteral("project"),
                    QStringLiteral("Failed to replay transcript for %1: %2 — starting fresh.")
                        .arg(*active, replayed->error().message));
            }
        } else {
            log(AgentLogLevel::info, QStringLiteral("project"),
                QStringLiteral("Transcript for %1 not found — clearing active session.")
                    .arg(*active));
            auto saving = m_lifetime.guard(saveRegistry(m_registry.withActive(std::nullopt)));
            std::optional<Result<void>> saved = co_await std::move(saving);
            if (!saved)
                co_return;
            // A failed save is only logged; the user still gets the fresh chat.
            if (!*saved)
                log(AgentLogLevel::warning, QStringLiteral("registry"),
                    u"Failed to clear stale activeSessionId: " + saved->error().message);
        }
    }
    // Reached with no active session as well as after a failed restore. Chat and id are cleared
    // again because the first clearing lies several waits back.
    if (!resumed) {
        m_state.sessionId.reset();
        m_state.resumable = false;
        m_conversation.resetMessages({});
        retuneSubagentWatcher();
        emitSessions();
    }
    log(AgentLogLevel::info, QStringLiteral("project"),
        QStringLiteral("Project changed to %1. %2")
            .arg(*path, resumed ? u"Session resumed." : u"Session reset."));
}

// Changes nothing itself: it checks every 20 ms whether the project change driven elsewhere has
// reached the folder, and gives up after 5,000,000 microseconds, that is 5 seconds or roughly 250
// checks. A folder already in use returns true at once.
Task<bool> CliAgentPlugin::adoptWorkingDir(QString folder)
{
    const Clock& clock = EngineContext::require().clock();
    // Measured on the monotonic clock, so setting the system time neither shortens nor stretches
    // the wait.
    const std::int64_t deadline = clock.monotonicMicros() + 5'000'000;
    const std::optional<QString> wanted = comparablePath(folder);
    while (comparablePath(m_state.projectPath) != wanted) {
        if (clock.monotonicMicros() >= deadline)
            co_return false;
        auto pausing = m_lifetime.guard(delay(Duration::fromMilliseconds(20)));
        if (!co_await std::move(pausing))
            co_return false;
    }
    co_return true;
}

// Runs the change directly instead of waiting for the stream to report the folder. The result is a
// success even if no conversation could be restored; that shows only in the log and the empty
// chat.
Task<Result<void>> CliAgentPlugin::resumeHomeSession(QString projectFolder)
{
    const std::optional<QString> wanted = comparablePath(projectFolder);
    if (wanted != comparablePath(m_state.projectPath)) {
        // Recorded first, so that when the stream reports the same folder, followProjectPath finds
        // nothing to do.
        m_requestedProjectPath = wanted;
        auto changing = m_lifetime.guard(onProjectPathChanged(wanted));
        (void)co_await std::move(changing);
    }
    co_return Result<void>{};
}

// Installs the project's memory files on the file worker. Without a server, or with an empty
// address, the installer receives no URL.
Task<Result<void>> CliAgentPlugin::prepareWorkspace(QString projectFolder)
{
    const std::optional<EditorMcpServer> server = mcpServer();
    const std::optional<QString> url =
        server && !server->sseUrl.isEmpty() ? std::optional<QString>(server->sseUrl) : std::nullopt;
    const QString editor =
        m_options.editorExecutable.value_or(QCoreApplication::applicationFilePath());
    // The lambda holds copies and not the plugin, so the work on the other thread does not depend
    // on the plugin staying alive.
    auto installing = m_lifetime.guard(runOnWorker(fileWorker(), [projectFolder, url, editor] {
        return installProjectMemory(projectFolder, url, editor);
    }));
    std::optional<Result<ProjectMemory>> memory = co_await std::move(installing);
    if (!memory)
        co_return Result<void>{};
    if (!*memory) {
        log(AgentLogLevel::warning, QStringLiteral("memory"),
            QStringLiteral("Could not prepare %1: %2").arg(projectFolder, memory->error().message));
        co_return tl::unexpected(memory->error());
    }
    // A note about the MCP config is no failure: it is logged and the task still succeeds.
    if ((*memory)->mcpConfigNote)
        log(AgentLogLevel::warning, QStringLiteral("memory"),
            u"Left the project's MCP config alone: " + *(*memory)->mcpConfigNote);
    co_return Result<void>{};
}

} // namespace quorl
