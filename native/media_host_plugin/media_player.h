#pragma once

// The player: one audio or video source per plug-in object, decoded with FFmpeg on a worker
// thread of its own (one per open player). The worker keeps the playback clock, plays the sound
// through the desktop's audio output, and checks every 8 ms whether a video frame is due; a due
// frame goes to the engine as the texture that open() answers. State, position, duration and
// size are not pushed: the program polls them ("poll").
//
// Every member but the worker runs on the platform thread.

#include "media_host_plugin/av_handles.h"
#include "media_host_plugin/player_textures.h"

#include "dsp_core/audio_output.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quorl::media_host {

// The states "poll" answers.
enum class PlaybackState : std::int32_t {
    idle = 0,
    loading = 1,
    buffering = 2,
    playing = 3,
    paused = 4, // also: loaded, not yet playing
    ended = 5,
    error = 6,
};

struct PlayerPoll {
    PlaybackState state = PlaybackState::idle;
    std::int64_t positionMs = 0;
    std::int64_t durationMs = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t frames = 0;
};

class MediaPlayer {
public:
    // How long opening a source may block the platform thread.
    static constexpr std::chrono::milliseconds kOpenBudget{5000};
    static constexpr std::chrono::milliseconds kFrameCheck{8};

    MediaPlayer(std::unique_ptr<PlayerTextures> textures, AudioOutputFactory audio);
    ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // Closes what is open, then opens `uri`. `answered` gets the texture id (0: no picture, or
    // the source did not open), at once or, for a picture, once the engine has registered it.
    void open(const QString& uri, std::function<void(std::int64_t textureId)> answered);
    void play();
    void pause();
    void stop();
    void seek(std::int64_t positionMs);
    void setSpeed(double speed);
    void setVolume(double volume);
    void dispose() { close(); }
    [[nodiscard]] PlayerPoll poll() const;

private:
    struct Control;
    class Worker;

    void close();

    std::unique_ptr<PlayerTextures> m_textures;
    AudioOutputFactory m_audio;
    std::shared_ptr<Control> m_control;
    std::unique_ptr<Worker> m_worker;
    std::thread m_thread;
    std::int64_t m_textureId = 0;
    // Counts opens, so a texture registered for a source that was closed meanwhile is dropped.
    std::uint64_t m_openGeneration = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

} // namespace quorl::media_host
