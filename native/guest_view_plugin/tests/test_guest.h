#pragma once

// The test binary doubles as a preview guest: started with "--preview --bridge-fd=3" (or as an
// in-process guest engine's entry point) it says "ready", answers its host's commands and draws
// a counter that the host can watch change.
//
//   "echo" {...}          answered with the event "echoed" carrying the same arguments
//   "truncate" {}         tries to shrink its frame segment; answers "truncated" {"failed": bool}
//   "quit" {}             the guest process ends with code 3
//
// A tap anywhere turns the picture green and sends "tapped" {"x", "y"}; a key typed sends "typed"
// {"text"} or "key" {"logical"}.

#include "async/task.h"

#include "engine_host/hosted_engine.h"

namespace quorl::testing {

// The colours the counter cycles through, and the colour after a tap.
inline constexpr unsigned kCounterColors[2] = {0xFF2040C0u, 0xFFC04020u};
inline constexpr unsigned kTappedColor = 0xFF20C040u;

[[nodiscard]] Task<> testGuestMain(EngineStart start);

// The guest process's main (the binary started with "--preview").
int runTestGuestProcess(int argc, char** argv);

} // namespace quorl::testing
