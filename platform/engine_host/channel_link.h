#pragma once

// The connection between one engine and the platform thread that the two ends of its method
// channels share. The mailboxes may be used from any thread; each end pointer only on its own
// side's thread, which is also the only thread that sets or clears it.

#include "engine/engine_context.h"

#include <memory>

namespace quorl {

class ChannelEndpoint;
class EngineMailbox;

struct ChannelLink {
    EngineId engineId = 0;
    std::shared_ptr<EngineMailbox> engineMailbox;
    std::shared_ptr<EngineMailbox> platformMailbox;
    // Platform thread only.
    ChannelEndpoint* platformEnd = nullptr;
    // Engine thread only.
    ChannelEndpoint* engineEnd = nullptr;
};

} // namespace quorl
