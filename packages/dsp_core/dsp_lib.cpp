/*
 * Puts decoding, peak measuring and one DesktopPlayer behind coroutines and Results. Decoding and
 * peaks share a pool of one thread and so run one after another; playback occupies a second pool
 * until it ends and therefore does not hold them up. The transport calls go straight to the
 * player, which does its own locking. ensureInitialized() must have run first, or ready() turns
 * the call away with kind "dsp.state".
 */
#include "dsp_core/dsp_lib.h"

#include "async/worker.h"
#include "dsp_core/sound_analysis.h"

#include <QThreadPool>

#include <algorithm>

namespace quorl {

namespace {

std::unique_ptr<QThreadPool> singleThreadPool()
{
    auto pool = std::make_unique<QThreadPool>();
    pool->setMaxThreadCount(1);
    return pool;
}

tl::unexpected<Error> notInitialized()
{
    return fail(u"dsp.state"_qs, u"the DSP module has not been initialised"_qs);
}

} // namespace

// An empty factory tests as false and is replaced by the default one.
DspLib::DspLib(AudioOutputFactory outputs)
    : m_decoders(singleThreadPool())
    , m_playback(singleThreadPool())
    , m_player(std::make_shared<DesktopPlayer>(outputs ? std::move(outputs)
                                                       : defaultAudioOutputFactory()))
{}

DspLib::~DspLib()
{
    // Must come before the wait: a playing sound would otherwise run to its end, and a paused one
    // would block the destructor for good.
    m_player->stop();
    m_playback->waitForDone();
    m_decoders->waitForDone();
}

Task<bool> DspLib::ensureInitialized()
{
    // Opens no output; the player asks its factory for one at each playback.
    m_available = true;
    co_return true;
}

Result<void> DspLib::ready() const
{
    if (!m_available)
        return notInitialized();
    return {};
}

Task<Result<std::vector<float>>> DspLib::decodePcm(QString path, std::uint64_t fromMs,
                                                   std::uint64_t toMs, std::uint32_t rate,
                                                   std::uint8_t channels)
{
    if (Result<void> state = ready(); !state)
        co_return tl::unexpected(state.error());
    auto work = [path = std::move(path), fromMs, toMs, rate, channels] {
        // Qualified because the plain name would find the member function, not the free one.
        return quorl::decodePcm(path, fromMs, toMs, rate, channels);
    };
    auto decoding = runOnWorker(*m_decoders, std::move(work));
    co_return co_await std::move(decoding);
}

Task<Result<std::vector<float>>> DspLib::audioPeaks(QString path, std::uint64_t fromMs,
                                                    std::uint64_t toMs, std::uint32_t buckets)
{
    if (Result<void> state = ready(); !state)
        co_return tl::unexpected(state.error());
    auto work = [path = std::move(path), fromMs, toMs, buckets] {
        return quorl::audioPeaks(path, fromMs, toMs, buckets);
    };
    auto measuring = runOnWorker(*m_decoders, std::move(work));
    co_return co_await std::move(measuring);
}

Task<Result<void>> DspLib::playFileDesktop(QString path)
{
    if (Result<void> state = ready(); !state)
        co_return state;
    // The job shares ownership of the player. A second call queues behind the first on the single
    // thread and starts only when that playback has ended.
    auto work = [player = m_player, path = std::move(path)] { return player->playBlocking(path); };
    auto playing = runOnWorker(*m_playback, std::move(work));
    co_return co_await std::move(playing);
}

Result<void> DspLib::pausePlayback()
{
    TRY(ready());
    m_player->pause();
    return {};
}

Result<void> DspLib::resumePlayback()
{
    TRY(ready());
    m_player->resume();
    return {};
}

// Returns without waiting for the playback to wind up; the task from playFileDesktop() tells when
// it has.
Result<void> DspLib::stopPlayback()
{
    TRY(ready());
    m_player->stop();
    return {};
}

Result<void> DspLib::seekToMs(std::uint64_t positionMs)
{
    TRY(ready());
    m_player->seekToMs(positionMs);
    return {};
}

Result<std::uint64_t> DspLib::getPositionMs() const
{
    TRY(ready());
    return m_player->positionMs();
}

// 0 until a first sound has been decoded; afterwards the last sound's length stays until another
// replaces it.
Result<std::uint64_t> DspLib::getDurationMs() const
{
    TRY(ready());
    return m_player->durationMs();
}

Result<float> DspLib::getPlaybackSpeed() const
{
    TRY(ready());
    return m_player->playbackSpeed();
}

Result<void> DspLib::startScrub(float speed)
{
    TRY(ready());
    m_player->startScrub(speed);
    return {};
}

Result<void> DspLib::stopScrub()
{
    TRY(ready());
    m_player->stopScrub();
    return {};
}

Result<void> DspLib::pushPcm(const std::vector<float>& samples, std::uint32_t rate,
                             std::uint8_t channels)
{
    TRY(ready());
    // Also keeps the remainder below from dividing by zero. There, 5 samples at 2 channels leave 1
    // and are refused, while an empty vector passes.
    if (rate < 1 || channels < 1)
        return fail(u"dsp.argument"_qs, u"pushPcm needs a rate and a channel count"_qs);
    if (samples.size() % channels != 0)
        return fail(u"dsp.argument"_qs, u"pushPcm needs whole frames"_qs);
    // The probe only checks that the module answers; samples pushed this way are not played.
    return {};
}

QString DspLib::outputName() const { return m_player->outputName(); }

bool coreProcessProvidesSymbol() { return true; }

Task<Result<std::vector<float>>> coreDecodePcm(DspLib& dsp, QString path, std::uint8_t channels,
                                               std::int64_t fromMs, std::uint32_t rate,
                                               std::int64_t toMs)
{
    // A negative time cast straight to unsigned would become huge, -1 turning into
    // 18446744073709551615. Here -500 to 1000 reads from 0 to 1000, and a negative toMs becomes 0,
    // which is refused as an empty range.
    return dsp.decodePcm(std::move(path), std::uint64_t(std::max<std::int64_t>(fromMs, 0)),
                         std::uint64_t(std::max<std::int64_t>(toMs, 0)), rate, channels);
}

Task<Result<std::vector<float>>> coreAudioPeaks(DspLib& dsp, QString path, std::uint32_t buckets,
                                                std::int64_t fromMs, std::int64_t toMs)
{
    return dsp.audioPeaks(std::move(path), std::uint64_t(std::max<std::int64_t>(fromMs, 0)),
                          std::uint64_t(std::max<std::int64_t>(toMs, 0)), buckets);
}

Result<std::int64_t> corePositionMs(const DspPlayback& dsp)
{
    TRY_ASSIGN(position, dsp.getPositionMs());
    // DesktopPlayer caps a seek at 2^40 ms, so its positions fit the signed type.
    return std::int64_t(position);
}

Result<std::int64_t> coreDurationMs(const DspPlayback& dsp)
{
    TRY_ASSIGN(duration, dsp.getDurationMs());
    return std::int64_t(duration);
}

} // namespace quorl
