#pragma once

// The sound of a time range of the scenes under a render object: every *Sound found in their
// component trees (repeat bodies once per iteration) is decoded through the host's audio source
// for the part of the range its layers let it sound, and mixed into one 48 000 Hz stereo buffer
// with its gain, trim, fades and ducking under voice tracks; a mix louder than full scale goes
// through a soft limiter (tanh) as a whole.
//
//   auto mixing = mixQuorlSceneAudio(boundary, 0, 5000, resolve);
//   QuorlAudioMix mix = co_await std::move(mixing);   // mix.samples: 2 x 240 000 floats
//
// A sound that cannot be read never fails the mix: the first problem goes into mix.error.
// Engine thread only.

#include "render/scene_services.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tk {
class RenderObject;
}

namespace quorl {

class QuorlSceneClock;

inline constexpr int kQuorlMixRate = 48000;
// The longest range mixed at once: its buffer alone takes 2 x 4 bytes a frame.
inline constexpr double kQuorlMaxMixSeconds = 30 * 60;

// Where on the scene's timeline the sounds under a clock may be heard, in scene seconds: the
// scene time at which that clock reads 0, the earliest time and the time they must stop by.
struct QuorlAudioWindow {
    double shift = 0;
    double start = 0;
    std::optional<double> end{};
};

// The window of the sounds under `clock` (a *Layer's "in" and "out", a *Delay's "by", nested).
[[nodiscard]] QuorlAudioWindow quorlAudioWindowOf(const QuorlSceneClock* clock);

// One gain a frame for a track ducked by |duckDb| under the voices: the level falls over
// 150 ms ahead of each voice and climbs back over 400 ms after it.
[[nodiscard]] std::vector<float>
quorlDuckCurve(const std::vector<std::pair<std::int64_t, std::int64_t>>& voiceFrames,
               std::int64_t frames, double duckDb);

// Shapes the whole buffer through tanh when its peak passes 1; the peak before shaping.
double quorlSaturate(std::vector<float>& samples);

[[nodiscard]] Task<QuorlAudioMix> mixQuorlSceneAudio(tk::RenderObject* root, double fromMs,
                                                     double toMs, SceneAssetResolver resolve);

} // namespace quorl
