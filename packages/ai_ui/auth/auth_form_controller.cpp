/*
 * Holds the form's values and tells listeners when they change. The countdown is a chain of
 * one-shot timers: startCooldown drops the old one, each tick books the next while seconds remain,
 * and dispose breaks the chain. One table serves both directions between steps and their names,
 * and the live form sits in an engine slot.
 */
#include "ai_ui/auth/auth_form_controller.h"

#include "engine/engine_context.h"

#include <array>
#include <utility>

namespace quorl {

namespace {

constexpr std::array<std::pair<AuthFormMode, const char16_t*>, 6> kModeNames = {{
    {AuthFormMode::signIn, u"signIn"},
    {AuthFormMode::signUp, u"signUp"},
    {AuthFormMode::verify, u"verify"},
    {AuthFormMode::pending, u"pending"},
    {AuthFormMode::forgot, u"forgot"},
    {AuthFormMode::reset, u"reset"},
}};

struct ActiveAuthFormSlot {
    std::shared_ptr<AuthFormController> form;
};

} // namespace

QString authFormModeName(AuthFormMode mode)
{
    for (const auto& [m, name] : kModeNames) {
        if (m == mode)
            return QString::fromUtf16(name);
    }
    return u"signIn"_qs;
}

std::optional<AuthFormMode> authFormModeNamed(const QString& name)
{
    for (const auto& [m, n] : kModeNames) {
        if (name == QStringView(n))
            return m;
    }
    return std::nullopt;
}

AuthFormController::AuthFormController(QString email, AuthFormMode mode, QString server)
    : m_mode(mode)
    , m_email(std::move(email))
    , m_server(std::move(server))
{}

AuthFormController::~AuthFormController()
{
    dispose();
}

void AuthFormController::setMode(AuthFormMode mode)
{
    // Worked out before the assignments below, which overwrite both values it tests. Going to the
    // current step still notifies if that clears an error.
    const bool changed = m_mode != mode || m_error.has_value();
    m_mode = mode;
    m_error.reset();
    if (changed)
        notifyListeners();
}

void AuthFormController::setEmail(const QString& email)
{
    if (m_email == email)
        return;
    m_email = email;
    notifyListeners();
}

void AuthFormController::setError(std::optional<AccountError> error)
{
    if (m_error == error)
        return;
    m_error = error;
    notifyListeners();
}

void AuthFormController::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    notifyListeners();
}

void AuthFormController::startCooldown(Duration duration)
{
    dispose();
    // The division drops the fraction: 2,500,000 microseconds give 2, and 999,999 give 0, which
    // starts no timer.
    m_cooldown = duration.microseconds > 0 ? int(duration.microseconds / 1000000) : 0;
    if (m_cooldown > 0)
        scheduleTick();
    notifyListeners();
}

void AuthFormController::dispose()
{
    // The destructor comes here too, possibly with no engine current, so the clock is asked only
    // when there is one. Zero means no timer, so a second call cancels nothing.
    if (m_timer != 0 && EngineContext::current())
        EngineContext::require().clock().cancelTimer(m_timer);
    m_timer = 0;
}

void AuthFormController::scheduleTick()
{
    m_timer = EngineContext::require().clock().startTimer(Duration::fromSeconds(1),
                                                          [this] { tick(); });
}

void AuthFormController::tick()
{
    // This timer has fired, so its id is forgotten before scheduleTick may store a new one.
    // Listeners hear last: from 2 they see 1 with the next timer already booked.
    m_timer = 0;
    m_cooldown = m_cooldown > 0 ? m_cooldown - 1 : 0;
    if (m_cooldown > 0)
        scheduleTick();
    notifyListeners();
}

std::shared_ptr<AuthFormController> activeAuthForm()
{
    return EngineContext::require().slot<ActiveAuthFormSlot>().form;
}

void setActiveAuthForm(std::shared_ptr<AuthFormController> form)
{
    EngineContext::require().slot<ActiveAuthFormSlot>().form = std::move(form);
}

} // namespace quorl
