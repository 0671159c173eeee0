/*
 * Works out which part of a clip's media is shown and answers requests for its peaks from a kept
 * result, from a read already under way, or from a new read, tried in that order. The file's stamp
 * is part of the key, so a changed file misses its old entry and is read again. No suspension lies
 * between a missed lookup and the entry in m_inFlight, which is how one read serves concurrent
 * requests without a lock.
 */
#include "timeline/audio_peaks_cache.h"

#include "dsp_core/dsp_lib.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace quorl {

ClipSourceWindow clipSourceWindow(const TimelineClip& clip)
{
    const auto ms = [](double seconds) { return std::int64_t(std::llround(seconds * 1000)); };
    const std::int64_t from = ms(clip.trimIn);
    // Without a trimOut the end follows from the speed: trimIn 1.5 s and 4 s on the timeline at
    // speed 2 give 1.5 + 8 = 9.5 s, so the window is 1500 to 9500. The sum is made in seconds and
    // rounded once.
    const std::int64_t to = clip.trimOut ? ms(*clip.trimOut)
                                         : ms(clip.trimIn + clip.durationSeconds() * clip.speed);
    return {from, to};
}

int peakBucketsFor(std::int64_t fromMs, std::int64_t toMs)
{
    // 8000 ms give 800 buckets. Windows under 3 s, empty or reversed ones included, get 300, and
    // those from 200 s on get 20000. The clamp comes before the narrowing to int.
    const std::int64_t buckets = (toMs - fromMs) * 100 / 1000;
    return int(std::clamp<std::int64_t>(buckets, 300, 20000));
}

AudioPeaksCache::AudioPeaksCache(PeaksReader reader, StampReader stamp, std::int64_t maxBytes)
    : m_reader(std::move(reader))
    , m_stamp(std::move(stamp))
    , m_results(maxBytes)
{}

Task<std::optional<PeaksEnvelope>> AudioPeaksCache::envelope(QString path, std::int64_t fromMs,
                                                             std::int64_t toMs)
{
    const std::optional<QString> stamp = m_stamp(path);
    const QString key = path + u'|' + stamp.value_or(u"null"_qs) + u'|' +
                        QString::number(fromMs) + u'|' + QString::number(toMs);
    // The outer optional says whether the key is known, the inner one whether its read gave an
    // envelope; a remembered failure is returned here as none.
    if (std::optional<std::optional<PeaksEnvelope>> known = m_results.find(key)) {
        // Returned through a local, as every stored value a coroutine hands out here (g++ 12
        // moves from a non-const member named in co_return).
        std::optional<PeaksEnvelope> cached = *known;
        co_return cached;
    }
    // The iterator is not used after the suspension, since m_inFlight may change meanwhile.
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
    // Every entry is charged 64 bytes besides its floats, so remembered failures count towards the
    // bound too: 1000 floats cost 64 + 4000 = 4064, before the key.
    if (floats || floats.error().kind != QStringView(kMediaNotStarted))
        m_results.insert(key, envelope,
                         64 + (envelope ? std::int64_t(envelope->floats->size() * sizeof(float)) : 0));
    // The entry goes before the waiters are answered, so one that asks again at once finds the
    // kept result or starts a new read, not the finished outcome.
    m_inFlight.remove(key);
    outcome.set(envelope);
    co_return envelope;
}

std::optional<QString> fileStamp(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // Nanoseconds are cut to whole microseconds: 12 s and 3456789 ns give 12003456.
    const std::int64_t micros =
        std::int64_t(status.st_mtim.tv_sec) * 1000000 + status.st_mtim.tv_nsec / 1000;
    return QString::number(micros) + u'|' + QString::number(std::int64_t(status.st_size));
}

std::unique_ptr<AudioPeaksCache> liveAudioPeaksCache(DspLib& dsp)
{
    // The lambda is a coroutine whose capture stays in the function object, so the cache holding
    // it has to outlive a read under way.
    return std::make_unique<AudioPeaksCache>(
        [&dsp](QString path, std::int64_t fromMs, std::int64_t toMs,
               int buckets) -> Task<Result<std::vector<float>>> {
            auto initializing = dsp.ensureInitialized();
            if (!co_await std::move(initializing))
                co_return tl::unexpected(Error(QString::fromUtf16(kMediaNotStarted),
                                               u"the sound library has not started"_qs));
            auto measuring =
                coreAudioPeaks(dsp, std::move(path), std::uint32_t(buckets), fromMs, toMs);
            co_return co_await std::move(measuring);
        },
        fileStamp);
}

} // namespace quorl
