/*
 * Implements the parts that shape an animation's value and status without driving it. A curved
 * animation reads its parent's value on demand and bends it through a curve, remembering from the
 * parent's status changes which curve the run uses. A reversed animation mirrors the status, both
 * when asked and when passing it to listeners. Only the base class keeps listener lists of its
 * own.
 */
#include "toolkit/animation/animation.h"

#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"

#include "toolkit/foundation/safe_clamp.h"

namespace tk {

double applyCurve(const CurvePtr& curve, double t)
{
    return curve ? curve->transform(t) : t;
}

double Interval::transformInternal(double t) const
{
    // An empty interval acts as a step: with both ends at 0.5, 0.49 gives 0 and 0.5 gives 1. It
    // also avoids dividing by zero below.
    if (!(m_end > m_begin))
        return t < m_begin ? 0.0 : 1.0;
    // For an interval from 0.2 to 0.6, t = 0.3 gives 0.1 / 0.4 = 0.25.
    const double local = safeClamp((t - m_begin) / (m_end - m_begin), 0.0, 1.0);
    if (local == 0.0 || local == 1.0)
        return local;
    return applyCurve(m_curve, local);
}

QString animationStatusName(AnimationStatus status)
{
    switch (status) {
    case AnimationStatus::dismissed:
        return QStringLiteral("dismissed");
    case AnimationStatus::forward:
        return QStringLiteral("forward");
    case AnimationStatus::reverse:
        return QStringLiteral("reverse");
    case AnimationStatus::completed:
        return QStringLiteral("completed");
    }
    return {};
}

Animation::~Animation() = default;

quorl::Subscription Animation::addListener(std::function<void()> listener)
{
    return m_listeners.addListener(std::move(listener));
}

quorl::Subscription Animation::addStatusListener(std::function<void(AnimationStatus)> listener)
{
    // The notifier passes no arguments, so the wrapper reads the status at the moment of the call.
    return m_statusListeners.addListener(
        [this, listener = std::move(listener)] { listener(status()); });
}

CurvedAnimation::CurvedAnimation(AnimationPtr parent, CurvePtr curve, CurvePtr reverseCurve)
    : m_parent(std::move(parent))
    , m_curve(std::move(curve))
    , m_reverseCurve(std::move(reverseCurve))
{
    // The parent may already be running, and the listener hears only later changes.
    updateDirection(m_parent->status());
    m_statusSubscription =
        m_parent->addStatusListener([this](AnimationStatus s) { updateDirection(s); });
}

void CurvedAnimation::updateDirection(AnimationStatus status)
{
    // A run that starts forward and turns back before stopping keeps the forward curve; only a
    // stop clears the choice.
    if (status == AnimationStatus::dismissed || status == AnimationStatus::completed)
        m_useReverseCurve.reset();
    else if (!m_useReverseCurve)
        m_useReverseCurve = status == AnimationStatus::reverse;
}

double CurvedAnimation::value() const
{
    const double t = m_parent->value();
    const bool reverse = m_useReverseCurve.value_or(m_parent->status() == AnimationStatus::reverse);
    const CurvePtr& curve = reverse && m_reverseCurve ? m_reverseCurve : m_curve;
    // The ends stay exact whatever the curve does in between.
    if (t == 0 || t == 1)
        return t;
    return applyCurve(curve, t);
}

static AnimationStatus reversed(AnimationStatus status)
{
    switch (status) {
    case AnimationStatus::forward:
        return AnimationStatus::reverse;
    case AnimationStatus::reverse:
        return AnimationStatus::forward;
    case AnimationStatus::completed:
        return AnimationStatus::dismissed;
    case AnimationStatus::dismissed:
        return AnimationStatus::completed;
    }
    return status;
}

AnimationStatus ReverseAnimation::status() const
{
    return reversed(m_parent->status());
}

quorl::Subscription
ReverseAnimation::addStatusListener(std::function<void(AnimationStatus)> listener)
{
    return m_parent->addStatusListener(
        [listener = std::move(listener)](AnimationStatus s) { listener(reversed(s)); });
}

} // namespace tk
