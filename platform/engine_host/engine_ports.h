#pragma once

// Every engine's control port, through which other engines ask to hear of its end:
//
//   // in the owner engine, for a window that attached with its control port:
//   addExitListener(windowControl, sessionPort.address());
//   // when the window's engine ends, for whatever reason, sessionPort receives null.
//
// The notices go out when the engine ends, after everything else of the engine is gone; an engine
// that has already ended answers a new listener at once. Thread-safe; controlPort() on the
// engine's own thread.

#include "engine_host/port_address.h"

namespace quorl {

// The current engine's control port.
[[nodiscard]] PortAddress controlPort();

// When the engine of `control` ends, `listener` receives a copy of `response`. Fails when
// `control` is not a control port or `response` cannot be sent.
[[nodiscard]] Result<void> addExitListener(const PortAddress& control, const PortAddress& listener,
                                           const Value& response = {});
// Forgets every registration of `listener` on `control`.
void removeExitListener(const PortAddress& control, const PortAddress& listener);

// The per-engine state behind controlPort(). The engine host creates it first thing in every
// engine, so that it is destroyed last: exit notices go out once the rest of the engine is gone.
class EngineControl {
public:
    EngineControl();
    ~EngineControl();
    EngineControl(const EngineControl&) = delete;
    EngineControl& operator=(const EngineControl&) = delete;

    const PortAddress& address() const { return m_address; }

private:
    PortAddress m_address;
};

} // namespace quorl
