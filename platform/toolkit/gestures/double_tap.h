#pragma once

// Two taps in quick succession at about the same place. After the first tap the recogniser holds
// that tap's arena, so a single-tap recogniser competing with it wins only when no second tap
// comes within doubleTapTimeout (or the second lands too far away): a single tap waits only where
// a double-tap handler exists. A second down sooner than doubleTapMinTime starts over.

#include "toolkit/gestures/gesture_details.h"
#include "toolkit/gestures/recognizer.h"

#include <map>
#include <memory>

namespace tk {

class DoubleTapGestureRecognizer final : public GestureRecognizer {
public:
    struct Callbacks {
        std::function<void(const TapDownDetails&)> onDoubleTapDown{};
        std::function<void()> onDoubleTap{};
        std::function<void()> onDoubleTapCancel{};
    };

    explicit DoubleTapGestureRecognizer(GestureBinding& binding)
        : DoubleTapGestureRecognizer(binding, Callbacks())
    {}
    DoubleTapGestureRecognizer(GestureBinding& binding, Callbacks callbacks);
    ~DoubleTapGestureRecognizer() override;

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    bool isPointerAllowed(const PointerEvent& down) const override;
    void acceptGesture(int) override {}
    void rejectGesture(int pointer) override;
    QString debugName() const override { return QStringLiteral("double tap"); }

protected:
    void addAllowedPointer(const PointerEvent& down, const Matrix4& transform) override;

private:
    struct Tracker {
        int pointer = 0;
        int buttons = 0;
        Offset initialPosition;
        GestureArenaEntry entry;
        quorl::Timer minTime;
        bool minTimeElapsed = false;
    };
    using TrackerPtr = std::shared_ptr<Tracker>;

    void trackTap(const PointerEvent& down, const Matrix4& transform);
    void handleEvent(const PointerEvent& event);
    void reject(const TrackerPtr& tracker);
    void reset();
    void registerFirstTap(const TrackerPtr& tracker);
    void registerSecondTap(const TrackerPtr& tracker);
    void clearTrackers();
    void freeze(const TrackerPtr& tracker);
    void checkCancel();

    Callbacks m_callbacks;
    TrackerPtr m_firstTap;
    std::map<int, TrackerPtr> m_trackers;
    quorl::Timer m_doubleTapTimer;
};

} // namespace tk
