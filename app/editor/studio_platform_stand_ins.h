#pragma once

// The studio's view of the platform account, its workspaces and its billing until this build
// carries the platform client: signed out, no workspaces, no subscription. Signing in tells the
// person, in a toast, that it is not available in this build.
//
// One of each per window, owned by the editor plug-in; engine thread only.

#include "ai_ui/shell/platform_account.h"

namespace quorl {

class SignedOutAccount final : public PlatformAuthCubit {
public:
    AccountState state() const override { return {}; }
    QStringList storedAccountKeys() const override { return {}; }
    void signIn(tk::BuildContext& context, bool registering) override;
    void addAccount(tk::BuildContext& context) override { signIn(context, false); }
    void signOut() override {}
    void switchAccount(const QString&) override {}
};

class NoWorkspaces final : public PlatformWorkspaceController {
public:
    std::vector<PlatformWorkspace> workspaces() const override { return {}; }
    std::optional<PlatformWorkspace> current() const override { return std::nullopt; }
    void select(const QString&) override {}
    void load() override {}
};

class NoBilling final : public PlatformBillingController {
public:
    std::optional<BillingSubscription> subscription() const override { return std::nullopt; }
    QString planNameFor(const QString& planCode) const override { return planCode; }
};

} // namespace quorl
