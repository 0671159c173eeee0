#pragma once

// AiAuthScreen: the full-screen page on which the person signs in to the platform, creates an
// account, confirms the e-mail, waits for approval on an own server and resets the password. It
// shows the chrome document "chrome/auth" (the form's state through the "AuthFormData" element,
// which finds the form in the active auth form slot) and hands the document's "auth." actions to
// its AuthFlow; without the document it shows a one-line notice.
//
// showPlatformAuth pushes it as a full-screen route on the root navigator under the editor theme
// of the context (the dark one when there is none) and the editor's texts; the result is true when
// the session ended signed in.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"

#include "async/task.h"

#include "toolkit/widgets/component.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class PlatformAuthCubit;

class AiAuthScreen final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<PlatformAuthCubit> session{};
        std::function<void()> close{};
        bool registering = false;
        std::optional<QString> email{};
        std::optional<QString> server{};
        ChromeMarkupLoader chromeLoader{};
        std::function<void(const QString& code)> referral{};
    };
    TK_VIEW_CLASS(AiAuthScreen)
    TK_VIEW_FACTORY(AiAuthScreen)
    explicit AiAuthScreen(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

struct PlatformAuthRequest {
    std::shared_ptr<PlatformAuthCubit> session;
    ChromeMarkupLoader chromeLoader{};
    bool registering = false;
    std::optional<QString> email{};
    std::optional<QString> server{};
    std::function<void(const QString& code)> referral{};
};

// Whether the session ended signed in; false at once without a root navigator.
[[nodiscard]] Task<bool> showPlatformAuth(tk::BuildContext& context, PlatformAuthRequest request);

} // namespace quorl
