/*
 * Mixes the sounds of a component tree into one interleaved stereo buffer for a time range. The
 * tree is read in full before the first decode is awaited, and the rest works on the values copied
 * from it. Each sound is cut to the range and to its window, decoded in turn, then added with its
 * gain, fades and duck; the finished sum is squeezed last. Windows and fades are in scene seconds,
 * buffer positions in frames from the start of the range. A sound that fails to decode is left out
 * while the others are still mixed.
 */
#include "render/motion/scene_audio_mix.h"

#include "render/element_register.h"
#include "render/host_hooks.h"
#include "render/motion/component_tree.h"
#include "render/motion/footage_component.h"
#include "render/motion/sound_component.h"
#include "render/scene_media_hosts.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// addShaped() writes the two samples of a frame by hand, so it must change along with this number.
constexpr int kChannels = 2;
// 150 ms: how far ahead of a voice the duck starts, and how long it takes to go down.
constexpr std::int64_t kDuckAttackFrames = 7200;
// 400 ms: how long a full duck takes to come back up.
constexpr std::int64_t kDuckReleaseFrames = 19200;
// Bounds on the rate asked of the decoder, which limit the speed too: at 48000 frames a second
// (7200 in 150 ms) they allow speeds from 0.125 to 6.
constexpr int kMinDecodeRate = 8000;
constexpr int kMaxDecodeRate = 384000;

// One sound found in a tree, its parameters read when the mix began.
struct Audible {
    QString source;
    QuorlSoundLevels levels;
    QuorlAudioWindow window;
    std::optional<QuorlSoundTrim> trim;
    // Source seconds played per scene second; a QuorlSound leaves it at 1.
    double speed = 1;
};

// One decoded track and where it lies in the buffer.
struct Placed {
    Audible audible;
    std::vector<float> samples;
    // In frames from the start of the range, not in samples.
    std::int64_t offset = 0;
    // Scene seconds; may lie before the range, so a range that begins inside a fade starts part of
    // the way up.
    double fadeInFrom = 0;
    // Scene seconds where the sound stops. None when no limit is known, and then there is no
    // fade-out.
    std::optional<double> end;
};

std::optional<double> secondsParam(const QuorlParams& params, const char16_t* key)
{
    return quorlSecondsOf(params.get<Value>(Value(QString::fromUtf16(key))).value_or(Value()));
}

// None means no limit, so the result is none only when both are.
std::optional<double> earlier(std::optional<double> a, std::optional<double> b)
{
    if (a && b)
        return std::min(*a, *b);
    return a ? a : b;
}

// Appends the sounds of a subtree in tree order. Muted footage and nodes without a source are left
// out here, so they don't count as declared either.
void collectIn(QuorlComponent& node, std::vector<Audible>& out)
{
    if (auto* repeat = dynamic_cast<QuorlRepeat*>(&node)) {
        const int count = repeat->resolveRepeatData();
        for (int i = 0; i < count; ++i) {
            // The template nodes are shared by the iterations, so the iteration must be set before
            // they are read, and their values copied out before the next one.
            repeat->setRepeatIteration(i);
            for (const QuorlComponentRef& body : repeat->templates())
                collectIn(*body, out);
        }
        return;
    }
    if (const auto* footage = dynamic_cast<const QuorlFootage*>(&node)) {
        if (std::optional<QString> source = footage->src(); source && !footage->muted())
            out.push_back(Audible{.source = *source,
                                  .levels = footage->levels(),
                                  .window = quorlAudioWindowOf(footage->clock()),
                                  .trim = footage->audioTrim(),
                                  .speed = footage->speed()});
    }
    if (const auto* sound = dynamic_cast<const QuorlSound*>(&node)) {
        if (std::optional<QString> source = sound->src())
            out.push_back(Audible{.source = *source,
                                  .levels = sound->levels(),
                                  .window = quorlAudioWindowOf(sound->clock()),
                                  .trim = sound->trim()});
    }
    for (const QuorlComponentRef& child : node.children())
        collectIn(*child, out);
}

std::vector<Audible> collectSounds(tk::RenderObject& root)
{
    std::vector<Audible> sounds;
    forEachQuorlComponentBox(
        root, [&sounds](QuorlComponentRenderBox& box) { collectIn(*box.tree(), sounds); });
    return sounds;
}

// Adds a track with one gain throughout; samples that fall outside the buffer are dropped.
void add(std::vector<float>& buffer, const std::vector<float>& samples, std::int64_t offset,
         double amplitude)
{
    const std::int64_t start = kChannels * offset;
    const std::int64_t size = std::int64_t(buffer.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::int64_t at = start + std::int64_t(i);
        if (at < 0)
            continue;
        if (at >= size)
            break;
        buffer[std::size_t(at)] += float(samples[i] * amplitude);
    }
}

// Adds a track with its gain worked out per frame and shared by both channels. The duck curve,
// when given, needs an entry for every frame of the buffer.
void addShaped(std::vector<float>& buffer, const Placed& track, const std::vector<float>* duck,
               double rangeStart)
{
    const Audible& sound = track.audible;
    const bool fadeIn = sound.levels.fadeIn > 0;
    const bool fadeOut = sound.levels.fadeOut > 0 && track.end;
    const double amplitude = sound.levels.amplitude();
    if (!fadeIn && !fadeOut && !duck) {
        add(buffer, track.samples, track.offset, amplitude);
        return;
    }
    const std::int64_t bufferFrames = std::int64_t(buffer.size()) / kChannels;
    const std::int64_t trackFrames = std::int64_t(track.samples.size()) / kChannels;
    for (std::int64_t i = 0; i < trackFrames; ++i) {
        const std::int64_t f = track.offset + i;
        if (f < 0)
            continue;
        if (f >= bufferFrames)
            break;
        // Back to scene time, since the fades are set in it. With a 2 s fade-in from second 10 and
        // a range from second 11, the first frame has half the gain.
        const double t = double(f) / kQuorlMixRate + rangeStart;
        double gain = amplitude;
        if (fadeIn)
            gain *= std::clamp((t - track.fadeInFrom) / sound.levels.fadeIn, 0.0, 1.0);
        // fadeOut is true only when an end is known, so the end can be read here.
        if (fadeOut)
            gain *= std::clamp((*track.end - t) / sound.levels.fadeOut, 0.0, 1.0);
        if (duck)
            gain *= (*duck)[std::size_t(f)];
        const std::size_t from = std::size_t(kChannels * i);
        const std::size_t to = std::size_t(kChannels * f);
        buffer[to] += float(track.samples[from] * gain);
        buffer[to + 1] += float(track.samples[from + 1] * gain);
    }
}

QuorlAudioMix emptyMix(int declared, std::optional<QString> error)
{
    return QuorlAudioMix{.declared = declared, .error = std::move(error)};
}

std::int64_t microsecondsOf(double seconds)
{
    return std::int64_t(std::llround(seconds * 1e6));
}

} // namespace

// Walks up the parent clocks and builds the window from the outermost inwards. The shift is where
// the clock's own zero lies in scene time; start and end bound when it may be heard. With a layer
// "in" 3 and "out" 8 and a "by" of 2 beneath it, the zero lies 5 s after the outer one, but the
// sound is still cut at 8.
QuorlAudioWindow quorlAudioWindowOf(const QuorlSceneClock* clock)
{
    const auto* derived = dynamic_cast<const QuorlDerivedClock*>(clock);
    if (!derived)
        return {};
    const QuorlAudioWindow above = quorlAudioWindowOf(derived->parentClock());
    const QuorlParams& params = *derived->params();
    // A clock that isn't a layer moves time without moving the bounds.
    if (!derived->isLayer())
        return {.shift = above.shift + secondsParam(params, u"by").value_or(0),
                .start = above.start,
                .end = above.end};
    QuorlAudioWindow window;
    window.shift = above.shift + secondsParam(params, u"in").value_or(0);
    window.start = std::max(above.start, window.shift);
    // "out" counts from the parent's zero, not from "in", and an inner layer can't outlast the
    // outer one.
    std::optional<double> out = secondsParam(params, u"out");
    window.end = earlier(out ? std::optional<double>(above.shift + *out) : std::nullopt, above.end);
    return window;
}

// One gain per frame. Frames under a voice, or up to the attack length ahead of it, are marked,
// and the level then moves towards its target in equal decibel steps. For a voice at frame 10000
// the level starts down at 2800 and is fully down at about 10000. Overlapping voices mark the same
// frames and don't duck twice.
std::vector<float>
quorlDuckCurve(const std::vector<std::pair<std::int64_t, std::int64_t>>& voiceFrames,
               std::int64_t frames, double duckDb)
{
    std::vector<char> marked(std::size_t(std::max<std::int64_t>(frames, 0)), 0);
    for (const auto& [from, to] : voiceFrames)
        for (std::int64_t f = std::max<std::int64_t>(from - kDuckAttackFrames, 0);
             f < std::min(to, frames); ++f)
            marked[std::size_t(f)] = 1;
    // The sign is ignored: 12 and -12 both lower the sound by 12 dB, a gain of about 0.25.
    const double depth = std::abs(duckDb);
    const auto target = [&marked, depth](std::size_t f) { return marked[f] ? -depth : 0.0; };
    std::vector<float> curve(marked.size());
    if (curve.empty())
        return curve;
    // Starts at the target, so a voice close to the start has the duck fully down from frame 0,
    // without a ramp.
    double level = target(0);
    float gain = float(std::pow(10.0, level / 20.0));
    for (std::size_t f = 0; f < curve.size(); ++f) {
        const double goal = target(f);
        if (level > goal) {
            // The limit at the goal stops the steps from overshooting. A voice that returns during
            // a release takes the level down from wherever it had got to.
            level = std::max(level - depth / kDuckAttackFrames, goal);
            gain = float(std::pow(10.0, level / 20.0));
        } else if (level < goal) {
            level = std::min(level + depth / kDuckReleaseFrames, goal);
            gain = float(std::pow(10.0, level / 20.0));
        }
        curve[f] = gain;
    }
    return curve;
}

// Returns the peak from before the squeeze, so a result above 1 tells the caller that the samples
// were changed.
double quorlSaturate(std::vector<float>& samples)
{
    double peak = 0;
    for (const float x : samples)
        peak = std::max(peak, double(std::abs(x)));
    if (peak <= 1.0)
        return peak;
    // Every sample goes through the curve, quiet ones too: 2.0 becomes about 0.964 and 0.5 about
    // 0.462.
    for (float& x : samples)
        x = float(std::tanh(double(x)));
    return peak;
}

Task<QuorlAudioMix> mixQuorlSceneAudio(tk::RenderObject* root, double fromMs, double toMs,
                                       SceneAssetResolver resolve)
{
    if (!root)
        co_return QuorlAudioMix{};
    std::vector<Audible> sounds = collectSounds(*root);
    if (sounds.empty())
        co_return QuorlAudioMix{};
    const int declared = int(sounds.size());
    const std::shared_ptr<QuorlAudioSourceInterface> decoder = QuorlRegister::hooks().audioSource;
    if (!decoder)
        co_return emptyMix(declared, u"this build has no sound decoder — the film goes out "
                                     u"without an audio track"_qs);
    const double rangeSeconds = (toMs - fromMs) / 1000;
    // Must come before the rounding to frames, which has no meaningful result for NaN or infinity.
    if (!std::isfinite(rangeSeconds) || !std::isfinite(fromMs))
        co_return QuorlAudioMix{};
    if (rangeSeconds > kQuorlMaxMixSeconds)
        co_return emptyMix(declared, u"the sound of "_qs + QString::number(rangeSeconds) +
                                         u" s is not mixed: a range of at most "_qs +
                                         QString::number(kQuorlMaxMixSeconds) +
                                         u" s is mixed at once"_qs);
    const std::int64_t frames = std::llround(rangeSeconds * kQuorlMixRate);
    if (frames <= 0)
        co_return QuorlAudioMix{};

    const double rangeStart = fromMs / 1000;
    const double rangeEnd = toMs / 1000;
    std::optional<QString> error;
    // Keeps the first problem only; later ones are dropped.
    const auto note = [&error](QString problem) {
        if (!error)
            error = std::move(problem);
    };
    std::vector<Placed> placed;
    for (const Audible& sound : sounds) {
        const QuorlAudioWindow& window = sound.window;
        double start = std::max(window.start, rangeStart);
        const double end = std::min(window.end.value_or(rangeEnd), rangeEnd);
        if (!(end > start))
            continue;
        // Time on the sound's own clock. It is negative when the window opens before that clock's
        // zero, as a "by" shift can cause, and the sound then waits for the zero.
        const double local = start - window.shift;
        if (local < 0)
            start = window.shift;
        // The start may just have moved past the end.
        if (!(start < end))
            continue;
        // Speed is made by decoding at another rate and playing at the mix rate: at speed 2 the
        // rate is halved, so two source seconds fill one second of the mix, and the pitch rises
        // with it.
        const double rate = kQuorlMixRate / sound.speed;
        // The finite check comes first because a speed of 0 gives an infinite rate, which can't be
        // rounded.
        if (!std::isfinite(rate) || std::lround(rate) < kMinDecodeRate ||
            std::lround(rate) > kMaxDecodeRate) {
            note(sound.source + u": speed:"_qs + QString::number(sound.speed) +
                 u" asks the decoder for "_qs +
                 (std::isfinite(rate) ? QString::number(std::lround(rate)) : u"infinite "_qs) +
                 u"Hz — out of range"_qs);
            continue;
        }
        const std::int64_t trimFrom = sound.trim ? sound.trim->from.microseconds : 0;
        // Source time, so scene seconds are multiplied by the speed. With a trim from 5 s, speed
        // 2, and 3 s to play from local second 1, this asks for 7 s to 13 s.
        const Duration from{trimFrom + microsecondsOf(std::max(local, 0.0) * sound.speed)};
        Duration to{from.microseconds + microsecondsOf((end - start) * sound.speed)};
        if (sound.trim && sound.trim->to && *sound.trim->to < to)
            to = *sound.trim->to;
        // The trim ends before this part begins: nothing to play, and no error.
        if (!(from < to))
            continue;
        Result<QString> path = resolve ? resolve(sound.source) : Result<QString>(sound.source);
        if (!path) {
            note(sound.source + u": "_qs + path.error().message);
            continue;
        }
        auto decoding = decoder->pcm(*path, kChannels, from, int(std::lround(rate)), to);
        Result<std::vector<float>> samples = co_await std::move(decoding);
        if (!samples) {
            note(sound.source + u": "_qs + samples.error().message);
            continue;
        }
        if (samples->empty())
            continue;
        // The earliest of the window's end, the trim's end and the end of the decoded samples, so
        // that the fade-out finishes where the sound really stops.
        std::optional<double> ends = window.end;
        if (sound.trim && sound.trim->to)
            ends = earlier(window.shift +
                               double(sound.trim->to->microseconds - trimFrom) / 1e6 / sound.speed,
                           ends);
        const double decodedSeconds = double(samples->size()) / kChannels / kQuorlMixRate;
        const double askedSeconds = double(to.microseconds - from.microseconds) / 1e6 / sound.speed;
        // Less came back than was asked for, so the sound stops early. The tolerance keeps small
        // rounding differences from counting as an end.
        if (decodedSeconds < askedSeconds - 1.0 / 24000)
            ends = earlier(start + decodedSeconds, ends);
        placed.push_back(Placed{.audible = sound,
                                .samples = std::move(*samples),
                                .offset = std::llround((start - rangeStart) * kQuorlMixRate),
                                .fadeInFrom = std::max(window.start, window.shift),
                                .end = ends});
    }
    if (placed.empty())
        co_return emptyMix(declared, error);

    // Gathered only after all decoding, because a voice found late in the tree also ducks tracks
    // placed before it. The decoded length counts, so the duck lifts when the samples run out.
    std::vector<std::pair<std::int64_t, std::int64_t>> voices;
    for (const Placed& track : placed)
        if (track.audible.levels.voice)
            voices.emplace_back(track.offset,
                                track.offset + std::int64_t(track.samples.size()) / kChannels);
    std::vector<float> buffer(std::size_t(kChannels * frames), 0.0f);
    for (const Placed& track : placed) {
        // Voices aren't ducked themselves. Each track gets its own curve, since the depth is the
        // track's.
        std::optional<std::vector<float>> duck;
        if (!track.audible.levels.voice && track.audible.levels.duckDb != 0 && !voices.empty())
            duck = quorlDuckCurve(voices, frames, track.audible.levels.duckDb);
        addShaped(buffer, track, duck ? &*duck : nullptr, rangeStart);
    }
    // Done on the full sum, because tracks that are each within range can exceed it together.
    const double peak = quorlSaturate(buffer);
    co_return QuorlAudioMix{.samples = std::move(buffer),
                            .declared = declared,
                            .tracks = int(placed.size()),
                            .peak = peak,
                            .error = error};
}

} // namespace quorl
