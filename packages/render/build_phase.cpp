/*
 * Either condition is enough, because a root view can be built outside a frame, when the phase
 * alone says nothing.
 */
#include "render/build_phase.h"

#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/build_owner.h"

namespace quorl {

bool viewsAreBeingBuilt(const tk::Binding& binding)
{
    return binding.scheduler().phase() == tk::SchedulerPhase::persistentCallbacks ||
           binding.buildOwner().isBuilding();
}

} // namespace quorl
