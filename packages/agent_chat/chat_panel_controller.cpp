/*
 * Copies the agent's messages, sessions, limits and status into members, then follows its streams
 * so that a stream value becomes a member change plus one listener notification. A prompt goes
 * from the draft through send(), which hands it to an installed handler, delivers it at once, or
 * queues it while a phase is set. The end of a turn or a ready model starts flushQueue(), which
 * takes one head message into deliverMessage(); a refusal puts it back at the head and holds later
 * turn ends. handleAction() turns "chat:" strings into these calls or into calls on the agent.
 * Continuations after an await check the lifetime guard before they touch a member.
 */
#include "agent_chat/chat_panel_controller.h"

#include "plugin_manager/agent_interface.h"

namespace quorl {

namespace {

// handleAction() turns down text without this prefix before it compares any single action.
const QString kChatPrefix = QStringLiteral("chat:");

// The argument of a "suffix" form: the text after `prefix`, never empty.
std::optional<QString> suffixArgument(const QString& action, QStringView prefix)
{
    // An action that equals the prefix exactly is no match, so "chat:model:" alone ends up as an
    // unknown action.
    if (!action.startsWith(prefix) || action.size() <= prefix.size())
        return std::nullopt;
    return action.mid(prefix.size());
}

// The argument of a "prefix" form: the text after `prefix`, possibly empty.
std::optional<QString> prefixArgument(const QString& action, QStringView prefix)
{
    // Unlike suffixArgument(), a bare prefix matches with an empty argument: "chat:plan:refine:"
    // gives "", which lets a plan be refined without feedback text.
    if (!action.startsWith(prefix))
        return std::nullopt;
    return action.mid(prefix.size());
}

// The card part of the argument is checked for presence and then dropped; the agent's question
// calls take just these two.
struct StepArguments {
    int index = 0;
    QString value;
};

// "card:index:value": a card part of at least one character, a whole-number index, and a value
// that may hold ":" itself.
std::optional<StepArguments> stepArguments(const QString& argument)
{
    // For "c7:2:a:b" the colons found are at 2 and 4, so the index is 2 and the value is "a:b".
    // "c7::x" fails because an empty index is no number. The sign and size of the index are not
    // checked here beyond fitting an int.
    const qsizetype first = argument.indexOf(u':');
    if (first < 1)
        return std::nullopt;
    const qsizetype second = argument.indexOf(u':', first + 1);
    if (second < 0)
        return std::nullopt;
    bool ok = false;
    const int index = argument.mid(first + 1, second - first - 1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return StepArguments{index, argument.mid(second + 1)};
}

// Operations started by an action are not awaited: the action answers at once.
template <class T> void startDetached(Task<T> task)
{
    (void)task;
}

} // namespace

AgentChatPanelController::AgentChatPanelController(std::shared_ptr<AgentInterface> agent,
                                                   CreditBalance creditBalance, SignedIn isSignedIn,
                                                   ConversationGate conversationGate)
    : m_agent(std::move(agent))
    , m_creditBalance(std::move(creditBalance))
    , m_isSignedIn(std::move(isSignedIn))
    , m_conversationGate(std::move(conversationGate))
{
    // Runs last, when the agent and the callbacks are in their members, since the stream handlers
    // work on this object.
    subscribe();
}

AgentChatPanelController::~AgentChatPanelController()
{
    // The subscriptions go before the other members are destroyed, so a stream cannot reach
    // half-destroyed state through a handler.
    m_subscriptions.clear();
}

// ---- Streams

void AgentChatPanelController::subscribe()
{
    // Without an agent the mirrors keep their defaults and the controller still works as a holder
    // of the draft, the rows and the view toggles.
    if (!m_agent)
        return;
    // The present values are read first and the streams attached after, so a listener has a full
    // picture without waiting for the first event.
    m_messages = m_agent->messages();
    m_sessions = m_agent->sessions();
    m_modelStatus = m_agent->modelStatus();
    if (auto limits = m_agent->limitsSnapshot())
        m_limits = std::move(limits);
    m_subagents = m_agent->subagents();
    m_slashCommands = m_agent->availableSlashCommands();

    // Each handler below is wrapped by `on`, which carries its own copy of the watch and drops
    // values that arrive once the controller is gone. That is what makes the captured `this`
    // usable in them.
    const LifetimeWatch alive = m_lifetime.watch();
    auto on = [alive](auto handler) {
        return [alive, handler = std::move(handler)](const auto& value) {
            if (alive.alive())
                handler(value);
        };
    };
    m_subscriptions.push_back(m_agent->messagesStream().listen(
        on([this](const AgentMessageList& list) { set([&] { m_messages = list; }); })));
    m_subscriptions.push_back(
        m_agent->subagentsStream().listen(on([this](const std::vector<AgentSubagentStatus>& list) {
            set([&] { m_subagents = list; });
        })));
    m_subscriptions.push_back(m_agent->currentPhaseStream().listen(
        on([this](const std::optional<QString>& phase) { onPhase(phase); })));
    m_subscriptions.push_back(m_agent->sessionsStream().listen(on(
        [this](const std::vector<AgentChatSession>& list) { set([&] { m_sessions = list; }); })));
    m_subscriptions.push_back(m_agent->limitsStream().listen(
        on([this](const AgentLimitsSnapshot& limits) { set([&] { m_limits = limits; }); })));
    m_subscriptions.push_back(
        m_agent->modelStatusStream().listen(on([this](const AgentModelStatus& status) {
            set([&] { m_modelStatus = status; });
            // The hold is read by onPhase(), not by flushQueue(), so clearing it here lets later
            // turn ends deliver again. The flush itself still returns when a phase is set or a
            // delivery is under way.
            if (status == AgentModelStatus::ready) {
                m_heldAfterRefusal = false;
                startDetached(flushQueue());
            }
        })));
    m_subscriptions.push_back(m_agent->availableSlashCommandsStream().listen(
        on([this](const QStringList& list) { set([&] { m_slashCommands = list; }); })));
    // Requests collect in arrival order; pendingPermission() shows the oldest, and
    // respondToPermission() takes the answered one out.
    m_subscriptions.push_back(
        m_agent->permissionRequestStream().listen(on([this](const AgentPermissionRequest& request) {
            set([&] { m_pendingPermissions.push_back(request); });
        })));
    // Attention can open the terminal but does not close it; when it is showing already, listeners
    // are left alone.
    m_subscriptions.push_back(m_agent->terminalAttentionStream().listen(on([this](const QString&) {
        if (m_terminalShowing)
            return;
        set([&] { m_terminalShowing = true; });
    })));
    // The mode is not mirrored: permissionMode() asks the agent at each call, so a notification is
    // enough to make views read the new one.
    m_subscriptions.push_back(
        m_agent->permissionModeStream().listen(on([this](const QString&) { notify(); })));
}

void AgentChatPanelController::set(const std::function<void()>& change)
{
    // After dispose() the change itself is skipped too, not just the notification, so late stream
    // values leave the state frozen.
    if (m_disposed)
        return;
    change();
    notifyListeners();
}

// For callers that have changed a member directly, or whose change lives in the agent.
void AgentChatPanelController::notify()
{
    if (!m_disposed)
        notifyListeners();
}

void AgentChatPanelController::onPhase(std::optional<QString> phase)
{
    // Taken before set() overwrites m_phase: the flush belongs to the step from some phase to
    // none, and a change from one phase to another must not start it.
    const bool wasBusy = m_phase.has_value();
    set([&] { m_phase = std::move(phase); });
    // After a refused delivery the end of a turn is no trigger until a delivery has gone through
    // again: the refused attempt's own phases (a back-end that starts and gives up at once) end
    // after it, and would send the message again at once, for ever.
    if (wasBusy && !m_phase && !m_heldAfterRefusal)
        startDetached(flushQueue());
}

// May be called more than once. The flag is raised before the subscriptions are dropped, so a
// value that comes in during the clearing changes nothing.
void AgentChatPanelController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_subscriptions.clear();
}

// ---- Queue and delivery

Task<> AgentChatPanelController::flushQueue()
{
    // Keeps delivery to one queued message at a time: a running turn or an unfinished delivery
    // sends the caller away, and the message waits for a later trigger.
    if (m_disposed || m_queue.empty() || m_phase || m_inFlight > 0)
        co_return;
    // The head leaves the queue before the first await, so a second flush cannot pick the same
    // message.
    QueuedChatMessage head = m_queue.front();
    m_queue.erase(m_queue.begin());
    notify();
    auto delivering = deliverMessage(std::move(head));
    co_await std::move(delivering);
}

Task<> AgentChatPanelController::deliverMessage(QueuedChatMessage message)
{
    // Counted from here to the end of the delivery; flushQueue() stays out while it is above zero,
    // and humanWaiting() reports true.
    ++m_inFlight;
    const LifetimeWatch alive = m_lifetime.watch();
    std::optional<Result<void>> outcome;
    if (queueDispatcher) {
        // The dispatcher gets a copy of the message, because a refusal needs the original to put
        // it back.
        auto dispatching = alive.guard(queueDispatcher(message));
        outcome = co_await std::move(dispatching);
    } else if (m_agent) {
        auto sending = alive.guard(m_agent->sendMessage(message.text, std::nullopt));
        outcome = co_await std::move(sending);
    } else {
        // With neither dispatcher nor agent the delivery counts as done, so the message does not
        // return to the queue.
        outcome = Result<void>();
    }
    // An empty outcome means the guard found the controller gone. No member may be touched from
    // here, m_inFlight included.
    if (!outcome)
        co_return; // the controller is gone
    if (!*outcome) {
        if (m_agent)
            m_agent->logUiAction(u"ui"_qs, u"Send refused, back in the queue: "_qs +
                                               outcome->error().message);
        // Back at the front with its old id, so the order of prompts holds: if q2 is refused while
        // q3 waits, the queue is q2, q3 again.
        if (!m_disposed)
            m_queue.insert(m_queue.begin(), std::move(message));
        // Set before the count drops and listeners hear of it, so a turn end that follows from the
        // refused attempt does not send the message again.
        m_heldAfterRefusal = true;
    } else {
        m_heldAfterRefusal = false;
    }
    --m_inFlight;
    notify();
}

QueuedChatMessage AgentChatPanelController::makeMessage(const QString& text,
                                                        std::vector<AttachmentRef> attachments)
{
    // The counter just grows, so an id such as "q3" names one message for the controller's whole
    // life and removal by id cannot hit another. Direct deliveries use up numbers too, which
    // leaves gaps among the queued ids.
    ++m_queueCounter;
    return QueuedChatMessage{u"q"_qs + QString::number(m_queueCounter), text,
                             std::move(attachments)};
}

Task<> AgentChatPanelController::deliver(QString text, std::vector<AttachmentRef> attachments)
{
    auto delivering = deliverMessage(makeMessage(text, std::move(attachments)));
    co_await std::move(delivering);
}

void AgentChatPanelController::enqueue(const QString& text, std::vector<AttachmentRef> attachments)
{
    QueuedChatMessage message = makeMessage(text, std::move(attachments));
    set([&] { m_queue.push_back(std::move(message)); });
}

Task<> AgentChatPanelController::send()
{
    // Blank text is enough to stop a send unless attachments wait; the text that goes out has its
    // outer white space removed.
    const QString text = m_draft.trimmed();
    if (text.isEmpty() && m_attachments->empty())
        co_return;
    // Leaves before the draft is cleared, so a blocked prompt stays in the field.
    if (billingIssue())
        co_return;
    // Cleared before any await: a second send during the delivery finds an empty draft instead of
    // the same prompt.
    m_draft.clear();
    if (sendHandler) {
        notify();
        const LifetimeWatch alive = m_lifetime.watch();
        auto handling = alive.guard(sendHandler(text));
        // Two answers in one: an empty optional means the controller is gone, so `taken` has to be
        // tested before m_disposed and m_draft are read.
        const std::optional<bool> taken = co_await std::move(handling);
        // A prompt the handler did not take comes back, unless something new was typed since.
        if (taken && !*taken && !m_disposed && m_draft.isEmpty())
            setDraft(text);
        co_return;
    }
    if (!m_phase) {
        // The draft was cleared without setDraft(), so listeners are told here; on the queue path
        // below, enqueue() does it.
        notify();
        auto delivering = deliver(text);
        co_await std::move(delivering);
        co_return;
    }
    enqueue(text);
}

// ---- Composer rows

void AgentChatPanelController::setDraft(const QString& text)
{
    // Ends the echo between this draft and the panel's text field: each side copies the other's
    // text, and an equal text stops the round.
    if (text == m_draft)
        return;
    m_draft = text;
    notify();
}

void AgentChatPanelController::setContextChips(ListRef rows)
{
    // A null list becomes an empty one, so readers of the rows can dereference them without a
    // check; the same holds for the attachments.
    m_contextChips = rows ? std::move(rows) : std::make_shared<ValueList>();
    notify();
}

void AgentChatPanelController::setAttachments(ListRef rows)
{
    m_attachments = rows ? std::move(rows) : std::make_shared<ValueList>();
    notify();
}

void AgentChatPanelController::setProjectFiles(QStringList paths)
{
    m_projectFiles = std::move(paths);
    notify();
}

// ---- Read-outs

QString AgentChatPanelController::sendState() const
{
    // A running turn comes before a billing issue, so it can still be cancelled when sending is
    // blocked.
    if (m_phase)
        return u"cancel"_qs;
    return billingIssue() ? u"blocked"_qs : u"send"_qs;
}

std::optional<AgentBillingIssue> AgentChatPanelController::billingIssue() const
{
    // With no sign-in callback the user counts as signed out, which matters just for an agent that
    // spends platform credits.
    const bool signedIn = m_isSignedIn ? m_isSignedIn() : false;
    const bool spends = m_agent && m_agent->spendsPlatformCredits();
    std::optional<AgentBillingIssue> issue;
    if (m_agent) {
        if (auto snapshot = m_agent->billingSnapshot())
            issue = snapshot->issue;
    }
    const std::optional<std::int64_t> balance = m_creditBalance ? m_creditBalance() : std::nullopt;
    // The order decides. An agent that spends no credits has no issue, whatever its snapshot says;
    // being signed out comes before a lack of credits.
    if (!spends)
        return std::nullopt;
    if (!signedIn)
        return AgentBillingIssue::signedOut;
    // A known balance overrules the agent's snapshot: reported out of credits with a balance of 3
    // gives no issue, with 0 it stays. An unknown balance leaves the snapshot's word standing.
    if (issue == AgentBillingIssue::outOfCredits && balance && *balance >= 1)
        return std::nullopt;
    if (issue)
        return issue;
    // Reached when the agent reports nothing: a balance of 0 blocks the send before the agent has
    // to refuse it.
    if (balance && *balance < 1)
        return AgentBillingIssue::outOfCredits;
    return std::nullopt;
}

std::optional<AgentPermissionRequest> AgentChatPanelController::pendingPermission() const
{
    // First come, first shown; the next request moves up once this one has been answered.
    if (m_pendingPermissions.empty())
        return std::nullopt;
    return m_pendingPermissions.front();
}

std::optional<QString> AgentChatPanelController::activeSessionId() const
{
    return m_agent ? m_agent->activeSessionId() : std::nullopt;
}

QStringList AgentChatPanelController::models() const
{
    return m_agent ? m_agent->availableModels() : QStringList();
}

QString AgentChatPanelController::selectedModel() const
{
    return m_agent ? m_agent->selectedModel() : QString();
}

QString AgentChatPanelController::respondingModel() const
{
    return m_agent ? m_agent->respondingModel().value_or(QString()) : QString();
}

QStringList AgentChatPanelController::permissionModes() const
{
    return m_agent ? m_agent->availablePermissionModes() : QStringList();
}

std::optional<QString> AgentChatPanelController::permissionMode() const
{
    if (!m_agent)
        return std::nullopt;
    return m_agent->permissionMode();
}

bool AgentChatPanelController::hasTerminal() const
{
    // A terminal session alone is not enough: while the gate hides the conversation, its terminal
    // is hidden with it.
    return m_agent && m_agent->terminalSession() != nullptr && showsConversation();
}

bool AgentChatPanelController::spendsCredits() const
{
    return m_agent && m_agent->spendsPlatformCredits();
}

bool AgentChatPanelController::showsConversation() const
{
    if (!m_conversationGate)
        return true;
    // A gate without an opinion counts as open, the same as no gate.
    return m_conversationGate().value_or(true);
}

// ---- Actions

bool AgentChatPanelController::handleAction(const QString& action)
{
    // True means the action was recognised, even when there is no agent to carry it out or its
    // argument was dropped; false leaves it to the caller.
    if (!action.startsWith(kChatPrefix))
        return false;
    AgentInterface* agent = m_agent.get();
    if (action == u"chat:send") {
        startDetached(send());
        return true;
    }
    if (action == u"chat:cancel") {
        if (agent)
            startDetached(agent->cancelMessage());
        return true;
    }
    if (action == u"chat:session:new") {
        if (agent)
            startDetached(agent->newSession());
        return true;
    }
    if (action == u"chat:sessions:toggle") {
        set([&] { m_sessionsOpen = !m_sessionsOpen; });
        return true;
    }
    if (action == u"chat:terminal:toggle") {
        set([&] { m_terminalShowing = !m_terminalShowing; });
        return true;
    }
    if (auto model = suffixArgument(action, u"chat:model:")) {
        // Only a model the agent offers: any other text would pick what it cannot run.
        if (agent && agent->availableModels().contains(*model))
            agent->setSelectedModel(*model);
        // The selected model is read from the agent and not mirrored, so views need this to see
        // the choice, or to fall back to the old one.
        notify();
        return true;
    }
    if (auto session = suffixArgument(action, u"chat:session:select:")) {
        if (agent)
            startDetached(agent->switchSession(*session));
        return true;
    }
    // The three prefixes share one set of open blocks, so "chat:tools:a" and "chat:thinking:a"
    // toggle the same entry "a".
    for (QStringView prefix : {u"chat:tools:", u"chat:activity:", u"chat:thinking:"}) {
        if (auto key = suffixArgument(action, prefix)) {
            toggleExpanded(*key);
            return true;
        }
    }
    if (auto id = suffixArgument(action, u"chat:queued:remove:")) {
        set([&] {
            // An id that is no longer queued, such as one flushQueue() has just taken, removes
            // nothing and still counts as handled.
            std::erase_if(m_queue, [&](const QueuedChatMessage& m) { return m.id == *id; });
        });
        return true;
    }
    // Everything under this prefix is settled in handleClarify(), which can answer false for a
    // form it does not know.
    if (action.startsWith(u"chat:clarify:"))
        return handleClarify(action);
    if (auto id = prefixArgument(action, u"chat:consent:yes:")) {
        if (consentDecider)
            consentDecider(*id, true);
        return true;
    }
    if (auto id = prefixArgument(action, u"chat:consent:no:")) {
        if (consentDecider)
            consentDecider(*id, false);
        return true;
    }
    if (action == u"chat:plan:approve") {
        if (agent)
            startDetached(agent->approvePlan());
        return true;
    }
    if (auto feedback = prefixArgument(action, u"chat:plan:refine:")) {
        if (agent)
            startDetached(agent->refinePlan(*feedback));
        return true;
    }
    if (auto argument = suffixArgument(action, u"chat:permission:"))
        return handlePermission(*argument);
    if (auto tool = suffixArgument(action, u"chat:approve:session:")) {
        if (agent) {
            agent->logUiAction(u"ui"_qs, u"Approve session: "_qs + *tool);
            agent->approveToolForSession(*tool);
        }
        return true;
    }
    if (auto pattern = suffixArgument(action, u"chat:approve:always:")) {
        if (agent) {
            agent->logUiAction(u"ui"_qs, u"Approve always: "_qs + *pattern);
            startDetached(agent->approveToolAlways(*pattern));
        }
        return true;
    }
    return false;
}

bool AgentChatPanelController::handleClarify(const QString& action)
{
    AgentInterface* agent = m_agent.get();
    if (auto option = suffixArgument(action, u"chat:clarify:select:")) {
        if (agent)
            startDetached(agent->answerPickerOption(*option));
        return true;
    }
    if (auto text = suffixArgument(action, u"chat:clarify:text:")) {
        if (agent)
            startDetached(agent->answerPickerText(*text));
        return true;
    }
    if (auto argument = suffixArgument(action, u"chat:clarify:toggle:")) {
        // Split at the first colon, so an option may hold colons: "c1:a:b" toggles "a:b" on card
        // "c1". Without a card part nothing is toggled, yet the action is handled.
        const qsizetype colon = argument->indexOf(u':');
        if (colon >= 1)
            togglePick(argument->left(colon), argument->mid(colon + 1));
        return true;
    }
    if (auto argument = suffixArgument(action, u"chat:clarify:step:")) {
        // A malformed step is swallowed here and in the next form: nothing goes to the agent, and
        // the caller still gets true.
        if (auto step = stepArguments(*argument); step && agent)
            startDetached(agent->answerQuestion(step->index, step->value));
        return true;
    }
    if (auto argument = suffixArgument(action, u"chat:clarify:toggleStep:")) {
        if (auto step = stepArguments(*argument); step && agent)
            startDetached(agent->toggleQuestionTick(step->index, step->value));
        return true;
    }
    if (auto key = suffixArgument(action, u"chat:clarify:submit:")) {
        const auto found = m_picks.find(*key);
        if (found == m_picks.end())
            return true;
        // Copied before the erase, which destroys the stored list. With the entry gone, a repeated
        // submit finds nothing and does not answer twice.
        const QStringList picked = found->second;
        m_picks.erase(found);
        if (!picked.isEmpty()) {
            if (agent)
                startDetached(agent->answerPickerMultiSelect(picked));
            notify();
        }
        return true;
    }
    return false;
}

bool AgentChatPanelController::handlePermission(const QString& argument)
{
    // One colon makes it an answer, none a mode: "r1:allow" answers request "r1", while a single
    // word is looked up among the offered modes. With more colons the whole text is tried as a
    // mode.
    const QStringList parts = argument.split(u':');
    if (parts.size() == 2) {
        respondToPermission(parts[0], parts[1]);
        return true;
    }
    // Only a mode the agent offers: the local and DeepSeek back-ends offer none.
    if (m_agent && m_agent->availablePermissionModes().contains(argument))
        m_agent->setPermissionMode(argument);
    notify();
    return true;
}

void AgentChatPanelController::toggleExpanded(const QString& key)
{
    set([&] {
        // remove() tells whether the key was there, which makes this a toggle with a single lookup
        // for closing.
        if (!m_expanded.remove(key))
            m_expanded.insert(key);
    });
}

void AgentChatPanelController::togglePick(const QString& key, const QString& option)
{
    // Creates an empty list on the first pick of a card.
    QStringList& list = m_picks[key];
    if (!list.removeOne(option))
        list.push_back(option);
    // Picks toggled back to none take the entry with them, so the map holds no empty lists. `list`
    // refers into the map and must not be used after this.
    if (list.isEmpty())
        m_picks.erase(key);
    notify();
}

void AgentChatPanelController::respondToPermission(const QString& id, const QString& decision)
{
    // An unknown decision leaves the request pending and does not reach the agent.
    if (decision != u"allow" && decision != u"deny" && decision != u"always")
        return;
    // The agent hears the answer first; then the request leaves the list, also when there is no
    // agent, so the card closes either way.
    if (m_agent)
        m_agent->respondToPermission(id, decision);
    set([&] {
        std::erase_if(m_pendingPermissions,
                      [&](const AgentPermissionRequest& r) { return r.id == id; });
    });
}

} // namespace quorl
