#pragma once

// The settings document's action strings. The platform's handlers come first, in this order:
// billing ("billing:" + anything), workspaces (the workspace actions; "create-workspace-open"
// shows the declared dialog "create-workspace"), referrals ("referral.payout:",
// "referral.credits:", "referral.requisites:", "referral.reload") and server administration
// ("server." + anything); the first that takes a string ends it. Then the key map ("keymap:")
// and the screen's own:
//
//   "account.password:" + JSON [current, new]   change the password (both non-empty)
//   "account.resend"                            the verification e-mail again, with a toast
//   "settings-sign-in" / "settings-sign-out"    the session's sign-in and sign-out
//
// No action text is logged: "account.password:" carries passwords.
//
// Engine thread only.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tk {
class BuildContext;
}

namespace quorl {

class KeymapController;
class PlatformAuthCubit;

// One platform handler: whether it took the action.
using SettingsPlatformHandler = std::function<bool(const QString& action)>;

// The handlers of this build, whose platform client has no billing, workspace, referral or
// server administration operations: each takes its own strings and does nothing with them,
// except "create-workspace-open", which opens the document's dialog.
[[nodiscard]] std::vector<SettingsPlatformHandler> settingsPlatformHandlers();

[[nodiscard]] bool isWorkspaceAction(const QString& action);

struct SettingsActionContext {
    std::shared_ptr<PlatformAuthCubit> session;
    KeymapController* keymap = nullptr;
    std::vector<SettingsPlatformHandler> platform{};
    // Runs the session's sign-in with the screen's context.
    std::function<void()> signIn{};
    // The resend's outcome: true when the platform took it.
    std::function<void(bool sent)> resent{};
};

bool handleSettingsAction(const SettingsActionContext& on, const QString& action);

// The two texts of a password change payload; empty for malformed JSON.
[[nodiscard]] QStringList passwordChangeFields(const QString& json);

} // namespace quorl
