#pragma once

// What recognisers tell their handlers. Positions are in root ("global") coordinates and in the
// coordinates of the view that owns the recogniser ("local"); velocities in pixels per second.

#include "toolkit/gestures/pointer_event.h"

#include "base/value.h"

#include <optional>

namespace tk {

struct TapDownDetails {
    Offset globalPosition;
    Offset localPosition;
    PointerDeviceKind kind = PointerDeviceKind::mouse;
};

struct TapUpDetails {
    Offset globalPosition;
    Offset localPosition;
    PointerDeviceKind kind = PointerDeviceKind::mouse;
};

struct LongPressStartDetails {
    Offset globalPosition;
    Offset localPosition;
};

struct LongPressMoveUpdateDetails {
    Offset globalPosition;
    Offset localPosition;
    // From where the long press started.
    Offset offsetFromOrigin;
};

struct LongPressEndDetails {
    Offset globalPosition;
    Offset localPosition;
    Offset velocity;
};

struct DragDownDetails {
    Offset globalPosition;
    Offset localPosition;
};

struct DragStartDetails {
    Offset globalPosition;
    Offset localPosition;
    quorl::Duration timeStamp{};
    PointerDeviceKind kind = PointerDeviceKind::mouse;
};

struct DragUpdateDetails {
    // The movement since the previous update (only along the axis for an axis drag).
    Offset delta;
    // The signed movement along the axis of an axis drag.
    std::optional<double> primaryDelta;
    Offset globalPosition;
    Offset localPosition;
    quorl::Duration timeStamp{};
};

struct DragEndDetails {
    // Zero unless the release was a fling.
    Offset velocity;
    std::optional<double> primaryVelocity;
    Offset globalPosition;
    Offset localPosition;
};

struct ScaleStartDetails {
    Offset focalPoint;
    Offset localFocalPoint;
    int pointerCount = 0;
};

struct ScaleUpdateDetails {
    Offset focalPoint;
    Offset localFocalPoint;
    // Relative to the span when the gesture started (1: unchanged).
    double scale = 1.0;
    double horizontalScale = 1.0;
    double verticalScale = 1.0;
    // Radians, clockwise, since the gesture started (two pointers or more).
    double rotation = 0.0;
    Offset focalPointDelta;
    int pointerCount = 0;
};

struct ScaleEndDetails {
    Offset velocity;
    double scaleVelocity = 0.0;
    int pointerCount = 0;
};

} // namespace tk
