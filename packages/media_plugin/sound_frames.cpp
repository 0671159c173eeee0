/*
 * Turns a request for a stretch of sound into a call of a decode function, which over() builds on
 * the DSP module and tests can replace.
 */
#include "media_plugin/sound_frames.h"

#include "dsp_core/dsp_lib.h"

#include <algorithm>

namespace quorl {

SoundFrames::SoundFrames(Decode decode)
    : m_decode(std::move(decode))
{}

std::shared_ptr<SoundFrames> SoundFrames::over(std::shared_ptr<DspLib> dsp)
{
    // The captured dsp lives in the stored function, not in the coroutine's own frame, so the
    // SoundFrames must outlive a running decode.
    return std::make_shared<SoundFrames>(
        [dsp](QString path, int channels, std::int64_t fromMs, int rate,
              std::int64_t toMs) -> Task<Result<std::vector<float>>> {
            auto initializing = dsp->ensureInitialized();
            co_await std::move(initializing);
            // Clamped before narrowing: 300 channels become 255 instead of wrapping to 44, and a
            // negative rate becomes 0.
            auto decoding = coreDecodePcm(*dsp, std::move(path),
                                          std::uint8_t(std::clamp(channels, 0, 255)), fromMs,
                                          std::uint32_t(std::max(rate, 0)), toMs);
            co_return co_await std::move(decoding);
        });
}

Task<Result<std::vector<float>>> SoundFrames::pcm(QString path, int channels, Duration from,
                                                  int rate, Duration to)
{
    if (!(from < to))
        co_return std::vector<float>{};
    auto decoding =
        m_decode(std::move(path), channels, from.inMilliseconds(), rate, to.inMilliseconds());
    co_return co_await std::move(decoding);
}

} // namespace quorl
