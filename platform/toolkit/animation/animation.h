#pragma once

// An Animation is a value between (usually) 0 and 1 that changes over time, with a status saying
// where it is heading. Views listen to it and repaint or relayout on every change; tweens map its
// value to colours, sizes, insets and the like.
//
//   AnimationController  drives the value from a ticker (animation_controller.h)
//   CurvedAnimation      the parent's value through a curve (one curve forward, another back)
//   ReverseAnimation     1 - the parent's value, with the status mirrored
//   AlwaysStoppedAnimation  a fixed value that never moves
//
// Listeners are called synchronously on every change; a Subscription keeps a registration and
// removes it when dropped. Used on the engine's thread only.

#include "async/notifier.h"
#include "async/subscription.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tk {

class Curve;
using CurvePtr = std::shared_ptr<const Curve>;

// The curve's value at `t`; no curve is the identity.
[[nodiscard]] double applyCurve(const CurvePtr& curve, double t);

enum class AnimationStatus {
    dismissed, // stopped at the beginning
    forward,   // running from the beginning towards the end
    reverse,   // running from the end towards the beginning
    completed  // stopped at the end
};

[[nodiscard]] QString animationStatusName(AnimationStatus status);

class Animation {
public:
    Animation() = default;
    virtual ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    virtual double value() const = 0;
    virtual AnimationStatus status() const = 0;

    bool isDismissed() const { return status() == AnimationStatus::dismissed; }
    bool isCompleted() const { return status() == AnimationStatus::completed; }
    bool isRunning() const
    {
        return status() == AnimationStatus::forward || status() == AnimationStatus::reverse;
    }

    // Called whenever the value changes.
    [[nodiscard]] virtual quorl::Subscription addListener(std::function<void()> listener);
    // Called with the new status whenever it changes.
    [[nodiscard]] virtual quorl::Subscription
    addStatusListener(std::function<void(AnimationStatus)> listener);

protected:
    void notifyListeners() { m_listeners.notifyListeners(); }
    void notifyStatusListeners() { m_statusListeners.notifyListeners(); }

private:
    quorl::ChangeNotifier m_listeners;
    quorl::ChangeNotifier m_statusListeners;
};

using AnimationPtr = std::shared_ptr<Animation>;

// A value that never changes; its status is `forward` (it counts as shown, not settled).
class AlwaysStoppedAnimation final : public Animation {
public:
    explicit AlwaysStoppedAnimation(double value)
        : m_value(value)
    {}
    double value() const override { return m_value; }
    AnimationStatus status() const override { return AnimationStatus::forward; }
    quorl::Subscription addListener(std::function<void()>) override { return {}; }
    quorl::Subscription addStatusListener(std::function<void(AnimationStatus)>) override
    {
        return {};
    }

private:
    double m_value;
};

// The parent's value through `curve`, and through `reverseCurve` (when given) for a run the
// parent started in reverse. Listeners go to the parent.
class CurvedAnimation final : public Animation {
public:
    CurvedAnimation(AnimationPtr parent, CurvePtr curve, CurvePtr reverseCurve = {});

    double value() const override;
    AnimationStatus status() const override { return m_parent->status(); }
    quorl::Subscription addListener(std::function<void()> listener) override
    {
        return m_parent->addListener(std::move(listener));
    }
    quorl::Subscription addStatusListener(std::function<void(AnimationStatus)> listener) override
    {
        return m_parent->addStatusListener(std::move(listener));
    }
    const AnimationPtr& parent() const { return m_parent; }

private:
    void updateDirection(AnimationStatus status);

    AnimationPtr m_parent;
    CurvePtr m_curve;
    CurvePtr m_reverseCurve;
    // Whether the run under way uses the reverse curve: chosen when the parent starts running
    // and kept until it stops, so a reversal mid-way does not jump; unset while stopped.
    std::optional<bool> m_useReverseCurve;
    quorl::Subscription m_statusSubscription;
};

// 1 - the parent's value; forward and reverse swap, and so do dismissed and completed.
class ReverseAnimation final : public Animation {
public:
    explicit ReverseAnimation(AnimationPtr parent)
        : m_parent(std::move(parent))
    {}
    double value() const override { return 1.0 - m_parent->value(); }
    AnimationStatus status() const override;
    quorl::Subscription addListener(std::function<void()> listener) override
    {
        return m_parent->addListener(std::move(listener));
    }
    quorl::Subscription addStatusListener(std::function<void(AnimationStatus)> listener) override;

private:
    AnimationPtr m_parent;
};

} // namespace tk
