/*
 * Presents two accounts as one. Each read goes through platformOnly(), which picks the studio's
 * account unless the platform is signed in alone, so state() and storedAccountKeys() agree on the
 * source. Changes on either side are passed on to this object's listeners, who then read again.
 * Commands go to the studio's account and do nothing when there is none.
 */
#include "editor/window_platform_auth.h"

namespace quorl {

WindowPlatformAuth::WindowPlatformAuth(std::shared_ptr<PlatformAuthCubit> studio,
                                       PlatformAccountPort& platform)
    : m_studio(std::move(studio))
    , m_platform(platform)
{
    if (m_studio)
        m_studioChanges = m_studio->addListener([this] { notifyListeners(); });
    m_platformChanges = m_platform.addListener([this] { notifyListeners(); });
}

WindowPlatformAuth::~WindowPlatformAuth()
{
    // Both callbacks capture this object, and the platform port outlives it, so neither may stay
    // registered.
    m_studioChanges.cancel();
    m_platformChanges.cancel();
}

bool WindowPlatformAuth::platformOnly() const
{
    // The studio wins when both are signed in; a null studio counts as signed out.
    const bool studioSignedIn = m_studio && m_studio->state().status == AccountStatus::signedIn;
    return !studioSignedIn && m_platform.signedIn();
}

AccountState WindowPlatformAuth::state() const
{
    if (!platformOnly())
        return m_studio ? m_studio->state() : AccountState{};
    AccountState signedIn{.status = AccountStatus::signedIn};
    signedIn.accountKey = m_platform.server();
    return signedIn;
}

QStringList WindowPlatformAuth::storedAccountKeys() const
{
    if (platformOnly())
        return m_platform.server() ? QStringList{*m_platform.server()} : QStringList{};
    return m_studio ? m_studio->storedAccountKeys() : QStringList{};
}

void WindowPlatformAuth::signIn(tk::BuildContext& context, bool registering)
{
    if (m_studio)
        m_studio->signIn(context, registering);
}

void WindowPlatformAuth::addAccount(tk::BuildContext& context)
{
    if (m_studio)
        m_studio->addAccount(context);
}

void WindowPlatformAuth::signOut()
{
    if (m_studio)
        m_studio->signOut();
}

void WindowPlatformAuth::switchAccount(const QString& accountKey)
{
    if (m_studio)
        m_studio->switchAccount(accountKey);
}

} // namespace quorl
