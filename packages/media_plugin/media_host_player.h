#pragma once

// MediaHost: the player back-end over the media plug-in's channel. open() hands the plug-in the
// address, publishes the texture it answers, then polls the plug-in at once and every 100 ms
// for the state, the position and what it knows of the medium (a size change alone publishes
// nothing; the size rides with the next duration change). A failing poll is logged once and
// the polling goes on.
//
// One per engine, registered with the media manager by registerWith(); engine thread only.

#include "async/lifetime.h"
#include "engine/timer.h"
#include "media_plugin/media_engine.h"

namespace quorl {

class MediaHostChannel;

class MediaHost final : public PlayerBackend {
public:
    static constexpr Duration kPollInterval = Duration::fromMilliseconds(100);

    // `channel` defaults to the engine's.
    explicit MediaHost(MediaHostChannel* channel = nullptr);
    ~MediaHost() override;

    // Creates the engine's MediaHost and registers it with the media manager.
    static std::shared_ptr<MediaHost> registerWith();

    Task<Result<void>> open(MediaSource source) override;
    Task<Result<void>> play() override;
    Task<Result<void>> pause() override;
    Task<Result<void>> stop() override;
    Task<Result<void>> seek(Duration position) override;
    Task<Result<void>> setVolume(double volume) override;

    Stream<PlayerState> stateStream() const override { return m_states.stream(); }
    Stream<Duration> positionStream() const override { return m_positions.stream(); }
    Stream<MediaInfo> mediaInfoStream() const override { return m_infos.stream(); }
    std::optional<Stream<std::optional<std::int64_t>>> textureIdStream() const override
    {
        return m_textures.stream();
    }

    [[nodiscard]] Duration position() const { return m_position; }
    [[nodiscard]] PlayerState state() const { return m_state; }

private:
    [[nodiscard]] Task<Result<void>> simple(QString method, Value arguments);
    [[nodiscard]] Task<> pollOnce();
    void startPolling();
    [[nodiscard]] MediaHostChannel& channel() const;

    MediaHostChannel* m_channel;
    StreamController<PlayerState> m_states;
    StreamController<Duration> m_positions;
    StreamController<MediaInfo> m_infos;
    StreamController<std::optional<std::int64_t>> m_textures;
    PlayerState m_state = PlayerState::idle;
    Duration m_position{};
    Duration m_duration{};
    Timer m_poll;
    bool m_toldPollFailure = false;
    LifetimeToken m_lifetime;
};

} // namespace quorl
