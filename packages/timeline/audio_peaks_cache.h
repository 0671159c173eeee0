#pragma once

// AudioPeaksCache: peaks envelopes of sound files for the timeline's waveforms, one read per
// (file, stamp, window), shared by concurrent requests; a failed read is remembered as none until
// the file's stamp changes. clipSourceWindow gives the part of a clip's media a lane shows.
//
//   AudioPeaksCache& cache = liveAudioPeaksCache(dsp);
//   std::optional<PeaksEnvelope> peaks = co_await cache.envelope(path, 1500, 9500);
//
// Engine thread only. The cache holds what it read for the life of the cache.

#include "analyzer/timeline/scene_timeline.h"
#include "async/shared_outcome.h"
#include "async/task.h"
#include "base/result.h"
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

    AudioPeaksCache(PeaksReader reader, StampReader stamp);

    [[nodiscard]] Task<std::optional<PeaksEnvelope>> envelope(QString path, std::int64_t fromMs,
                                                              std::int64_t toMs);

private:
    PeaksReader m_reader;
    StampReader m_stamp;
    QHash<QString, std::optional<PeaksEnvelope>> m_results;
    QHash<QString, SharedOutcome<std::optional<PeaksEnvelope>>> m_inFlight;
};

// The file's modification time in milliseconds, "|" and its size; none when it is missing.
[[nodiscard]] std::optional<QString> fileStamp(const QString& path);

// A cache over the DSP module's peaks, stamped by fileStamp; one per DSP binding, which must
// outlive it.
[[nodiscard]] std::unique_ptr<AudioPeaksCache> liveAudioPeaksCache(DspLib& dsp);

} // namespace quorl
