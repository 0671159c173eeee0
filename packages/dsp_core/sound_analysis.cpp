#include "dsp_core/sound_analysis.h"

#include "async/worker_thread_start.h"
#include "dsp_core/audio_file_reader.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <limits>
#include <optional>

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

namespace {

// Long ranges are measured in segments on several threads, each with a reader of its own: one
// thread decodes a ten-minute MP3 in well over the time a waveform may take. A segment spans at
// least this much sound, so the cost of opening and seeking stays small beside its decoding.
constexpr std::uint64_t kMinSegmentMs = 20000;
constexpr int kMaxSegments = 8;

// Per bucket the smallest and largest sample of the frames a reader handed over, for the buckets
// from `first` on. Frame i of the range (counted from its first frame) lies in bucket
// i x buckets / rangeFrames; the bucket edges are walked instead of dividing for every frame.
struct BucketScan {
    std::int64_t rangeFrames = 1;
    std::uint32_t buckets = 1;
    int channels = 1;
    std::uint32_t first = 0;
    std::vector<float> lows;
    std::vector<float> highs;

    BucketScan(std::int64_t frames, std::uint32_t bucketCount, int channelCount,
               std::int64_t startFrame)
        : rangeFrames(frames)
        , buckets(bucketCount)
        , channels(channelCount)
        , first(bucketOf(startFrame))
        , m_frameIndex(startFrame)
        , m_bucket(first)
        , m_edge(bucketEnd(first))
    {}

    [[nodiscard]] std::uint32_t bucketOf(std::int64_t frame) const
    {
        return std::uint32_t(std::min<std::int64_t>(frame * buckets / rangeFrames, buckets - 1));
    }

    void take(const float* run, qsizetype frames)
    {
        qsizetype f = 0;
        while (f < frames) {
            while (m_frameIndex >= m_edge && m_bucket + 1 < buckets)
                m_edge = bucketEnd(++m_bucket);
            const qsizetype count =
                m_bucket + 1 < buckets
                    ? std::min<qsizetype>(frames - f, qsizetype(m_edge - m_frameIndex))
                    : frames - f;
            const std::size_t slot = m_bucket - first;
            if (slot >= lows.size()) {
                lows.resize(slot + 1, std::numeric_limits<float>::infinity());
                highs.resize(slot + 1, -std::numeric_limits<float>::infinity());
            }
            float low = lows[slot];
            float high = highs[slot];
            const float* sample = run + f * channels;
            const float* end = sample + count * channels;
            for (; sample < end; ++sample) {
                low = std::min(low, *sample);
                high = std::max(high, *sample);
            }
            lows[slot] = low;
            highs[slot] = high;
            f += count;
            m_frameIndex += count;
        }
    }

private:
    // The first frame of bucket b + 1: the smallest i with i x buckets >= (b + 1) x frames.
    [[nodiscard]] std::int64_t bucketEnd(std::uint32_t b) const
    {
        return ((std::int64_t(b) + 1) * rangeFrames + buckets - 1) / buckets;
    }

    std::int64_t m_frameIndex = 0;
    std::uint32_t m_bucket = 0;
    std::int64_t m_edge = 0;
};

struct Segment {
    std::uint64_t fromMs = 0;
    std::uint64_t toMs = 0;
    std::optional<BucketScan> scan{};
    std::optional<Error> error{};
};

// Reads [segment.fromMs, segment.toMs) of the range that starts at `rangeFromMs`.
void scanSegment(const QString& path, std::uint64_t rangeFromMs, std::int64_t rangeFrames,
                 std::uint32_t buckets, Segment& segment)
{
    Result<AudioFileReader> reader = AudioFileReader::open(path);
    if (!reader) {
        segment.error = reader.error();
        return;
    }
    const int rate = reader->facts().sampleRate;
    const int channels = reader->facts().channels;
    // The reader's frames of [from, to) are frames from x rate / 1000 (rounded down) on, counted
    // from the start of the sound; the range's own count starts at its first frame.
    const std::int64_t startFrame = std::int64_t(segment.fromMs) * rate / 1000 -
                                    std::int64_t(rangeFromMs) * rate / 1000;
    segment.scan.emplace(rangeFrames, buckets, channels, startFrame);
    Result<void> read =
        reader->read(std::int64_t(segment.fromMs), std::int64_t(segment.toMs), rate, channels,
                     [&segment](const float* run, qsizetype frames) {
                         segment.scan->take(run, frames);
                     });
    if (!read)
        segment.error = read.error();
}

// Splits [fromMs, toMs) into segments of whole milliseconds; the sound's known end bounds the
// splitting (the last segment runs on to toMs).
std::vector<Segment> segmentsOf(std::uint64_t fromMs, std::uint64_t toMs,
                                std::int64_t durationMs)
{
    std::uint64_t splitEnd = toMs;
    if (durationMs > 0)
        splitEnd = std::clamp<std::uint64_t>(std::uint64_t(durationMs), fromMs + 1, toMs);
    const std::uint64_t span = splitEnd - fromMs;
    const int threads = std::max(1, QThread::idealThreadCount());
    const int count = int(std::clamp<std::uint64_t>(span / kMinSegmentMs, 1,
                                                    std::uint64_t(std::min(threads, kMaxSegments))));
    std::vector<Segment> segments(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        segments[std::size_t(i)].fromMs = fromMs + span * std::uint64_t(i) / std::uint64_t(count);
        segments[std::size_t(i)].toMs =
            i + 1 == count ? toMs : fromMs + span * std::uint64_t(i + 1) / std::uint64_t(count);
    }
    return segments;
}

} // namespace

Result<std::vector<float>> audioPeaks(const QString& path, std::uint64_t fromMs,
                                      std::uint64_t toMs, std::uint32_t buckets)
{
    TRY(checkRange(fromMs, toMs));
    if (buckets < 1 || buckets > kMaxPeakBuckets)
        return fail(u"dsp.argument"_qs, u"buckets must be between 1 and "_qs +
                                            QString::number(kMaxPeakBuckets));
    TRY_ASSIGN(reader, AudioFileReader::open(path));
    const int rate = reader.facts().sampleRate;
    const std::int64_t rangeFrames =
        std::max<std::int64_t>(1, std::int64_t(toMs - fromMs) * rate / 1000);

    std::vector<Segment> segments = segmentsOf(fromMs, toMs, reader.facts().durationMs);
    if (segments.size() == 1) {
        const int channels = reader.facts().channels;
        segments.front().scan.emplace(rangeFrames, buckets, channels, 0);
        TRY(reader.read(std::int64_t(fromMs), std::int64_t(toMs), rate, channels,
                        [&segments](const float* run, qsizetype frames) {
                            segments.front().scan->take(run, frames);
                        }));
    } else {
        {
            const WorkerThreadStart starting;
            QtConcurrent::blockingMap(segments, [&](Segment& segment) {
                scanSegment(path, fromMs, rangeFrames, buckets, segment);
            });
        }
        // A segment may fail where others read (a damaged stretch, a segment past the end of a
        // sound that said it was longer); only a range of which nothing was read fails.
        const bool anyRead = std::any_of(segments.begin(), segments.end(),
                                         [](const Segment& s) { return !s.error; });
        if (!anyRead)
            return tl::unexpected(*segments.front().error);
    }

    std::vector<float> peaks(std::size_t(buckets) * 2, 0.0F);
    std::vector<float> lows(buckets, std::numeric_limits<float>::infinity());
    std::vector<float> highs(buckets, -std::numeric_limits<float>::infinity());
    for (const Segment& segment : segments) {
        if (!segment.scan)
            continue;
        const BucketScan& scan = *segment.scan;
        for (std::size_t i = 0; i < scan.lows.size() && scan.first + i < buckets; ++i) {
            lows[scan.first + i] = std::min(lows[scan.first + i], scan.lows[i]);
            highs[scan.first + i] = std::max(highs[scan.first + i], scan.highs[i]);
        }
    }
    for (std::uint32_t b = 0; b < buckets; ++b) {
        if (lows[b] > highs[b])
            continue; // no sample in this bucket
        peaks[2 * b] = std::clamp(lows[b], -1.0F, 1.0F);
        peaks[2 * b + 1] = std::clamp(highs[b], -1.0F, 1.0F);
    }
    return peaks;
}

} // namespace quorl
