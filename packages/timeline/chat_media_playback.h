#pragma once

// What the studio needs of the chat's media player: quieting it while a scene plays. The chat's
// media controller implements it; tests use a fake that counts the calls.

#include "async/task.h"

namespace quorl {

class ChatMediaPlayback {
public:
    virtual ~ChatMediaPlayback();
    // Pauses the chat's current player when it plays; nothing otherwise.
    [[nodiscard]] virtual Task<> pause() = 0;
    // Releases the chat's current player and tells its listeners.
    [[nodiscard]] virtual Task<> stop() = 0;
};

} // namespace quorl
