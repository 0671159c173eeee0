/*
 * Keeps the limits in force in a slot of the current engine, starting from the default record, so
 * setting them leaves other engines unaffected.
 */
#include "element_parser/expressions/quorl_limits.h"

#include "engine/engine_context.h"

namespace quorl {

namespace {

struct CurrentLimitsSlot {
    QuorlLimits limits = kQuorlDefaultLimits;
};

} // namespace

const QuorlLimits& QuorlLimits::current()
{
    return EngineContext::require().slot<CurrentLimitsSlot>().limits;
}

void QuorlLimits::setCurrent(const QuorlLimits& limits)
{
    EngineContext::require().slot<CurrentLimitsSlot>().limits = limits;
}

} // namespace quorl
