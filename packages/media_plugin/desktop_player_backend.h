#pragma once

// DesktopPlayerBackend: a player back-end on the DSP module's desktop player, for the editor's
// preview sound. play() starts the player on the opened file and polls its position every
// 100 ms (a poll far from a pending seek target publishes nothing until the player gets there);
// the end of the sound sets "ended", a failure "error". Without the DSP module, play() sets
// "error" and the other commands do nothing (stop still returns to "idle").
//
// Engine thread only; the DSP binding outlives the back-end.

#include "async/lifetime.h"
#include "engine/timer.h"
#include "media_plugin/media_engine.h"

#include <memory>

namespace quorl {

class DspPlayback;

class DesktopPlayerBackend final : public PlayerBackend {
public:
    static constexpr Duration kPollInterval = Duration::fromMilliseconds(100);
    // How far a polled position may lie from a pending seek target and still count as there.
    static constexpr std::int64_t kSeekWindowMs = 300;

    explicit DesktopPlayerBackend(std::shared_ptr<DspPlayback> dsp);
    ~DesktopPlayerBackend() override;

    Task<Result<void>> initialize() override;
    Task<Result<void>> open(MediaSource source) override;
    Task<Result<void>> play() override;
    Task<Result<void>> pause() override;
    [[nodiscard]] Task<Result<void>> resume();
    Task<Result<void>> stop() override;
    Task<Result<void>> seek(Duration position) override;
    // The DSP player has no volume of its own: the preview sound plays at full volume.
    Task<Result<void>> setVolume(double volume) override;
    [[nodiscard]] Task<Result<void>> scrub(double speed);
    [[nodiscard]] Task<Result<void>> stopScrubAndSeek(Duration position);

    Stream<PlayerState> stateStream() const override { return m_states.stream(); }
    Stream<Duration> positionStream() const override { return m_positions.stream(); }
    Stream<MediaInfo> mediaInfoStream() const override { return m_infos.stream(); }
    [[nodiscard]] Stream<double> speedStream() const { return m_speeds.stream(); }

    [[nodiscard]] PlayerState state() const { return m_state; }
    [[nodiscard]] Duration position() const { return m_position; }
    // Runs one position poll now (the timer's work).
    void pollPosition();

private:
    void setState(PlayerState state);
    void startPolling();
    void stopPolling();
    [[nodiscard]] bool available() const;
    [[nodiscard]] Task<> watchPlayback(std::uint64_t playback);

    std::shared_ptr<DspPlayback> m_dsp;
    PlayerState m_state = PlayerState::idle;
    Duration m_position{};
    std::optional<QString> m_path;
    Timer m_poll;
    std::optional<std::int64_t> m_seekTargetMs;
    // The current playback's number (0: none) and a shared end signal per playback.
    std::uint64_t m_playback = 0;
    std::uint64_t m_nextPlayback = 0;
    struct Running;
    std::shared_ptr<Running> m_running;
    StreamController<PlayerState> m_states;
    StreamController<Duration> m_positions;
    StreamController<MediaInfo> m_infos;
    StreamController<double> m_speeds;
    double m_lastSpeed = 1.0;
    LifetimeToken m_lifetime;
};

} // namespace quorl
