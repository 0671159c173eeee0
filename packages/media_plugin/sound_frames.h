#pragma once

// SoundFrames: the renderer's source of decoded sound, on the DSP module's decoder.
//
// Engine thread only; the DSP binding outlives it.

#include "render/scene_media_hosts.h"

#include <functional>

namespace quorl {

class DspLib;

class SoundFrames final : public QuorlAudioSourceInterface {
public:
    using Decode = std::function<Task<Result<std::vector<float>>>(
        QString path, int channels, std::int64_t fromMs, int rate, std::int64_t toMs)>;

    explicit SoundFrames(Decode decode);
    // Decodes with `dsp` (initialising it first).
    [[nodiscard]] static std::shared_ptr<SoundFrames> over(std::shared_ptr<DspLib> dsp);

    // Empty, without decoding, when from is not before to; the range goes in whole
    // milliseconds.
    Task<Result<std::vector<float>>> pcm(QString path, int channels, Duration from, int rate,
                                         Duration to) override;

private:
    Decode m_decode;
};

} // namespace quorl
