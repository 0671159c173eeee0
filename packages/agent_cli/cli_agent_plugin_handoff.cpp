// A conversation begun on the home screen continues in the project it created: the home flow
// arms the handoff before it opens the project; when that folder opens, the CLI's transcript is
// carried over and the next prompt resumes the same session there, the chat left as it was.

#include "agent_cli/cli_agent_plugin.h"

#include "agent_cli/cli_workspace_files.h"

#include "async/file_tasks.h"
#include "async/worker.h"

#include <QFileInfo>

namespace quorl {

// Arms the handoff and then stays suspended until disarmHandoff answers the waiter, so the result
// tells whether the conversation went on in the target. It refuses with false when a path is
// missing, both paths are the same folder, there is no session or message to carry, the current
// folder is not in home mode, or a carry-over is already running.
Task<bool> CliAgentPlugin::beginProjectHandoff(QString target)
{
    const std::optional<QString> from = comparablePath(m_state.projectPath);
    const std::optional<QString> to = comparablePath(target);
    if (!from || !to || *from == *to || !m_state.sessionId || m_state.messages.size() == 0 ||
        cliWorkspaceMode(*from) != u"home" || m_handoffRunning)
        co_return false;
    // An earlier handoff still waiting for its folder is answered false here. This has to come
    // before the two assignments below, because disarming clears source and target.
    disarmHandoff(false);
    m_handoffSource = from;
    m_handoffTarget = to;
    SharedOutcome<bool> waiter;
    m_handoffWaiter = waiter;
    log(AgentLogLevel::info, QStringLiteral("handoff"),
        QStringLiteral("Armed: %1 moves %2 → %3").arg(*m_state.sessionId, *from, *to));
    auto waiting = waiter.wait();
    const bool continued = co_await std::move(waiting);
    co_return continued;
}

// The waiter is taken out and the fields are cleared before the answer is set, so whatever the
// answer wakes finds no handoff armed and may arm a new one.
void CliAgentPlugin::disarmHandoff(bool answer)
{
    std::optional<SharedOutcome<bool>> waiter = std::exchange(m_handoffWaiter, std::nullopt);
    m_handoffTarget.reset();
    m_handoffSource.reset();
    m_handoffRunning = false;
    if (waiter && !waiter->isSet())
        waiter->set(answer);
}

// Returns true when the armed handoff owns this change and the caller must leave session and chat
// alone. The path is compared as plain text, so it has to come through comparablePath, as the
// target did.
bool CliAgentPlugin::handoffTakesProjectChange(const std::optional<QString>& path)
{
    if (!m_handoffTarget)
        return false;
    if (path && *path == *m_handoffTarget) {
        if (!m_handoffRunning) {
            // Set before the task starts, so a second report of the same folder is still claimed
            // but does not start another carry-over. The caller does not wait for the task.
            m_handoffRunning = true;
            auto completing = completeHandoff(*path);
        }
        return true;
    }
    // Another folder, or none, ends the handoff: its waiter hears false and the ordinary project
    // change goes ahead.
    log(AgentLogLevel::info, QStringLiteral("handoff"),
        QStringLiteral("Cancelled: %1 was armed, %2 opened instead")
            .arg(*m_handoffTarget, path.value_or(QStringLiteral("(none)"))));
    disarmHandoff(false);
    return false;
}

Task<> CliAgentPlugin::awaitTurnEnd()
{
    // With no turn under way there is nothing to wait for, and no waiter is left behind.
    if (!m_state.turnInProgress)
        co_return;
    SharedOutcome<bool> waiter;
    m_turnWaiter = waiter;
    // The limit as a timer of its own: whichever comes first answers the waiter.
    Timer limit = Timer::singleShot(handoffTurnLimit, [waiter]() mutable {
        if (!waiter.isSet())
            waiter.set(false);
    });
    auto waiting = m_lifetime.guard(waiter.wait());
    const std::optional<bool> ended = co_await std::move(waiting);
    if (!ended)
        co_return;
    limit.cancel();
    m_turnWaiter.reset();
    // False means the timer answered first. The method still returns normally, so completeHandoff
    // goes on to stop the session either way.
    if (!*ended) {
        log(AgentLogLevel::warning, QStringLiteral("handoff"),
            QStringLiteral("Turn did not end in 10 min — moving the conversation into the project "
                           "over it."));
        m_conversation.addSystemMessage(QStringLiteral(
            "Ход шёл слишком долго — переношу разговор в проект, не дожидаясь его конца."));
    }
}

Task<> CliAgentPlugin::completeHandoff(QString target)
{
    // Both values are copied before the first wait, since disarmHandoff or another change can
    // reset the members while this coroutine is suspended.
    const std::optional<QString> source = m_handoffSource;
    const std::optional<QString> sessionId = m_state.sessionId;

    auto waiting = m_lifetime.guard(awaitTurnEnd());
    if (!co_await std::move(waiting))
        co_return;
    // The session is stopped before its transcript is carried, so the carry does not work on a
    // conversation that is still running.
    auto killing = m_lifetime.guard(killSession());
    if (!co_await std::move(killing))
        co_return;

    bool continues = false;
    std::optional<QString> formerActive;
    if (source && sessionId) {
        auto loading = m_lifetime.guard(SessionRegistryStore::load(target));
        std::optional<SessionRegistry::Read> before = co_await std::move(loading);
        if (!before)
            co_return;
        // The project's own active session is noted before the carry and compared with the carried
        // one further down.
        formerActive = before->registry.activeSessionId;
        SessionHandoff handoff(m_options.configFolder.value_or(cliConfigFolder()),
                               m_options.handoffRename);
        std::optional<Result<HandoffOutcome>> outcome;
        // At most two tries, and only noTranscript earns the second. For example, noTranscript on
        // attempt 0 pauses 300 ms and tries again, while an error or any other outcome leaves the
        // loop at once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto carrying = m_lifetime.guard(handoff.carry(*source, *sessionId, target));
            outcome = co_await std::move(carrying);
            if (!outcome)
                co_return;
            if (!*outcome || **outcome != HandoffOutcome::noTranscript || attempt == 1)
                break;
            auto pausing = m_lifetime.guard(delay(Duration::fromMilliseconds(300)));
            if (!co_await std::move(pausing))
                co_return;
        }
        if (*outcome) {
            continues = **outcome == HandoffOutcome::carried ||
                        **outcome == HandoffOutcome::alreadyThere;
            log(AgentLogLevel::info, QStringLiteral("handoff"),
                QStringLiteral("Session %1 → %2: %3")
                    .arg(*sessionId, target, handoffOutcomeName(**outcome)));
        } else {
            log(AgentLogLevel::warning, QStringLiteral("handoff"),
                u"Handoff failed: " + outcome->error().message);
        }
    }

    // Until this point the state still names the source folder. Setting the requested path along
    // with it makes a later report of the same folder a no-op in followProjectPath.
    m_state.projectPath = target;
    m_requestedProjectPath = m_state.projectPath;
    m_state.trustedTools = QStringList{QStringLiteral("mcp__quorl-editor__*")};
    auto trusting = m_lifetime.guard(loadPersistedTrustedTools());
    if (!co_await std::move(trusting))
        co_return;
    // Loaded a second time, so that m_registry holds what the folder contains after the carry and
    // not the earlier reading.
    auto reading = m_lifetime.guard(SessionRegistryStore::load(target));
    std::optional<SessionRegistry::Read> read = co_await std::move(reading);
    if (!read)
        co_return;
    for (const QString& warning : read->warnings)
        log(AgentLogLevel::warning, QStringLiteral("registry"), warning);
    m_registry = read->registry;
    // Without a carried transcript the session id is dropped and the next prompt has nothing to
    // resume, but the messages stay on screen because nothing here resets them.
    m_state.resumable = continues;
    if (!continues)
        m_state.sessionId.reset();
    retuneSubagentWatcher();
    // If the project had session B active and A was carried, the user is told where B went. If A
    // was already the active one, there is nothing to tell.
    if (continues && formerActive && formerActive != sessionId)
        m_conversation.addSystemMessage(
            QStringLiteral("У проекта была своя переписка — она осталась в списке сессий."));
    if (!cliTrustsWorkspace(target, cliTrustRecordPath())) {
        log(AgentLogLevel::warning, QStringLiteral("handoff"),
            QStringLiteral("Workspace %1 is not trusted — the resumed session will come up without "
                           "editor tools until the CLI question is answered.")
                .arg(target));
        m_conversation.addSystemMessage(
            QStringLiteral("Папка проекта ещё не доверена Claude Code — инструменты редактора "
                           "появятся, когда вы ответите на его вопрос о папке."));
    }
    emitSessions();
    // Answering comes last, so beginProjectHandoff returns only after path, registry and session
    // state describe the project.
    disarmHandoff(continues);
}

Task<> CliAgentPlugin::sweepScratchTranscripts(QStringList folders)
{
    SessionHandoff handoff(m_options.configFolder.value_or(cliConfigFolder()));
    auto sweeping = m_lifetime.guard(handoff.sweepScratchTranscripts(std::move(folders)));
    (void)co_await std::move(sweeping);
}

} // namespace quorl
