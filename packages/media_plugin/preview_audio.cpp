/*
 * Plays one sound file at a time for the editor by steering a desktop back-end. load only records
 * the path; the file is opened when play or scrub first needs it, through openAndPlay. m_started
 * and m_paused record what was asked of the back-end, while its own state stream clears m_started
 * when playback ends or fails. Most steps await the back-end under the lifetime guard, and an
 * empty result there means this object is gone, so the coroutine leaves without touching members.
 */
#include "media_plugin/preview_audio.h"

#include "media_plugin/desktop_player_backend.h"

#include <algorithm>
#include <cmath>

namespace quorl {

PreviewAudio::PreviewAudio(std::shared_ptr<DesktopPlayerBackend> backend)
    : m_backend(std::move(backend))
{
    m_states = m_backend->stateStream().listen([this](const PlayerState& state) {
        // With m_started cleared, pause() and seek() do nothing, and play() and scrub() open the
        // file again.
        if (state == PlayerState::ended || state == PlayerState::error)
            m_started = false;
    });
}

PreviewAudio::~PreviewAudio() = default;

bool PreviewAudio::backendLive() const
{
    // Idle, loading and buffering do not count as live, so play() then opens the file afresh
    // instead of seeking in it.
    return m_backend->state() == PlayerState::playing || m_backend->state() == PlayerState::paused;
}

Task<Result<void>> PreviewAudio::load(QString path)
{
    // Loading the current file again leaves its playback as it is.
    if (m_path == path)
        co_return Result<void>{};
    if (m_path) {
        auto stopping = m_lifetime.guard(m_backend->stop());
        const std::optional<Result<void>> stopped = co_await std::move(stopping);
        if (!stopped)
            co_return Result<void>{};
        // A failed stop keeps the old path and flags, so the player still describes the file the
        // back-end holds.
        if (!*stopped)
            co_return *stopped;
    }
    m_path = std::move(path);
    m_started = false;
    m_paused = false;
    co_return Result<void>{};
}

Task<Result<void>> PreviewAudio::openAndPlay()
{
    if (!m_initialized) {
        auto initializing = m_lifetime.guard(m_backend->initialize());
        const std::optional<Result<void>> ready = co_await std::move(initializing);
        if (!ready)
            co_return Result<void>{};
        m_initialized = true;
    }
    // m_path must be set here; play() and scrub() check it before they call.
    auto opening = m_lifetime.guard(m_backend->open(MediaSource::file(*m_path)));
    const std::optional<Result<void>> opened = co_await std::move(opening);
    if (!opened)
        co_return Result<void>{};
    if (!*opened)
        co_return *opened;
    auto playing = m_lifetime.guard(m_backend->play());
    const std::optional<Result<void>> played = co_await std::move(playing);
    if (!played)
        co_return Result<void>{};
    if (!*played)
        co_return *played;
    // Set only after both open and play succeeded, so a first start that fails is tried again in
    // full by the next play().
    m_started = true;
    m_paused = false;
    co_return Result<void>{};
}

Task<Result<void>> PreviewAudio::play(Duration position)
{
    if (!m_path)
        co_return Result<void>{};
    // Both are asked because m_started is only this object's record and the back-end may have left
    // playback since.
    if (m_started && backendLive()) {
        if (m_paused) {
            auto resuming = m_lifetime.guard(m_backend->resume());
            const std::optional<Result<void>> resumed = co_await std::move(resuming);
            if (!resumed)
                co_return Result<void>{};
            if (!*resumed)
                co_return *resumed;
            // Cleared only after the resume succeeded; after a failure the next play() tries to
            // resume again.
            m_paused = false;
        }
        // Nothing of this object is used once the seek is awaited, so it needs no guard.
        auto seeking = m_backend->seek(position);
        co_return co_await std::move(seeking);
    }
    auto starting = m_lifetime.guard(openAndPlay());
    const std::optional<Result<void>> started = co_await std::move(starting);
    if (!started)
        co_return Result<void>{};
    if (!*started)
        co_return *started;
    // A newly opened file is sought only for a position above zero; zero or less leaves it where
    // play started it.
    if (position.microseconds > 0) {
        auto seeking = m_backend->seek(position);
        co_return co_await std::move(seeking);
    }
    co_return Result<void>{};
}

Task<Result<void>> PreviewAudio::pause()
{
    if (!m_started || m_paused)
        co_return Result<void>{};
    auto pausing = m_lifetime.guard(m_backend->pause());
    const std::optional<Result<void>> paused = co_await std::move(pausing);
    if (!paused)
        co_return Result<void>{};
    if (!*paused)
        co_return *paused;
    m_paused = true;
    co_return Result<void>{};
}

Task<Result<void>> PreviewAudio::seek(Duration position)
{
    if (!m_started)
        co_return Result<void>{};
    auto seeking = m_backend->seek(position);
    co_return co_await std::move(seeking);
}

Task<Result<void>> PreviewAudio::scrub(double speed)
{
    if (!m_path)
        co_return Result<void>{};
    if (!m_started || !backendLive()) {
        auto starting = m_lifetime.guard(openAndPlay());
        const std::optional<Result<void>> started = co_await std::move(starting);
        if (!started)
            co_return Result<void>{};
        if (!*started)
            co_return *started;
    }
    // NaN is caught first, since std::clamp would let it through. A speed of 12 becomes 8, and -20
    // becomes -8.
    const double clamped = std::isnan(speed) ? 0.0 : std::clamp(speed, -8.0, 8.0);
    auto scrubbing = m_backend->scrub(clamped);
    co_return co_await std::move(scrubbing);
}

Task<Result<void>> PreviewAudio::endScrub(Duration position)
{
    if (!m_path)
        co_return Result<void>{};
    auto ending = m_backend->stopScrubAndSeek(position);
    co_return co_await std::move(ending);
}

Task<Result<void>> PreviewAudio::stop()
{
    if (!m_path)
        co_return Result<void>{};
    auto stopping = m_lifetime.guard(m_backend->stop());
    const std::optional<Result<void>> stopped = co_await std::move(stopping);
    if (!stopped)
        co_return Result<void>{};
    // Unlike in load(), the file is forgotten even when the back-end reports a failure, which is
    // still handed to the caller.
    m_path.reset();
    m_started = false;
    m_paused = false;
    co_return *stopped;
}

} // namespace quorl
