#pragma once

// The DSP module's desktop player: plays one sound file at a time through an AudioOutput, with
// pause, resume, stop, seek, position and speed, and scrubbing at -8..8 times (backwards too).
//
// playBlocking() decodes the whole file (at 48 kHz stereo) and then runs the playback loop on
// the calling thread until the sound ends or stop() is called; every other member may be called
// from any thread meanwhile. Scrubbing plays even while paused and never ends playback: at either
// end of the sound it holds still in silence until stopScrub().

#include "base/result.h"
#include "dsp_core/audio_output.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace quorl {

// The longest sound the player takes.
inline constexpr std::int64_t kMaxPlayableMs = 15 * 60 * 1000;

class DesktopPlayer {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    // Frames a loop turn hands the output (10 ms).
    static constexpr int kChunkFrames = 480;

    explicit DesktopPlayer(AudioOutputFactory outputs);

    // Ends normally when the sound has been played or stop() was called; fails when the file
    // cannot be read, is longer than kMaxPlayableMs, or the output refuses the sound.
    [[nodiscard]] Result<void> playBlocking(const QString& path);

    void pause();
    void resume();
    // Ends the current playBlocking (at once, without draining) and returns the position to 0.
    void stop();
    // Clamped to the sound; heard at once (what is queued is dropped).
    void seekToMs(std::uint64_t positionMs);
    // Scrubs at `speed` sound-seconds per second; NaN counts as 0, the rest is clamped to -8..8.
    void startScrub(float speed);
    void stopScrub();

    [[nodiscard]] std::uint64_t positionMs() const;
    [[nodiscard]] std::uint64_t durationMs() const;
    // The scrub speed while scrubbing, else 1.
    [[nodiscard]] float playbackSpeed() const;
    [[nodiscard]] bool isPlaying() const;
    // The output of the current or last playback: "pulse", "silent", or empty before any.
    [[nodiscard]] QString outputName() const;

private:
    // Fills `chunk` from the current position; false when normal playback reached the end.
    bool fillChunk(std::vector<float>& chunk);

    AudioOutputFactory m_outputs;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<float> m_samples; // interleaved stereo at kSampleRate
    double m_position = 0;        // in frames
    std::int64_t m_frames = 0;
    bool m_playing = false;
    bool m_paused = false;
    bool m_scrubbing = false;
    float m_scrubSpeed = 0;
    bool m_discard = false;
    std::uint64_t m_stopGeneration = 0;
    QString m_outputName;
};

} // namespace quorl
