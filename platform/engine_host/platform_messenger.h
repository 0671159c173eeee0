#pragma once

// The platform thread's end of one engine's method channels: native plug-ins register their
// channel handlers here for that engine (each engine has its own plug-in instances) and call
// methods on the engine's channels. Every call a handler receives carries the calling engine's
// id in MethodCall::engine.
//
// Made by the engine host for each engine it starts, on the platform thread, and used there
// only. It never waits for its engine: calls and answers are queued messages.

#include "engine_host/channel_endpoint.h"

namespace quorl {

class EngineMailbox;

class PlatformMessenger final : public ChannelEndpoint {
public:
    // Connects to `link` (on the platform thread).
    explicit PlatformMessenger(std::shared_ptr<ChannelLink> link);
    ~PlatformMessenger();

    // The engine's own mailbox: native plug-ins post work that must run on the engine's thread
    // (its external images, say). Null while not connected.
    [[nodiscard]] std::shared_ptr<EngineMailbox> engineMailbox() const;
};

// Connects a platform end and an engine end: what the engine host does for every engine it
// starts. Call on the platform thread with `platformMailbox` bound to it; the engine's end is
// connected by a call queued to `engine`'s thread, before anything else queued later.
[[nodiscard]] std::unique_ptr<PlatformMessenger>
connectEngineChannels(EngineId engine, std::shared_ptr<EngineMailbox> engineMailbox,
                      std::shared_ptr<EngineMailbox> platformMailbox);

} // namespace quorl
