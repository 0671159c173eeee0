#pragma once

// AudioPeaksCache: peaks envelopes of sound files for the timeline's waveforms, one read per
// (file, stamp, window), shared by concurrent requests; a failed read is remembered as none until
// the file's stamp changes, except a failure because the sound library has not started
// (kMediaNotStarted), which the next request retries. The envelopes kept are bounded by bytes
// (least recently used out). clipSourceWindow gives the part of a clip's media a lane shows.
//
//   AudioPeaksCache& cache = liveAudioPeaksCache(dsp);
//   std::optional<PeaksEnvelope> peaks = co_await cache.envelope(path, 1500, 9500);
//
// Engine thread only.

#include "analyzer/timeline/scene_timeline.h"
#include "async/shared_outcome.h"
#include "async/task.h"
#include "base/result.h"
#include "timeline/bounded_media_cache.h"
#include "timeline/peaks_envelope.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class DspLib;

// In whole milliseconds of the clip's media.
struct ClipSourceWindow {
    std::int64_t fromMs = 0;
    std::int64_t toMs = 0;
};

[[nodiscard]] ClipSourceWindow clipSourceWindow(const TimelineClip& clip);

// 100 buckets a second of the window, at least 300 and at most 20000.
[[nodiscard]] int peakBucketsFor(std::int64_t fromMs, std::int64_t toMs);

class AudioPeaksCache {
public:
    using PeaksReader = std::function<Task<Result<std::vector<float>>>(
        QString path, std::int64_t fromMs, std::int64_t toMs, int buckets)>;
    // A text that changes when the file changes; none when the file cannot be examined.
    using StampReader = std::function<std::optional<QString>(const QString& path)>;

    static constexpr std::int64_t kDefaultMaxBytes = std::int64_t(32) << 20;

    AudioPeaksCache(PeaksReader reader, StampReader stamp,
                    std::int64_t maxBytes = kDefaultMaxBytes);

    [[nodiscard]] Task<std::optional<PeaksEnvelope>> envelope(QString path, std::int64_t fromMs,
                                                              std::int64_t toMs);
    [[nodiscard]] std::int64_t keptBytes() const { return m_results.bytes(); }

private:
    PeaksReader m_reader;
    StampReader m_stamp;
    BoundedMediaCache<std::optional<PeaksEnvelope>> m_results;
    QHash<QString, SharedOutcome<std::optional<PeaksEnvelope>>> m_inFlight;
};

// The file's modification time in microseconds since the epoch, "|" and its size in bytes; none
// when it cannot be examined.
[[nodiscard]] std::optional<QString> fileStamp(const QString& path);

// A cache over the DSP module's peaks, stamped by fileStamp; one per DSP binding, which must
// outlive it.
[[nodiscard]] std::unique_ptr<AudioPeaksCache> liveAudioPeaksCache(DspLib& dsp);

} // namespace quorl
