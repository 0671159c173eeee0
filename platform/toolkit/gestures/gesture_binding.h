#pragma once

// Where pointer events enter gesture recognition: it keeps each pointer's hit-test path from its
// down to its up, dispatches every event along the path (deepest first), then to the pointer
// router (the recognisers tracking it), then closes or sweeps the pointer's arena; scroll signals
// go to their first claimant.
//
// Bad input is ignored, never a crash or a stuck arena: events with a position that is not a
// number are reported and dropped; a move, up or cancel of a pointer that is not down is dropped;
// a second down for a pointer already down cancels the first sequence.
//
// Owned by the engine's Binding (which supplies hit testing); engine thread only.

#include "toolkit/gestures/arena.h"
#include "toolkit/gestures/hit_test.h"
#include "toolkit/gestures/pointer_router.h"
#include "toolkit/gestures/pointer_signal_resolver.h"

#include <functional>
#include <map>
#include <vector>

namespace tk {

class GestureBinding {
public:
    // The targets under a position in root coordinates, deepest first.
    using HitTester = std::function<std::vector<HitTestEntry>(Offset position)>;

    GestureBinding();
    ~GestureBinding();
    GestureBinding(const GestureBinding&) = delete;
    GestureBinding& operator=(const GestureBinding&) = delete;

    PointerRouter& router() { return m_router; }
    GestureArenaManager& arena() { return m_arena; }
    PointerSignalResolver& signalResolver() { return m_signals; }

    // Routes one event; returns whether it was accepted (not dropped as bad input).
    bool handlePointerEvent(const PointerEvent& event, const HitTester& hitTester);
    // Whether the event is usable at all: finite position and deltas.
    [[nodiscard]] static bool isWellFormed(const PointerEvent& event);
    // The pointers between their down and up.
    bool isDown(int pointer) const { return m_paths.contains(pointer); }

private:
    void dispatch(const PointerEvent& event, const std::vector<HitTestEntry>& path);
    void cancelSequence(int pointer, const PointerEvent& cause);

    PointerRouter m_router;
    GestureArenaManager m_arena;
    PointerSignalResolver m_signals;
    std::map<int, std::vector<HitTestEntry>> m_paths;
    // The last event of each pointer that is down, to cancel it with.
    std::map<int, PointerEvent> m_lastEvents;
};

} // namespace tk
