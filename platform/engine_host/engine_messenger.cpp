#include "engine_host/engine_messenger.h"

#include "engine/engine_context.h"

namespace quorl {

EngineMessenger::EngineMessenger()
    : ChannelEndpoint(Side::Engine)
{}

EngineMessenger::~EngineMessenger() = default;

EngineMessenger& EngineMessenger::current()
{
    return EngineContext::require().slot<EngineMessenger>();
}

} // namespace quorl
