#include "timeline/audio_peaks_cache.h"

#include "dsp_core/dsp_lib.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace quorl {

ClipSourceWindow clipSourceWindow(const TimelineClip& clip)
{
    const auto ms = [](double seconds) { return std::int64_t(std::llround(seconds * 1000)); };
    const std::int64_t from = ms(clip.trimIn);
    const std::int64_t to = clip.trimOut ? ms(*clip.trimOut)
                                         : ms(clip.trimIn + clip.durationSeconds() * clip.speed);
    return {from, to};
}

int peakBucketsFor(std::int64_t fromMs, std::int64_t toMs)
{
    const std::int64_t buckets = (toMs - fromMs) * 100 / 1000;
    return int(std::clamp<std::int64_t>(buckets, 300, 20000));
}

AudioPeaksCache::AudioPeaksCache(PeaksReader reader, StampReader stamp)
    : m_reader(std::move(reader))
    , m_stamp(std::move(stamp))
{}

Task<std::optional<PeaksEnvelope>> AudioPeaksCache::envelope(QString path, std::int64_t fromMs,
                                                             std::int64_t toMs)
{
    const std::optional<QString> stamp = m_stamp(path);
    const QString key = path + u'|' + stamp.value_or(u"null"_qs) + u'|' +
                        QString::number(fromMs) + u'|' + QString::number(toMs);
    if (const auto known = m_results.constFind(key); known != m_results.constEnd()) {
        // Returned through a local, as every stored value a coroutine hands out here (g++ 12
        // moves from a non-const member named in co_return).
        std::optional<PeaksEnvelope> cached = *known;
        co_return cached;
    }
    if (const auto running = m_inFlight.constFind(key); running != m_inFlight.constEnd()) {
        auto waiting = running->wait();
        co_return co_await std::move(waiting);
    }
    SharedOutcome<std::optional<PeaksEnvelope>> outcome;
    m_inFlight.insert(key, outcome);
    auto reading = m_reader(path, fromMs, toMs, peakBucketsFor(fromMs, toMs));
    Result<std::vector<float>> floats = co_await std::move(reading);
    std::optional<PeaksEnvelope> envelope;
    if (floats)
        envelope = PeaksEnvelope{std::make_shared<const std::vector<float>>(std::move(*floats))};
    m_results.insert(key, envelope);
    m_inFlight.remove(key);
    outcome.set(envelope);
    co_return envelope;
}

std::optional<QString> fileStamp(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return QString::number(info.lastModified().toMSecsSinceEpoch()) + u'|' +
           QString::number(info.size());
}

std::unique_ptr<AudioPeaksCache> liveAudioPeaksCache(DspLib& dsp)
{
    return std::make_unique<AudioPeaksCache>(
        [&dsp](QString path, std::int64_t fromMs, std::int64_t toMs,
               int buckets) -> Task<Result<std::vector<float>>> {
            auto initializing = dsp.ensureInitialized();
            co_await std::move(initializing);
            auto measuring =
                coreAudioPeaks(dsp, std::move(path), std::uint32_t(buckets), fromMs, toMs);
            co_return co_await std::move(measuring);
        },
        fileStamp);
}

} // namespace quorl
