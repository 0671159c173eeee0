#pragma once

// What the studio reads of the platform account, its workspaces and its billing: the account
// state, and the three controllers as interfaces that the platform client implements. The studio
// shell shows them and routes the person's choices to them; it owns none of them.
//
// Engine thread only. Each controller notifies its listeners synchronously on every change.

#include "async/notifier.h"
#include "async/task.h"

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

// Why an operation of the session failed; the documents show a message for each, by name.
enum class AccountError {
    credentialsRequired,
    weakPassword,
    emailRequired,
    resetTokenInvalid,
    emailRateLimited,
    badCredentials,
    pendingApproval,
    accountSuspended,
    emailNotVerified,
    rateLimited,
    bootstrapCodeRequired,
    registrationClosed,
    emailTaken,
    signUpFailed,
    serverAddressInvalid,
    serverUnreachable,
    notAQuorlServer,
    serverTooOld,
    editorTooOld,
    passwordSame,
    signInFailed
};

// "weakPassword" and so on: the code's name as the documents read it.
[[nodiscard]] QString accountErrorName(AccountError error);

struct AccountState {
    AccountStatus status = AccountStatus::signedOut;
    // The account's e-mail.
    std::optional<QString> account{};
    std::optional<QString> accountKey{};
    std::optional<QString> serverLabel{};
    // Signed in without a connection to the platform.
    bool offline = false;
    std::optional<AccountError> error{};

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

    // ---- The sign-in screen's operations. Each answers whether it succeeded; on false the
    // code is in state().error. A session that cannot reach any platform answers false.
    // `server`: the own server's address, none for the platform's default server.
    [[nodiscard]] virtual Task<bool> login(QString email, QString password,
                                           std::optional<QString> server);
    // The account is created, not signed in.
    [[nodiscard]] virtual Task<bool> signup(std::optional<QString> bootstrapCode, QString email,
                                            QString password, std::optional<QString> server);
    [[nodiscard]] virtual Task<bool> forgotPassword(QString email);
    [[nodiscard]] virtual Task<bool> resendVerification(QString email);
    [[nodiscard]] virtual Task<bool> resetPassword(QString newPassword, QString token);
    [[nodiscard]] virtual Task<bool> changePassword(QString currentPassword, QString newPassword);
    // How long until the next e-mail request is allowed; zero when it is allowed now.
    [[nodiscard]] virtual Duration emailCooldown() const { return Duration(); }
    // The platform's offers for the signed-in account ("billing", "teams", ...).
    [[nodiscard]] virtual bool offers(const QString& feature) const
    {
        (void)feature;
        return false;
    }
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
