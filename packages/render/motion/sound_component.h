#pragma once

// *Sound: an audio file placed on the scene's timeline. It paints nothing and takes the least
// room its constraints allow; the scene's audio mix (scene_audio_mix.h) reads it, with the clock
// it stands under, when a film is exported or the preview is asked for a range's sound.
//
//   *Layer in:2s
//     *Sound src:"music.mp3" gain:-6 fadeIn:1 duck:9 trim:[10s, 40s]
//
// Engine thread only.

#include "render/motion/motion_components.h"

#include "base/value.h"

#include <optional>
#include <utility>

namespace quorl {

// Where in its file a sound starts, and where it ends when the trim says.
struct QuorlSoundTrim {
    Duration from{};
    std::optional<Duration> to{};

    // "trim": entry 0 is where the file starts, entry 1 (optional) where it ends, each a duration
    // or a number of seconds; none without a readable entry 0.
    [[nodiscard]] static std::optional<QuorlSoundTrim> of(const QuorlParams& params);
};

// How a sound sounds in the mix, from the parameters *Sound and *Footage share: "gain" and "duck"
// in dB, "fadeIn" and "fadeOut" in seconds, and "role" ("voice" ducks the others).
struct QuorlSoundLevels {
    double gainDb = 0;
    double duckDb = 0;
    double fadeIn = 0;
    double fadeOut = 0;
    bool voice = false;

    // 10^(gain / 20): exactly 1 at 0 dB.
    [[nodiscard]] double amplitude() const;
    [[nodiscard]] static QuorlSoundLevels of(const QuorlParams& params);
};

class QuorlSound final : public QuorlComponent {
public:
    // `clock` is the clock of the enclosing scene, layer or delay, or null outside a scene.
    QuorlSound(QuorlParamsRef params, const QuorlSceneClock* clock)
        : QuorlComponent(std::move(params))
        , m_clock(clock)
    {}
    Kind kind() const override { return Kind::leaf; }
    QString name() const override { return u"*Sound"_qs; }
    bool hasLayout() const override { return true; }
    std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
    layout(const tk::BoxConstraints& constraints) override
    {
        return {std::nullopt, constraints.smallest()};
    }

    [[nodiscard]] const QuorlSceneClock* clock() const { return m_clock; }
    // The source text; none when absent or empty.
    [[nodiscard]] std::optional<QString> src() const;
    [[nodiscard]] QuorlSoundLevels levels() const { return QuorlSoundLevels::of(*params()); }
    [[nodiscard]] std::optional<QuorlSoundTrim> trim() const
    {
        return QuorlSoundTrim::of(*params());
    }

private:
    const QuorlSceneClock* m_clock;
};

} // namespace quorl
