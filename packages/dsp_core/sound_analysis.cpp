#include "dsp_core/sound_analysis.h"

#include "dsp_core/audio_file_reader.h"

#include <algorithm>
#include <limits>

namespace quorl {

namespace {

Result<void> checkRange(std::uint64_t fromMs, std::uint64_t toMs)
{
    if (fromMs >= toMs)
        return fail(u"dsp.argument"_qs, u"fromMs ("_qs + QString::number(fromMs) +
                                            u") must be before toMs ("_qs +
                                            QString::number(toMs) + u")"_qs);
    // Far beyond any sound; keeps the frame arithmetic below inside 64 bits.
    if (toMs > std::uint64_t(1) << 40)
        return fail(u"dsp.argument"_qs, u"toMs is out of range"_qs);
    return {};
}

} // namespace

Result<std::vector<float>> decodePcm(const QString& path, std::uint64_t fromMs, std::uint64_t toMs,
                                     std::uint32_t rate, std::uint8_t channels)
{
    TRY(checkRange(fromMs, toMs));
    if (rate < 1 || rate > 384000)
        return fail(u"dsp.argument"_qs, u"rate must be between 1 and 384000"_qs);
    if (channels < 1 || channels > 8)
        return fail(u"dsp.argument"_qs, u"channels must be between 1 and 8"_qs);
    TRY_ASSIGN(reader, AudioFileReader::open(path));
    std::uint64_t end = toMs;
    if (reader.facts().durationMs > 0)
        end = std::min<std::uint64_t>(end, std::uint64_t(reader.facts().durationMs) + 1000);
    const std::uint64_t expected = (end > fromMs ? end - fromMs : 0) * rate / 1000 * channels;
    if (expected > std::uint64_t(kMaxDecodedSamples))
        return fail(u"dsp.budget"_qs, u"the range holds more than "_qs +
                                          QString::number(kMaxDecodedSamples) +
                                          u" samples; ask for a shorter one"_qs);
    std::vector<float> samples;
    samples.reserve(std::size_t(expected));
    bool overBudget = false;
    TRY(reader.read(std::int64_t(fromMs), std::int64_t(toMs), int(rate), channels,
                    [&](const float* run, qsizetype frames) {
                        const qsizetype count = frames * channels;
                        if (qsizetype(samples.size()) + count > kMaxDecodedSamples) {
                            overBudget = true;
                            return;
                        }
                        samples.insert(samples.end(), run, run + count);
                    }));
    if (overBudget)
        return fail(u"dsp.budget"_qs, u"the range holds more than "_qs +
                                          QString::number(kMaxDecodedSamples) +
                                          u" samples; ask for a shorter one"_qs);
    return samples;
}

Result<std::vector<float>> audioPeaks(const QString& path, std::uint64_t fromMs,
                                      std::uint64_t toMs, std::uint32_t buckets)
{
    TRY(checkRange(fromMs, toMs));
    if (buckets < 1 || buckets > kMaxPeakBuckets)
        return fail(u"dsp.argument"_qs, u"buckets must be between 1 and "_qs +
                                            QString::number(kMaxPeakBuckets));
    TRY_ASSIGN(reader, AudioFileReader::open(path));
    const int rate = reader.facts().sampleRate;
    const int channels = reader.facts().channels;
    const std::int64_t rangeFrames =
        std::max<std::int64_t>(1, std::int64_t(toMs - fromMs) * rate / 1000);

    std::vector<float> lows(buckets, std::numeric_limits<float>::infinity());
    std::vector<float> highs(buckets, -std::numeric_limits<float>::infinity());
    // Frame i lies in bucket i x buckets / rangeFrames: walk the bucket edges instead of
    // dividing for every frame.
    std::int64_t frameIndex = 0;
    std::uint32_t bucket = 0;
    const auto bucketEnd = [&](std::uint32_t b) {
        // The first frame of bucket b + 1: the smallest i with i x buckets >= (b + 1) x frames.
        return ((std::int64_t(b) + 1) * rangeFrames + buckets - 1) / buckets;
    };
    std::int64_t edge = bucketEnd(0);
    TRY(reader.read(std::int64_t(fromMs), std::int64_t(toMs), rate, channels,
                    [&](const float* run, qsizetype frames) {
                        qsizetype f = 0;
                        while (f < frames) {
                            while (frameIndex >= edge && bucket + 1 < buckets)
                                edge = bucketEnd(++bucket);
                            const qsizetype take =
                                bucket + 1 < buckets
                                    ? std::min<qsizetype>(frames - f, qsizetype(edge - frameIndex))
                                    : frames - f;
                            float low = lows[bucket];
                            float high = highs[bucket];
                            const float* sample = run + f * channels;
                            const float* end = sample + take * channels;
                            for (; sample < end; ++sample) {
                                low = std::min(low, *sample);
                                high = std::max(high, *sample);
                            }
                            lows[bucket] = low;
                            highs[bucket] = high;
                            f += take;
                            frameIndex += take;
                        }
                    }));
    std::vector<float> peaks(std::size_t(buckets) * 2, 0.0F);
    for (std::uint32_t b = 0; b < buckets; ++b) {
        if (lows[b] > highs[b])
            continue; // no sample in this bucket
        peaks[2 * b] = std::clamp(lows[b], -1.0F, 1.0F);
        peaks[2 * b + 1] = std::clamp(highs[b], -1.0F, 1.0F);
    }
    return peaks;
}

} // namespace quorl
