#pragma once

// The engine's end of its method channels: engine code registers handlers for calls that the
// platform makes on the engine's channels, and calls methods whose handlers live on the platform
// thread. One per engine (EngineMessenger::current()); used on the engine's thread only.
//
// In an engine that no host connected (a unit test's engine), every call answers
// "not implemented", as a channel without a native side does.

#include "engine_host/channel_endpoint.h"

namespace quorl {

class EngineMessenger final : public ChannelEndpoint {
public:
    EngineMessenger();
    ~EngineMessenger();

    // The current engine's messenger.
    [[nodiscard]] static EngineMessenger& current();

    // Connects this engine's end (on the engine's thread).
    void connect(std::shared_ptr<ChannelLink> link) { attach(std::move(link)); }
};

} // namespace quorl
