/*
 * Prints how long start-up steps take, with the stopwatch kept in a slot of the engine. begin()
 * sets the start and each mark() measures against it, then leaves its own time for the next one.
 */
#include "plugin_manager/startup_trace.h"

#include "plugin_manager/console_lines.h"

#include "base/env_switch.h"

#include "engine/clock.h"
#include "engine/engine_context.h"

namespace quorl {

namespace {

struct TraceState {
    bool enabled = false;
    std::int64_t startMicros = 0;
    std::int64_t lastMillis = 0;
};

// Pads to five places, so 7 becomes four spaces and a 7; a longer number is not cut.
QString padded(std::int64_t millis)
{
    return QString::number(millis).rightJustified(5, u' ');
}

} // namespace

void StartupTrace::begin(bool enabled)
{
    EngineContext& engine = EngineContext::require();
    TraceState& state = engine.slot<TraceState>();
    state.enabled = enabled;
    state.startMicros = engine.clock().monotonicMicros();
    state.lastMillis = 0;
    if (enabled)
        ConsoleLines::print(u"[startup] t0 wall=" +
                            QString::number(engine.clock().wallClockMillis()));
}

void StartupTrace::mark(const QString& label)
{
    EngineContext* engine = EngineContext::current();
    TraceState* state = engine ? engine->findSlot<TraceState>() : nullptr;
    if (!state || !state->enabled)
        return;
    // Whole milliseconds, rounded down: 7999 microseconds count as 7. The delta is taken between
    // rounded values, so the deltas add up to the total.
    const std::int64_t elapsed = (engine->clock().monotonicMicros() - state->startMicros) / 1000;
    const std::int64_t delta = elapsed - state->lastMillis;
    ConsoleLines::print(u"[startup] +" + padded(elapsed) + u" ms  (" + padded(delta) + u")  " +
                        label);
    state->lastMillis = elapsed;
}

bool StartupTrace::enabledByEnvironment()
{
    return envText("QUORL_STARTUP_TRACE") == QStringLiteral("1");
}

} // namespace quorl
