#pragma once

// Timed start-up marks of an engine, each printed as one "[startup]" line with the milliseconds
// since begin(), the milliseconds since the previous mark and a label:
//
//   [startup] t0 wall=1767225600000
//   [startup] +    7 ms  (    7)  plugin InfoPlugin
//   [startup] + 1234 ms  ( 1227)  runApp
//
// Tracing is on only after begin(true); the start-up chain passes whether QUORL_STARTUP_TRACE is
// exactly "1". The stopwatch is the engine's clock. Per engine; engine thread only.

#include <QString>

namespace quorl {

class StartupTrace {
public:
    // Restarts the stopwatch (also when tracing stays off) and, when enabled, prints the wall
    // time it started at.
    static void begin(bool enabled);
    // Prints the mark when tracing is on; nothing otherwise, also before begin().
    static void mark(const QString& label);

    // Whether QUORL_STARTUP_TRACE is exactly "1".
    [[nodiscard]] static bool enabledByEnvironment();
};

} // namespace quorl
