/*
 * Plays one file at a time through the DSP module and publishes state, position and speed. open
 * only notes the path; play starts watchPlayback, which awaits playFileDesktop and turns its
 * outcome into the final state, while a periodic timer polls the position. m_running links them:
 * play and stop take it away before they await the old playback's end, and watchPlayback then
 * knows that this end is not to be published.
 */
#include "media_plugin/desktop_player_backend.h"

#include "async/shared_outcome.h"
#include "dsp_core/dsp_lib.h"
#include "dsp_core/dsp_playback.h"

#include <QDebug>

#include <cmath>
#include <cstdlib>

namespace quorl {

// One playFileDesktop under way and the outcome its end sets.
struct DesktopPlayerBackend::Running {
    // Lets a watcher see whether the playback it awaits is still the current one.
    std::uint64_t number = 0;
    SharedOutcome<Result<void>> ended;
};

DesktopPlayerBackend::DesktopPlayerBackend(std::shared_ptr<DspPlayback> dsp)
    : m_dsp(std::move(dsp))
{}

DesktopPlayerBackend::~DesktopPlayerBackend()
{
    // The timer's callback captures this, so it is cancelled before anything else. A destructor
    // cannot await, hence the running playback is told to stop without waiting for its end.
    m_poll.cancel();
    if (m_running && available())
        (void)m_dsp->stopPlayback();
}

bool DesktopPlayerBackend::available() const { return m_dsp && m_dsp->isAvailable(); }

// Succeeds without a module as well; whether it can be used is asked through available() at each
// later call.
Task<Result<void>> DesktopPlayerBackend::initialize()
{
    if (m_dsp) {
        auto initializing = m_dsp->ensureInitialized();
        co_await std::move(initializing);
    }
    co_return Result<void>{};
}

void DesktopPlayerBackend::setState(PlayerState state)
{
    m_state = state;
    m_states.add(state);
}

Task<Result<void>> DesktopPlayerBackend::open(MediaSource source)
{
    m_path = source.uri;
    qDebug().noquote() << u"[DesktopPlayer] open() uri="_qs + source.uri;
    setState(PlayerState::loading);
    co_return Result<void>{};
}

Task<Result<void>> DesktopPlayerBackend::play()
{
    qDebug().noquote() << u"[DesktopPlayer] play() path="_qs + m_path.value_or(u"null"_qs) +
                              u" available="_qs + (available() ? u"true"_qs : u"false"_qs);
    // Without an earlier open this succeeds and leaves the state alone.
    if (!m_path)
        co_return Result<void>{};
    if (!available()) {
        qDebug().noquote() << u"[DesktopPlayer] the DSP module is unavailable"_qs;
        // An unavailable module is told through the state; the returned result is still a success.
        setState(PlayerState::error);
        co_return Result<void>{};
    }
    // Taken out of m_running before the stop, so that the old watcher ends silently instead of
    // publishing an end in the middle of the new start.
    if (std::shared_ptr<Running> previous = std::exchange(m_running, nullptr)) {
        (void)m_dsp->stopPlayback();
        // The new file starts only after the old playFileDesktop has returned, so the two never
        // overlap. If the guarded wait comes back empty, the coroutine returns without touching a
        // member again.
        auto ending = m_lifetime.guard(previous->ended.wait());
        const std::optional<Result<void>> ended = co_await std::move(ending);
        if (!ended)
            co_return Result<void>{};
    }
    // Published before the module has begun, and play returns without awaiting the file: a failure
    // to play arrives later as the error state.
    setState(PlayerState::playing);
    startPolling();
    auto running = std::make_shared<Running>();
    running->number = ++m_nextPlayback;
    // Has to be set before watchPlayback is called, which takes its own copy from here.
    m_running = running;
    (void)watchPlayback(running->number);
    co_return Result<void>{};
}

Task<> DesktopPlayerBackend::watchPlayback(std::uint64_t number)
{
    // This copy keeps the outcome alive after play or stop has taken m_running away.
    std::shared_ptr<Running> running = m_running;
    auto playing = m_lifetime.guard(m_dsp->playFileDesktop(*m_path));
    const std::optional<Result<void>> outcome = co_await std::move(playing);
    if (!outcome)
        co_return;
    // Set before the check below, for a replaced playback too: play or stop may be waiting for
    // exactly this, and would otherwise wait without end.
    running->ended.set(*outcome);
    if (!m_running || m_running->number != number)
        co_return; // replaced or stopped: ends silently
    // Cleared so that the next play finds no finished playback to stop and wait for.
    m_running.reset();
    stopPolling();
    if (*outcome) {
        qDebug().noquote() << u"[DesktopPlayer] playFileDesktop завершён нормально"_qs;
        setState(PlayerState::ended);
    } else {
        qDebug().noquote() << u"[DesktopPlayer] playFileDesktop ОШИБКА: "_qs +
                                  outcome->error().message;
        setState(PlayerState::error);
    }
}

// The state changes only once the module has accepted the pause. The timer keeps running
// meanwhile.
Task<Result<void>> DesktopPlayerBackend::pause()
{
    if (!available())
        co_return Result<void>{};
    if (Result<void> paused = m_dsp->pausePlayback(); !paused)
        co_return paused;
    setState(PlayerState::paused);
    co_return Result<void>{};
}

Task<Result<void>> DesktopPlayerBackend::resume()
{
    if (!available())
        co_return Result<void>{};
    if (Result<void> resumed = m_dsp->resumePlayback(); !resumed)
        co_return resumed;
    startPolling();
    setState(PlayerState::playing);
    co_return Result<void>{};
}

Task<Result<void>> DesktopPlayerBackend::stop()
{
    qDebug().noquote() << u"[DesktopPlayer] stop() called"_qs;
    stopPolling();
    if (available()) {
        if (Result<void> stopped = m_dsp->stopPlayback(); !stopped)
            co_return stopped;
        if (std::shared_ptr<Running> running = std::exchange(m_running, nullptr)) {
            // Waits for playFileDesktop to return, so the idle state is published only when the
            // playback is really over.
            auto ending = m_lifetime.guard(running->ended.wait());
            const std::optional<Result<void>> ended = co_await std::move(ending);
            if (!ended)
                co_return Result<void>{};
        }
    }
    m_position = Duration{0};
    setState(PlayerState::idle);
    co_return Result<void>{};
}

Task<Result<void>> DesktopPlayerBackend::seek(Duration position)
{
    // Held at 0 or above because the module takes an unsigned number: -1 would turn into
    // 18446744073709551615.
    const std::int64_t ms = std::max<std::int64_t>(0, position.inMilliseconds());
    // Remembered so that pollPosition can hold back positions from before the jump.
    m_seekTargetMs = ms;
    m_position = position;
    // Published at once, so that listeners see the new position without waiting for the next poll.
    m_positions.add(position);
    if (available())
        co_return m_dsp->seekToMs(std::uint64_t(ms));
    co_return Result<void>{};
}

Task<Result<void>> DesktopPlayerBackend::setVolume(double) { co_return Result<void>{}; }

Task<Result<void>> DesktopPlayerBackend::scrub(double speed)
{
    if (!available())
        co_return Result<void>{};
    co_return m_dsp->startScrub(float(speed));
}

Task<Result<void>> DesktopPlayerBackend::stopScrubAndSeek(Duration position)
{
    if (!available())
        co_return Result<void>{};
    // Scrubbing has to end before the jump; if that fails, the error is returned and no seek takes
    // place.
    if (Result<void> stopped = m_dsp->stopScrub(); !stopped)
        co_return stopped;
    auto seeking = seek(position);
    co_return co_await std::move(seeking);
}

void DesktopPlayerBackend::startPolling()
{
    // Cancelling first keeps a single timer when playback starts or resumes while one is still
    // running.
    m_poll.cancel();
    m_poll = Timer::periodic(kPollInterval, [this] { pollPosition(); });
}

void DesktopPlayerBackend::stopPolling() { m_poll.cancel(); }

void DesktopPlayerBackend::pollPosition()
{
    if (!available())
        return;
    const Result<std::int64_t> position = corePositionMs(*m_dsp);
    if (!position)
        return;
    if (m_seekTargetMs) {
        // After a seek from 5000 to 60000 the module may still report 5000; publishing that would
        // make the position jump back. Readings further from the target than the window are
        // dropped, speed included.
        if (std::llabs(*position - *m_seekTargetMs) > kSeekWindowMs)
            return; // the player has not reached the target yet
        // The first reading within the window lifts the hold, so playback moving on past the
        // target is not compared with it any more.
        m_seekTargetMs.reset();
    }
    (void)coreDurationMs(*m_dsp);
    m_position = Duration::fromMilliseconds(*position);
    m_positions.add(m_position);
    const Result<float> speed = m_dsp->getPlaybackSpeed();
    // Compared with the last published speed, so small steps add up: from 1.0, a reading of 1.005
    // is passed over, and one of 1.05 is published.
    if (speed && std::abs(double(*speed) - m_lastSpeed) > 0.01) {
        m_lastSpeed = double(*speed);
        m_speeds.add(m_lastSpeed);
    }
}

} // namespace quorl
