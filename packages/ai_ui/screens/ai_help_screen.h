#pragma once

// AiHelpScreen: the studio's "/help" destination. It shows the chrome document "chrome/help"
// with the support controller's view under the variable "support", republished at every change
// of the controller, and turns the document's "support." actions into calls on the controller:
//
//   "support.attach"         pick files to attach
//   "support.new"            start a new request (no attachments, a new request id)
//   "support.remove:" + n    remove the n-th attachment
//   "support.send:" + JSON   [topic, message, marks?]: send it (signed in only); a sent ticket
//                            is confirmed with a toast for 3 s
//
// Without the document it shows an informational page (knowledge base, articles and a contact
// form that sends nothing).
//
// Engine thread only; the controller outlives the screen.

#include "ai_ui/shell/ai_shell_services.h"

#include "toolkit/widgets/component.h"

#include <functional>
#include <memory>

namespace quorl {

class SupportController;

class AiHelpScreen final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        ChromeMarkupLoader chromeLoader{};
        std::shared_ptr<SupportController> support{};
    };
    TK_VIEW_CLASS(AiHelpScreen)
    TK_VIEW_FACTORY(AiHelpScreen)
    explicit AiHelpScreen(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// Whether the action was the help screen's ("support." and one of its four names). A send that
// gets a ticket number calls `onSent` with it.
bool handleSupportAction(SupportController& support, const QString& action, const QString& locale,
                         std::function<void(const QString& ticket)> onSent);

// The toast text for a sent ticket.
[[nodiscard]] QString supportSentMessage(const QString& ticket, bool russian);

} // namespace quorl
