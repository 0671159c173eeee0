/*
 * Follows the scene clock with a player that needs a WAV file mixed first. A warm-up timer, a play
 * or a scrub starts the preparation, which they share through m_pending; it may wait for the
 * scene's render, then fetches the track into a new file. Clock changes then start, correct, scrub
 * or pause the player. m_generation marks results that were overtaken by another source or an
 * invalidation, and m_lifetime ends the waiting coroutines on dispose. Every path handed to the
 * fetch is recorded in m_written, from which sweep() deletes what is no longer used.
 */
#include "timeline/scene_preview_audio.h"

#include "engine/clock.h"
#include "engine/engine_context.h"
#include "render/scene_media_hosts.h"
#include "timeline/scene_clock_controller.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace quorl {

namespace {

Duration durationOf(double seconds)
{
    // Rounded to the nearest microsecond: 1.5 s is 1500000.
    return Duration{std::int64_t(std::llround(seconds * 1'000'000))};
}

// Stops the player, then deletes the files; runs on after its owner is gone.
Task<> stopAndDiscard(std::shared_ptr<QuorlPreviewAudio> player,
                      ScenePreviewAudio::Discard discard, QSet<QString> files,
                      std::shared_ptr<QTemporaryDir> folder)
{
    // The coroutine holds its own player, file set and folder, and touches no member of the owner.
    // Stopping comes first so that the files are not deleted under a playing player.
    auto stopping = player->stop();
    (void)co_await std::move(stopping);
    for (const QString& file : files)
        discard(file);
    folder.reset(); // removes the private folder with anything left in it
}

} // namespace

ScenePreviewAudio::ScenePreviewAudio(SceneClockController& clock, Fetch fetch,
                                     std::shared_ptr<QuorlPreviewAudio> player, Discard discard)
    : ScenePreviewAudio(clock, std::move(fetch), std::move(player), std::move(discard), Options{})
{}

ScenePreviewAudio::ScenePreviewAudio(SceneClockController& clock, Fetch fetch,
                                     std::shared_ptr<QuorlPreviewAudio> player, Discard discard,
                                     Options options)
    : m_clock(clock)
    , m_fetch(std::move(fetch))
    , m_player(std::move(player))
    , m_discard(std::move(discard))
    , m_options(std::make_unique<Options>(std::move(options)))
{
    m_clockListener = m_clock.addListener([this] { onClock(); });
}

ScenePreviewAudio::~ScenePreviewAudio() { dispose(); }

double ScenePreviewAudio::now() const
{
    if (m_options->wallClock)
        return m_options->wallClock();
    return double(EngineContext::current()->clock().monotonicMicros()) / 1'000'000.0;
}

void ScenePreviewAudio::log(const QString& line) const
{
    if (m_options->log)
        m_options->log(line);
    else
        qDebug().noquote() << line;
}

void ScenePreviewAudio::scheduleWarm()
{
    if (m_disposed)
        return;
    // Each call starts the delay again, so a burst of changes leads to one warm-up after the last
    // of them.
    m_warmTimer.cancel();
    m_warmTimer = Timer::singleShot(kWarmDelay, [this] { warmNow(); });
}

void ScenePreviewAudio::invalidate()
{
    log(u"[scene-audio] invalidate"_qs);
    m_warm = false;
    m_current.reset();
    m_pending.reset();
    m_loaded = false;
    // A preparation still running compares this number after its waits and then yields none. With
    // m_pending empty, the next caller starts a new one instead of joining it.
    ++m_generation;
    // Emptied before sweep(), which spares the files named by m_current and m_cache. The file in
    // m_loadedPath stays, since the player still has it loaded.
    m_cache.clear();
    sweep();
    scheduleWarm();
}

void ScenePreviewAudio::releaseGate()
{
    // The member is emptied before the gate opens, so whoever is woken by it finds no gate left.
    if (std::optional<SharedOutcome<bool>> gate = std::exchange(m_renderGate, std::nullopt))
        gate->set(true);
}

void ScenePreviewAudio::rendered()
{
    releaseGate();
    if (!m_warm)
        scheduleWarm();
}

void ScenePreviewAudio::selectSource(std::optional<QString> source)
{
    // Choosing the same source again changes nothing, but none goes through each time.
    if (source && source == m_selected)
        return;
    log(u"[scene-audio] source → "_qs + source.value_or(u"none"_qs));
    m_selected = source;
    ++m_generation;
    m_pending.reset();
    // The player may still hold the previous source's file, so the next start has to load again,
    // even for a cached track.
    m_loaded = false;
    m_warmTimer.cancel();
    m_current.reset();
    if (source)
        if (const auto cached = m_cache.constFind(*source); cached != m_cache.constEnd())
            m_current = *cached;
    // A cached track counts as prepared and needs no render. Otherwise the gate holds the
    // preparation back until rendered(); a gate already there is kept, so those waiting on it are
    // not stranded.
    m_warm = m_current.has_value();
    if (m_current)
        releaseGate();
    else if (!m_renderGate)
        m_renderGate = SharedOutcome<bool>();
    // The flag drops although the clock may play on; the next clock change then starts the player
    // with the new source's track.
    if (m_playerPlaying) {
        m_playerPlaying = false;
        (void)guarded(m_player->pause());
    }
}

void ScenePreviewAudio::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_warmTimer.cancel();
    m_clockListener.cancel();
    // Ended before the gate opens, so that a preparation woken by it stops without touching
    // members. The clean-up below is not bound to this lifetime and finishes by itself.
    m_lifetime.end();
    releaseGate(); // a preparation waiting for a render ends now
    std::shared_ptr<QTemporaryDir> folder(m_folder.release());
    (void)stopAndDiscard(m_player, m_discard, std::exchange(m_written, {}), std::move(folder));
}

void ScenePreviewAudio::warmNow()
{
    // Mixing waits for a quiet moment: while the clock is busy, the timer is set for another full
    // delay.
    if (m_clock.playing() || m_clock.rendering() || m_clock.scrubbing()) {
        scheduleWarm();
        return;
    }
    if (m_warm) {
        log(u"[scene-audio] warm: already prepared (track="_qs +
            (m_current ? u"true"_qs : u"false"_qs) + u", loaded="_qs +
            (m_loaded ? u"true"_qs : u"false"_qs) + u")"_qs);
        return;
    }
    log(u"[scene-audio] warm: start (generation "_qs + QString::number(m_generation) + u")"_qs);
    // Set before the work starts, so that a play or scrub arriving during it does not begin its
    // own preparation.
    m_warm = true;
    (void)warm();
}

Task<> ScenePreviewAudio::warm()
{
    auto preparing = m_lifetime.guard(ensureTrack());
    // The outer optional is none when this object was disposed during the wait; the inner one is
    // none when there is no track.
    const std::optional<std::optional<ScenePreviewTrack>> track = co_await std::move(preparing);
    if (!track)
        co_return;
    log(u"[scene-audio] warm: prepared → "_qs +
        (*track ? (*track)->path
                : u"nothing ("_qs + m_lastFailure.value_or(u"silent or stale"_qs) + u")"_qs));
    if (!*track) {
        // With nothing prepared the scene counts as cold again, so a later render, play or scrub
        // makes a new attempt.
        if (!m_current && !m_clock.playing()) {
            m_warm = false;
            m_pending.reset();
        }
        co_return;
    }
    // Loading ahead makes the next play start sooner. If the clock already plays, startPlaying()
    // does the loading.
    if (!m_clock.playing() && !m_loaded) {
        auto loading = m_lifetime.guard(guarded(load((*track)->path)));
        const bool alive = co_await std::move(loading);
        if (alive)
            log(u"[scene-audio] warm: loaded into the player"_qs);
    }
}

Task<std::optional<ScenePreviewTrack>> ScenePreviewAudio::ensureTrack()
{
    // The first caller starts the preparation and later ones share its outcome, also once it has
    // finished, for as long as m_pending is kept.
    if (!m_pending) {
        m_pending = TrackOutcome();
        (void)runPreparation(*m_pending);
    }
    // Taken before suspending, because m_pending may be reset or replaced during the wait.
    auto waiting = m_pending->wait();
    co_return co_await std::move(waiting);
}

Task<> ScenePreviewAudio::runPreparation(TrackOutcome outcome)
{
    auto preparing = m_lifetime.guard(prepareTrack());
    const std::optional<std::optional<ScenePreviewTrack>> track = co_await std::move(preparing);
    // Set through its own handle, so waiters get an answer even if m_pending was replaced, and get
    // none rather than hang when the object is disposed.
    outcome.set(track ? *track : std::nullopt);
}

Task<std::optional<ScenePreviewTrack>> ScenePreviewAudio::prepareTrack()
{
    // Compared after each wait below; a difference means the source changed or the sound was
    // invalidated meanwhile.
    const std::uint64_t generation = m_generation;
    m_lastFailure.reset();
    if (m_renderGate) {
        auto waiting = m_lifetime.guard(m_renderGate->wait());
        const std::optional<bool> released = co_await std::move(waiting);
        if (!released)
            co_return std::nullopt;
    }
    if (generation != m_generation)
        co_return std::nullopt;
    QString path;
    if (m_options->tempPath) {
        path = m_options->tempPath(m_fileCounter++);
    } else {
        // The folder is made when the first file needs it. Without a runtime folder it goes under
        // the temporary folder.
        if (!m_folder) {
            const QString runtime =
                QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
            m_folder = std::make_unique<QTemporaryDir>(
                (runtime.isEmpty() ? QDir::tempPath() : runtime) + u"/quorl-preview-audio-XXXXXX"_qs);
        }
        // The counter gives each preparation a new name, so a mix does not write over the file the
        // player has loaded.
        path = m_folder->filePath(u"quorl_preview_audio_"_qs + QString::number(m_fileCounter++) +
                                  u".wav"_qs);
    }
    // Recorded before the fetch, so that a file half written by a failed mix goes too.
    m_written.insert(path);
    auto fetching = m_lifetime.guard(m_fetch(path));
    std::optional<Result<std::optional<ScenePreviewTrack>>> answer =
        co_await std::move(fetching);
    if (!answer)
        co_return std::nullopt;
    Result<std::optional<ScenePreviewTrack>> fetched = std::move(*answer);
    if (!fetched) {
        m_lastFailure = fetched.error().message;
        // Dropping the outcome lets the next caller try again. After a generation change m_pending
        // may belong to a newer preparation and is left alone.
        if (generation == m_generation)
            m_pending.reset();
        sweep();
        co_return std::nullopt;
    }
    // The fetch may answer with another path than the one it was given; that file has to be
    // deleted in time as well.
    if (*fetched)
        m_written.insert((*fetched)->path);
    // The late track is not adopted, and as nothing names its file, the sweep deletes it.
    if (generation != m_generation) {
        sweep();
        co_return std::nullopt;
    }
    // A silent scene gives none here and is not cached. Tracks are cached only while a source is
    // selected.
    m_current = *fetched;
    if (m_current && m_selected)
        m_cache.insert(*m_selected, *m_current);
    sweep();
    // A copy made here: g++ 12 moves from a member named in co_return.
    std::optional<ScenePreviewTrack> track = m_current;
    co_return track;
}

Task<Result<void>> ScenePreviewAudio::load(QString path)
{
    log(u"[scene-audio] load → "_qs + path);
    auto loading = m_player->load(path);
    const Result<void> loaded = co_await std::move(loading);
    if (!loaded)
        co_return loaded;
    // Recorded after success, so a refused load leaves the previous file marked as in use. Once
    // the path has moved on, the sweep can delete that earlier file.
    m_loaded = true;
    m_loadedPath = path;
    sweep();
    co_return Result<void>{};
}

void ScenePreviewAudio::sweep()
{
    // In use are the loaded file, the current track and the tracks cached for other sources.
    QSet<QString> keep;
    if (m_loadedPath)
        keep.insert(*m_loadedPath);
    if (m_current)
        keep.insert(m_current->path);
    for (const ScenePreviewTrack& track : m_cache)
        keep.insert(track.path);
    // The loop runs over a copy because it removes entries from m_written.
    const QSet<QString> written = m_written;
    for (const QString& file : written)
        if (!keep.contains(file)) {
            m_written.remove(file);
            m_discard(file);
        }
}

void ScenePreviewAudio::refused(const Error& error)
{
    m_lastFailure = u"the preview player refused: "_qs + error.message;
    log(u"[scene-audio] "_qs + *m_lastFailure);
}

Task<> ScenePreviewAudio::guarded(Task<Result<void>> call)
{
    auto running = m_lifetime.guard(std::move(call));
    const std::optional<Result<void>> outcome = co_await std::move(running);
    // No outcome means the object was disposed during the call, so nothing may be recorded then.
    if (outcome && !*outcome)
        refused(outcome->error());
}

void ScenePreviewAudio::onClock()
{
    // Scrubbing takes precedence over playing, so drift is not corrected while the ruler is
    // dragged.
    if (m_clock.scrubbing()) {
        onScrub();
        return;
    }
    // The first change after a scrub ends it in the player, then goes on to the play or pause
    // handling below with the flags endScrub() has set.
    if (m_scrubbing) {
        m_scrubbing = false;
        endScrub();
    }
    if (m_clock.playing()) {
        // Playing a scene that is not warm prepares it at once instead of waiting for the timer.
        if (!m_warm) {
            m_warm = true;
            (void)prepareAndPlay();
        } else if (m_current && !m_playerPlaying) {
            (void)resume();
        } else if (m_current && m_playerPlaying) {
            // The player's place is estimated from the anchor, not asked for. With anchor 2 s at
            // wall time 10, wall time 13.2 expects 5.2 s; a clock at 5 s drifts by -0.2, beyond
            // the limit, so the player seeks to 5 s. This also carries seeks made during playback
            // over to the player.
            const double drift = m_clock.position() - (m_anchorPosition + (now() - m_anchorWall));
            if (std::abs(drift) > kDriftSeconds) {
                // Anchored anew before the seek, so that the next change does not measure the same
                // drift and seek again.
                m_anchorPosition = m_clock.position();
                m_anchorWall = now();
                (void)guarded(m_player->seek(durationOf(m_clock.position())));
            }
        } else if (!m_current && m_pending && !m_playerPlaying && !m_preparingToPlay) {
            (void)prepareAndPlay();
        }
        return;
    }
    // Reached when the clock stopped, came to its end or began a render.
    if (m_playerPlaying) {
        m_playerPlaying = false;
        (void)guarded(m_player->pause());
    }
}

Task<> ScenePreviewAudio::startPlaying()
{
    if (!m_loaded) {
        auto loading = m_lifetime.guard(load(m_current->path));
        const std::optional<Result<void>> loaded = co_await std::move(loading);
        if (!loaded)
            co_return;
        if (!*loaded) {
            m_playerPlaying = false;
            refused(loaded->error());
            co_return;
        }
    }
    // Taken after the load, during which the clock may have moved on. The flag is set before
    // play() is awaited, so clock changes arriving meanwhile check the drift instead of starting
    // the player again.
    m_anchorPosition = m_clock.position();
    m_anchorWall = now();
    m_playerPlaying = true;
    auto playing = m_lifetime.guard(m_player->play(durationOf(m_clock.position())));
    const std::optional<Result<void>> played = co_await std::move(playing);
    if (played && !*played) {
        m_playerPlaying = false;
        refused(played->error());
    }
}

Task<> ScenePreviewAudio::prepareAndPlay()
{
    // Keeps further clock changes from starting another wait for the same preparation.
    m_preparingToPlay = true;
    auto preparing = m_lifetime.guard(ensureTrack());
    const std::optional<std::optional<ScenePreviewTrack>> track = co_await std::move(preparing);
    if (!track)
        co_return;
    m_preparingToPlay = false;
    // The wait may have been long: the clock may have stopped, the player may have been started
    // elsewhere or the track may be gone.
    if (!*track || !m_clock.playing() || m_playerPlaying || !m_current)
        co_return;
    auto starting = m_lifetime.guard(startPlaying());
    (void)co_await std::move(starting);
}

Task<> ScenePreviewAudio::resume()
{
    if (!m_current || !m_clock.playing())
        co_return;
    auto starting = m_lifetime.guard(startPlaying());
    (void)co_await std::move(starting);
}

void ScenePreviewAudio::onScrub()
{
    if (!m_scrubbing) {
        m_scrubbing = true;
        // The first change gives only a starting point, since a speed needs two. A cold scene
        // starts its preparation here, so sound can join during the drag.
        m_lastScrubPosition = m_clock.position();
        m_lastScrubWall = now();
        if (!m_warm) {
            m_warm = true;
            (void)ensureTrack();
        }
        return;
    }
    const double at = now();
    const double dt = at - m_lastScrubWall;
    // Two changes at the same instant give no usable speed. The last point is kept, so their
    // movement counts in the next one.
    if (dt <= 0)
        return;
    // Scene seconds per wall second, negative when dragged backwards: from 4 s to 3.5 s in 0.25 s
    // is -2.
    const double speed = (m_clock.position() - m_lastScrubPosition) / dt;
    m_lastScrubPosition = m_clock.position();
    m_lastScrubWall = at;
    if (m_current)
        (void)guarded(m_player->scrub(speed));
}

// The player leaves scrubbing at the clock's position even without a track. With one, it is
// brought in line with the clock: playing from a new anchor, or paused.
void ScenePreviewAudio::endScrub()
{
    (void)guarded(m_player->endScrub(durationOf(m_clock.position())));
    if (!m_current)
        return;
    if (m_clock.playing()) {
        m_anchorPosition = m_clock.position();
        m_anchorWall = now();
        m_playerPlaying = true;
        (void)guarded(m_player->play(durationOf(m_clock.position())));
    } else {
        m_playerPlaying = false;
        (void)guarded(m_player->pause());
    }
}

} // namespace quorl
