/*
 * Opens the sign-in screen and gives every account request behind it the same outcome:
 * unreachable() records the error in the state, notifies the listeners and returns false, which
 * the request's coroutine passes on without awaiting anything. Saving an artifact answers false
 * too, but touches no state.
 */
#include "editor/studio_platform_stand_ins.h"

#include "ai_ui/auth/ai_auth_screen.h"

namespace quorl {

SignedOutAccount::SignedOutAccount(ChromeMarkupLoader chromeLoader,
                                   std::function<void(const QString& code)> referral)
    : m_chromeLoader(std::move(chromeLoader))
    , m_referral(std::move(referral))
{}

// Needs the object to be owned by a shared_ptr, since shared_from_this throws std::bad_weak_ptr
// otherwise. The screen gets that pointer as its session.
void SignedOutAccount::signIn(tk::BuildContext& context, bool registering)
{
    // No account can need signing in again here, so the screen starts with empty fields.
    (void)showPlatformAuth(context, {.session = shared_from_this(),
                                     .chromeLoader = m_chromeLoader,
                                     .registering = registering,
                                     .referral = m_referral});
}

bool SignedOutAccount::unreachable()
{
    // Set before notifying, so a listener that reads state() finds the error.
    m_state.error = AccountError::serverUnreachable;
    notifyListeners();
    return false;
}

Task<bool> SignedOutAccount::login(QString, QString, std::optional<QString>)
{
    co_return unreachable();
}

Task<bool> SignedOutAccount::signup(std::optional<QString>, QString, QString,
                                    std::optional<QString>)
{
    co_return unreachable();
}

Task<bool> SignedOutAccount::forgotPassword(QString)
{
    co_return unreachable();
}

Task<bool> SignedOutAccount::resendVerification(QString)
{
    co_return unreachable();
}

Task<bool> SignedOutAccount::resetPassword(QString, QString)
{
    co_return unreachable();
}

Task<bool> SignedOutAccount::changePassword(QString, QString)
{
    co_return unreachable();
}

Task<bool> NoPublications::saveArtifactTo(PublicationApp, QString, Progress)
{
    co_return false;
}

} // namespace quorl
