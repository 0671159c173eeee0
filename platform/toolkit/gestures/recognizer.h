#pragma once

// The bases of gesture recognisers.
//
// A view gives a recogniser each pointer down over it (addPointer). A recogniser that wants the
// pointer tracks it: it receives the pointer's events through the router and joins the pointer's
// arena, where it competes with the other recognisers that track it (see arena.h). Handlers are
// called guarded: one that throws is reported and recognition goes on.
//
// OneSequenceGestureRecognizer tracks the pointers of one gesture at a time.
// PrimaryPointerGestureRecognizer follows one pointer, with an optional deadline (a long press)
// and slop tolerances before and after winning (a tap that moves too far is no tap).
//
// A recogniser is owned by its view's state (or by a test) and must not outlive the
// GestureBinding it was made with; destroying it takes it out of every route and arena silently.
// Engine thread only.

#include "toolkit/foundation/matrix4.h"
#include "toolkit/gestures/arena.h"
#include "toolkit/gestures/pointer_event.h"

#include "engine/timer.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace tk {

class GestureBinding;

enum class GestureRecognizerState { ready, possible, accepted, defunct };

class GestureRecognizer : public GestureArenaMember {
public:
    explicit GestureRecognizer(GestureBinding& binding);
    ~GestureRecognizer() override;

    // A pointer went down over the recogniser's view; `transform` maps root coordinates to the
    // view's.
    void addPointer(const PointerEvent& down, const Matrix4& transform = {});
    // A trackpad gesture started over the view.
    virtual void addPointerPanZoom(const PointerEvent& start, const Matrix4& transform)
    {
        (void)start;
        (void)transform;
    }
    // Whether the recogniser wants this down (its buttons, its device kind, its handlers).
    virtual bool isPointerAllowed(const PointerEvent& down) const;
    virtual QString debugName() const = 0;

    // Only these device kinds are recognised (all when empty).
    void setSupportedDevices(std::set<PointerDeviceKind> kinds) { m_supportedDevices = kinds; }

protected:
    virtual void addAllowedPointer(const PointerEvent& down, const Matrix4& transform)
    {
        (void)down;
        (void)transform;
    }
    virtual void handleNonAllowedPointer(const PointerEvent& down) { (void)down; }
    // Runs a handler, reporting what it throws.
    void invokeCallback(const char* name, const std::function<void()>& callback) const;

    GestureBinding& binding() const { return *m_binding; }
    // The owner of this recogniser's pointer routes.
    const void* routeOwner() const { return static_cast<const GestureRecognizer*>(this); }

private:
    GestureBinding* m_binding;
    std::set<PointerDeviceKind> m_supportedDevices;
};

class OneSequenceGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    void acceptGesture(int) override {}
    void rejectGesture(int) override {}

protected:
    // An event of a tracked pointer, with its local position.
    virtual void handleEvent(const PointerEvent& event) = 0;
    // The last tracked pointer went up or was given up.
    virtual void didStopTrackingLastPointer(int pointer) = 0;

    void addAllowedPointer(const PointerEvent& down, const Matrix4& transform) override;
    // Resolves every tracked pointer's arena entry.
    virtual void resolve(GestureDisposition disposition);
    void resolvePointer(int pointer, GestureDisposition disposition);
    void startTrackingPointer(int pointer, const Matrix4& transform);
    void stopTrackingPointer(int pointer);
    void stopTrackingIfPointerNoLongerDown(const PointerEvent& event);
    const std::set<int>& trackedPointers() const { return m_trackedPointers; }

private:
    std::map<int, GestureArenaEntry> m_entries;
    std::set<int> m_trackedPointers;
};

class PrimaryPointerGestureRecognizer : public OneSequenceGestureRecognizer {
public:
    struct Tolerances {
        // Called back (didExceedDeadline) when the pointer stays down this long.
        std::optional<quorl::Duration> deadline{};
        // Moving farther before winning rejects the gesture; after winning, likewise.
        std::optional<double> preAcceptSlop{};
        std::optional<double> postAcceptSlop{};
    };

    PrimaryPointerGestureRecognizer(GestureBinding& binding, Tolerances tolerances);

    void acceptGesture(int pointer) override;
    void rejectGesture(int pointer) override;
    GestureRecognizerState state() const { return m_state; }

protected:
    void addAllowedPointer(const PointerEvent& down, const Matrix4& transform) override;
    void handleEvent(const PointerEvent& event) override;
    void didStopTrackingLastPointer(int pointer) override;
    // Events of the primary pointer that passed the slop checks.
    virtual void handlePrimaryPointer(const PointerEvent& event) = 0;
    virtual void didExceedDeadline() {}

    int primaryPointer() const { return m_primaryPointer; }
    Offset initialGlobalPosition() const { return m_initialGlobal; }
    Offset initialLocalPosition() const { return m_initialLocal; }
    const Tolerances& tolerances() const { return m_tolerances; }
    void stopTimer() { m_timer.cancel(); }

private:
    Tolerances m_tolerances;
    GestureRecognizerState m_state = GestureRecognizerState::ready;
    int m_primaryPointer = 0;
    Offset m_initialGlobal;
    Offset m_initialLocal;
    bool m_gestureAccepted = false;
    quorl::Timer m_timer;
};

} // namespace tk
