#pragma once

// AuthFormController: the state of the sign-in screen's form: its step, the e-mail and server
// address it started with, the error to show, whether a request runs, and the seconds until the
// next e-mail may be requested. The countdown ticks once a second on the engine's clock, so tests
// run it on fake time.
//
// activeAuthForm: the engine's one slot for the form of the sign-in screen that is alive; the
// "AuthFormData" element reads it.
//
// Engine thread only. Every setter notifies only when its value changed; setMode also clears the
// error and notifies when either changed.

#include "ai_ui/shell/platform_account.h"

#include "async/notifier.h"
#include "engine/clock.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorl {

enum class AuthFormMode { signIn, signUp, verify, pending, forgot, reset };

// "signIn", "signUp", "verify", "pending", "forgot", "reset".
[[nodiscard]] QString authFormModeName(AuthFormMode mode);
// The step of that exact name (case-sensitive); none for any other text.
[[nodiscard]] std::optional<AuthFormMode> authFormModeNamed(const QString& name);

class AuthFormController final : public ChangeNotifier {
public:
    AuthFormController(QString email, AuthFormMode mode, QString server);
    ~AuthFormController() override;

    [[nodiscard]] AuthFormMode mode() const { return m_mode; }
    [[nodiscard]] const QString& email() const { return m_email; }
    [[nodiscard]] const QString& server() const { return m_server; }
    [[nodiscard]] std::optional<AccountError> error() const { return m_error; }
    [[nodiscard]] bool submitting() const { return m_submitting; }
    [[nodiscard]] int cooldown() const { return m_cooldown; }
    [[nodiscard]] bool canResend() const { return m_cooldown == 0; }

    void setMode(AuthFormMode mode);
    void setEmail(const QString& email);
    void setError(std::optional<AccountError> error);
    void setSubmitting(bool submitting);
    // Restarts the countdown from the duration's whole seconds (a negative one gives 0).
    void startCooldown(Duration duration);
    // Stops the countdown; the form is not used after it.
    void dispose();

private:
    void scheduleTick();
    void tick();

    AuthFormMode m_mode;
    QString m_email;
    QString m_server;
    std::optional<AccountError> m_error;
    bool m_submitting = false;
    int m_cooldown = 0;
    TimerId m_timer = 0;
};

// The engine's slot for the live sign-in screen's form.
[[nodiscard]] std::shared_ptr<AuthFormController> activeAuthForm();
void setActiveAuthForm(std::shared_ptr<AuthFormController> form);

} // namespace quorl
