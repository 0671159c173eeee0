#pragma once

// What the studio needs of the chat panel's media player: quieting it while a scene plays. The
// chat panel implements it; tests use a fake that counts the calls.

namespace quorl {

class ChatMediaController {
public:
    virtual ~ChatMediaController();
    // Pauses the chat's current player when it plays; nothing otherwise.
    virtual void pause() = 0;
    // Releases the chat's current player and tells its listeners.
    virtual void stop() = 0;
};

} // namespace quorl
