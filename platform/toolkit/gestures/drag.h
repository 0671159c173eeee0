#pragma once

// Drags: free (pan) or along one axis (horizontal, vertical). The recogniser accepts once the
// pointer moved farther than the slop (along its axis for an axis drag; the pan slop for a free
// one), or wins the arena otherwise (alone, or by the sweep). It reports the start where it was
// accepted, each movement since the previous update, and the release with the fling velocity of
// a least-squares velocity tracker (zero when the release was no fling).

#include "toolkit/gestures/gesture_details.h"
#include "toolkit/gestures/recognizer.h"
#include "toolkit/gestures/velocity_tracker.h"

#include <map>

namespace tk {

enum class DragAxis { free, horizontal, vertical };

class DragGestureRecognizer final : public OneSequenceGestureRecognizer {
public:
    struct Callbacks {
        std::function<void(const DragDownDetails&)> onDown{};
        std::function<void(const DragStartDetails&)> onStart{};
        std::function<void(const DragUpdateDetails&)> onUpdate{};
        std::function<void(const DragEndDetails&)> onEnd{};
        std::function<void()> onCancel{};
    };

    DragGestureRecognizer(GestureBinding& binding, DragAxis axis)
        : DragGestureRecognizer(binding, axis, Callbacks())
    {}
    DragGestureRecognizer(GestureBinding& binding, DragAxis axis, Callbacks callbacks);

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    DragAxis axis() const { return m_axis; }
    bool isPointerAllowed(const PointerEvent& down) const override;
    void acceptGesture(int pointer) override;
    void rejectGesture(int pointer) override;
    QString debugName() const override;

protected:
    void addAllowedPointer(const PointerEvent& down, const Matrix4& transform) override;
    void handleEvent(const PointerEvent& event) override;
    void didStopTrackingLastPointer(int pointer) override;

private:
    // The movement that counts for this axis.
    Offset along(Offset delta) const;
    std::optional<double> primaryValue(Offset delta) const;
    bool hasSufficientDistanceToAccept(PointerDeviceKind kind) const;
    bool isFling(const VelocityEstimate& estimate, PointerDeviceKind kind) const;
    void giveUpPointer(int pointer);
    void checkEnd(int pointer);

    DragAxis m_axis;
    Callbacks m_callbacks;
    GestureRecognizerState m_state = GestureRecognizerState::ready;
    Offset m_initialGlobal;
    Offset m_initialLocal;
    Offset m_lastGlobal;
    Offset m_lastLocal;
    Offset m_pendingGlobal;
    Offset m_pendingLocal;
    double m_globalDistanceMoved = 0;
    quorl::Duration m_lastPendingTime{};
    quorl::Duration m_lastEventTime{};
    int m_initialButtons = 0;
    PointerDeviceKind m_kind = PointerDeviceKind::mouse;
    std::set<int> m_acceptedActivePointers;
    std::map<int, VelocityTracker> m_trackers;
};

} // namespace tk
