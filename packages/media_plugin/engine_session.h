#pragma once

// EngineSession: the renderer's media session over a player back-end. start() subscribes to the
// back-end's streams, opens the request's address (a live stream for ".m3u8" and ".mpd" paths),
// mutes and plays as the request asks; a looping request seeks to 0 and plays again at the end
// instead of reporting "ended". close() ends the status and duration streams, empties the
// surface and stops the back-end; afterwards every command does nothing.
//
// Engine thread only; made and started by MediaPlugin::open.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/subscription.h"
#include "media_plugin/media_engine.h"
#include "render/media_host.h"

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

// What the session's surface shows: a texture and the video's size, each once known.
struct EngineFrame {
    std::optional<std::int64_t> textureId;
    std::optional<std::pair<int, int>> size;

    [[nodiscard]] EngineFrame withTexture(std::optional<std::int64_t> id) const
    {
        return {id, size};
    }
    [[nodiscard]] EngineFrame withSize(std::pair<int, int> videoSize) const
    {
        return {textureId, videoSize};
    }
    friend bool operator==(const EngineFrame&, const EngineFrame&) = default;
};

class EngineSession final : public QuorlMediaSession,
                            public std::enable_shared_from_this<EngineSession> {
public:
    EngineSession(std::shared_ptr<PlayerBackend> backend, QuorlMediaRequest request);
    ~EngineSession() override;

    [[nodiscard]] Task<Result<void>> start();

    Stream<QuorlMediaStatus> statusStream() const override { return m_status.stream(); }
    Stream<Duration> positionStream() const override { return m_backend->positionStream(); }
    Stream<Duration> durationStream() const override { return m_durations.stream(); }

    Task<> play() override;
    Task<> pause() override;
    Task<> seek(Duration position) override;
    Task<> setVolume(double volume) override;
    void close() override;
    // close() that also awaits the back-end's stop.
    [[nodiscard]] Task<> closeAndWait();

    tk::ViewPtr buildSurface(tk::BoxFit fit) override;

    [[nodiscard]] bool isClosed() const { return m_closed; }
    [[nodiscard]] const ValueNotifier<EngineFrame>& frame() const { return m_frame; }
    // For the surface, which listens to it.
    [[nodiscard]] ValueNotifier<EngineFrame>& frameNotifier() const { return m_frame; }

private:
    void onState(PlayerState state);

    std::shared_ptr<PlayerBackend> m_backend;
    QuorlMediaRequest m_request;
    bool m_closed = false;
    StreamController<QuorlMediaStatus> m_status;
    StreamController<Duration> m_durations;
    mutable ValueNotifier<EngineFrame> m_frame;
    std::vector<Subscription> m_subscriptions;
    LifetimeToken m_lifetime;
};

// The status of the same name.
[[nodiscard]] QuorlMediaStatus mediaStatusOf(PlayerState state);

} // namespace quorl
