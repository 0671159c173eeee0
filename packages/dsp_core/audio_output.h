#pragma once

// Where the desktop player's sound goes: the PulseAudio (or PipeWire's Pulse) server when one
// answers, else a silent output that keeps real time, so positions, speed and the end of
// playback behave as with sound on a machine without a sound device.
//
// An output is used by one thread at a time (the player's).

#include "base/result.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace quorl {

class AudioOutput {
public:
    virtual ~AudioOutput();
    // Plays `frames` interleaved float frames; blocks for about as long as they last (the
    // output's own pacing), so the caller's loop runs at the sound's speed.
    [[nodiscard]] virtual Result<void> write(const float* samples, int frames) = 0;
    // Forgets what is queued but not yet heard (after a seek or a scrub step).
    virtual void discardQueued() = 0;
    // Waits until what was written has been heard.
    virtual void drain() = 0;
    // "pulse" or "silent".
    [[nodiscard]] virtual QString name() const = 0;
};

using AudioOutputFactory =
    std::function<std::unique_ptr<AudioOutput>(int sampleRate, int channels)>;

// The Pulse server's output, or none (with the reason in `why`) when no server answers.
[[nodiscard]] std::unique_ptr<AudioOutput> openPulseOutput(int sampleRate, int channels,
                                                           QString* why = nullptr);
// An output that hears nothing and sleeps as long as the frames last.
[[nodiscard]] std::unique_ptr<AudioOutput> makeSilentOutput(int sampleRate);
// Pulse when a server answers, else silent; logs "[dsp] no sound server (...): playing
// silently" once per process when it falls back.
[[nodiscard]] AudioOutputFactory defaultAudioOutputFactory();

} // namespace quorl
