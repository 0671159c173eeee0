#pragma once

// The state behind every chat view: a mirror of the agent's state kept current from its streams,
// the composer's draft and rows, the queue of prompts typed while the agent works (delivered one
// per turn, head first), view toggles, and the "chat:" action protocol.
//
// Owned by whoever made it (the chat panel, or the home chat that hands it to a panel); the agent
// is shared and owned by the plug-in registry. Engine thread only. Every change ends in one
// notification of the listeners; after dispose() nothing changes and nothing is notified.

#include "editor_builders/services/chat_panel.h"

#include "agent_model/agent_session.h"
#include "async/lifetime.h"
#include "async/subscription.h"
#include "async/task.h"

#include <QSet>

#include <functional>
#include <map>
#include <memory>

namespace quorl {

class AgentInterface;

class AgentChatPanelController final : public ChatPanelController {
public:
    using CreditBalance = std::function<std::optional<std::int64_t>()>;
    using SignedIn = std::function<bool()>;
    using ConversationGate = std::function<std::optional<bool>()>;
    // Takes a text over from send(); answers whether it took it (false: nothing was sent, so the
    // draft may come back).
    using SendHandler = std::function<Task<bool>(QString text)>;
    // Performs one delivery instead of the agent's sendMessage.
    using QueueDispatcher = std::function<Task<Result<void>>(QueuedChatMessage message)>;

    AgentChatPanelController(std::shared_ptr<AgentInterface> agent, CreditBalance creditBalance,
                             SignedIn isSignedIn, ConversationGate conversationGate = {});
    ~AgentChatPanelController() override;

    // ---- Sending

    // Sends the draft: through the send handler when one is installed, else at once while idle,
    // else into the queue.
    Task<> send();
    // Delivers at once, bypassing the queue; a failure puts the message at the head of it.
    Task<> deliver(QString text, std::vector<AttachmentRef> attachments = {});
    void enqueue(const QString& text, std::vector<AttachmentRef> attachments = {});

    // Plain fields: writing them does not notify. Hooks belong to whoever installed them.
    SendHandler sendHandler;
    QueueDispatcher queueDispatcher;
    // Who installed each hook, so that an owner removes only its own.
    const void* sendHandlerOwner = nullptr;
    const void* queueDispatcherOwner = nullptr;
    bool attachingOffered = false;
    // Decides a project consent request ("chat:consent:yes:" / "no:"); also without an agent.
    std::function<void(const QString& requestId, bool accepted)> consentDecider;

    // ---- Composer rows, written by the panel

    void setContextChips(ListRef rows);
    void setAttachments(ListRef rows);
    void setProjectFiles(QStringList paths);

    // ---- Read-outs

    [[nodiscard]] const std::shared_ptr<AgentInterface>& agent() const { return m_agent; }
    [[nodiscard]] const AgentMessageList& messages() const { return m_messages; }
    [[nodiscard]] const std::vector<AgentChatSession>& sessions() const { return m_sessions; }
    [[nodiscard]] const std::vector<AgentSubagentStatus>& subagents() const { return m_subagents; }
    [[nodiscard]] std::optional<AgentPermissionRequest> pendingPermission() const;
    [[nodiscard]] const QSet<QString>& expandedBlocks() const { return m_expanded; }
    [[nodiscard]] const std::map<QString, QStringList>& picks() const { return m_picks; }
    [[nodiscard]] std::optional<QString> activeSessionId() const;
    [[nodiscard]] bool sessionsOpen() const { return m_sessionsOpen; }
    [[nodiscard]] bool humanWaiting() const { return !m_queue.empty() || m_inFlight > 0; }
    [[nodiscard]] bool disposed() const { return m_disposed; }
    // Cancels the subscriptions; afterwards the controller changes nothing and notifies nobody.
    void dispose();

    // ---- ChatPanelController

    QString draft() const override { return m_draft; }
    void setDraft(const QString& text) override;
    const std::vector<QueuedChatMessage>& queued() const override { return m_queue; }
    QString sendState() const override;
    std::optional<AgentBillingIssue> billingIssue() const override;
    QStringList models() const override;
    QString selectedModel() const override;
    QString respondingModel() const override;
    QStringList permissionModes() const override;
    std::optional<QString> permissionMode() const override;
    QStringList slashCommands() const override { return m_slashCommands; }
    QStringList mentionFiles() const override { return m_projectFiles; }
    ListRef contextChips() const override { return m_contextChips; }
    ListRef attachments() const override { return m_attachments; }
    bool canAttach() const override { return attachingOffered; }
    bool hasTerminal() const override;
    bool showsTerminal() const override { return m_terminalShowing; }
    bool spendsCredits() const override;
    bool showsConversation() const override;
    std::optional<QString> phase() const override { return m_phase; }
    AgentModelStatus modelStatus() const override { return m_modelStatus; }
    const std::vector<AgentPermissionRequest>& permissionRequests() const override
    {
        return m_pendingPermissions;
    }
    std::optional<AgentLimitsSnapshot> limits() const override { return m_limits; }
    bool handleAction(const QString& action) override;

private:
    void subscribe();
    // Applies `change` and notifies once, unless disposed.
    void set(const std::function<void()>& change);
    void notify();
    void onPhase(std::optional<QString> phase);
    Task<> flushQueue();
    Task<> deliverMessage(QueuedChatMessage message);
    QueuedChatMessage makeMessage(const QString& text, std::vector<AttachmentRef> attachments);
    void toggleExpanded(const QString& key);
    void togglePick(const QString& key, const QString& option);
    void respondToPermission(const QString& id, const QString& decision);
    bool handlePermission(const QString& argument);
    bool handleClarify(const QString& action);

    std::shared_ptr<AgentInterface> m_agent;
    CreditBalance m_creditBalance;
    SignedIn m_isSignedIn;
    ConversationGate m_conversationGate;

    AgentMessageList m_messages;
    std::optional<QString> m_phase;
    AgentModelStatus m_modelStatus = AgentModelStatus::notLoaded;
    std::optional<AgentLimitsSnapshot> m_limits;
    std::vector<AgentChatSession> m_sessions;
    std::vector<AgentSubagentStatus> m_subagents;
    QStringList m_slashCommands;
    std::vector<AgentPermissionRequest> m_pendingPermissions;
    QString m_draft;
    ListRef m_contextChips = std::make_shared<ValueList>();
    ListRef m_attachments = std::make_shared<ValueList>();
    QStringList m_projectFiles;
    bool m_terminalShowing = false;
    bool m_sessionsOpen = false;
    QSet<QString> m_expanded;
    std::map<QString, QStringList> m_picks;
    std::vector<QueuedChatMessage> m_queue;
    std::int64_t m_queueCounter = 0;
    int m_inFlight = 0;
    // A delivery was refused and none has gone through since: turn ends do not flush.
    bool m_heldAfterRefusal = false;
    bool m_disposed = false;
    std::vector<Subscription> m_subscriptions;
    LifetimeToken m_lifetime;
};

// `signedIn`, or, when none is given (a window without platform accounts), always signed in.
[[nodiscard]] inline AgentChatPanelController::SignedIn
signedInOr(AgentChatPanelController::SignedIn signedIn)
{
    if (signedIn)
        return signedIn;
    return [] { return true; };
}

} // namespace quorl
