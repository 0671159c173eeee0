#pragma once

// Scroll signals go to one handler only: while a signal is dispatched along its hit-test path
// (deepest first), every view that could use it registers; after dispatch the first to register
// gets it. So the innermost scrollable scrolls and its ancestors do not.

#include "toolkit/gestures/pointer_event.h"

#include <functional>

namespace tk {

class PointerSignalResolver {
public:
    using Handler = std::function<void(const PointerEvent&)>;

    // Claims the signal being dispatched unless an earlier handler claimed it.
    void registerHandler(const PointerEvent& event, Handler handler);
    // Calls the claimant, if any, and forgets it.
    void resolve(const PointerEvent& event);
    bool isClaimed() const { return bool(m_handler); }

private:
    Handler m_handler;
    PointerEvent m_event;
};

} // namespace tk
