#pragma once

// Account, workspace and billing controllers for the studio's tests: they record what the shell
// asked of them.

#include "ai_ui/shell/platform_account.h"

#include <QStringList>

namespace quorl::testing {

class FakeAuth final : public PlatformAuthCubit {
public:
    AccountState state() const override { return current; }
    QStringList storedAccountKeys() const override { return keys; }
    void signIn(tk::BuildContext&, bool registering) override
    {
        calls << (registering ? u"signIn register"_qs : u"signIn"_qs);
    }
    void addAccount(tk::BuildContext&) override { calls << u"addAccount"_qs; }
    void signOut() override { calls << u"signOut"_qs; }
    void switchAccount(const QString& key) override { calls << u"switch "_qs + key; }

    AccountState current;
    QStringList keys;
    QStringList calls;
};

class FakeWorkspaces final : public PlatformWorkspaceController {
public:
    std::vector<PlatformWorkspace> workspaces() const override { return list; }
    std::optional<PlatformWorkspace> current() const override
    {
        if (list.empty())
            return std::nullopt;
        return list.front();
    }
    void select(const QString& id) override { calls << u"select "_qs + id; }
    void load() override { calls << u"load"_qs; }

    std::vector<PlatformWorkspace> list;
    QStringList calls;
};

} // namespace quorl::testing
