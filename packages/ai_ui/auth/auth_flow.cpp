/*
 * Turns the "auth." action strings of the sign-in document into form changes and calls on the
 * session. handle picks the step; the plain methods validate input and put errors on the form, and
 * the matching coroutines call the session and move the form to its next mode. Those coroutines
 * share a pattern: copy the alive flag and the session, await, then stop if the flow was destroyed
 * meanwhile. Session errors reach the form through a listener as well as after a failed call.
 */
#include "ai_ui/auth/auth_flow.h"

#include "ai_ui/shell/platform_account.h"

#include "base/json.h"
#include "base/value_text.h"

namespace quorl {

namespace {

// Turns an empty field into "not given". It does not trim, so callers trim first; otherwise a
// field of spaces would count as a value.
std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// Undecodable text or a value that is not a list gives an empty list. Elements that are not
// strings are converted rather than dropped, because callers identify fields by position.
QStringList authPayloadTexts(const QString& json)
{
    QStringList texts;
    const Result<Value> decoded = decodeJson(json);
    if (!decoded || !decoded->isList())
        return texts;
    for (const Value& element : *decoded->toList())
        texts << (element.isString() ? element.toString() : valueToText(element));
    return texts;
}

// The form exists even without a session; absent e-mail and server values become empty strings.
AuthFlow::AuthFlow(Options options)
    : m_options(std::move(options))
    , m_form(std::make_shared<AuthFormController>(
          m_options.email.value_or(QString()),
          m_options.registering ? AuthFormMode::signUp : AuthFormMode::signIn,
          m_options.server.value_or(QString())))
{
    if (m_options.session) {
        // The error is passed on even when there is none, so a session that clears its error
        // clears the form's too.
        m_sessionChanges = m_options.session->addListener([this] {
            if (m_options.session)
                m_form->setError(m_options.session->state().error);
        });
    }
}

// Suspended coroutines hold their own reference to this flag. Setting it to false before the form
// is disposed makes them return on resuming instead of using a destroyed flow.
AuthFlow::~AuthFlow()
{
    *m_alive = false;
    m_form->dispose();
}

// True means the action belongs to this flow, even if its payload was rejected or its mode name is
// unknown. The number given to mid is the length of the matched prefix, 10 for "auth.mode:", and
// has to change together with it.
bool AuthFlow::handle(const QString& action)
{
    if (action.startsWith(u"auth.mode:")) {
        if (const std::optional<AuthFormMode> mode = authFormModeNamed(action.mid(10)))
            m_form->setMode(*mode);
        return true;
    }
    if (action.startsWith(u"auth.submit:")) {
        submit(authPayloadTexts(action.mid(12)));
        return true;
    }
    // The payload here is the bare e-mail address, not a JSON list as for submit and reset.
    if (action.startsWith(u"auth.forgot:")) {
        forgot(action.mid(12));
        return true;
    }
    if (action.startsWith(u"auth.reset:")) {
        const QStringList fields = authPayloadTexts(action.mid(11));
        reset(fields.value(0), fields.value(1));
        return true;
    }
    if (action == u"auth.resend") {
        resend();
        return true;
    }
    if (action == u"auth.close") {
        if (m_options.close)
            m_options.close();
        return true;
    }
    return false;
}

// Fields arrive by position: e-mail, password, referral, server, bootstrap. A short list is fine,
// since value() gives an empty string past the end. The password is not trimmed, because spaces
// can be part of it.
void AuthFlow::submit(const QStringList& fields)
{
    const QString email = fields.value(0).trimmed();
    const QString password = fields.value(1);
    const std::optional<QString> server = nonEmpty(fields.value(3).trimmed());
    if (email.isEmpty() || password.isEmpty()) {
        m_form->setError(AccountError::credentialsRequired);
        return;
    }
    // The length rule applies to new accounts; a shorter existing password is still sent to the
    // session to judge.
    if (m_form->mode() == AuthFormMode::signUp && password.size() < kMinimumPasswordLength) {
        m_form->setError(AccountError::weakPassword);
        return;
    }
    // A bootstrap value counts only together with a server; without one it is dropped.
    const QString bootstrap = fields.value(4).trimmed();
    (void)runSubmit(email, password, fields.value(2).trimmed(), server,
                    server && !bootstrap.isEmpty() ? std::optional<QString>(bootstrap)
                                                   : std::nullopt);
}

// The parameters are taken by value because the coroutine outlives the caller's strings across its
// awaits.
Task<> AuthFlow::runSubmit(QString email, QString password, QString referral,
                           std::optional<QString> server, std::optional<QString> bootstrap)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<PlatformAuthCubit> session = m_options.session;
    if (!session)
        co_return;
    // Read once before awaiting, so a mode change during the call cannot send the result down the
    // other branch.
    const bool signingUp = m_form->mode() == AuthFormMode::signUp;
    m_form->setSubmitting(true);
    bool ok = false;
    if (signingUp) {
        auto asking = session->signup(bootstrap, email, password, server);
        ok = co_await std::move(asking);
    } else {
        auto asking = session->login(email, password, server);
        ok = co_await std::move(asking);
    }
    // Must come before any use of a member, as this object may be gone after the await.
    if (!*alive)
        co_return;
    m_form->setSubmitting(false);
    if (!ok) {
        m_form->setError(sessionError().value_or(
            AccountError::signInFailed));
        co_return;
    }
    if (signingUp && server) {
        // An own server: the new account signs in at once, unless it waits for approval.
        m_form->setSubmitting(true);
        auto asking = session->login(email, password, server);
        const bool signedIn = co_await std::move(asking);
        if (!*alive)
            co_return;
        m_form->setSubmitting(false);
        if (!signedIn) {
            const std::optional<AccountError> error = sessionError();
            // The account exists by now, so the form never returns to sign-up: it goes to the
            // waiting page when approval is outstanding, and otherwise to sign-in with the error
            // shown.
            if (error == AccountError::pendingApproval) {
                m_form->setEmail(email);
                m_form->setMode(AuthFormMode::pending);
            } else {
                m_form->setMode(AuthFormMode::signIn);
                m_form->setError(error.value_or(AccountError::signInFailed));
            }
            co_return;
        }
        finishSignedIn();
        co_return;
    }
    // Reached when signing up without an own server. The account still needs its e-mail confirmed,
    // so the screen stays open in verify mode, and this is the one path that reports the referral
    // code.
    if (signingUp) {
        if (!referral.isEmpty() && m_options.referral)
            m_options.referral(referral);
        m_form->setEmail(email);
        m_form->setMode(AuthFormMode::verify);
        m_form->startCooldown(session->emailCooldown());
        co_return;
    }
    finishSignedIn();
}

void AuthFlow::forgot(const QString& email)
{
    const QString trimmed = email.trimmed();
    if (trimmed.isEmpty()) {
        m_form->setError(AccountError::emailRequired);
        return;
    }
    (void)runForgot(trimmed);
}

Task<> AuthFlow::runForgot(QString email)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<PlatformAuthCubit> session = m_options.session;
    if (!session)
        co_return;
    m_form->setSubmitting(true);
    auto asking = session->forgotPassword(email);
    const bool ok = co_await std::move(asking);
    if (!*alive)
        co_return;
    m_form->setSubmitting(false);
    // The address and the cooldown are set whether or not the call succeeded, so a failed request
    // also delays the next one. Only success moves on to the reset step.
    m_form->setEmail(email);
    m_form->startCooldown(session->emailCooldown());
    if (ok)
        m_form->setMode(AuthFormMode::reset);
    else
        m_form->setError(sessionError().value_or(AccountError::emailRateLimited));
}

// The token is checked before the password, so with both wrong the person sees the token error
// first. The token is trimmed, the password is not.
void AuthFlow::reset(const QString& token, const QString& password)
{
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty()) {
        m_form->setError(AccountError::resetTokenInvalid);
        return;
    }
    if (password.size() < kMinimumPasswordLength) {
        m_form->setError(AccountError::weakPassword);
        return;
    }
    (void)runReset(trimmed, password);
}

Task<> AuthFlow::runReset(QString token, QString password)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<PlatformAuthCubit> session = m_options.session;
    if (!session)
        co_return;
    m_form->setSubmitting(true);
    auto asking = session->resetPassword(password, token);
    const bool ok = co_await std::move(asking);
    if (!*alive)
        co_return;
    m_form->setSubmitting(false);
    // A new password does not sign the person in: the form returns to sign-in and the screen stays
    // open.
    if (ok)
        m_form->setMode(AuthFormMode::signIn);
    else
        m_form->setError(sessionError().value_or(AccountError::resetTokenInvalid));
}

void AuthFlow::resend()
{
    // A request made while the form does not allow resending is dropped without an error.
    if (!m_form->canResend())
        return;
    (void)runResend();
}

Task<> AuthFlow::runResend()
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<PlatformAuthCubit> session = m_options.session;
    if (!session)
        co_return;
    // Uses the address stored in the form, which runSubmit sets before it switches to verify mode.
    auto asking = session->resendVerification(m_form->email());
    const bool ok = co_await std::move(asking);
    if (!*alive)
        co_return;
    m_form->startCooldown(session->emailCooldown());
    if (!ok)
        m_form->setError(sessionError().value_or(AccountError::emailRateLimited));
}

// Read after a failed call; callers supply their own default for when the session gives no reason.
std::optional<AccountError> AuthFlow::sessionError() const
{
    return m_options.session ? m_options.session->state().error : std::nullopt;
}

// Reports nothing itself: whoever supplied close reads the outcome from the session.
void AuthFlow::finishSignedIn()
{
    if (m_options.close)
        m_options.close();
}

} // namespace quorl
