// The small controls the chat offers over the running CLI: its model (switched live through the
// CLI's own model command, the person's CLI settings restored afterwards), its permission mode
// (Shift+Tab presses), a fixed set of slash commands, and tool approvals for the session or, in
// the person's own approval store, for good.

#include "agent_cli/cli_agent_plugin.h"

#include "agent_cli/cli_key_planners.h"
#include "agent_cli/cli_key_typist.h"
#include "agent_cli/cli_pty_runner.h"
#include "agent_cli/cli_pty_session.h"
#include "agent_cli/cli_session_registry.h"
#include "agent_cli/cli_workspace_files.h"
#include "agent_cli/tui_reader.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "engine/clock.h"
#include "engine/engine_context.h"

#include <QFileInfo>

namespace quorl {

namespace {

// Lets screen text be matched however the terminal spaces or wraps it: "switch model?" split over
// two lines still becomes "switchmodel?".
QString withoutWhitespace(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}


// Compared as whole names in exact case, so "/Compact" or "/comp" is refused.
const QStringList& allowedSlashCommands()
{
    static const QStringList names{
        QStringLiteral("/compact"), QStringLiteral("/context"), QStringLiteral("/usage"),
        QStringLiteral("/help"),    QStringLiteral("/status"),  QStringLiteral("/model"),
        QStringLiteral("/cost"),    QStringLiteral("/mcp"),     QStringLiteral("/config"),
        QStringLiteral("/doctor")};
    return names;
}

// Why a tool pattern cannot be approved, or nothing when it can: one printable line, not blank,
// within the limit.
std::optional<QString> patternProblem(const QString& pattern)
{
    // Whitespace alone counts as empty.
    if (pattern.trimmed().isEmpty())
        return QStringLiteral("it is empty");
    // A pattern of exactly 200 characters passes and one of 201 does not. The size is in UTF-16
    // units, so a character outside the basic plane counts twice.
    if (pattern.size() > CliAgentPlugin::kApprovalPatternLimit)
        return QStringLiteral("it is longer than %1 characters")
            .arg(CliAgentPlugin::kApprovalPatternLimit);
    for (QChar c : pattern) {
        // The two Unicode line and paragraph separators are named because isPrint() accepts them
        // although they break a line. Tabs and newlines already fail isPrint().
        if (!c.isPrint() || c == u'\u2028' || c == u'\u2029')
            return QStringLiteral("it is not one printable line");
    }
    return std::nullopt;
}

} // namespace

// ---- The model

QStringList CliAgentPlugin::availableModels() const
{
    // setSelectedModel accepts these names only. "default" differs from the rest: it leaves the
    // choice to the CLI and cannot be applied to a running process.
    return {QStringLiteral("default"), QStringLiteral("sonnet"), QStringLiteral("opus"),
            QStringLiteral("haiku")};
}

void CliAgentPlugin::setSelectedModel(QString model)
{
    if (!availableModels().contains(model)) {
        log(AgentLogLevel::warning, QStringLiteral("config"),
            u"Model " + quotedText(typedLineText(model).left(80)) + u" is not offered (" +
                availableModels().join(QStringLiteral(", ")) + u") — keeping " + m_selectedModel);
        return;
    }
    // Choosing the current model again must not type another command into the terminal.
    if (model == m_selectedModel)
        return;
    // Stored before applyModelChoice, which reads the member. The choice is kept even when the
    // running process cannot take it yet.
    m_selectedModel = model;
    log(AgentLogLevel::info, QStringLiteral("config"), u"Model: " + model);
    applyModelChoice();
}

void CliAgentPlugin::applyModelChoice()
{
    // The decision rests on whether a process runs, the model it is on, whether a turn is under
    // way and the model wanted. Only applyNow touches the terminal; a switch during a turn is just
    // logged here, with the choice left in m_selectedModel.
    switch (planModelSwitch(m_pty != nullptr, m_state.spawnedModel, m_state.turnInProgress,
                            m_selectedModel)) {
    case ModelSwitchPlan::nothing:
    case ModelSwitchPlan::atNextSpawn:
        return;
    case ModelSwitchPlan::whenIdle:
        log(AgentLogLevel::info, QStringLiteral("config"),
            u"Модель " + m_selectedModel + u": идёт ход — переключу, когда агент остановится");
        return;
    case ModelSwitchPlan::applyNow: {
        // The switch takes seconds, so it is not waited for; the caller returns while it goes on.
        auto switching = switchLiveModel(m_selectedModel);
        return;
    }
    }
}

// Remembers the model in the CLI's settings, types "/model" with the new name, waits for the CLI's
// confirmation question, accepts it and puts the settings back. The modelSwitching flag covers the
// whole sequence, and the process is compared along the way so that keys are not meant for a
// successor.
Task<> CliAgentPlugin::switchLiveModel(QString model)
{
    // There is no name to type for "default", so the running session keeps its model and the
    // choice counts from the next start.
    if (model == u"default") {
        log(AgentLogLevel::info, QStringLiteral("config"),
            QStringLiteral("Модель default вступит в силу со следующей сессии: живой сказать "
                           "«решай сам» нечем"));
        co_return;
    }
    // One switch at a time. A second request is dropped and not queued, as its keys would mix with
    // those of the first.
    if (m_state.modelSwitching || !m_pty)
        co_return;
    m_state.modelSwitching = true;
    // Kept for comparison only and never dereferenced, so it may outlive the process it points to.
    const CliPtySession* session = m_pty.get();
    const QString settings =
        m_options.configFolder.value_or(cliConfigFolder()) + QStringLiteral("/settings.json");

    // The person's own default, to put back after the CLI wrote the new model into it.
    bool remembered = true;
    // Stays empty when the settings file is absent or names no model. Restoring an empty value
    // then takes out the key the CLI has added.
    std::optional<QString> userModel;
    auto checking = m_lifetime.guard(SessionRegistryStore::fileExists(settings));
    std::optional<bool> exists = co_await std::move(checking);
    // The lifetime guard came back empty, so members, the flag included, are not touched any more.
    if (!exists)
        co_return;
    if (*exists) {
        auto reading = m_lifetime.guard(readTextFileAsync(settings));
        std::optional<Result<QString>> text = co_await std::move(reading);
        if (!text)
            co_return;
        if (*text) {
            userModel = readUserModel(**text);
        } else {
            // The old value is unknown, so the restore is skipped. Going on with an empty value
            // would remove a choice the person may have made.
            remembered = false;
            log(AgentLogLevel::warning, QStringLiteral("config"),
                u"Настройки CLI не прочитались: " + text->error().message);
        }
    }
    // The process ended or was replaced while the file was read. The flag is released, or no later
    // switch could start.
    if (m_pty.get() != session) {
        m_state.modelSwitching = false;
        co_return;
    }

    std::unique_ptr<CliKeyTypist> typist = typistForLiveSession();
    typist->typeText(u"/model " + model);
    typist->press(cli_keys::enter);

    // The CLI asks whether to switch the running conversation.
    const Clock& clock = EngineContext::require().clock();
    // Six seconds in microseconds on the monotonic clock, which a change of the system time does
    // not affect. At one look every 150 ms that is about 40 looks.
    const std::int64_t deadline = clock.monotonicMicros() + 6'000'000;
    std::optional<QString> question;
    while (!question) {
        const QString screen =
            m_reader ? m_reader->screenLines().join(u'\n').toLower() : QString();
        // Only the search uses the squeezed text. The screen with its spaces and line breaks is
        // kept for working out the keys.
        const QString squeezed = withoutWhitespace(screen);
        // Both the title and the declining row must be visible, so a menu that is only half drawn
        // is not answered yet.
        if (squeezed.contains(u"switchmodel?") && squeezed.contains(u"no,goback")) {
            question = screen;
            break;
        }
        // Checked after the screen, so the question is still found if it shows up on the last
        // look.
        if (clock.monotonicMicros() >= deadline || m_pty.get() != session)
            break;
        auto polling = m_lifetime.guard(delay(Duration::fromMilliseconds(150)));
        if (!co_await std::move(polling))
            co_return;
    }
    if (!question) {
        log(AgentLogLevel::warning, QStringLiteral("config"),
            u"Вопроса «Switch model?» не дождались — сессия осталась на " + m_state.spawnedModel);
        m_state.modelSwitching = false;
        co_return;
    }
    // No keys means no "Yes" row was recognised. A blind Enter could accept whatever row the
    // cursor is on, so nothing is pressed.
    const QByteArray keys = modelSwitchConfirmKeys(*question);
    if (keys.isEmpty()) {
        log(AgentLogLevel::warning, QStringLiteral("config"),
            QStringLiteral("В вопросе о модели не видно пункта «Yes» — не нажимаю ничего"));
        m_state.modelSwitching = false;
        co_return;
    }
    // The keys before the last byte move the cursor and go out first; after a pause Enter is
    // pressed separately. With a single byte there is nothing to move and only Enter follows.
    if (keys.size() > 1) {
        typist->press(keys.left(keys.size() - 1));
        auto pausing = m_lifetime.guard(typist->pause(CliKeyTypist::kShiftTabPause));
        if (!co_await std::move(pausing))
            co_return;
    }
    typist->press(cli_keys::enter);
    // Records what the process now runs on, which planModelSwitch compares with the next choice.
    m_state.spawnedModel = model;
    log(AgentLogLevel::info, QStringLiteral("config"), u"Сессия переведена на модель: " + model);
    // Leaves the CLI 400 ms to write its settings. A restore that came earlier could be
    // overwritten by that write.
    auto settling = m_lifetime.guard(delay(Duration::fromMilliseconds(400)));
    if (!co_await std::move(settling))
        co_return;
    if (remembered) {
        auto restoring = m_lifetime.guard(restoreUserModel(settings, userModel));
        if (!co_await std::move(restoring))
            co_return;
    }
    // Released only after the restore. A switch starting sooner could read the temporary model
    // from the settings and take it for the person's own.
    m_state.modelSwitching = false;
}

// Read again just before the write, so that only "model" changes of what the file holds now; a
// file that no longer parses, or already holds the value, is left alone.
Task<> CliAgentPlugin::restoreUserModel(QString settingsPath, std::optional<QString> model)
{
    auto checking = m_lifetime.guard(SessionRegistryStore::fileExists(settingsPath));
    std::optional<bool> exists = co_await std::move(checking);
    // Without a settings file there is nothing to put back, and none is created.
    if (!exists || !*exists)
        co_return;
    auto reading = m_lifetime.guard(readTextFileAsync(settingsPath));
    std::optional<Result<QString>> text = co_await std::move(reading);
    if (!text)
        co_return;
    if (!*text) {
        log(AgentLogLevel::warning, QStringLiteral("config"),
            u"Модель по умолчанию в настройках CLI вернуть не вышло: " + text->error().message);
        co_return;
    }
    const std::optional<QString> changed = withUserModel(**text, model);
    // Nothing to change, so the file is not rewritten.
    if (!changed)
        co_return;
    auto writing = m_lifetime.guard(writeTextFileAtomicallyAsync(settingsPath, *changed));
    std::optional<Result<void>> written = co_await std::move(writing);
    if (!written)
        co_return;
    if (!*written) {
        log(AgentLogLevel::warning, QStringLiteral("config"),
            u"Модель по умолчанию в настройках CLI вернуть не вышло: " + written->error().message);
        co_return;
    }
    // An empty model is logged as the key having been removed.
    log(AgentLogLevel::info, QStringLiteral("config"),
        u"Модель по умолчанию в настройках CLI возвращена: " +
            model.value_or(QStringLiteral("(ключ убран)")));
}

// ---- The permission mode

QStringList CliAgentPlugin::availablePermissionModes() const
{
    // The modes offered for choosing. setPermissionMode checks against the CLI's own cycle
    // instead, not against this list.
    return {QStringLiteral("auto"), QStringLiteral("plan")};
}

Stream<QString> CliAgentPlugin::permissionModeStream() const
{
    // Carries changes read from the CLI's screen by followScreenPermissionMode; setPermissionMode
    // itself adds nothing to it.
    return m_permissionModeStream.stream();
}

// An unknown mode is refused, a mode chosen without a process is stored for the next start, and a
// running CLI is stepped through its cycle with Shift+Tab.
void CliAgentPlugin::setPermissionMode(QString mode)
{
    if (!cliPermissionModeCycle().contains(mode)) {
        log(AgentLogLevel::warning, QStringLiteral("config"),
            u"Permission mode " + quotedText(typedLineText(mode).left(80)) +
                u" is not one of the CLI's (" + cliPermissionModeCycle().join(QStringLiteral(", ")) +
                u") — keeping " + m_permissionMode);
        return;
    }
    // No footer exists to follow yet, so the member is set directly.
    if (!m_pty) {
        m_permissionMode = mode;
        log(AgentLogLevel::info, QStringLiteral("config"),
            u"Permission mode (стартовый): " + mode);
        return;
    }
    // The CLI has no key for a particular mode, only one for the next, so the target is turned
    // into a number of presses from the current one.
    const std::optional<int> steps = shiftTabStepsTo(m_permissionMode, mode);
    if (!steps) {
        log(AgentLogLevel::warning, QStringLiteral("config"),
            QStringLiteral("Режим %1 не достаётся нажатиями из %2 — оставляю как есть")
                .arg(mode, m_permissionMode));
        return;
    }
    log(AgentLogLevel::info, QStringLiteral("config"),
        QStringLiteral("Permission mode: %1 → %2 (%3 × shift+tab)")
            .arg(m_permissionMode, mode)
            .arg(*steps));
    // m_permissionMode is left unchanged: the presses are only a request, and the footer shows
    // which mode the CLI really took. Zero steps need no keys.
    if (*steps > 0) {
        auto pressing = pressShiftTabs(*steps);
    }
}

// The count must not be negative, since it becomes the size of a vector; the caller passes it only
// when above zero.
Task<> CliAgentPlugin::pressShiftTabs(int count)
{
    std::unique_ptr<CliKeyTypist> typist = typistForLiveSession();
    auto pressing = m_lifetime.guard(typist->pressEach(
        std::vector<QByteArray>(std::size_t(count), cli_keys::shiftTab),
        CliKeyTypist::kShiftTabPause));
    (void)co_await std::move(pressing);
}

// Takes over the mode the CLI shows, whether it came from our presses or from the person typing in
// the terminal.
void CliAgentPlugin::followScreenPermissionMode(const QString& mode)
{
    // Repeated sightings of the same mode must not fill the log or the stream.
    if (mode == m_permissionMode)
        return;
    log(AgentLogLevel::info, QStringLiteral("config"),
        QStringLiteral("Режим сессии: %1 → %2").arg(m_permissionMode, mode));
    m_permissionMode = mode;
    m_permissionModeStream.add(mode);
    const QString screen =
        m_reader ? withoutWhitespace(m_reader->screenLines().join(u' ').toLower()) : QString();
    // The CLI's notice is looked for without spaces and in lower case. When it is on screen, the
    // chat explains why the mode is not the one asked for.
    if (screen.contains(u"modeunavailableforthismodel"))
        m_conversation.addSystemMessage(
            u"Модель " + m_state.spawnedModel +
            u" не умеет выбранный режим правок — сессия перешла в другой, он показан на контроле.");
}

// ---- Slash commands

Task<Result<void>> CliAgentPlugin::sendSlashCommand(QString command)
{
    // One line: a line break would submit the command half typed.
    QString line = typedLineText(command).trimmed();
    // "usage" and "/usage" are the same command here.
    if (!line.startsWith(u'/'))
        line.prepend(u'/');
    // Only the first word is compared with the list: "/model opus" is looked up as "/model", while
    // the whole line is typed.
    const QString name = line.section(u' ', 0, 0);
    // Writes the reason to the log only. The refusals themselves return success; a failed start of
    // the CLI is the one case that returns an error.
    const auto refuse = [this, &line](const QString& reason) {
        log(AgentLogLevel::warning, QStringLiteral("slash"),
            QStringLiteral("sendSlashCommand(%1): %2").arg(quotedText(line.left(200)), reason));
    };
    if (!allowedSlashCommands().contains(name)) {
        log(AgentLogLevel::warning, QStringLiteral("slash"),
            QStringLiteral("sendSlashCommand: %1 not whitelisted — ignoring.")
                .arg(quotedText(name.left(80))));
        co_return Result<void>{};
    }
    // During a turn the command would land in the terminal while the agent is still working.
    if (m_state.turnInProgress) {
        refuse(QStringLiteral("turn in progress — ignoring."));
        co_return Result<void>{};
    }
    if (refusedWhileHeld(false))
        co_return Result<void>{};
    // A command may start the process, but only to resume a conversation that has an id, and only
    // once the CLI has been found.
    if (!m_pty) {
        if (!m_cliPath) {
            refuse(QStringLiteral("plugin not initialized (binary missing) — ignoring."));
            co_return Result<void>{};
        }
        if (!m_state.sessionId) {
            refuse(QStringLiteral("no active session and no sessionId — ignoring."));
            co_return Result<void>{};
        }
        auto starting = m_lifetime.guard(spawnAndWait());
        std::optional<Result<void>> started = co_await std::move(starting);
        if (!started)
            co_return Result<void>{};
        // Cleared before the result is examined, so a failed start does not leave a phase showing
        // in the chat.
        setPhase(std::nullopt);
        if (!*started)
            co_return tl::unexpected(started->error());
    }
    // Asked again after the wait, during which the process may have exited or its terminal may
    // have come to be held.
    if (!m_pty || m_pty->hold()) {
        refuse(QStringLiteral("session unavailable after spawn — ignoring."));
        co_return Result<void>{};
    }
    // Compacting shortens what the model remembers, so the editor context sent earlier may be
    // lost. Forgetting its key makes the next prompt carry the context again.
    if (name == u"/compact") {
        m_state.lastContextKey.reset();
        log(AgentLogLevel::info, QStringLiteral("cadence"),
            u"re-send editor context after " + line);
    }
    log(AgentLogLevel::info, QStringLiteral("slash"), u"Sending slash command: " + line);
    m_pty->writeText(line);
    m_pty->enter();
    co_return Result<void>{};
}

// ---- Tool approvals

void CliAgentPlugin::approveToolForSession(const QString& tool)
{
    // An unfit pattern is shown in the log cut to 80 characters and reduced to one line, since it
    // may hold control characters.
    if (const std::optional<QString> problem = patternProblem(tool)) {
        log(AgentLogLevel::warning, QStringLiteral("approval"),
            u"Not approving " + quotedText(typedLineText(tool).left(80)) + u": " + *problem);
        return;
    }
    // A repeated approval adds neither a second entry nor a second message to the chat.
    if (m_state.trustedTools.contains(tool))
        return;
    // The running process does not learn of this; the approval takes effect when the CLI is
    // started again, as the message below tells the person.
    m_state.trustedTools.append(tool);
    log(AgentLogLevel::info, QStringLiteral("approval"), u"Trusted for session: " + tool);
    m_conversation.addSystemMessage(
        u"Tool " + tool +
        u" approved for this session. Send a new prompt to retry — the session will respawn with "
        u"updated permissions.");
}

Task<Result<void>> CliAgentPlugin::approveToolAlways(QString tool)
{
    // Checked here too, because approveToolForSession returns nothing and its refusal would go
    // unnoticed, letting the bad pattern reach the store.
    if (const std::optional<QString> problem = patternProblem(tool)) {
        log(AgentLogLevel::warning, QStringLiteral("approval"),
            u"Not approving " + quotedText(typedLineText(tool).left(80)) + u": " + *problem);
        co_return Result<void>{};
    }
    // Comes before the saving, so the tool is approved for this session even if the store cannot
    // be written.
    approveToolForSession(tool);
    // Lasting approvals are kept per project, so without one there is nothing to file them under.
    if (!m_state.projectPath) {
        log(AgentLogLevel::warning, QStringLiteral("approval"),
            QStringLiteral("No workspace — \"always\" approval kept session-only."));
        co_return Result<void>{};
    }
    const QString project = *m_state.projectPath;
    // The worker gets its own copies of the store, the project and the pattern, and so touches no
    // member from another thread.
    AgentApprovalStore store = m_approvals;
    auto saving = m_lifetime.guard(runOnWorker(
        fileWorker(), [store, project, tool]() mutable { return store.allowAlways(project, tool); }));
    std::optional<Result<void>> saved = co_await std::move(saving);
    if (!saved)
        co_return Result<void>{};
    // The person keeps the session approval; the failed save is logged as an error and not
    // returned.
    if (!*saved) {
        log(AgentLogLevel::error, QStringLiteral("approval"),
            u"Failed to persist: " + saved->error().message);
        co_return Result<void>{};
    }
    log(AgentLogLevel::info, QStringLiteral("approval"),
        QStringLiteral("Trusted always (per user %1, project %2): %3")
            .arg(store.filePath(), project, tool));
    co_return Result<void>{};
}

// The person's own always-approvals for the workspace. The project's ".quorl/trusted_mcp.json"
// is never read: a cloned project could otherwise allow itself any command.
Task<> CliAgentPlugin::loadPersistedTrustedTools()
{
    // The home screen has no project and therefore no stored approvals.
    if (!m_state.projectPath)
        co_return;
    const QString project = *m_state.projectPath;
    const AgentApprovalStore store = m_approvals;
    struct Found {
        QStringList allowed;
        bool projectFile = false;
    };
    // The worker reads the person's store and merely looks whether the project file exists; its
    // contents are not opened.
    auto loading = m_lifetime.guard(runOnWorker(fileWorker(), [store, project] {
        return Found{store.alwaysAllowed(project),
                     QFileInfo(project + QStringLiteral("/.quorl/trusted_mcp.json")).isFile()};
    }));
    std::optional<Found> found = co_await std::move(loading);
    // If another project was opened during the read, these approvals belong to the old one and are
    // dropped.
    if (!found || m_state.projectPath != project)
        co_return;
    // Noted once per project for the life of the back-end, however often the project is opened
    // again.
    if (found->projectFile && !m_trustFileNoted.contains(project)) {
        m_trustFileNoted.insert(project);
        log(AgentLogLevel::info, QStringLiteral("approval"),
            u"Left " + project +
                u"/.quorl/trusted_mcp.json alone: tool approvals are kept per user, not in the "
                u"project");
    }
    for (const QString& tool : found->allowed) {
        // Stored patterns pass the same test as new ones, since the file could have been edited by
        // hand. Tools already approved in this session are not added twice.
        if (!patternProblem(tool) && !m_state.trustedTools.contains(tool))
            m_state.trustedTools.append(tool);
    }
    log(AgentLogLevel::info, QStringLiteral("approval"),
        QStringLiteral("Loaded %1 persisted trusted tool(s)").arg(found->allowed.size()));
}

} // namespace quorl
