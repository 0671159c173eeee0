#pragma once

// Scaling and rotating with two or more pointers, or a trackpad pinch (pan-zoom events). The
// focal point is the pointers' centroid; the scale is the average span from it relative to the
// span when the gesture started; the rotation is the turn of the line between the first two
// pointers. With one pointer the gesture is a pan with scale 1. It accepts once the span changed
// by more than the scale slop or the focal point moved farther than the pan slop.

#include "toolkit/gestures/gesture_details.h"
#include "toolkit/gestures/recognizer.h"
#include "toolkit/gestures/velocity_tracker.h"

#include <map>
#include <vector>

namespace tk {

class ScaleGestureRecognizer final : public OneSequenceGestureRecognizer {
public:
    struct Callbacks {
        std::function<void(const ScaleStartDetails&)> onStart{};
        std::function<void(const ScaleUpdateDetails&)> onUpdate{};
        std::function<void(const ScaleEndDetails&)> onEnd{};
    };

    explicit ScaleGestureRecognizer(GestureBinding& binding)
        : ScaleGestureRecognizer(binding, Callbacks())
    {}
    ScaleGestureRecognizer(GestureBinding& binding, Callbacks callbacks);

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    bool isPointerAllowed(const PointerEvent& down) const override;
    void addPointerPanZoom(const PointerEvent& start, const Matrix4& transform) override;
    void acceptGesture(int pointer) override;
    void rejectGesture(int pointer) override;
    QString debugName() const override { return QStringLiteral("scale"); }

protected:
    void addAllowedPointer(const PointerEvent& down, const Matrix4& transform) override;
    void handleEvent(const PointerEvent& event) override;
    void didStopTrackingLastPointer(int pointer) override;

private:
    struct Contact {
        Offset global;
        Offset local;
    };

    void update();
    // Recomputes the reference spans when pointers come or go; ends a running gesture's phase.
    bool reconfigure(int pointer);
    void advance(bool shouldStartIfAccepted, PointerDeviceKind kind);
    void dispatchOnStartIfNeeded();
    double scaleFactor() const;
    double horizontalScale() const;
    double verticalScale() const;
    double rotation() const;
    int pointerCount() const;

    Callbacks m_callbacks;
    // accepted: won the arena; started: reporting (a new phase starts after pointers change).
    enum class Phase { ready, possible, accepted, started };
    Phase m_state = Phase::ready;
    // Contacts in the order they went down, and trackpad gestures in progress.
    std::vector<int> m_order;
    std::map<int, Contact> m_contacts;
    std::map<int, Contact> m_panZoomStart;
    std::map<int, Contact> m_panZoomNow;
    std::map<int, double> m_panZoomScale;
    std::map<int, VelocityTracker> m_velocity;

    Offset m_initialFocal;
    Offset m_focal;
    Offset m_localFocal;
    Offset m_lastFocal;
    double m_initialSpan = 0;
    double m_currentSpan = 0;
    double m_initialHorizontalSpan = 0;
    double m_currentHorizontalSpan = 0;
    double m_initialVerticalSpan = 0;
    double m_currentVerticalSpan = 0;
    double m_initialAngle = 0;
    double m_currentAngle = 0;
    bool m_hasAngle = false;
    PointerDeviceKind m_kind = PointerDeviceKind::mouse;
    quorl::Duration m_lastEventTime{};
};

} // namespace tk
