/*
 * Hands out the current engine's counters, or a scratch instance kept per thread without one.
 */
#include "toolkit/foundation/counters.h"

#include "engine/engine_context.h"

namespace tk {

WorkCounters& workCounters()
{
    if (quorl::EngineContext* engine = quorl::EngineContext::current())
        return engine->slot<WorkCounters>();
    thread_local WorkCounters scratch;
    return scratch;
}

} // namespace tk
