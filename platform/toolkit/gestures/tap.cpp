/*
 * Turns one pointer's events into tap callbacks, holding the up back until the arena is won. The
 * down and the up are kept in m_down and m_up, while m_sentTapDown and m_wonArena record how far
 * the tap has got. The up and the win may come in either order: handlePrimaryPointer and
 * acceptGesture both call checkUp, which reports only once both are there. A loss, a cancel event
 * or a rejection after the win reports a cancel if the down was announced, then resets the state
 * for the next down.
 */
#include "toolkit/gestures/tap.h"

#include "toolkit/gestures/gesture_metrics.h"

namespace tk {

TapGestureRecognizer::TapGestureRecognizer(GestureBinding& binding, Callbacks callbacks)
    : PrimaryPointerGestureRecognizer(binding, {.deadline = GestureMetrics::pressTimeout,
                                                .preAcceptSlop = GestureMetrics::touchSlop,
                                                .postAcceptSlop = GestureMetrics::touchSlop})
    , m_callbacks(std::move(callbacks))
{}

bool TapGestureRecognizer::isPointerAllowed(const PointerEvent& down) const
{
    const Callbacks& c = m_callbacks;
    bool wanted = false;
    // The comparison is exact, so a down with another buttons value, such as the middle button, is
    // refused, as is a button with none of its callbacks set.
    if (down.buttons == kPrimaryButton)
        wanted = c.onTapDown || c.onTapUp || c.onTap || c.onTapCancel;
    else if (down.buttons == kSecondaryButton)
        wanted = c.onSecondaryTapDown || c.onSecondaryTapUp || c.onSecondaryTap ||
                 c.onSecondaryTapCancel;
    return wanted && PrimaryPointerGestureRecognizer::isPointerAllowed(down);
}

void TapGestureRecognizer::addAllowedPointer(const PointerEvent& down, const Matrix4& transform)
{
    if (state() == GestureRecognizerState::ready) {
        // A tap that won but never saw its up is forgotten.
        if (m_down && m_up)
            reset();
        // Stored only while ready, so a second pointer cannot replace the down of the tap being
        // followed.
        m_down = down;
        m_downLocal = transform.transformPoint(down.position);
    }
    if (m_down)
        PrimaryPointerGestureRecognizer::addAllowedPointer(down, transform);
}

void TapGestureRecognizer::handlePrimaryPointer(const PointerEvent& event)
{
    switch (event.kind) {
    case PointerEventKind::up:
        m_up = event;
        m_upLocal = event.localPosition;
        checkUp();
        break;
    case PointerEventKind::cancel:
        resolve(GestureDisposition::rejected);
        // resolve may already have reported the cancel and reset the tap; the cleared flag then
        // keeps it from being reported twice.
        if (m_sentTapDown)
            checkCancel();
        reset();
        break;
    default:
        if (m_down && event.buttons != m_down->buttons && event.kind == PointerEventKind::move) {
            resolve(GestureDisposition::rejected);
            stopTrackingPointer(primaryPointer());
        }
        break;
    }
}

void TapGestureRecognizer::resolve(GestureDisposition disposition)
{
    if (m_wonArena && disposition == GestureDisposition::rejected) {
        // Lost after winning (another gesture took over explicitly).
        checkCancel();
        reset();
    }
    PrimaryPointerGestureRecognizer::resolve(disposition);
}

void TapGestureRecognizer::acceptGesture(int pointer)
{
    PrimaryPointerGestureRecognizer::acceptGesture(pointer);
    if (pointer == primaryPointer() && m_down) {
        // The down goes out before the up even when the pointer is already up, as after waiting
        // out a double tap. m_wonArena must be set before checkUp, which does nothing without it.
        checkDown();
        m_wonArena = true;
        checkUp();
    }
}

void TapGestureRecognizer::rejectGesture(int pointer)
{
    PrimaryPointerGestureRecognizer::rejectGesture(pointer);
    if (pointer == primaryPointer()) {
        if (m_sentTapDown)
            checkCancel();
        reset();
    }
}

void TapGestureRecognizer::checkDown()
{
    if (m_sentTapDown || !m_down)
        return;
    m_sentTapDown = true;
    const TapDownDetails details{m_down->position, m_downLocal, m_down->deviceKind};
    if (m_down->buttons == kPrimaryButton) {
        if (m_callbacks.onTapDown)
            invokeCallback("onTapDown", [&] { m_callbacks.onTapDown(details); });
    } else if (m_callbacks.onSecondaryTapDown) {
        invokeCallback("onSecondaryTapDown", [&] { m_callbacks.onSecondaryTapDown(details); });
    }
}

void TapGestureRecognizer::checkUp()
{
    if (!m_wonArena || !m_up || !m_down)
        return;
    const TapUpDetails details{m_up->position, m_upLocal, m_up->deviceKind};
    // The callbacks may start another tap; the state is cleared before they run.
    const int buttons = m_down->buttons;
    // A copy, because a handler may call setCallbacks and so replace the function that is running.
    const Callbacks callbacks = m_callbacks;
    reset();
    if (buttons == kPrimaryButton) {
        if (callbacks.onTapUp)
            invokeCallback("onTapUp", [&] { callbacks.onTapUp(details); });
        if (callbacks.onTap)
            invokeCallback("onTap", callbacks.onTap);
    } else {
        if (callbacks.onSecondaryTapUp)
            invokeCallback("onSecondaryTapUp", [&] { callbacks.onSecondaryTapUp(details); });
        if (callbacks.onSecondaryTap)
            invokeCallback("onSecondaryTap", callbacks.onSecondaryTap);
    }
}

void TapGestureRecognizer::checkCancel()
{
    if (!m_down)
        return;
    if (m_down->buttons == kPrimaryButton)
        invokeCallback("onTapCancel", m_callbacks.onTapCancel);
    else
        invokeCallback("onSecondaryTapCancel", m_callbacks.onSecondaryTapCancel);
}

// The local positions keep their old values; they are read only while m_down or m_up is set.
void TapGestureRecognizer::reset()
{
    m_sentTapDown = false;
    m_wonArena = false;
    m_up.reset();
    m_down.reset();
}

} // namespace tk
