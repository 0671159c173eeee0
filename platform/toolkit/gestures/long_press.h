#pragma once

// A press held for longPressTimeout without moving farther than the touch slop. The recogniser
// wins only by its deadline (winning a sweep earlier means nothing: a short press is a tap's).
// After it starts, the pointer may move freely; moves and the release are reported.

#include "toolkit/gestures/gesture_details.h"
#include "toolkit/gestures/recognizer.h"
#include "toolkit/gestures/velocity_tracker.h"

namespace tk {

class LongPressGestureRecognizer final : public PrimaryPointerGestureRecognizer {
public:
    struct Callbacks {
        std::function<void(const LongPressStartDetails&)> onLongPressStart{};
        std::function<void()> onLongPress{};
        std::function<void(const LongPressMoveUpdateDetails&)> onLongPressMoveUpdate{};
        std::function<void(const LongPressEndDetails&)> onLongPressEnd{};
        std::function<void()> onLongPressUp{};
        std::function<void()> onLongPressCancel{};
    };

    explicit LongPressGestureRecognizer(GestureBinding& binding)
        : LongPressGestureRecognizer(binding, Callbacks())
    {}
    // A zero duration means the standard long-press timeout.
    LongPressGestureRecognizer(GestureBinding& binding, Callbacks callbacks,
                               quorl::Duration duration = {});

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    bool isPointerAllowed(const PointerEvent& down) const override;
    // Winning the arena by a sweep does not make a long press; only the deadline does.
    void acceptGesture(int) override {}
    void rejectGesture(int pointer) override;
    QString debugName() const override { return QStringLiteral("long press"); }

protected:
    void handlePrimaryPointer(const PointerEvent& event) override;
    void didExceedDeadline() override;

private:
    void reset();

    Callbacks m_callbacks;
    bool m_accepted = false;
    int m_initialButtons = 0;
    Offset m_originGlobal;
    VelocityTracker m_velocity;
};

} // namespace tk
