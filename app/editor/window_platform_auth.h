#pragma once

// The account the project window's top bar reads: the studio's account, except that while the
// window's platform account is signed in on its own (a development build's switch to a
// development platform) it reads as signed in to that server, under the server's address as its
// key. Sign-in, account switching and sign-out go to the studio's account.
//
// Engine thread only; the platform account outlives it.

#include "ai_ui/shell/platform_account.h"
#include "platform_client/platform_account_port.h"

#include "async/subscription.h"

#include <memory>

namespace quorl {

class WindowPlatformAuth final : public PlatformAuthCubit {
public:
    WindowPlatformAuth(std::shared_ptr<PlatformAuthCubit> studio, PlatformAccountPort& platform);
    ~WindowPlatformAuth() override;

    [[nodiscard]] AccountState state() const override;
    [[nodiscard]] QStringList storedAccountKeys() const override;
    void signIn(tk::BuildContext& context, bool registering) override;
    void addAccount(tk::BuildContext& context) override;
    void signOut() override;
    void switchAccount(const QString& accountKey) override;

private:
    // Signed in to the platform while the studio's account is not.
    [[nodiscard]] bool platformOnly() const;

    std::shared_ptr<PlatformAuthCubit> m_studio;
    PlatformAccountPort& m_platform;
    Subscription m_studioChanges;
    Subscription m_platformChanges;
};

} // namespace quorl
