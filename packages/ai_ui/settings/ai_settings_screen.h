#pragma once

// AiSettingsScreen: the studio's "/settings" destination. It shows the chrome document
// "chrome/settings" (the account through "EditorSettingsData", the key bindings through
// "KeymapData") and hands its actions to handleSettingsAction (settings_actions.h). The route's
// "section" parameter selects the section and becomes the document's "startSection" (the raw
// text, "account" without one); a new value loads the document anew. "dialog=create" beside a
// new "section" opens the document's "create-workspace" dialog once the document is ready.
//
// Without the document it draws the native settings page: the title, the navigation column, the
// panel of the selected section and, while a panel reports an unsaved change, the save bar.
//
// Engine thread only; the services outlive the screen.

#include "ai_ui/settings/settings_actions.h"
#include "ai_ui/shell/ai_shell_services.h"

#include "toolkit/widgets/component.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorl {

enum class SettingsSection { account, workspaces, billing, models, brandKits, notifications, api };

// The section of that exact name, or none.
[[nodiscard]] std::optional<SettingsSection> settingsSectionNamed(const QString& name);

class AiSettingsScreen final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
        std::shared_ptr<PlatformAuthCubit> session{};
        std::shared_ptr<KeymapController> keymap{};
        // Billing, workspaces, referrals and server administration, in that order.
        std::vector<SettingsPlatformHandler> platform = settingsPlatformHandlers();
        ChromeMarkupLoader chromeLoader{};
    };
    TK_VIEW_CLASS(AiSettingsScreen)
    TK_VIEW_FACTORY(AiSettingsScreen)
    explicit AiSettingsScreen(Props props)
        : tk::StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<tk::StateBase> createState() const override;

private:
    Props m_props;
};

// The resend's toast text.
[[nodiscard]] QString resendMessage(bool sent, bool russian);

} // namespace quorl
