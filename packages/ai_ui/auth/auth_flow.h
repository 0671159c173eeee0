#pragma once

// AuthFlow: what the sign-in screen does with its document's actions. It owns the screen's
// form, follows the session (every change of the session's state sets the form's error to the
// state's), and runs the requests: sign-in, sign-up (on an own server followed by the sign-in),
// the reset e-mail, the password reset and the verification e-mail again.
//
//   "auth.mode:" + step         go to that step (exact name); another name does nothing
//   "auth.submit:" + JSON list  e-mail, password, referral code, server address, bootstrap code
//   "auth.forgot:" + e-mail     ask for a reset e-mail
//   "auth.reset:" + JSON list   token, new password
//   "auth.resend"               the verification e-mail again, only while the cooldown is 0
//   "auth.close"                the close callback
//
// Passwords are never kept: they live only in the request that sends them, and no action text
// that carries one is logged. E-mails, addresses, tokens and codes are trimmed; passwords are
// sent as typed. An answer that comes after the screen closed (close() was called, or the flow
// was destroyed) changes nothing.
//
// Engine thread only.

#include "ai_ui/auth/auth_form_controller.h"

#include "async/subscription.h"
#include "async/task.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class PlatformAuthCubit;

// Sign-up and reset refuse shorter passwords before any request.
inline constexpr qsizetype kMinimumPasswordLength = 12;

// The elements of a JSON list as texts (non-texts in their text form); an empty list for
// malformed JSON or JSON that is not a list.
[[nodiscard]] QStringList authPayloadTexts(const QString& json);

class AuthFlow {
public:
    struct Options {
        std::shared_ptr<PlatformAuthCubit> session;
        // Closes the screen (the route's result says whether the session is signed in).
        std::function<void()> close{};
        // The referral code typed at sign-up.
        std::function<void(const QString& code)> referral{};
        bool registering = false;
        std::optional<QString> email{};
        std::optional<QString> server{};
    };

    explicit AuthFlow(Options options);
    ~AuthFlow();
    AuthFlow(const AuthFlow&) = delete;
    AuthFlow& operator=(const AuthFlow&) = delete;

    [[nodiscard]] const std::shared_ptr<AuthFormController>& form() const { return m_form; }

    // Whether the action was the sign-in screen's ("auth." and one of the six names).
    bool handle(const QString& action);

    void submit(const QStringList& fields);
    void forgot(const QString& email);
    void reset(const QString& token, const QString& password);
    void resend();

private:
    Task<> runSubmit(QString email, QString password, QString referral, std::optional<QString> server,
                     std::optional<QString> bootstrap);
    Task<> runForgot(QString email);
    Task<> runReset(QString token, QString password);
    Task<> runResend();
    [[nodiscard]] std::optional<AccountError> sessionError() const;
    void finishSignedIn();

    Options m_options;
    std::shared_ptr<AuthFormController> m_form;
    // Cleared when the flow ends: requests still running see it and stop.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Subscription m_sessionChanges;
};

} // namespace quorl
