#pragma once

// What the chat data elements read of the agent chat panel: its controller, found through the
// nearest ChatPanelScope. The chat panel implements the controller; the elements only read it
// and set its draft, and the screens' "chat:" action texts go to its handleAction.
//
// Owned by the chat panel; engine thread only.

#include "agent_model/agent_chat_message.h"
#include "agent_model/agent_snapshots.h"
#include "agent_model/agent_types.h"
#include "async/notifier.h"
#include "base/value.h"

#include "toolkit/widgets/inherited.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

struct QueuedChatMessage {
    QString id;
    QString text;
    // The files attached to the message, as staged in the project.
    std::vector<AttachmentRef> attachments;
};

class ChatPanelController : public ChangeNotifier {
public:
    ~ChatPanelController() override;

    [[nodiscard]] virtual QString draft() const = 0;
    // Stores a different text and notifies.
    virtual void setDraft(const QString& text) = 0;
    [[nodiscard]] virtual const std::vector<QueuedChatMessage>& queued() const = 0;
    // "cancel" while a phase is set, "blocked" while a billing issue is open, else "send".
    [[nodiscard]] virtual QString sendState() const = 0;
    [[nodiscard]] virtual std::optional<AgentBillingIssue> billingIssue() const = 0;
    [[nodiscard]] virtual QStringList models() const = 0;
    [[nodiscard]] virtual QString selectedModel() const = 0;
    [[nodiscard]] virtual QString respondingModel() const = 0;
    [[nodiscard]] virtual QStringList permissionModes() const = 0;
    [[nodiscard]] virtual std::optional<QString> permissionMode() const = 0;
    [[nodiscard]] virtual QStringList slashCommands() const = 0;
    [[nodiscard]] virtual QStringList mentionFiles() const = 0;
    // As the chat panel builds them for its screens.
    [[nodiscard]] virtual ListRef contextChips() const = 0;
    [[nodiscard]] virtual ListRef attachments() const = 0;
    [[nodiscard]] virtual bool canAttach() const = 0;
    [[nodiscard]] virtual bool hasTerminal() const = 0;
    [[nodiscard]] virtual bool showsTerminal() const = 0;
    [[nodiscard]] virtual bool spendsCredits() const = 0;
    [[nodiscard]] virtual bool showsConversation() const = 0;
    // None while idle.
    [[nodiscard]] virtual std::optional<QString> phase() const = 0;
    [[nodiscard]] virtual AgentModelStatus modelStatus() const = 0;
    [[nodiscard]] virtual const std::vector<AgentPermissionRequest>& permissionRequests() const = 0;
    [[nodiscard]] virtual std::optional<AgentLimitsSnapshot> limits() const = 0;
    // The "chat:" protocol; false for texts it does not take.
    virtual bool handleAction(const QString& action) = 0;
};

class ChatPanelScope final : public tk::InheritedView {
public:
    struct Props {
        tk::KeyPtr key{};
        ChatPanelController* controller = nullptr;
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(ChatPanelScope)
    TK_VIEW_FACTORY(ChatPanelScope)
    explicit ChatPanelScope(Props props)
        : tk::InheritedView(props.key, props.child)
        , m_controller(props.controller)
    {}
    ChatPanelController* controller() const { return m_controller; }
    bool updateShouldNotify(const tk::InheritedView& old) const override
    {
        return static_cast<const ChatPanelScope&>(old).m_controller != m_controller;
    }
    // The nearest chat panel's controller, registering the dependency; null outside one.
    [[nodiscard]] static ChatPanelController* of(tk::BuildContext& context);

private:
    ChatPanelController* m_controller;
};

// "Flash" for "deepseek-v4-flash", "Pro" for "deepseek-v4-pro", the empty text as it is, any
// other id with its first character in upper case.
[[nodiscard]] QString agentModelLabel(const QString& id);

} // namespace quorl
