#pragma once

// The home screen's prompt box: the chat's agent notice and composer without the message list,
// over the home chat's controller. What the person types is the controller's draft; Enter and
// the send button send it through the controller (which empties the draft once the text was
// taken), and every composer action goes to the home chat's action entry, which forwards it to
// the bound home chat panel while there is one. While on screen it answers the chat's debug
// hooks as the "home" surface.
//
// Engine thread only; the controller belongs to the home chat and outlives the island.

#include "toolkit/widgets/component.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AgentChatPanelController;
class AttachmentController;
class CreditsBilling;
class DebugControlServer;

struct HomeComposerServices {
    // The home chat's controller; required.
    AgentChatPanelController* controller = nullptr;
    // The home chat's action entry ("chat:send", "chat:attach", "agent-backend:" + id, ...).
    std::function<bool(const QString& action)> handleAction;
    // The platform account's billing, for the top-up; none: out of credits offers no top-up.
    std::shared_ptr<CreditsBilling> billing;
    // Opens the platform's sign-in over the given view's screen; none: a signed-out notice offers
    // no sign-in.
    std::function<void(tk::BuildContext&)> signIn;
    // The back-ends the picker offers; empty: no picker.
    std::function<QStringList()> backends;
    // For the debug hooks; none: no hooks.
    DebugControlServer* debugControl = nullptr;
    std::shared_ptr<AttachmentController> attachments;
    std::function<std::optional<QString>()> pendingConsent;
    std::function<std::optional<QString>()> projectRoot;
};

class HomeComposerIsland final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        HomeComposerServices services{};
    };
    TK_VIEW_CLASS(HomeComposerIsland)
    TK_VIEW_FACTORY(HomeComposerIsland)
    explicit HomeComposerIsland(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace quorl
