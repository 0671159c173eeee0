/*
 * Runs the agent CLI as a child process in a terminal and presents it to the chat as an agent. A
 * send checks that the live process still fits the current settings, starts or restarts it if
 * needed, and types the prompt; the reply comes later, when the screen reader and the transcript
 * tailer feed the conversation object. That object and the plugin share m_state. Long steps are
 * awaited through the lifetime guard, which gives an empty result when the plugin's lifetime is
 * over. initialize must have reached ready before a send is accepted.
 */
#include "agent_cli/cli_agent_plugin.h"

#include "agent_cli/appended_file_reader.h"
#include "agent_cli/cli_binary_resolver.h"
#include "agent_cli/cli_prompt_builder.h"
#include "agent_cli/cli_pty_session.h"
#include "agent_cli/cli_sidechannel_tailer.h"
#include "agent_cli/cli_subagent_watcher.h"
#include "agent_cli/cli_transcript_paths.h"
#include "agent_cli/cli_transcript_replay.h"
#include "agent_cli/cli_workspace_files.h"
#include "agent_cli/screen_text.h"
#include "agent_cli/terminal_screen.h"
#include "agent_cli/tui_reader.h"

#include "agent_model/agent_time.h"
#include "base/value_map.h"
#include "async/file_tasks.h"
#include "async/worker.h"
#include "engine/clock.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "plugin_manager/plugin_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

namespace quorl {

// The chat's view of the live CLI's terminal: its output, the person's keys and the size the
// chat asked for, kept for the next process too.
class CliTerminalSession final : public TerminalSession {
public:
    explicit CliTerminalSession(CliAgentPlugin& backend)
        : m_backend(backend)
    {}

    Stream<QByteArray> output() const override { return m_backend.m_terminalOutput.stream(); }
    void write(const QByteArray& bytes) override
    {
        // Keys pressed while no process runs are dropped, not kept for the next one.
        if (m_backend.m_pty)
            m_backend.m_pty->writeFromPerson(bytes);
    }
    void resize(int rows, int columns) override
    {
        // Remembered even when no process runs: spawnSession calls applyToNewSession, so the next
        // CLI gets the size the chat last asked for.
        m_size = {rows, columns};
        applyToNewSession();
    }
    void applyToNewSession()
    {
        if (!m_size)
            return;
        if (m_backend.m_pty)
            m_backend.m_pty->resize(m_size->first, m_size->second);
        // The reader keeps its own picture of the screen, which must have the same size as the
        // terminal the CLI draws for.
        if (m_backend.m_reader)
            m_backend.m_reader->resize(m_size->first, m_size->second);
    }

private:
    CliAgentPlugin& m_backend;
    std::optional<std::pair<int, int>> m_size;
};

namespace {

// Shown both when the hold begins and when a system turn is refused under it. The advice to send
// again matches refusedWhileHeld, where a second message from the person releases this hold.
const QString unknownScreenText = QStringLiteral(
    "The editor did not recognise what Claude Code is showing and typed nothing into it. The chat "
    "is now showing the terminal — look at it. If Claude is asking something, answer it there. If "
    "it is ready, send your message again: it will be typed as it is.");
// Sending again does not release the sign-in hold; refusedWhileHeld repeats this text until the
// session itself drops the hold.
const QString signInText = QStringLiteral(
    "Claude Code is not signed in on this computer, and the editor does not sign in for you. The "
    "chat is now showing the terminal — sign in there yourself (the terminal button next to the "
    "input switches back), then send your message again.");

QString statusText(AgentModelStatus status)
{
    switch (status) {
    case AgentModelStatus::notLoaded:
        return QStringLiteral("AgentModelStatus.notLoaded");
    case AgentModelStatus::loading:
        return QStringLiteral("AgentModelStatus.loading");
    case AgentModelStatus::ready:
        return QStringLiteral("AgentModelStatus.ready");
    case AgentModelStatus::error:
        return QStringLiteral("AgentModelStatus.error");
    }
    return {};
}

Error stateError(const QString& message)
{
    return Error(QStringLiteral("StateError"), message);
}

// A version-4 UUID from the system's secure random source.
QString newSessionId()
{
    quint8 bytes[16];
    for (quint8& b : bytes)
        b = quint8(QRandomGenerator::system()->bounded(256));
    // The high four bits of byte 6 carry the version, the high two bits of byte 8 the variant; the
    // random rest stays. A byte 6 of 0x3A becomes 0x4A, a byte 8 of 0xF5 becomes 0xB5.
    bytes[6] = quint8((bytes[6] & 0x0F) | 0x40);
    bytes[8] = quint8((bytes[8] & 0x3F) | 0x80);
    QString hex;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the usual groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            hex += u'-';
        hex += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0'));
    }
    return hex;
}

// QUORL_AGENT_RAW_PTY=1 logs what the CLI prints, read once.
bool rawOutputLogging()
{
    static const bool on = qEnvironmentVariable("QUORL_AGENT_RAW_PTY") == u"1";
    return on;
}

QString collapsedWhitespace(const QString& text)
{
    return text.simplified();
}

} // namespace

CliAgentPlugin::CliAgentPlugin()
    : CliAgentPlugin(Options{})
{}

CliAgentPlugin::CliAgentPlugin(Options options)
    : m_options(std::move(options))
    , m_conversation(m_state, {})
    , m_approvals(m_options.approvalStorePath ? AgentApprovalStore(*m_options.approvalStorePath)
                                              : AgentApprovalStore())
{
    // The conversation reports back through these hooks and holds no reference to the plugin's
    // parts. They capture the plugin itself, so they must not be called after it is gone.
    CliConversationHooks hooks;
    hooks.log = [this](AgentLogLevel level, const QString& tag, const QString& text) {
        log(level, tag, text);
    };
    hooks.phaseChanged = [this](const std::optional<QString>& phase) { m_phaseStream.add(phase); };
    hooks.messagesChanged = [this](const AgentMessageList& list) { m_messagesStream.add(list); };
    hooks.limitsChanged = [this](const AgentLimitsSnapshot& l) { m_limitsStream.add(l); };
    hooks.slashCommandsChanged = [this](const QStringList& c) { m_slashCommandsStream.add(c); };
    // Started and not awaited: the hook returns without waiting for the registry to reach the
    // disk. A failed save shows up only in the log.
    hooks.titleReported = [this](const QString& title) { auto t = updateRegistryTitle(title); };
    hooks.turnClosed = [this] {
        if (m_reader)
            m_reader->resetTurn();
        // The waiter may have been set by another path already, so it is asked first; the same
        // check stands in the destructor.
        if (m_turnWaiter && !m_turnWaiter->isSet())
            m_turnWaiter->set(true);
    };
    // Work that had to wait for the turn: the session's row gets its new count and preview, a
    // model choice is applied, and an answer that was queued may now go out.
    hooks.turnEnded = [this] {
        auto t = updateRegistryAtTurnEnd();
        applyModelChoice();
        auto flushing = flushQueuedAnswer();
    };
    hooks.hasScreen = [this] { return m_reader != nullptr; };
    // Without a reader there is no screen to judge, so the answer is "not working".
    hooks.screenShowsWorking = [this] {
        return m_reader && screenIsWorking(m_reader->screenLines());
    };
    hooks.subagentFinished = [this](const QString& id, bool failed) {
        auto t = finishSubagent(id, failed);
    };
    hooks.permissionModeSeen = [this](const QString& mode) { followScreenPermissionMode(mode); };
    hooks.pressEnter = [this] {
        if (m_pty)
            m_pty->enter();
    };
    m_conversation.setHooks(std::move(hooks));
    m_terminal = std::make_shared<CliTerminalSession>(*this);
}

CliAgentPlugin::~CliAgentPlugin()
{
    // Ended before the waiters are released, so that a coroutine they wake finds the lifetime
    // already over.
    m_lifetime.end();
    // Whoever still waits for the handoff or the turn learns that neither comes.
    if (m_handoffWaiter && !m_handoffWaiter->isSet())
        m_handoffWaiter->set(false);
    if (m_turnWaiter && !m_turnWaiter->isSet())
        m_turnWaiter->set(false);
}

void CliAgentPlugin::registerWith()
{
    PluginManager::instance().registerPlugin(std::make_shared<CliAgentPlugin>());
}

// ---- Lifecycle

Task<Result<void>> CliAgentPlugin::initialize()
{
    // A second call during loading returns success at once and does not wait for the first.
    // Success from here therefore does not mean ready; callers look at the status.
    if (m_status == AgentModelStatus::ready || m_status == AgentModelStatus::loading)
        co_return Result<void>{};
    setStatus(AgentModelStatus::loading);
    if (m_options.executable) {
        m_cliPath = m_options.executable;
    } else {
        auto resolving = m_lifetime.guard(CliBinaryResolver::instance().resolve());
        // Two levels of optional: the outer one is empty when the lifetime ended during the wait,
        // the inner one when no CLI was found. Only the second is reported as an error.
        std::optional<std::optional<QString>> path = co_await std::move(resolving);
        if (!path)
            co_return Result<void>{};
        m_cliPath = *path;
    }
    if (!m_cliPath) {
        log(AgentLogLevel::error, QStringLiteral("initialize"),
            QStringLiteral("Claude Code CLI not found. Install it via: npm install -g "
                           "@anthropic-ai/claude-code or set CLAUDE_BIN to the full path."));
        // A missing CLI is told through the status and the log while the returned result stays a
        // success. A later call may try again, because only ready and loading stop it above.
        setStatus(AgentModelStatus::error);
        co_return Result<void>{};
    }
    // With a config folder given in the options the user-wide rule is not written. Otherwise the
    // file worker writes it, and a failure is only a warning: the CLI can run without it.
    if (!m_options.configFolder) {
        auto writing = runOnWorker(fileWorker(), [] { return installUserMemoryForThisBuild(); });
        auto guarded = m_lifetime.guard(std::move(writing));
        std::optional<Result<void>> written = co_await std::move(guarded);
        if (!written)
            co_return Result<void>{};
        if (!*written)
            log(AgentLogLevel::warning, QStringLiteral("initialize"),
                u"user rule not written: " + written->error().message);
    }
    if (m_options.capabilities) {
        m_capabilities = *m_options.capabilities;
    } else {
        auto probing = m_lifetime.guard(m_probe.probe(*m_cliPath));
        std::optional<CliCapabilities> probed = co_await std::move(probing);
        if (!probed)
            co_return Result<void>{};
        m_capabilities = *probed;
    }
    log(AgentLogLevel::info, QStringLiteral("initialize"),
        QStringLiteral("Claude Code resolved: %1 (version: %2, addDir: %3, allowedTools: %4)")
            .arg(*m_cliPath, m_capabilities.version.value_or(QStringLiteral("unknown")),
                 m_capabilities.supportsAdditionalDirectories ? u"true" : u"false",
                 m_capabilities.supportsAllowedTools ? u"true" : u"false"));
    // Must come last: becoming ready also flushes a queued answer, and starting the CLI needs the
    // path and the capabilities set above.
    setStatus(AgentModelStatus::ready);
    co_return Result<void>{};
}

Task<Result<void>> CliAgentPlugin::ensureRunning()
{
    auto starting = initialize();
    co_return co_await std::move(starting);
}

Task<Result<void>> CliAgentPlugin::dispose()
{
    auto cancelling = m_lifetime.guard(cancelMessage());
    // This tests only whether the guard gave a result at all; an error inside that result does not
    // stop the disposal.
    if (!co_await std::move(cancelling))
        co_return Result<void>{};
    auto killing = m_lifetime.guard(killSession());
    if (!co_await std::move(killing))
        co_return Result<void>{};
    disarmHandoff(false);
    // The subscription goes before the watcher, so nothing the watcher still does while ending
    // reaches the stream.
    m_watching = {};
    if (m_watcher) {
        auto disposing = m_lifetime.guard(m_watcher->dispose());
        if (!co_await std::move(disposing))
            co_return Result<void>{};
        m_watcher.reset();
    }
    // Closed after the steps above because those still publish, for example the system message
    // that cancelMessage adds.
    m_statusStream.close();
    m_messagesStream.close();
    m_terminalRequests.close();
    m_sessionsStream.close();
    m_phaseStream.close();
    m_logStream.close();
    m_terminalOutput.close();
    m_slashCommandsStream.close();
    m_limitsStream.close();
    m_subagentsStream.close();
    m_permissionModeStream.close();
    co_return Result<void>{};
}

std::optional<QString> CliAgentPlugin::setupDocsUrl() const
{
    return QStringLiteral("https://docs.anthropic.com/en/docs/claude-code/setup");
}

void CliAgentPlugin::setMcpConfigProvider(McpConfigProvider provider)
{
    m_mcpConfigProvider = std::move(provider);
}

std::optional<EditorMcpServer> CliAgentPlugin::mcpServer() const
{
    return m_mcpConfigProvider ? m_mcpConfigProvider() : std::nullopt;
}

QString CliAgentPlugin::workingFolder() const
{
    // Without a project the program's current folder is used. spawnSession relies on the
    // difference and writes guidance files only when projectPath is set.
    return m_state.projectPath.value_or(QDir::currentPath());
}

// ---- Turns

Task<Result<void>> CliAgentPlugin::sendMessage(QString text,
                                               std::optional<AgentMessageContext> context)
{
    auto sending = send(std::move(text), std::move(context), QString(), true);
    co_return co_await std::move(sending);
}

Task<Result<void>> CliAgentPlugin::sendSystemTurn(QString prompt, QString note)
{
    // The false means this is not the person speaking: the chat shows the note, if there is one,
    // instead of the prompt, and an unknown-screen hold is not released by it.
    auto sending = send(std::move(prompt), std::nullopt, std::move(note), false);
    co_return co_await std::move(sending);
}

Task<Result<void>> CliAgentPlugin::send(QString text, std::optional<AgentMessageContext> context,
                                        QString note, bool showUser)
{
    // After a project change still running: it may end the CLI and replace the registry.
    if (m_projectChanges.busy()) {
        // Waiting comes before the checks below, since a project change can alter the status, the
        // session and the registry they look at.
        auto waiting = m_lifetime.guard(m_projectChanges.next());
        std::optional<SerialTurns::Turn> turn = co_await std::move(waiting);
        if (!turn)
            co_return Result<void>{};
    }
    if (m_status != AgentModelStatus::ready)
        co_return tl::unexpected(stateError(u"Agent is not ready (status: " + statusText(m_status) +
                                            u"). Call initialize() first."));
    // One turn at a time. The flag belongs to the shared state and is raised by openSentTurn
    // further down, after any restart.
    if (m_state.turnInProgress)
        co_return tl::unexpected(
            stateError(QStringLiteral("Turn already in progress — call cancelMessage() first.")));

    // What the live CLI was started with must still hold.
    const std::optional<EditorMcpServer> server = mcpServer();
    const std::optional<QString> mcpUrl =
        server ? std::optional<QString>(server->sseUrl) : std::nullopt;
    std::optional<QString> respawnReason;
    // The spawned values were recorded by spawnSession. A CLI started in an untrusted folder has
    // no editor tools, so trust given later needs a new process. Only the first matching reason is
    // logged, but one restart covers them all because spawnSession reads every setting again.
    if (m_pty && m_state.spawnedUntrusted &&
        cliTrustsWorkspace(workingFolder(), cliTrustRecordPath()))
        respawnReason = QStringLiteral("Workspace trusted now — respawning with the editor tools");
    else if (m_pty && mcpUrl != m_state.spawnedMcpUrl)
        respawnReason = QStringLiteral("MCP URL changed (%1 → %2), respawning")
                            .arg(m_state.spawnedMcpUrl.value_or(QStringLiteral("none")),
                                 mcpUrl.value_or(QStringLiteral("none")));
    else if (m_pty && m_state.spawnedTrustedTools != m_state.trustedTools)
        respawnReason = QStringLiteral("Trusted tools changed (%1 → %2), respawning")
                            .arg(m_state.spawnedTrustedTools.size())
                            .arg(m_state.trustedTools.size());
    if (respawnReason) {
        log(AgentLogLevel::info, QStringLiteral("session"), *respawnReason);
        // killSession leaves the session id and the resumable flag alone, so the process started
        // below resumes the same conversation with the new settings.
        auto killing = m_lifetime.guard(killSession());
        if (!co_await std::move(killing))
            co_return Result<void>{};
    }

    // Added before the CLI is started, so the message is in the chat even if the start fails, and
    // spawnSession can take the new session's title from it.
    if (showUser)
        m_conversation.addUserMessage(
            text, context ? context->attachments.value_or(std::vector<AttachmentRef>{})
                          : std::vector<AttachmentRef>{});
    else if (!note.isEmpty())
        m_conversation.addSystemMessage(note);
    // Asked after the message was added, so the explanation of the hold stands below the message
    // it refers to.
    if (refusedWhileHeld(showUser))
        co_return Result<void>{};

    if (!m_pty) {
        auto starting = m_lifetime.guard(spawnAndWait());
        std::optional<Result<void>> started = co_await std::move(starting);
        if (!started)
            co_return Result<void>{};
        if (!*started)
            co_return tl::unexpected(started->error());
    }
    // spawnAndWait also returns success when the CLI exited early or waits for the person, so
    // success alone does not permit typing. The phase is cleared, otherwise the chat would go on
    // showing a start in progress.
    if (!m_pty || m_pty->hold()) {
        setPhase(std::nullopt);
        co_return Result<void>{};
    }

    // The turn is opened before the first key is typed. After the submission a cleared flag then
    // means the turn was cancelled or ended in the meantime.
    m_conversation.openSentTurn();
    if (m_reader)
        m_reader->resetTurn();
    setPhase(QStringLiteral("Sending prompt…"));
    const QString key = cliContextKey(context);
    // The editor context goes into the prompt only when its key differs from the last one sent.
    // The first message carries it, a second with the same key does not, and after a new spawn it
    // is sent again because spawnSession resets the key.
    const bool includeContext = !m_state.lastContextKey || *m_state.lastContextKey != key;
    const QString prompt = CliPromptBuilder::build(context, includeContext, text);
    m_state.lastContextKey = key;
    log(AgentLogLevel::info, QStringLiteral("turn"),
        QStringLiteral("START len=%1 ctx=%2 pid=%3")
            .arg(prompt.size())
            .arg(includeContext && context && context->isNotEmpty() ? u"true" : u"false")
            .arg(m_pty->pid()));

    // Through the live session only: the CLI may exit, and its session go, while a prompt is
    // being typed.
    CliPtySession* session = m_pty.get();
    const LifetimeWatch alive = m_lifetime.watch();
    TuiPromptSubmitter::Collaborators collaborators =
        TuiPromptSubmitter::forSession(*m_pty, *m_reader);
    // The captured raw pointer is compared with the live session before it is used. Once the CLI
    // has exited or been replaced they differ, and the remaining text is dropped instead of being
    // typed into another process.
    collaborators.typeText = [this, alive, session](const QString& text) {
        if (alive.alive() && m_pty.get() == session)
            session->writeText(text);
    };
    collaborators.pressEnter = [this, alive, session] {
        if (alive.alive() && m_pty.get() == session)
            session->enter();
    };
    // A session that has gone reads as an empty screen.
    collaborators.readScreen = [this, alive, session] {
        return alive.alive() && m_pty.get() == session && m_reader ? m_reader->screenLines()
                                                                   : QStringList();
    };
    collaborators.report = [this, alive](const QString& text) {
        if (alive.alive())
            log(AgentLogLevel::info, QStringLiteral("trace"), text);
    };
    auto submitter =
        std::make_shared<TuiPromptSubmitter>(std::move(collaborators), m_options.submitTimings);
    auto submitting = m_lifetime.guard(submitter->send(prompt));
    std::optional<TuiSubmitOutcome> outcome = co_await std::move(submitting);
    if (!outcome)
        co_return Result<void>{};
    if (!m_state.turnInProgress)
        co_return Result<void>{}; // cancelled or ended meanwhile
    // Submitted does not end the turn: it stays open until the conversation sees the reply finish.
    // The other two outcomes close it here, so that the person can send again.
    switch (*outcome) {
    case TuiSubmitOutcome::submitted:
        setPhase(QStringLiteral("Thinking…"));
        break;
    case TuiSubmitOutcome::blockedByQuestion:
        abortTurn(true);
        break;
    case TuiSubmitOutcome::stuck:
        abortTurn(false);
        break;
    }
    co_return Result<void>{};
}

// Starts the CLI and waits until it is ready, with one fresh start when the conversation to resume
// is gone. Holds and early exits end with no session typed into.
Task<Result<void>> CliAgentPlugin::spawnAndWait()
{
    // The second round is reached only through the resume failure below; every other outcome
    // leaves the loop in its first round.
    for (int attempt = 0; attempt < 2; ++attempt) {
        setPhase(QStringLiteral("Spawning Claude…"));
        auto spawning = m_lifetime.guard(spawnSession(mcpServer()));
        std::optional<Result<void>> spawned = co_await std::move(spawning);
        if (!spawned)
            co_return Result<void>{};
        if (!*spawned) {
            setPhase(std::nullopt);
            // The person's message waits in the queue; the chat says why nothing answers it.
            m_conversation.addSystemMessage(QStringLiteral("Claude could not start: ") +
                                            spawned->error().message +
                                            QStringLiteral(". Send another message to retry."));
            co_return tl::unexpected(spawned->error());
        }
        setPhase(QStringLiteral("Connecting…"));
        // The process can exit while spawnSession is still waiting for disk work. onSessionExited
        // has then already cleared m_pty.
        if (!m_pty) {
            setPhase(std::nullopt);
            m_conversation.addSystemMessage(QStringLiteral(
                "Claude stopped right after starting. Send another message to retry."));
            co_return Result<void>{};
        }
        // A shared copy keeps the session object alive during the wait even if m_pty is cleared,
        // and allows the identity check afterwards.
        const std::shared_ptr<CliPtySession> session = m_pty;
        auto waiting = m_lifetime.guard(waitForCliReady(*session, m_options.startupTimings));
        std::optional<Result<void>> ready = co_await std::move(waiting);
        if (!ready)
            co_return Result<void>{};
        // Ready, or no longer the current session. In the second case whoever replaced it has
        // dealt with the chat, and send looks at m_pty again before typing.
        if (*ready || m_pty != session)
            co_return Result<void>{};
        const Error& error = ready->error();
        if (error.kind == cli_startup_errors::notSignedIn) {
            holdForSignIn();
            setPhase(std::nullopt);
            co_return Result<void>{};
        }
        if (error.kind == cli_startup_errors::timedOut) {
            // The error carries the last screen as a "screen" entry of a map. If the data has
            // another shape, the log gets an empty text instead.
            const ValueMap* data = error.data.isMap() ? error.data.toMap().get() : nullptr;
            holdForUnknownScreen(data ? data->value(QStringLiteral("screen")).isString()
                                            ? data->value(QStringLiteral("screen")).toString()
                                            : QString()
                                      : QString());
            setPhase(std::nullopt);
            co_return Result<void>{};
        }
        if (error.kind == cli_startup_errors::held) {
            // The hold on the session names the exact question on screen, so its text is preferred
            // to the error's. m_pty cannot be null here: it still equals the session checked
            // above.
            const QString message = m_pty->hold() ? cliHoldMessage(*m_pty->hold()) : error.message;
            log(AgentLogLevel::warning, QStringLiteral("spawn"),
                u"claude waits for the person — nothing typed: " + message);
            m_conversation.addSystemMessage(message);
            requestTerminal(message);
            setPhase(std::nullopt);
            co_return Result<void>{};
        }
        if (error.kind == cli_startup_errors::resumeNotFound && attempt == 0) {
            log(AgentLogLevel::info, QStringLiteral("spawn"),
                u"Resume failed (" + error.message + u") — starting a fresh session");
            // Both must be cleared. Without an id spawnSession makes a new one, and without the
            // flag it does not ask the CLI to resume, so the next round starts an empty
            // conversation.
            m_state.resumable = false;
            m_state.sessionId.reset();
            auto killing = m_lifetime.guard(killSession());
            if (!co_await std::move(killing))
                co_return Result<void>{};
            continue;
        }
        log(AgentLogLevel::warning, QStringLiteral("spawn"),
            (attempt == 0 ? QStringLiteral("Startup exit: ")
                          : QStringLiteral("Startup exit on fresh retry: ")) +
                error.message);
        co_return Result<void>{};
    }
    co_return Result<void>{};
}

// Tells whether a send must stop because the CLI is waiting for the person. A false answer also
// covers the case without a process, which send handles by starting one.
bool CliAgentPlugin::refusedWhileHeld(bool showUser)
{
    if (!m_pty || !m_pty->hold())
        return false;
    const CliHold hold = *m_pty->hold();
    if (hold == CliHold::unknownScreen && showUser) {
        // The person was shown the terminal and sent again, which counts as their decision that
        // the screen is ready. A system turn does not count, so it is refused instead.
        m_pty->releaseByPerson();
        log(AgentLogLevel::warning, QStringLiteral("spawn"),
            QStringLiteral(
                "the person sent again on an unrecognised screen — typing as they decided"));
        return false;
    }
    const QString text = hold == CliHold::signIn          ? signInText
                         : hold == CliHold::unknownScreen ? unknownScreenText
                                                          : cliHoldMessage(hold);
    m_conversation.addSystemMessage(text);
    requestTerminal(text);
    // Send returns as soon as this method says true, so the phase has to be cleared here.
    setPhase(std::nullopt);
    return true;
}

void CliAgentPlugin::holdForUnknownScreen(const QString& screen)
{
    if (m_pty)
        m_pty->holdForUnknownScreen();
    // Whitespace is collapsed first, then the last 600 characters are kept, so the log holds the
    // lower end of the screen and not rows of blanks.
    log(AgentLogLevel::warning, QStringLiteral("spawn"),
        QStringLiteral("claude did not reach the input footer and the screen is not a known one — "
                       "nothing typed. On screen: ") +
            collapsedWhitespace(screen).right(600));
    m_conversation.addSystemMessage(unknownScreenText);
    requestTerminal(unknownScreenText);
}

void CliAgentPlugin::holdForSignIn()
{
    log(AgentLogLevel::warning, QStringLiteral("spawn"),
        QStringLiteral("claude asks to sign in — nothing typed, the person is shown the terminal"));
    m_conversation.addSystemMessage(signInText);
    requestTerminal(signInText);
    std::shared_ptr<CliPtySession> session = m_pty;
    if (!session)
        return;
    // The lambda captures nothing on purpose of lifetime: its object dies at the end of this
    // statement while the coroutine may still wait. Parameters are kept in the coroutine's own
    // frame.
    auto released = [](CliAgentPlugin* self, std::shared_ptr<CliPtySession> session,
                       LifetimeWatch alive) -> Task<> {
        auto waiting = session->released();
        co_await std::move(waiting);
        // The wait may end long after the hold began. The message is added only if the plugin
        // lives, the same session is current and its hold is really gone.
        if (alive.alive() && self->m_pty == session && !session->hold())
            self->m_conversation.addSystemMessage(
                QStringLiteral("Claude Code is signed in. Send your message again."));
    }(this, session, m_lifetime.watch());
}

Task<Result<void>> CliAgentPlugin::cancelMessage()
{
    // Without a process there is nothing to interrupt, and no message is added.
    if (!m_pty)
        co_return Result<void>{};
    log(AgentLogLevel::info, QStringLiteral("cancel"),
        QStringLiteral("Interrupting session pid=%1").arg(m_pty->pid()));
    // False means the session did not type the interrupt because it waits for the person. The turn
    // is closed in the chat either way, and only the wording tells the two cases apart.
    const bool typed = m_pty->interrupt();
    m_conversation.closeTurnWithoutReply();
    m_conversation.addSystemMessage(
        typed ? QStringLiteral("Cancelled by user")
              : QStringLiteral("Cancelled by user. The interrupt was not typed: the terminal waits "
                               "for you — look at it in the terminal view."));
    co_return Result<void>{};
}

void CliAgentPlugin::abortTurn(bool questionWaiting)
{
    log(AgentLogLevel::warning, QStringLiteral("turn"),
        questionWaiting ? QStringLiteral("ABORT a question is waiting for an answer")
                        : QStringLiteral("ABORT prompt never left the input box"));
    m_conversation.addSystemMessage(
        questionWaiting
            ? QStringLiteral("Claude Code ждёт ответа на свой вопрос выше. Ответьте на него — и "
                             "отправьте сообщение снова.")
            : QStringLiteral("Сообщение не ушло: поле ввода Claude Code не приняло отправку. "
                             "Обычно помогает повтор — нажмите отправку ещё раз."));
    // Only the turn is closed; the process and its session stay, so the next send types into the
    // same terminal.
    m_conversation.closeTurnWithoutReply();
}

void CliAgentPlugin::logUiAction(const QString& tag, const QString& text)
{
    log(AgentLogLevel::info, tag, text);
}

// ---- The CLI process

Task<Result<void>> CliAgentPlugin::spawnSession(std::optional<EditorMcpServer> server)
{
    // Worked out before an id is made up below: a new id has no conversation behind it, so it must
    // never be resumed.
    const bool resume = m_state.resumable && m_state.sessionId.has_value();
    if (!m_state.sessionId)
        m_state.sessionId = newSessionId();
    // This and the next few fields record what the process is started with. send compares them
    // with the current settings to decide on a restart, so they must be taken from the same values
    // as the options.
    m_state.spawnedMcpUrl = server ? std::optional<QString>(server->sseUrl) : std::nullopt;
    m_state.spawnedTrustedTools = m_state.trustedTools;
    const QString folder = workingFolder();
    m_state.spawnedUntrusted = !cliTrustsWorkspace(folder, cliTrustRecordPath());
    if (m_state.spawnedUntrusted)
        log(AgentLogLevel::info, QStringLiteral("session"),
            u"No MCP tools: " + folder + u" is not trusted yet");
    m_state.spawnedModel = m_selectedModel;

    CliSpawnOptions options;
    options.allowedTools = m_state.trustedTools;
    options.executable = m_cliPath.value_or(QString());
    options.capabilities = m_capabilities;
    options.workingDirectory = folder;
    // Passed only to a CLI whose probe showed support for it.
    if (m_capabilities.supportsAdditionalDirectories)
        options.additionalDirectories = collectAllowedDirs(folder);
    // The name "default" stands for no choice: the model option stays unset and the CLI picks its
    // own.
    if (m_selectedModel != u"default")
        options.model = m_selectedModel;
    options.permissionMode = m_permissionMode;
    options.resume = resume;
    options.sessionId = *m_state.sessionId;
    options.mcpToken = server ? QString::fromUtf8(server->token) : QString();
    log(AgentLogLevel::info, QStringLiteral("spawn"),
        QStringLiteral("Spawning (%1): %2 %3 (cwd: %4)")
            .arg(resume ? u"resume" : u"new", options.executable,
                 CliPtyRunner::previewArgs(CliPtyRunner::prepare(options, {}).arguments), folder));

    const QString editor =
        m_options.editorExecutable.value_or(QCoreApplication::applicationFilePath());
    // The guidance files go only into a project the editor opened: without one the CLI runs in
    // the program's current folder, which nobody chose to have written into.
    std::optional<Result<ProjectMemory>> memory;
    if (m_state.projectPath) {
        // Everything is captured by value: the work runs on the file worker and may still be going
        // when the plugin is gone.
        auto installing = runOnWorker(fileWorker(), [folder, url = m_state.spawnedMcpUrl, editor] {
            return installProjectMemory(folder, url, editor);
        });
        auto guardedInstall = m_lifetime.guard(std::move(installing));
        memory = co_await std::move(guardedInstall);
        if (!memory)
            co_return Result<void>{};
    } else {
        log(AgentLogLevel::info, QStringLiteral("memory"),
            u"No project: no guidance files written into "_qs + folder);
    }
    if (memory && *memory) {
        log(AgentLogLevel::info, QStringLiteral("memory"),
            QStringLiteral("Guidance ready: %1 → %2/.claude/rules/quorl-ide.md%3")
                .arg((*memory)->mode, folder,
                     (*memory)->knowledgeAgentWritten
                         ? QStringLiteral(" (+ .claude/agents/quorl-knowledge.md)")
                         : QString()));
        if ((*memory)->mcpConfigNote)
            log(AgentLogLevel::warning, QStringLiteral("memory"),
                u"Left the project's MCP config alone: " + *(*memory)->mcpConfigNote);
    } else if (memory) {
        // Missing guidance does not stop the start; the CLI then simply runs without it.
        log(AgentLogLevel::warning, QStringLiteral("memory"),
            u"Guidance not written: " + memory->error().message);
    }

    Result<CliSpawned> spawned = m_runner.spawn(options);
    if (!spawned) {
        log(AgentLogLevel::error, QStringLiteral("spawn"), u"Failed: " + spawned.error().message);
        // The id is forgotten after a failed start, so the next message begins a new conversation
        // instead of resuming this one.
        m_state.sessionId.reset();
        m_state.resumable = false;
        co_return tl::unexpected(spawned.error());
    }
    if (spawned->warning)
        log(AgentLogLevel::warning, QStringLiteral("spawn"), *spawned->warning);
    m_pty = std::move(spawned->session);
    CliPtySession* session = m_pty.get();
    // Shared ownership for the exit watcher below. The raw pointer beside it serves only for
    // comparing with m_pty after waits.
    const std::shared_ptr<CliPtySession> keptSession = m_pty;
    // From now on a restart of the process, for example after a trust change, continues this
    // conversation.
    m_state.resumable = true;
    retuneSubagentWatcher();
    // The new process has not been given any editor context by this editor, so the next prompt
    // must carry it whatever was sent before.
    m_state.lastContextKey.reset();
    log(AgentLogLevel::info, QStringLiteral("spawn"),
        QStringLiteral("Started pid=%1").arg(m_pty->pid()));

    // The screen first: the CLI's first bytes may already be on their way.
    m_reader = std::make_unique<CliTuiTextStreamer>();
    // Listening to the reader begins before the reader is fed, so the events of the first chunk
    // already have a receiver.
    m_reading = m_reader->events().listen(
        [this](const CliScreenEvent& event) { m_conversation.handleScreenEvent(event); });
    // One chunk serves three receivers: the screen reader, the chat's terminal view and, when
    // enabled, the raw log. Listening is set up before the next wait, so output arriving during
    // the registry save is not missed.
    m_output = m_pty->output().listen([this](const QByteArray& chunk) {
        if (m_reader)
            m_reader->feed(chunk);
        if (m_terminalOutput.hasListener())
            m_terminalOutput.add(chunk);
        if (rawOutputLogging())
            logRawOutput(chunk);
    });
    m_terminal->applyToNewSession();
    m_conversation.sessionStarted();
    // Measured on the monotonic clock, so a change of the system time neither hides nor invents a
    // lasting disagreement.
    m_desyncTimer = Timer::periodic(Duration::fromSeconds(5), [this] {
        m_conversation.checkTurnDesync(EngineContext::require().clock().monotonicMicros());
    });
    // As in holdForSignIn, state travels as parameters, not captures, because the coroutine
    // outlives the lambda. The exit may come much later, hence the lifetime check; onSessionExited
    // sorts out sessions that are no longer current.
    auto exiting = [](CliAgentPlugin* self, std::shared_ptr<CliPtySession> session,
                      LifetimeWatch alive) -> Task<> {
        auto waiting = session->exitCode();
        const int code = co_await std::move(waiting);
        if (alive.alive())
            self->onSessionExited(session.get(), code);
    }(this, keptSession, m_lifetime.watch());

    // Only a new conversation in a project gets a row; a resumed one normally has its own. The
    // title is the first 40 or so characters of the first user message, which send added before
    // starting the CLI.
    if (!resume && m_state.projectPath && !m_registry.byId(*m_state.sessionId)) {
        SessionMeta meta;
        meta.id = *m_state.sessionId;
        for (std::size_t i = 0; i < m_state.messages.size(); ++i) {
            if (m_state.messages[i].role == AgentMessageRole::user) {
                meta.title = truncatedText(m_state.messages[i].text, 40);
                break;
            }
        }
        meta.createdAt = meta.updatedAt = agentNow();
        auto saving = m_lifetime.guard(saveRegistry(m_registry.upsert(meta).withActive(meta.id)));
        std::optional<Result<void>> saved = co_await std::move(saving);
        if (!saved)
            co_return Result<void>{};
        // A failed save is only logged: the conversation goes on.
        if (!*saved)
            log(AgentLogLevel::warning, QStringLiteral("registry"),
                u"Failed to persist session: " + saved->error().message);
    }
    if (m_pty.get() != session)
        co_return Result<void>{}; // it ended meanwhile

    const QString configFolder = m_options.configFolder.value_or(cliConfigFolder());
    const QString transcript = cliTranscriptPath(configFolder, folder, *m_state.sessionId);
    qint64 offset = 0;
    // A resumed transcript is followed from its present end, because its older lines are already
    // in the chat. With 48,000 bytes on disk tailing starts at 48,000; a new session starts at 0.
    if (resume) {
        auto sizing =
            runOnWorker(fileWorker(), [transcript] { return fileLengthOrZero(transcript); });
        auto guardedSizing = m_lifetime.guard(std::move(sizing));
        std::optional<qint64> length = co_await std::move(guardedSizing);
        if (!length)
            co_return Result<void>{};
        offset = *length;
    }
    // Checked once more after the second wait: a tailer created for an ended session would feed
    // the conversation with nobody left to stop it.
    if (m_pty.get() != session)
        co_return Result<void>{};
    m_tailer = std::make_unique<CliSidechannelTailer>(transcript, offset);
    m_tailing = m_tailer->events().listen(
        [this](const CliTranscriptEvent& event) { m_conversation.handleTranscriptEvent(event); });
    m_tailer->start();
    log(AgentLogLevel::debug, QStringLiteral("observer"), u"Tailing " + transcript);
    co_return Result<void>{};
}

Task<> CliAgentPlugin::killSession()
{
    // Everything is moved out of the members before the first wait. A second call, or a spawn
    // during the wait, then finds them empty, and the exit of the old process is no longer taken
    // for that of the current one. The session id and the resumable flag are left to the caller.
    std::shared_ptr<CliPtySession> old = std::move(m_pty);
    m_desyncTimer.cancel();
    // The subscriptions go first, so late output or transcript lines of the old process cannot
    // reach the conversation while it ends.
    m_tailing = {};
    m_reading = {};
    m_output = {};
    std::unique_ptr<CliSidechannelTailer> tailer = std::move(m_tailer);
    std::unique_ptr<CliTuiTextStreamer> reader = std::move(m_reader);
    if (reader)
        reader->dispose();
    // Told before the waits below, so the conversation does not stay attached to a session that is
    // already being stopped.
    m_conversation.sessionEnded();
    if (tailer) {
        auto disposing = tailer->dispose();
        co_await std::move(disposing);
    }
    if (old) {
        auto ending = old->killGracefully();
        co_await std::move(ending);
    }
}

void CliAgentPlugin::logRawOutput(const QByteArray& chunk)
{
    const QString text = stripAnsi(QString::fromUtf8(chunk)).simplified();
    // A chunk of nothing but escape codes and blanks leaves no text and is not logged.
    if (text.isEmpty())
        return;
    const QString shown = truncatedText(text, 400);
    log(AgentLogLevel::debug, QStringLiteral("pty"), shown);
    std::fprintf(stderr, "[pty] %s\n", shown.toUtf8().constData());
}

void CliAgentPlugin::onSessionExited(const CliPtySession* session, int code)
{
    // killSession empties m_pty before it stops the process, so an intended stop ends here and is
    // not shown in the chat as an unexpected exit.
    if (session != m_pty.get())
        return;
    log(AgentLogLevel::warning, QStringLiteral("session"),
        QStringLiteral("Crashed code=%1 turnInProgress=%2")
            .arg(code)
            .arg(m_state.turnInProgress ? u"true" : u"false"));
    m_conversation.addSystemMessage(
        QStringLiteral("Claude process exited (code=%1). Send another message to restart.")
            .arg(code));
    // After an unexpected exit the next message starts a new conversation under a new id. This
    // differs from a restart by send, which keeps both values and resumes.
    m_state.resumable = false;
    m_state.sessionId.reset();
    // Not awaited: the members are released by killSession itself, and the process has already
    // ended.
    auto killing = killSession();
}

// Finds the outermost folder above the project that looks like a repository or a package root, so
// that the CLI may work in the whole of it. For /work/mono/packages/app with package.json in
// packages and .git in mono, the result is /work/mono alone.
QStringList CliAgentPlugin::collectAllowedDirs(const QString& folder)
{
    static const QStringList markers{QStringLiteral(".git"), QStringLiteral("package.json"),
                                     QStringLiteral("pnpm-workspace.yaml"),
                                     QStringLiteral(".gitmodules")};
    const QString self = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString current = self;
    std::optional<QString> topmost;
    // The walk starts at the parent, not at the folder itself, and looks at no more than 12
    // levels.
    for (int level = 0; level < 12; ++level) {
        const QString parent = QFileInfo(current).path();
        // The root is its own parent, which ends the walk early.
        if (parent == current)
            break;
        current = parent;
        for (const QString& marker : markers) {
            // exists() follows links and is false for a broken one, so a marker that is a dangling
            // link needs the second test.
            if (QFileInfo::exists(current + u'/' + marker) ||
                QFileInfo(current + u'/' + marker).isSymLink()) {
                // Overwritten at each higher match, so the topmost one remains; the break only
                // skips the other markers of the same folder.
                topmost = current;
                break;
            }
        }
    }
    if (!topmost || *topmost == self)
        return {};
    return {*topmost};
}

// Must be called after each change of the session id, since the watched folder is derived from it.
// It needs a project as well; without either one there is no folder and the old watcher is only
// shut down.
void CliAgentPlugin::retuneSubagentWatcher()
{
    std::optional<QString> folder;
    if (m_state.sessionId && m_state.projectPath)
        folder = cliSubagentFolder(m_options.configFolder.value_or(cliConfigFolder()),
                                   *m_state.projectPath, *m_state.sessionId);
    // Same folder and a live watcher: nothing is restarted, so a resumed process keeps the list it
    // has.
    if (folder == m_subagentDir && m_watcher)
        return;
    m_watching = {};
    if (m_watcher) {
        // Disposed once its last poll is back; nobody listens any more.
        auto disposing = [](std::unique_ptr<CliSubagentWatcher> old) -> Task<> {
            auto ending = old->dispose();
            co_await std::move(ending);
        }(std::move(m_watcher));
    }
    m_subagentDir = folder;
    if (folder) {
        // The listener is attached before the start, so the first list found is not lost.
        m_watcher = std::make_unique<CliSubagentWatcher>(*folder);
        m_watching = m_watcher->changes().listen(
            [this](const std::vector<AgentSubagentStatus>& list) { m_subagentsStream.add(list); });
        auto starting = m_watcher->start();
    }
    // Clears the rows of the previous conversation; the new watcher's list follows through its own
    // events.
    m_subagentsStream.add({});
}

Task<> CliAgentPlugin::finishSubagent(QString agentId, bool failed)
{
    // Marked in the watcher at once. The matching tool block in the chat has to wait, because its
    // id must first be read from the subagent folder.
    if (m_watcher)
        m_watcher->markFinished(agentId);
    if (!m_subagentDir)
        co_return;
    auto reading = m_lifetime.guard(CliSubagentWatcher::toolUseIdIn(*m_subagentDir, agentId));
    std::optional<std::optional<QString>> toolUseId = co_await std::move(reading);
    // Without a tool use id no block can be matched, and the chat stays as it is.
    if (toolUseId && *toolUseId)
        m_conversation.setToolBlockStatus(**toolUseId, failed ? AgentToolStatus::error
                                                              : AgentToolStatus::success);
}

// ---- The session registry

Task<Result<void>> CliAgentPlugin::saveRegistry(SessionRegistry registry)
{
    // The copy in memory changes before the write and stays changed if the write fails, so later
    // updates build on it. Without a project it is the only copy, and neither a write nor a new
    // session list follows.
    m_registry = registry;
    if (!m_state.projectPath)
        co_return Result<void>{};
    auto saving = m_lifetime.guard(SessionRegistryStore::saveNow(*m_state.projectPath, registry));
    std::optional<Result<void>> saved = co_await std::move(saving);
    if (!saved)
        co_return Result<void>{};
    // Published for a failed write too, because the list is made from the registry in memory.
    emitSessions();
    co_return *saved;
}

Task<> CliAgentPlugin::updateRegistryAtTurnEnd()
{
    if (!m_state.projectPath || !m_registry.activeSessionId)
        co_return;
    // Points into m_registry, which saveRegistry replaces. It may be used only until then: the
    // changed copy is complete before saveRegistry is entered.
    const SessionMeta* meta = m_registry.byId(*m_registry.activeSessionId);
    if (!meta)
        co_return;
    std::optional<QString> preview;
    // Searches from the newest message back for one with text, since the last may be a card
    // without any. Testing before decrementing lets an empty list pass: 3 messages visit 2, 1, 0.
    for (std::size_t i = m_state.messages.size(); i-- > 0;) {
        if (!m_state.messages[i].text.isEmpty()) {
            preview = truncatedText(m_state.messages[i].text, 80);
            break;
        }
    }
    SessionMetaChanges changes;
    changes.messageCount = std::int64_t(m_state.messages.size());
    changes.lastPreview = preview;
    changes.updatedAt = agentNow();
    auto saving = m_lifetime.guard(saveRegistry(m_registry.upsert(meta->copyWith(changes))));
    std::optional<Result<void>> saved = co_await std::move(saving);
    if (saved && !*saved)
        log(AgentLogLevel::warning, QStringLiteral("registry"),
            u"Failed to update session metadata: " + saved->error().message);
}

Task<> CliAgentPlugin::updateRegistryTitle(QString title)
{
    if (!m_state.projectPath || !m_registry.activeSessionId)
        co_return;
    const SessionMeta* meta = m_registry.byId(*m_registry.activeSessionId);
    // A title given by the person, marked by renameSession, is not replaced by one the CLI
    // reports.
    if (!meta || meta->titleOverridden)
        co_return;
    SessionMetaChanges changes;
    changes.title = title;
    changes.updatedAt = agentNow();
    auto saving = m_lifetime.guard(saveRegistry(m_registry.upsert(meta->copyWith(changes))));
    std::optional<Result<void>> saved = co_await std::move(saving);
    if (saved && !*saved)
        log(AgentLogLevel::warning, QStringLiteral("registry"),
            u"Failed to update session title: " + saved->error().message);
}

void CliAgentPlugin::emitSessions()
{
    std::vector<AgentChatSession> rows;
    if (m_state.projectPath) {
        const QString configFolder = m_options.configFolder.value_or(cliConfigFolder());
        std::vector<SessionMeta> metas = m_registry.active();
        for (SessionMeta& meta : m_registry.archived())
            metas.push_back(std::move(meta));
        for (const SessionMeta& meta : metas) {
            // Decided by the transcript file, not by the registry: a row whose transcript is
            // missing is still listed, but cannot be continued. Every call looks at the disk once
            // per session.
            const bool resumable =
                QFileInfo(cliTranscriptPath(configFolder, *m_state.projectPath, meta.id)).isFile();
            rows.push_back(
                {meta.id, meta.title, meta.updatedAt, meta.archived, meta.lastPreview, resumable});
        }
    }
    // The snapshot is stored before the stream is fed, so a listener that asks for the sessions
    // sees the same rows. Without a project both are empty.
    m_sessions = rows;
    m_sessionsStream.add(std::move(rows));
}

std::optional<QString> CliAgentPlugin::activeSessionId() const
{
    return m_registry.activeSessionId;
}

Task<Result<void>> CliAgentPlugin::newSession()
{
    log(AgentLogLevel::info, QStringLiteral("session"), QStringLiteral("New session requested"));
    // Closes the open turn in the old conversation before its process goes.
    if (m_state.turnInProgress) {
        auto cancelling = m_lifetime.guard(cancelMessage());
        if (!co_await std::move(cancelling))
            co_return Result<void>{};
    }
    auto killing = m_lifetime.guard(killSession());
    if (!co_await std::move(killing))
        co_return Result<void>{};
    // No process is started here. With the id and the flag cleared, the next send makes a new id
    // and spawns the CLI.
    m_state.sessionId.reset();
    m_state.resumable = false;
    m_conversation.resetMessages({});
    m_state.limits = AgentLimitsSnapshot{};
    m_limitsStream.add(m_state.limits);
    // With no session id left this stops the watcher and empties the subagent list.
    retuneSubagentWatcher();
    if (m_state.projectPath && m_registry.activeSessionId) {
        auto saving = m_lifetime.guard(saveRegistry(m_registry.withActive(std::nullopt)));
        std::optional<Result<void>> saved = co_await std::move(saving);
        // A failed write is only logged; the chat has already been cleared and the new
        // conversation can be used.
        if (saved && !*saved)
            log(AgentLogLevel::warning, QStringLiteral("registry"),
                u"Failed to clear activeSessionId on newSession: " + saved->error().message);
    }
    emitSessions();
    co_return Result<void>{};
}

Task<Result<void>> CliAgentPlugin::switchSession(QString sessionId)
{
    // A switch asked for while another runs does nothing and reports success, as does one without
    // a project.
    if (m_switchingSession || !m_state.projectPath)
        co_return Result<void>{};
    // The id becomes part of a file path below, so only text in the form of a session id goes
    // further. The message quotes at most 80 characters of it.
    if (!isSessionIdText(sessionId))
        co_return tl::unexpected(
            Error(QStringLiteral("session.id"), u"Not a session id: " + sessionId.left(80)));
    m_switchingSession = true;
    // Clears the flag on every way out of this coroutine, including the early returns. The flag
    // lives in the plugin, so the lifetime is asked before it is written.
    struct Release {
        bool* flag;
        LifetimeWatch alive;
        ~Release()
        {
            if (alive.alive())
                *flag = false;
        }
    } release{&m_switchingSession, m_lifetime.watch()};
    const QString transcript = cliTranscriptPath(m_options.configFolder.value_or(cliConfigFolder()),
                                                 *m_state.projectPath, sessionId);
    auto checking = m_lifetime.guard(SessionRegistryStore::fileExists(transcript));
    std::optional<bool> exists = co_await std::move(checking);
    if (!exists)
        co_return Result<void>{};
    // Looked up before anything is stopped: if the transcript is missing, the current conversation
    // and its process stay untouched.
    if (!*exists) {
        log(AgentLogLevel::warning, QStringLiteral("session"),
            QStringLiteral("switchSession(%1): transcript not found at %2 — aborting.")
                .arg(sessionId, transcript));
        co_return Result<void>{};
    }
    log(AgentLogLevel::info, QStringLiteral("session"), u"Switching to session " + sessionId);
    if (m_state.turnInProgress) {
        auto cancelling = m_lifetime.guard(cancelMessage());
        if (!co_await std::move(cancelling))
            co_return Result<void>{};
    }
    auto killing = m_lifetime.guard(killSession());
    if (!co_await std::move(killing))
        co_return Result<void>{};
    // Set only after the old process was dropped. The next send then starts the CLI resuming this
    // id; the switch itself starts none.
    m_state.sessionId = sessionId;
    m_state.resumable = true;
    retuneSubagentWatcher();
    auto replaying = m_lifetime.guard(replayTranscript(transcript));
    std::optional<Result<AgentMessageList>> replayed = co_await std::move(replaying);
    if (!replayed)
        co_return Result<void>{};
    if (!*replayed)
        co_return tl::unexpected(replayed->error());
    const std::size_t count = (*replayed)->size();
    // The history shown comes from the transcript, which is why spawnSession later follows that
    // file from its end and not from the start.
    m_conversation.resetMessages(**replayed);
    // Made active on disk last, after the replay worked, so a transcript that cannot be read does
    // not become the project's active session.
    auto saving = m_lifetime.guard(saveRegistry(m_registry.withActive(sessionId)));
    std::optional<Result<void>> saved = co_await std::move(saving);
    if (!saved)
        co_return Result<void>{};
    if (!*saved)
        co_return tl::unexpected(saved->error());
    log(AgentLogLevel::info, QStringLiteral("session"),
        QStringLiteral("Switched to session %1 (%2 messages)").arg(sessionId).arg(count));
    co_return Result<void>{};
}

void CliAgentPlugin::setProjectPathForTests(std::optional<QString> path, SessionRegistry registry)
{
    m_state.projectPath = std::move(path);
    m_requestedProjectPath = m_state.projectPath;
    m_registry = std::move(registry);
    // Follows the registry: an active session is taken as one to resume, and without one the next
    // send starts fresh.
    m_state.sessionId = m_registry.activeSessionId;
    m_state.resumable = m_registry.activeSessionId.has_value();
}

std::optional<int> CliAgentPlugin::livePid() const
{
    return m_pty ? std::optional<int>(m_pty->pid()) : std::nullopt;
}

// ---- Cards

bool CliAgentPlugin::showProjectConsent(AgentProjectConsent consent)
{
    AgentChatMessage message(m_conversation.newId(), AgentMessageRole::agent, QString());
    message.projectConsent = std::move(consent);
    AgentMessageList list = m_state.messages.pushBack(std::move(message));
    // This variant is used because the card may arrive in the middle of a turn, whose reply must
    // go on growing.
    m_conversation.resetMessagesKeepingReply(std::move(list));
    // The text is read back from the list because the consent was moved into the message above.
    log(AgentLogLevel::info, QStringLiteral("consent"),
        u"project consent asked: " + m_state.messages[m_state.messages.size() - 1]
                                         .projectConsent->action +
            u' ' + m_state.messages[m_state.messages.size() - 1].projectConsent->path);
    return true;
}

void CliAgentPlugin::lockProjectConsent(const QString& consentId, bool approved)
{
    // From the newest message back, since the card asked about is usually near the end. An id that
    // is not found changes nothing.
    for (std::size_t i = m_state.messages.size(); i-- > 0;) {
        const AgentChatMessage& message = m_state.messages[i];
        if (!message.projectConsent || message.projectConsent->id != consentId)
            continue;
        AgentChatMessageChanges changes;
        changes.projectConsent = message.projectConsent->copyWith(
            approved ? QStringLiteral("approved") : QStringLiteral("declined"));
        // The list is replaced here, so the reference into it is not used afterwards; the loop
        // ends with this one match.
        m_conversation.resetMessagesKeepingReply(
            m_state.messages.set(i, message.copyWith(changes)));
        return;
    }
}

// ---- Snapshots and streams

Stream<AgentMessageList> CliAgentPlugin::messagesStream() const
{
    return m_messagesStream.stream();
}
Stream<std::optional<QString>> CliAgentPlugin::currentPhaseStream() const
{
    return m_phaseStream.stream();
}
Stream<AgentModelStatus> CliAgentPlugin::modelStatusStream() const
{
    return m_statusStream.stream();
}
std::vector<AgentLogEntry> CliAgentPlugin::logHistory() const
{
    return {m_logHistory.begin(), m_logHistory.end()};
}
Stream<AgentLogEntry> CliAgentPlugin::logStream() const
{
    return m_logStream.stream();
}
Stream<std::vector<AgentChatSession>> CliAgentPlugin::sessionsStream() const
{
    return m_sessionsStream.stream();
}
std::optional<AgentLimitsSnapshot> CliAgentPlugin::limitsSnapshot() const
{
    return m_state.limits;
}
Stream<AgentLimitsSnapshot> CliAgentPlugin::limitsStream() const
{
    return m_limitsStream.stream();
}
std::optional<AgentBillingSnapshot> CliAgentPlugin::billingSnapshot() const
{
    // This back-end offers no billing figures, so there is nothing to show.
    return std::nullopt;
}
QStringList CliAgentPlugin::availableSlashCommands() const
{
    return m_state.slashCommands;
}
Stream<QStringList> CliAgentPlugin::availableSlashCommandsStream() const
{
    return m_slashCommandsStream.stream();
}
std::vector<AgentSubagentStatus> CliAgentPlugin::subagents() const
{
    // Without a watcher, that is without a session or a project, the list is empty.
    return m_watcher ? m_watcher->current() : std::vector<AgentSubagentStatus>{};
}
Stream<std::vector<AgentSubagentStatus>> CliAgentPlugin::subagentsStream() const
{
    return m_subagentsStream.stream();
}
Stream<QString> CliAgentPlugin::terminalAttentionStream() const
{
    return m_terminalRequests.stream();
}
std::optional<QString> CliAgentPlugin::respondingModel() const
{
    return m_state.respondingModel;
}
std::shared_ptr<TerminalSession> CliAgentPlugin::terminalSession() const
{
    return m_terminal;
}

// ---- Log, status and requests

void CliAgentPlugin::log(AgentLogLevel level, const QString& tag, const QString& text)
{
    AgentLogEntry entry(level, tag, text);
    // The oldest entry goes before the new one is added, so the history never exceeds the limit.
    // Streams get each entry as it comes; the history is for listeners that arrive later.
    if (m_logHistory.size() >= kLogHistoryLimit)
        m_logHistory.pop_front();
    m_logHistory.push_back(entry);
    m_logStream.add(std::move(entry));
}

void CliAgentPlugin::setStatus(AgentModelStatus status)
{
    // Stored before it is published, so a listener that reads the status back finds the new one.
    m_status = status;
    m_statusStream.add(status);
    // An answer may have been queued before the agent was ready; this is the moment it can be
    // sent.
    if (status == AgentModelStatus::ready && m_queuedAnswer) {
        auto flushing = flushQueuedAnswer();
    }
}

void CliAgentPlugin::requestTerminal(const QString& reason)
{
    m_terminalRequests.add(reason);
}

} // namespace quorl

namespace quorl {

Task<> CliAgentPlugin::continueAfterLosing()
{
    // Callers save the registry without the lost session first. Otherwise it could still stand at
    // the front of this list and be chosen again.
    const std::vector<SessionMeta> left = m_registry.active();
    if (!left.empty()) {
        auto switching = m_lifetime.guard(switchSession(left.front().id));
        std::optional<Result<void>> switched = co_await std::move(switching);
        // A failed switch is logged and nothing else is tried. A missing transcript counts as a
        // success of switchSession, so it does not come here.
        if (switched && !*switched)
            log(AgentLogLevel::warning, QStringLiteral("session"),
                u"Could not continue with " + left.front().id + u": " + switched->error().message);
    } else {
        auto starting = m_lifetime.guard(newSession());
        (void)co_await std::move(starting);
    }
}

Task<Result<void>> CliAgentPlugin::archiveSession(QString sessionId)
{
    const SessionMeta* meta = m_state.projectPath ? m_registry.byId(sessionId) : nullptr;
    if (!meta)
        co_return Result<void>{};
    // Worked out before the save, which replaces the registry. Both ids are compared because the
    // running session and the one marked active can differ, for example when there was nothing to
    // mark.
    const bool wasCurrent =
        m_registry.activeSessionId == sessionId || m_state.sessionId == sessionId;
    SessionMetaChanges changes;
    changes.archived = true;
    auto saving = m_lifetime.guard(saveRegistry(m_registry.upsert(meta->copyWith(changes))));
    std::optional<Result<void>> saved = co_await std::move(saving);
    if (!saved)
        co_return Result<void>{};
    // If the change did not reach the disk, the chat stays with the session it has and does not
    // move on to another.
    if (!*saved) {
        log(AgentLogLevel::warning, QStringLiteral("registry"),
            QStringLiteral("archiveSession(%1) failed: %2").arg(sessionId, saved->error().message));
        co_return Result<void>{};
    }
    if (wasCurrent) {
        auto continuing = m_lifetime.guard(continueAfterLosing());
        if (!co_await std::move(continuing))
            co_return Result<void>{};
    }
    // Published again after the possible switch, so the list shows the final state.
    emitSessions();
    co_return Result<void>{};
}

Task<Result<void>> CliAgentPlugin::unarchiveSession(QString sessionId)
{
    const SessionMeta* meta = m_state.projectPath ? m_registry.byId(sessionId) : nullptr;
    if (!meta)
        co_return Result<void>{};
    SessionMetaChanges changes;
    // Only the mark is taken off: the session returns to the active rows, but the chat does not
    // switch to it.
    changes.archived = false;
    auto saving = m_lifetime.guard(saveRegistry(m_registry.upsert(meta->copyWith(changes))));
    std::optional<Result<void>> saved = co_await std::move(saving);
    if (saved && !*saved)
        log(AgentLogLevel::warning, QStringLiteral("registry"),
            QStringLiteral("unarchiveSession(%1) failed: %2")
                .arg(sessionId, saved->error().message));
    emitSessions();
    co_return Result<void>{};
}

Task<Result<void>> CliAgentPlugin::deleteSession(QString sessionId)
{
    if (!m_state.projectPath)
        co_return Result<void>{};
    // As in archiveSession this must be known before the save, since afterwards the registry no
    // longer holds the entry.
    const bool wasCurrent =
        m_registry.activeSessionId == sessionId || m_state.sessionId == sessionId;
    // Unlike the archive and rename methods, this one does not first check that the registry knows
    // the id. A running session without a row is therefore also left behind below.
    auto saving = m_lifetime.guard(saveRegistry(m_registry.removeById(sessionId)));
    std::optional<Result<void>> saved = co_await std::move(saving);
    if (!saved)
        co_return Result<void>{};
    if (!*saved) {
        log(AgentLogLevel::warning, QStringLiteral("registry"),
            QStringLiteral("deleteSession(%1) failed: %2").arg(sessionId, saved->error().message));
        co_return Result<void>{};
    }
    // The chat moves to the first remaining active session, or to an empty new one, which also
    // stops the process of the deleted session.
    if (wasCurrent) {
        auto continuing = m_lifetime.guard(continueAfterLosing());
        if (!co_await std::move(continuing))
            co_return Result<void>{};
    }
    emitSessions();
    co_return Result<void>{};
}

Task<Result<void>> CliAgentPlugin::renameSession(QString sessionId, QString title)
{
    const SessionMeta* meta = m_state.projectPath ? m_registry.byId(sessionId) : nullptr;
    if (!meta)
        co_return Result<void>{};
    SessionMetaChanges changes;
    changes.title = title;
    // Keeps the name for good: updateRegistryTitle returns early for a session with this mark,
    // whatever title the CLI reports later.
    changes.titleOverridden = true;
    auto saving = m_lifetime.guard(saveRegistry(m_registry.upsert(meta->copyWith(changes))));
    std::optional<Result<void>> saved = co_await std::move(saving);
    if (saved && !*saved)
        log(AgentLogLevel::warning, QStringLiteral("registry"),
            QStringLiteral("renameSession(%1) failed: %2").arg(sessionId, saved->error().message));
    emitSessions();
    co_return Result<void>{};
}

} // namespace quorl
