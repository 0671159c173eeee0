/*
 * Routes a settings action string to its first taker: the platform handlers, then the key map,
 * then the account strings handled here. True means the string is consumed, even when a missing
 * session or an empty field leaves nothing to do; false means no one recognised it. The password
 * change and the resend run as coroutines, and the router returns true without looking at their
 * outcome.
 */
#include "ai_ui/settings/settings_actions.h"

#include "ai_ui/auth/auth_flow.h"
#include "ai_ui/chrome/chrome_assets.h"
#include "ai_ui/keymap/keymap_actions.h"
#include "ai_ui/shell/platform_account.h"

#include "render/components/navigator_controller.h"

#include <array>

namespace quorl {

namespace {

// The array size must equal the number of entries: a spare element would be an empty view, which
// any string starts with, and every action would then count as a workspace one.
constexpr std::array<QStringView, 13> kWorkspacePrefixes = {
    u"select-workspace:",  u"rename-workspace:",  u"delete-workspace:",   u"invite-member:",
    u"remove-member:",     u"member-role:",       u"revoke-invitation:",  u"accept-invitation:",
    u"decline-invitation:", u"accept-transfer:",  u"start-transfer:",     u"revoke-transfer:",
    u"decline-transfer:"};

// Both coroutines take their arguments by value, so the frame owns the session and the texts
// across the suspension; references could dangle once handleSettingsAction returns.
Task<> changePassword(std::shared_ptr<PlatformAuthCubit> session, QString current, QString next)
{
    auto changing = session->changePassword(std::move(current), std::move(next));
    (void)co_await std::move(changing);
}

Task<> resendVerification(std::shared_ptr<PlatformAuthCubit> session, QString email,
                          std::function<void(bool)> resent)
{
    auto sending = session->resendVerification(std::move(email));
    const bool sent = co_await std::move(sending);
    if (resent)
        resent(sent);
}

} // namespace

bool isWorkspaceAction(const QString& action)
{
    for (QStringView prefix : kWorkspacePrefixes) {
        if (action.startsWith(prefix))
            return true;
    }
    return action == u"create-workspace-open" || action == u"create-workspace" ||
           action.startsWith(u"create-workspace:");
}

std::vector<SettingsPlatformHandler> settingsPlatformHandlers()
{
    return {
        [](const QString& action) { return action.startsWith(u"billing:"); },
        [](const QString& action) {
            if (!isWorkspaceAction(action))
                return false;
            // The one workspace string with an effect. The others end here too, so they reach
            // neither the key map nor the screen's own actions.
            if (action == u"create-workspace-open")
                (void)QuorlNavigatorController::show(QString::fromUtf16(kEditorChromeScope),
                                                     u"create-workspace"_qs);
            return true;
        },
        [](const QString& action) {
            return action.startsWith(u"referral.payout:") ||
                   action.startsWith(u"referral.credits:") ||
                   action.startsWith(u"referral.requisites:") || action == u"referral.reload";
        },
        [](const QString& action) { return action.startsWith(u"server."); },
    };
}

QStringList passwordChangeFields(const QString& json)
{
    return authPayloadTexts(json);
}

bool handleSettingsAction(const SettingsActionContext& on, const QString& action)
{
    for (const SettingsPlatformHandler& handler : on.platform) {
        if (handler && handler(action))
            return true;
    }
    if (on.keymap && handleKeymapAction(action, *on.keymap))
        return true;
    if (action.startsWith(u"account.password:")) {
        // 17 is the length of "account.password:", so mid() leaves just the JSON. value() yields
        // an empty string past the end, so a malformed payload fails the check below instead of
        // indexing out of range.
        const QStringList fields = passwordChangeFields(action.mid(17));
        const QString current = fields.value(0);
        const QString next = fields.value(1);
        if (on.session && !current.isEmpty() && !next.isEmpty())
            (void)changePassword(on.session, current, next);
        return true;
    }
    if (action == u"account.resend") {
        if (!on.session)
            return true;
        // Without a known address nothing is sent and `resent` is not called, yet the string is
        // consumed.
        const std::optional<QString> email = on.session->state().account;
        if (email && !email->isEmpty())
            (void)resendVerification(on.session, *email, on.resent);
        return true;
    }
    if (action == u"settings-sign-in") {
        if (on.signIn)
            on.signIn();
        return true;
    }
    if (action == u"settings-sign-out") {
        if (on.session)
            on.session->signOut();
        return true;
    }
    return false;
}

} // namespace quorl
