/*
 * Recognises a press held until its deadline, then reports its moves and its end.
 * didExceedDeadline sets m_accepted, and handlePrimaryPointer consults that flag to decide whether
 * a move, release or cancel is reported to the callbacks. reset clears the flag and the velocity
 * samples when a press is over, so whatever depends on them has to be read first.
 */
#include "toolkit/gestures/long_press.h"

#include "toolkit/gestures/gesture_metrics.h"

namespace tk {

// A negative duration falls back to the standard timeout, just as zero does.
LongPressGestureRecognizer::LongPressGestureRecognizer(GestureBinding& binding, Callbacks callbacks,
                                                       quorl::Duration duration)
    : PrimaryPointerGestureRecognizer(
          binding,
          {.deadline = duration.microseconds > 0 ? duration : GestureMetrics::longPressTimeout,
           .preAcceptSlop = GestureMetrics::touchSlop,
           .postAcceptSlop = std::nullopt})
    , m_callbacks(std::move(callbacks))
{}

bool LongPressGestureRecognizer::isPointerAllowed(const PointerEvent& down) const
{
    const Callbacks& c = m_callbacks;
    // The buttons must match exactly: primary together with secondary (0x03) is refused. A press
    // is also refused while no callback is set, so it does not compete for a gesture that nobody
    // handles.
    return down.buttons == kPrimaryButton &&
           (c.onLongPressStart || c.onLongPress || c.onLongPressMoveUpdate || c.onLongPressEnd ||
            c.onLongPressUp || c.onLongPressCancel) &&
           PrimaryPointerGestureRecognizer::isPointerAllowed(down);
}

void LongPressGestureRecognizer::didExceedDeadline()
{
    resolve(GestureDisposition::accepted);
    m_accepted = true;
    // This class overrides acceptGesture to do nothing, so the base version is called by name once
    // the deadline has decided.
    PrimaryPointerGestureRecognizer::acceptGesture(primaryPointer());
    const LongPressStartDetails details{initialGlobalPosition(), initialLocalPosition()};
    if (m_callbacks.onLongPressStart)
        invokeCallback("onLongPressStart", [&] { m_callbacks.onLongPressStart(details); });
    invokeCallback("onLongPress", m_callbacks.onLongPress);
}

void LongPressGestureRecognizer::handlePrimaryPointer(const PointerEvent& event)
{
    if (!event.synthesized &&
        (event.kind == PointerEventKind::down || event.kind == PointerEventKind::move))
        m_velocity.addPosition(event.timeStamp, event.localPosition);
    switch (event.kind) {
    case PointerEventKind::down:
        m_originGlobal = event.position;
        m_initialButtons = event.buttons;
        // Drops the samples of the previous press and also the one added above, which is why the
        // down is added again.
        m_velocity.reset();
        m_velocity.addPosition(event.timeStamp, event.localPosition);
        break;
    case PointerEventKind::up:
        if (m_accepted) {
            // Built before reset, which clears the samples; without an estimate the velocity is
            // zero.
            const LongPressEndDetails details{event.position, event.localPosition,
                                              m_velocity.velocityEstimateAt(event.timeStamp)
                                                  .value_or(VelocityEstimate{})
                                                  .pixelsPerSecond};
            if (m_callbacks.onLongPressEnd)
                invokeCallback("onLongPressEnd", [&] { m_callbacks.onLongPressEnd(details); });
            invokeCallback("onLongPressUp", m_callbacks.onLongPressUp);
        } else {
            resolve(GestureDisposition::rejected);
        }
        reset();
        break;
    case PointerEventKind::cancel:
        if (m_accepted)
            invokeCallback("onLongPressCancel", m_callbacks.onLongPressCancel);
        // Clears m_accepted, so a rejection that follows does not report a second cancel.
        reset();
        break;
    case PointerEventKind::move:
        // Only a press still waiting for its deadline is given up when the buttons change; an
        // accepted one goes on.
        if (event.buttons != m_initialButtons && !m_accepted) {
            resolve(GestureDisposition::rejected);
            stopTrackingPointer(primaryPointer());
        } else if (m_accepted && m_callbacks.onLongPressMoveUpdate) {
            // The offset counts from the down: a down at (100, 100) and a move to (130, 90) give
            // (30, -10).
            const LongPressMoveUpdateDetails details{event.position, event.localPosition,
                                                     event.position - m_originGlobal};
            invokeCallback("onLongPressMoveUpdate",
                           [&] { m_callbacks.onLongPressMoveUpdate(details); });
        }
        break;
    default:
        break;
    }
}

void LongPressGestureRecognizer::rejectGesture(int pointer)
{
    PrimaryPointerGestureRecognizer::rejectGesture(pointer);
    if (pointer == primaryPointer() && m_accepted) {
        invokeCallback("onLongPressCancel", m_callbacks.onLongPressCancel);
        reset();
    }
}

void LongPressGestureRecognizer::reset()
{
    m_accepted = false;
    m_initialButtons = 0;
    m_velocity.reset();
}

} // namespace tk
