#pragma once

// The studio's view of the platform account, its workspaces and its billing until this build
// carries the platform client: signed out, no workspaces, no subscription. Signing in opens the
// sign-in screen; every request of it answers false with the error serverUnreachable, since no
// platform can be reached from this build.
//
// One of each per window, owned by the editor plug-in; engine thread only.

#include "ai_ui/publications/publications.h"
#include "ai_ui/shell/ai_shell_services.h"
#include "ai_ui/shell/platform_account.h"

#include <functional>
#include <memory>

namespace quorl {

class SignedOutAccount final : public PlatformAuthCubit,
                               public std::enable_shared_from_this<SignedOutAccount> {
public:
    // `referral` keeps a referral code typed at sign-up.
    SignedOutAccount(ChromeMarkupLoader chromeLoader,
                     std::function<void(const QString& code)> referral);

    AccountState state() const override { return m_state; }
    QStringList storedAccountKeys() const override { return {}; }
    void signIn(tk::BuildContext& context, bool registering) override;
    void addAccount(tk::BuildContext& context) override { signIn(context, false); }
    void signOut() override {}
    void switchAccount(const QString&) override {}

    Task<bool> login(QString email, QString password, std::optional<QString> server) override;
    Task<bool> signup(std::optional<QString> bootstrapCode, QString email, QString password,
                      std::optional<QString> server) override;
    Task<bool> forgotPassword(QString email) override;
    Task<bool> resendVerification(QString email) override;
    Task<bool> resetPassword(QString newPassword, QString token) override;
    Task<bool> changePassword(QString currentPassword, QString newPassword) override;

private:
    // Sets the error and notifies; the answer of every request.
    bool unreachable();

    ChromeMarkupLoader m_chromeLoader;
    std::function<void(const QString&)> m_referral;
    AccountState m_state;
};

class NoWorkspaces final : public PlatformWorkspaceController {
public:
    std::vector<PlatformWorkspace> workspaces() const override { return {}; }
    std::optional<PlatformWorkspace> current() const override { return std::nullopt; }
    void select(const QString&) override {}
    void load() override {}
};

// No platform, so nothing published: the list is empty and no artifact can be downloaded.
class NoPublications final : public PlatformPublicationsController {
public:
    const std::vector<Publication>& publications() const override { return m_none; }
    bool loading() const override { return false; }
    std::optional<QString> error() const override { return std::nullopt; }
    void load() override {}
    void unpublish(const Publication&) override {}
    Task<bool> saveArtifactTo(PublicationApp, QString, Progress) override;

private:
    std::vector<Publication> m_none;
};

class NoBilling final : public PlatformBillingController {
public:
    std::optional<BillingSubscription> subscription() const override { return std::nullopt; }
    QString planNameFor(const QString& planCode) const override { return planCode; }
};

} // namespace quorl
