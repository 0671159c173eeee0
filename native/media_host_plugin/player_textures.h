#pragma once

// How the player's picture reaches the engine: an external image of the engine's toolkit
// (toolkit/images/external_images.h) registered per open player. The player's worker leaves
// each new frame in a FrameHandover and marks a frame available; the engine thread then takes
// the newest one, so a slow engine skips frames instead of queueing them.

#include <QImage>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace quorl {
class EngineMailbox;
}

namespace quorl::media_host {

class FrameHandover {
public:
    // Worker: the newest frame replaces one the engine has not taken yet. True when the engine
    // must be told (no hand-over is on its way).
    bool put(QImage frame);
    // Engine thread: the newest frame, once.
    std::optional<QImage> take();

private:
    std::mutex m_mutex;
    QImage m_back;
    bool m_fresh = false;
    bool m_queued = false;
};

class PlayerTextures {
public:
    virtual ~PlayerTextures();
    // Registers a texture; `done` runs later on the platform thread with its id (0: none).
    virtual void registerTexture(std::function<void(std::int64_t id)> done) = 0;
    // Platform thread.
    virtual void unregisterTexture(std::int64_t id) = 0;
    // Any thread: the texture `id` shows what `handover` holds next.
    virtual void markFrameAvailable(std::int64_t id, std::shared_ptr<FrameHandover> handover) = 0;
};

// The external images of the engine behind `engine`, answering on `platform`.
[[nodiscard]] std::unique_ptr<PlayerTextures>
engineTextures(std::shared_ptr<EngineMailbox> engine, std::shared_ptr<EngineMailbox> platform);

} // namespace quorl::media_host
