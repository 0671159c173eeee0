#pragma once

// What the studio reads of the platform account, its workspaces and its billing: the account
// state, and the three controllers as interfaces that the platform client implements. The studio
// shell shows them and routes the person's choices to them; it owns none of them.
//
// Engine thread only. Each controller notifies its listeners synchronously on every change.

#include "async/notifier.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tk {
class BuildContext;
}

namespace quorl {

enum class AccountStatus {
    signedOut,
    signingIn,
    restoring,
    signedIn,
    offline,
    needsReauth,
    blocked
};

struct AccountState {
    AccountStatus status = AccountStatus::signedOut;
    // The account's e-mail.
    std::optional<QString> account{};
    std::optional<QString> accountKey{};
    std::optional<QString> serverLabel{};
    // Signed in without a connection to the platform.
    bool offline = false;

    // The initials of the account's e-mail ("?" without one).
    [[nodiscard]] QString initials() const;
    friend bool operator==(const AccountState&, const AccountState&) = default;
};

// The letters of an account key's or e-mail's part before the first "@", keeping only Latin and
// Russian letters: one letter when one remains, else the first two, upper-cased; "?" when none.
[[nodiscard]] QString initialsOf(const QString& keyOrEmail);

// An account key as people read it: the e-mail alone, or the e-mail, " · " and the server's host
// (with ":" and the port when it has one). A key is the e-mail, a blank and the server address.
[[nodiscard]] QString accountLabelOf(const QString& accountKey);

class PlatformAuthCubit : public ChangeNotifier {
public:
    [[nodiscard]] virtual AccountState state() const = 0;
    // The keys of the accounts this machine knows.
    [[nodiscard]] virtual QStringList storedAccountKeys() const = 0;
    // Opens the sign-in (or, with `registering`, the registration) flow.
    virtual void signIn(tk::BuildContext& context, bool registering) = 0;
    // Opens the sign-in flow for another account.
    virtual void addAccount(tk::BuildContext& context) = 0;
    virtual void signOut() = 0;
    virtual void switchAccount(const QString& accountKey) = 0;
};

struct PlatformWorkspace {
    QString id;
    QString name;
    QString letter;
};

class PlatformWorkspaceController : public ChangeNotifier {
public:
    [[nodiscard]] virtual std::vector<PlatformWorkspace> workspaces() const = 0;
    // The selected workspace, else the first, else none.
    [[nodiscard]] virtual std::optional<PlatformWorkspace> current() const = 0;
    virtual void select(const QString& id) = 0;
    virtual void load() = 0;
};

struct BillingSubscription {
    QString planCode;
    bool pastDue = false;
};

class PlatformBillingController : public ChangeNotifier {
public:
    [[nodiscard]] virtual std::optional<BillingSubscription> subscription() const = 0;
    // The name of the first plan with the code, else the code.
    [[nodiscard]] virtual QString planNameFor(const QString& planCode) const = 0;
};

} // namespace quorl
