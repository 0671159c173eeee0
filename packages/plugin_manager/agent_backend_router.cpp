/*
 * Sits between callers and a list of agent back-ends, exactly one of which is active. Plain calls
 * look up the active back-end afresh and go straight to it, while its events travel through
 * subscriptions made by bind() into the router's own controllers, whose streams are what most
 * stream getters hand out. Switching tears the subscriptions down, changes the id, subscribes
 * again and then pushes the new back-end's state. Initialising, preparing a workspace, disposing
 * and wiring providers go to the whole list instead, so that a back-end is ready before it becomes
 * active. installAgentRouter() assembles the list from the plug-in manager.
 */
#include "plugin_manager/agent_backend_router.h"

#include "plugin_manager/plugin_manager.h"

#include "base/checks.h"

#include <algorithm>

namespace quorl {

// ---- Construction and switching

Result<std::shared_ptr<AgentBackendRouter>> AgentBackendRouter::create(Backends backends,
                                                                       QString activeId)
{
    // The id is checked before construction because the constructor calls bind(), which needs
    // active() to find a match. An empty list fails here too, since no id can match.
    const bool known = std::any_of(backends.begin(), backends.end(),
                                   [&](const auto& entry) { return entry.first == activeId; });
    if (!known)
        return fail(QStringLiteral("argument"), u"Unknown active backend id: " + activeId);
    // The constructor is private, so std::make_shared could not reach it; hence the plain new.
    return std::shared_ptr<AgentBackendRouter>(
        new AgentBackendRouter(std::move(backends), std::move(activeId)));
}

// Subscribes straight away, so a router forwards the active back-end's events from the moment it
// exists. Both members must be set before bind() runs, because it reads them through active().
AgentBackendRouter::AgentBackendRouter(Backends backends, QString activeId)
    : m_backends(std::move(backends))
    , m_activeId(std::move(activeId))
{
    bind();
}

AgentBackendRouter::~AgentBackendRouter() = default;

// Searches the list on each call and keeps no cached pointer, so a change of m_activeId takes
// effect with the next call. If two entries shared an id, the first would win. The reference is to
// an object owned through m_backends.
AgentInterface& AgentBackendRouter::active() const
{
    auto active = std::find_if(m_backends.begin(), m_backends.end(),
                               [&](const auto& entry) { return entry.first == m_activeId; });
    // Holds as long as m_activeId is only set to a checked id: create() and setBackend() both look
    // the id up before it is stored.
    HARD_CHECK(active != m_backends.end(), u"the router's active id names none of its back-ends");
    return *active->second;
}

QStringList AgentBackendRouter::backendIds() const
{
    QStringList ids;
    for (const auto& entry : m_backends)
        ids.push_back(entry.first);
    return ids;
}

// Subscribes to the active back-end and relays each event to the matching controller. It only
// appends to m_subscriptions, so unbind() must come first when an earlier back-end is still bound;
// otherwise events of both would reach the listeners. A further re-published stream needs a
// controller, a line here, a close() in dispose() and, if it has a current value, a line in
// pushActiveState().
void AgentBackendRouter::bind()
{
    AgentInterface& source = active();
    // The inner lambda captures the controller member itself by reference, not the parameter, so
    // it stays valid after forward returns. It does rely on the router outliving the subscription.
    auto forward = [](auto& controller) {
        return [&controller](const auto& event) { controller.add(event); };
    };
    m_subscriptions.push_back(source.messagesStream().listen(forward(m_messages)));
    m_subscriptions.push_back(source.currentPhaseStream().listen(forward(m_phase)));
    m_subscriptions.push_back(source.modelStatusStream().listen(forward(m_modelStatus)));
    m_subscriptions.push_back(source.logStream().listen(forward(m_log)));
    m_subscriptions.push_back(source.sessionsStream().listen(forward(m_sessions)));
    m_subscriptions.push_back(source.limitsStream().listen(forward(m_limits)));
    m_subscriptions.push_back(source.billingStream().listen(forward(m_billing)));
    m_subscriptions.push_back(
        source.availableSlashCommandsStream().listen(forward(m_slashCommands)));
    m_subscriptions.push_back(
        source.permissionRequestStream().listen(forward(m_permissionRequests)));
    m_subscriptions.push_back(
        source.terminalAttentionStream().listen(forward(m_terminalAttention)));
    m_subscriptions.push_back(source.subagentsStream().listen(forward(m_subagents)));
}

// Cancels before clearing, so the relays are stopped explicitly and do not depend on what
// destroying a Subscription does. A second call finds an empty list and does nothing.
void AgentBackendRouter::unbind()
{
    for (Subscription& subscription : m_subscriptions)
        subscription.cancel();
    m_subscriptions.clear();
}

Result<void> AgentBackendRouter::setBackend(const QString& id)
{
    // Looked up before anything is touched, so a wrong id leaves the current subscriptions in
    // place and never reaches the hard check in active().
    const bool known = std::any_of(m_backends.begin(), m_backends.end(),
                                   [&](const auto& entry) { return entry.first == id; });
    if (!known)
        return fail(QStringLiteral("argument"), u"Unknown backend id: " + id);
    if (id == m_activeId)
        return {};
    // The order matters. unbind() must precede bind(), or it would cancel the new subscriptions as
    // well; the id must change before bind(), which subscribes to whatever active() finds. With
    // "a" active and setBackend("b"), the relays from "a" are cancelled, "b" becomes active and is
    // subscribed to, and its state is then pushed.
    unbind();
    m_activeId = id;
    bind();
    pushActiveState();
    return {};
}

// Sends the active back-end's current values as ordinary events, so listeners that stayed
// subscribed across a switch replace what they held from the previous back-end. Log entries,
// permission requests and terminal attention are passing events and are not replayed; the past log
// can be read with logHistory().
void AgentBackendRouter::pushActiveState()
{
    AgentInterface& source = active();
    m_messages.add(source.messages());
    m_phase.add(source.currentPhase());
    m_modelStatus.add(source.modelStatus());
    m_sessions.add(source.sessions());
    m_subagents.add(source.subagents());
    // A back-end with no limits yet still causes an event: the empty snapshot takes the place of
    // the previous back-end's figures.
    m_limits.add(source.limitsSnapshot().value_or(AgentLimitsSnapshot::empty()));
    if (std::optional<AgentBillingSnapshot> billing = source.billingSnapshot())
        m_billing.add(*billing);
    m_slashCommands.add(source.availableSlashCommands());
}

// ---- Lifecycle: every back-end, one after another

Task<Result<void>> AgentBackendRouter::initialize()
{
    // The copy shares ownership of the back-ends and lives in the coroutine frame, so the loop's
    // iterators and objects stay valid while it is suspended, whatever happens to m_backends
    // meanwhile.
    const Backends backends = m_backends;
    for (const auto& entry : backends) {
        auto initializing = entry.second->initialize();
        Result<void> result = co_await std::move(initializing);
        // The first failure ends the run. With three back-ends and a failure in the second, the
        // third is never initialised, and nothing here undoes the first.
        if (!result)
            co_return result;
    }
    co_return Result<void>();
}

// Prepares inactive back-ends as well, in list order, and stops at the first failure as
// initialize() does. The folder is taken by value so that it outlives each suspension, and every
// back-end is passed its own copy.
Task<Result<void>> AgentBackendRouter::prepareWorkspace(QString projectFolder)
{
    const Backends backends = m_backends;
    for (const auto& entry : backends) {
        auto preparing = entry.second->prepareWorkspace(projectFolder);
        Result<void> result = co_await std::move(preparing);
        if (!result)
            co_return result;
    }
    co_return Result<void>();
}

Task<Result<void>> AgentBackendRouter::dispose()
{
    // Stops the relays first, so events that back-ends emit while shutting down do not reach the
    // router's listeners or a closed controller.
    unbind();
    // Every back-end is stopped even when one of them fails: each may hold processes.
    Result<void> first;
    const Backends backends = m_backends;
    for (const auto& entry : backends) {
        auto disposing = entry.second->dispose();
        Result<void> result = co_await std::move(disposing);
        // `first` starts as a success and is overwritten only while it still is one, so the
        // earliest failure is kept. For the results success, failure X, failure Y, the answer is
        // X.
        if (!result && first)
            first = std::move(result);
    }
    // The streams end only after the last back-end has been disposed of, and they do so even when
    // one of them failed. The router must stay alive until then, because these are its own
    // members.
    m_messages.close();
    m_phase.close();
    m_modelStatus.close();
    m_log.close();
    m_sessions.close();
    m_limits.close();
    m_billing.close();
    m_slashCommands.close();
    m_permissionRequests.close();
    m_terminalAttention.close();
    m_subagents.close();
    co_return first;
}

// Unlike initialize(), this concerns the active back-end alone. The back-end is chosen when the
// call is made and its task is returned as it is, so a later switch does not redirect a task
// already handed out. The same holds for the other forwarded calls that return a task.
Task<Result<void>> AgentBackendRouter::ensureRunning()
{
    return active().ensureRunning();
}

std::optional<QString> AgentBackendRouter::setupDocsUrl() const
{
    return active().setupDocsUrl();
}

// ---- Providers: every back-end gets them, so that a later switch finds it wired

void AgentBackendRouter::setToolInvoker(ToolInvoker invoker)
{
    // The invoker is passed on without std::move, because a move in the first round could leave
    // the later back-ends with an emptied one. The setters below do the same.
    for (const auto& entry : m_backends)
        entry.second->setToolInvoker(invoker);
}

void AgentBackendRouter::setToolDefinitionsProvider(ToolDefinitionsProvider provider)
{
    for (const auto& entry : m_backends)
        entry.second->setToolDefinitionsProvider(provider);
}

void AgentBackendRouter::setPlatformTokenProvider(PlatformTokenProvider provider)
{
    for (const auto& entry : m_backends)
        entry.second->setPlatformTokenProvider(provider);
}

// The back-ends all share one provider object; only the pointer is copied.
void AgentBackendRouter::setContentProvider(std::shared_ptr<QuorlContentProvider> provider)
{
    for (const auto& entry : m_backends)
        entry.second->setContentProvider(provider);
}

void AgentBackendRouter::setMcpConfigProvider(McpConfigProvider provider)
{
    for (const auto& entry : m_backends)
        entry.second->setMcpConfigProvider(provider);
}

void AgentBackendRouter::setProjectPathStream(Stream<std::optional<QString>> stream)
{
    for (const auto& entry : m_backends)
        entry.second->setProjectPathStream(stream);
}

// Goes to the active back-end alone, unlike the setters above, which is why the value can be
// moved. A switch does not carry the folder over.
void AgentBackendRouter::setDiscoveryWorkingDir(std::optional<QString> folder)
{
    active().setDiscoveryWorkingDir(std::move(folder));
}

// ---- Turns

Task<Result<void>> AgentBackendRouter::sendMessage(QString text,
                                                   std::optional<AgentMessageContext> context)
{
    return active().sendMessage(std::move(text), std::move(context));
}

Task<Result<void>> AgentBackendRouter::sendSystemTurn(QString prompt, QString note)
{
    return active().sendSystemTurn(std::move(prompt), std::move(note));
}

Task<Result<void>> AgentBackendRouter::cancelMessage()
{
    return active().cancelMessage();
}

Task<Result<void>> AgentBackendRouter::sendSlashCommand(QString command)
{
    return active().sendSlashCommand(std::move(command));
}

Task<AgentAnalysisResult> AgentBackendRouter::analyzeCurrentFile()
{
    return active().analyzeCurrentFile();
}

void AgentBackendRouter::logUiAction(const QString& tag, const QString& text)
{
    active().logUiAction(tag, text);
}

// ---- State: the active back-end's, and the router's own streams

AgentMessageList AgentBackendRouter::messages() const
{
    return active().messages();
}

// Comes from the router's controller and so does not change with the active back-end. Subscribing
// alone replays nothing from this class; a caller wanting the present value reads messages().
Stream<AgentMessageList> AgentBackendRouter::messagesStream() const
{
    return m_messages.stream();
}

std::optional<QString> AgentBackendRouter::currentPhase() const
{
    return active().currentPhase();
}

Stream<std::optional<QString>> AgentBackendRouter::currentPhaseStream() const
{
    return m_phase.stream();
}

AgentModelStatus AgentBackendRouter::modelStatus() const
{
    return active().modelStatus();
}

Stream<AgentModelStatus> AgentBackendRouter::modelStatusStream() const
{
    return m_modelStatus.stream();
}

std::vector<AgentLogEntry> AgentBackendRouter::logHistory() const
{
    return active().logHistory();
}

Stream<AgentLogEntry> AgentBackendRouter::logStream() const
{
    return m_log.stream();
}

std::vector<AgentChatSession> AgentBackendRouter::sessions() const
{
    return active().sessions();
}

Stream<std::vector<AgentChatSession>> AgentBackendRouter::sessionsStream() const
{
    return m_sessions.stream();
}

std::optional<AgentLimitsSnapshot> AgentBackendRouter::limitsSnapshot() const
{
    return active().limitsSnapshot();
}

Stream<AgentLimitsSnapshot> AgentBackendRouter::limitsStream() const
{
    return m_limits.stream();
}

std::optional<AgentBillingSnapshot> AgentBackendRouter::billingSnapshot() const
{
    return active().billingSnapshot();
}

Stream<AgentBillingSnapshot> AgentBackendRouter::billingStream() const
{
    return m_billing.stream();
}

QStringList AgentBackendRouter::availableSlashCommands() const
{
    return active().availableSlashCommands();
}

Stream<QStringList> AgentBackendRouter::availableSlashCommandsStream() const
{
    return m_slashCommands.stream();
}

QString AgentBackendRouter::permissionMode() const
{
    return active().permissionMode();
}

void AgentBackendRouter::setPermissionMode(QString mode)
{
    active().setPermissionMode(std::move(mode));
}

// Belongs to the back-end that is active at the time of the call, so a listener that needs the new
// back-end's modes after a switch has to ask for the stream again.
Stream<QString> AgentBackendRouter::permissionModeStream() const
{
    return active().permissionModeStream();
}

std::vector<AgentSubagentStatus> AgentBackendRouter::subagents() const
{
    return active().subagents();
}

Stream<std::vector<AgentSubagentStatus>> AgentBackendRouter::subagentsStream() const
{
    return m_subagents.stream();
}

Stream<AgentPermissionRequest> AgentBackendRouter::permissionRequestStream() const
{
    return m_permissionRequests.stream();
}

Stream<QString> AgentBackendRouter::terminalAttentionStream() const
{
    return m_terminalAttention.stream();
}

// ---- Models, modes and capabilities

QStringList AgentBackendRouter::availableModels() const
{
    return active().availableModels();
}

QString AgentBackendRouter::selectedModel() const
{
    return active().selectedModel();
}

void AgentBackendRouter::setSelectedModel(QString model)
{
    active().setSelectedModel(std::move(model));
}

std::optional<QString> AgentBackendRouter::respondingModel() const
{
    return active().respondingModel();
}

QStringList AgentBackendRouter::availablePermissionModes() const
{
    return active().availablePermissionModes();
}

std::shared_ptr<TerminalSession> AgentBackendRouter::terminalSession() const
{
    return active().terminalSession();
}

bool AgentBackendRouter::spendsPlatformCredits() const
{
    return active().spendsPlatformCredits();
}

bool AgentBackendRouter::usesInlineDiscovery() const
{
    return active().usesInlineDiscovery();
}

bool AgentBackendRouter::canResumeHomeSession() const
{
    return active().canResumeHomeSession();
}

// ---- Questions, plans and approvals

bool AgentBackendRouter::showQuestion(std::vector<AskQuestion> questions)
{
    return active().showQuestion(std::move(questions));
}

Task<Result<void>> AgentBackendRouter::answerQuestion(int index, QString answer)
{
    return active().answerQuestion(index, std::move(answer));
}

Task<Result<void>> AgentBackendRouter::answerQuestions(QStringList answers)
{
    return active().answerQuestions(std::move(answers));
}

Task<Result<void>> AgentBackendRouter::toggleQuestionTick(int index, QString option)
{
    return active().toggleQuestionTick(index, std::move(option));
}

Task<Result<void>> AgentBackendRouter::answerPickerOption(QString option)
{
    return active().answerPickerOption(std::move(option));
}

Task<Result<void>> AgentBackendRouter::answerPickerMultiSelect(QStringList options)
{
    return active().answerPickerMultiSelect(std::move(options));
}

Task<Result<void>> AgentBackendRouter::answerPickerText(QString text)
{
    return active().answerPickerText(std::move(text));
}

Task<Result<void>> AgentBackendRouter::approvePlan()
{
    return active().approvePlan();
}

Task<Result<void>> AgentBackendRouter::refinePlan(QString feedback)
{
    return active().refinePlan(std::move(feedback));
}

Task<Result<void>> AgentBackendRouter::approveToolAlways(QString toolName)
{
    return active().approveToolAlways(std::move(toolName));
}

void AgentBackendRouter::approveToolForSession(const QString& toolName)
{
    active().approveToolForSession(toolName);
}

// The answer is the active back-end's decision string, passed through unread.
Task<QString> AgentBackendRouter::requestToolApproval(QString toolName, Value input)
{
    return active().requestToolApproval(std::move(toolName), std::move(input));
}

void AgentBackendRouter::respondToPermission(const QString& requestId, const QString& decision)
{
    active().respondToPermission(requestId, decision);
}

// ---- Project consent and hand-off

bool AgentBackendRouter::showProjectConsent(AgentProjectConsent consent)
{
    active().showProjectConsent(std::move(consent));
    return true;
}

void AgentBackendRouter::lockProjectConsent(const QString& consentId, bool approved)
{
    active().lockProjectConsent(consentId, approved);
}

Task<bool> AgentBackendRouter::beginProjectHandoff(QString targetFolder)
{
    return active().beginProjectHandoff(std::move(targetFolder));
}

Task<bool> AgentBackendRouter::adoptWorkingDir(QString folder)
{
    return active().adoptWorkingDir(std::move(folder));
}

Task<Result<void>> AgentBackendRouter::resumeHomeSession(QString projectFolder)
{
    return active().resumeHomeSession(std::move(projectFolder));
}

// ---- Sessions

std::optional<QString> AgentBackendRouter::activeSessionId() const
{
    return active().activeSessionId();
}

Task<Result<void>> AgentBackendRouter::newSession()
{
    return active().newSession();
}

Task<Result<void>> AgentBackendRouter::switchSession(QString sessionId)
{
    return active().switchSession(std::move(sessionId));
}

Task<Result<void>> AgentBackendRouter::archiveSession(QString sessionId)
{
    return active().archiveSession(std::move(sessionId));
}

Task<Result<void>> AgentBackendRouter::unarchiveSession(QString sessionId)
{
    return active().unarchiveSession(std::move(sessionId));
}

Task<Result<void>> AgentBackendRouter::deleteSession(QString sessionId)
{
    return active().deleteSession(std::move(sessionId));
}

Task<Result<void>> AgentBackendRouter::renameSession(QString sessionId, QString title)
{
    return active().renameSession(std::move(sessionId), std::move(title));
}

// ---- Installation

std::shared_ptr<AgentBackendRouter> installAgentRouter(PluginManager& manager)
{
    std::vector<std::shared_ptr<AgentInterface>> agents;
    // A router is itself an AgentInterface, so one already registered would show up here; leaving
    // it out keeps routers from being nested.
    for (auto& agent : manager.getAllType<AgentInterface>()) {
        if (!std::dynamic_pointer_cast<AgentBackendRouter>(agent))
            agents.push_back(std::move(agent));
    }
    std::vector<std::shared_ptr<AgentInterface>> kept;
    // Walks a separate list, so unregistering does not disturb the loop, and the shared pointers
    // in it keep each agent alive after the manager lets go.
    for (const auto& agent : agents) {
        if (agent->isDormant())
            manager.unregisterPlugin(agent.get());
        else
            kept.push_back(agent);
    }
    // Counted after the dormant ones are gone: of three back-ends with two dormant, one is kept
    // and no router is made.
    if (kept.size() < 2)
        return nullptr;

    AgentBackendRouter::Backends backends;
    for (const auto& agent : kept) {
        const QString id = agent->backendId();
        auto existing = std::find_if(backends.begin(), backends.end(),
                                     [&](const auto& entry) { return entry.first == id; });
        // A repeated id replaces the object but keeps the earlier position. Agents with the ids x,
        // y, x give two entries, x with the third agent and then y, and x becomes active. The
        // replaced agent is unregistered too.
        if (existing != backends.end())
            existing->second = agent;
        else
            backends.emplace_back(id, agent);
        manager.unregisterPlugin(agent.get());
    }
    // Copied out before the list is moved into create(). The list cannot be empty here, since at
    // least two agents were kept.
    const QString activeId = backends.front().first;
    // The result is dereferenced without a test because the id was taken from the list itself, so
    // create() finds it.
    std::shared_ptr<AgentBackendRouter> router =
        *AgentBackendRouter::create(std::move(backends), activeId);
    manager.registerPlugin(router);
    return router;
}

} // namespace quorl
