#pragma once

// The one table of distances and times that gestures are decided by. Distances are in logical
// pixels; a mouse is precise, so its slops are far smaller than a finger's.

#include "toolkit/gestures/pointer_event.h"

#include "base/value.h"

namespace tk {

struct GestureMetrics {
    // How long a pointer must stay down before a tap reports its down early.
    static constexpr quorl::Duration pressTimeout = quorl::Duration::fromMilliseconds(100);
    // How long a press must last to be a long press.
    static constexpr quorl::Duration longPressTimeout = quorl::Duration::fromMilliseconds(500);
    // The longest gap between the first tap's up and the second's down of a double tap.
    static constexpr quorl::Duration doubleTapTimeout = quorl::Duration::fromMilliseconds(300);
    // The shortest gap: quicker second downs are a bounce, not a double tap.
    static constexpr quorl::Duration doubleTapMinTime = quorl::Duration::fromMilliseconds(40);

    // How far a finger may move before a tap becomes a drag.
    static constexpr double touchSlop = 18.0;
    // How far a finger moves before a free (two-axis) drag starts.
    static constexpr double panSlop = 36.0;
    // How far apart the two taps of a double tap may be.
    static constexpr double doubleTapSlop = 100.0;
    // How far the second tap of a double tap may move before it stops counting.
    static constexpr double doubleTapTouchSlop = touchSlop;
    // The same for precise pointers (mouse, stylus on a tablet, trackpad).
    static constexpr double precisePointerHitSlop = 1.0;
    static constexpr double precisePointerPanSlop = 2.0;
    static constexpr double precisePointerScaleSlop = 1.0;
    static constexpr double scaleSlop = touchSlop;

    // Flings: the slowest release that still counts as one, and the fastest reported.
    static constexpr double minFlingVelocity = 50.0;
    static constexpr double maxFlingVelocity = 8000.0;
    static constexpr double minFlingDistance = touchSlop;

    // The slop before an axis drag starts (and a tap is cancelled) for a device kind.
    static double hitSlop(PointerDeviceKind kind)
    {
        return kind == PointerDeviceKind::touch ? touchSlop : precisePointerHitSlop;
    }
    // The slop before a free drag starts for a device kind.
    static double panSlopFor(PointerDeviceKind kind)
    {
        return kind == PointerDeviceKind::touch ? panSlop : precisePointerPanSlop;
    }
    static double scaleSlopFor(PointerDeviceKind kind)
    {
        return kind == PointerDeviceKind::touch ? scaleSlop : precisePointerScaleSlop;
    }
};

} // namespace tk
