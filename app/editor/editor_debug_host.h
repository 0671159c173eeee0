#pragma once

// The editor window behind the debug control server: input enters at the window's toolkit
// binding, the window's picture is its root view's, navigation is the studio's, and maximising
// goes to the window's platform side. makeEditorDebugControl() makes the window's server with
// it (the host kept in the editor plug-in beside the server), or none while QUORL_DEBUG_CONTROL
// is off.
//
// Engine thread only; the binding and the editor plug-in outlive the server.

#include "editing/debug_control_server.h"

#include <memory>

namespace quorl {

[[nodiscard]] std::unique_ptr<DebugControlServer> makeEditorDebugControl();

} // namespace quorl
