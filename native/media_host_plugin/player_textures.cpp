/*
 * Carries player pictures from the worker to the engine's image store. put() leaves a picture and
 * says whether a task must be posted; the posted task calls take() on the engine thread and pushes
 * what is newest by then. The image store is touched only inside tasks on the engine mailbox, and
 * registration answers through the platform mailbox.
 */
#include "media_host_plugin/player_textures.h"

#include "toolkit/images/external_images.h"

#include "engine/engine_mailbox.h"

namespace quorl::media_host {

// Three puts before a take answer true, false, false, and the take gets the third picture. A
// caller that posts only on true thus has at most one task waiting.
bool FrameHandover::put(QImage frame)
{
    std::lock_guard lock(m_mutex);
    m_back = std::move(frame);
    m_fresh = true;
    return !std::exchange(m_queued, true);
}

std::optional<QImage> FrameHandover::take()
{
    std::lock_guard lock(m_mutex);
    m_queued = false;
    if (!std::exchange(m_fresh, false))
        return std::nullopt;
    return std::exchange(m_back, QImage());
}

PlayerTextures::~PlayerTextures() = default;

namespace {

class EngineTextures final : public PlayerTextures {
public:
    EngineTextures(std::shared_ptr<EngineMailbox> engine, std::shared_ptr<EngineMailbox> platform)
        : m_engine(std::move(engine))
        , m_platform(std::move(platform))
    {}

    void registerTexture(std::function<void(std::int64_t id)> done) override
    {
        // Shared because either the engine task or the fallback below may have to run it. The task
        // captures the platform mailbox itself and so does not depend on this object.
        auto answer = std::make_shared<std::function<void(std::int64_t)>>(std::move(done));
        const bool posted = m_engine && m_engine->post([answer, platform = m_platform] {
            const tk::ExternalImageId id = tk::ExternalImages::current().registerImage();
            platform->post([answer, id] { (*answer)(id); });
        });
        // An engine that has ended registers nothing; the answer still comes, later.
        if (!posted)
            m_platform->post([answer] { (*answer)(0); });
    }

    void unregisterTexture(std::int64_t id) override
    {
        if (m_engine)
            m_engine->post([id] { tk::ExternalImages::current().unregisterImage(id); });
    }

    void markFrameAvailable(std::int64_t id, std::shared_ptr<FrameHandover> handover) override
    {
        if (!m_engine)
            return;
        // The picture is taken when the task runs, not when it is posted; the captured pointer
        // keeps the handover alive until then.
        m_engine->post([id, handover] {
            if (std::optional<QImage> frame = handover->take())
                tk::ExternalImages::current().pushFrame(id, std::move(*frame));
        });
    }

private:
    std::shared_ptr<EngineMailbox> m_engine;
    std::shared_ptr<EngineMailbox> m_platform;
};

} // namespace

std::unique_ptr<PlayerTextures> engineTextures(std::shared_ptr<EngineMailbox> engine,
                                               std::shared_ptr<EngineMailbox> platform)
{
    return std::make_unique<EngineTextures>(std::move(engine), std::move(platform));
}

} // namespace quorl::media_host
