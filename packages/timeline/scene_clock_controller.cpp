/*
 * Runs a scene position against a wall clock. While playing, each tick derives the position from
 * an anchor, a scene position paired with the wall time it was taken at, so late ticks do not add
 * up to an error. Starting and seeking set the anchor, and a render, counted by depth, stops
 * playback and blocks seeking, playing and scrubbing until the last one ends.
 */
#include "timeline/scene_clock_controller.h"

#include "engine/clock.h"
#include "base/value_map.h"
#include "engine/engine_context.h"

#include <algorithm>
#include <cmath>

namespace quorl {

SceneClockController::SceneClockController(WallClock wallClock)
    : m_wallClock(std::move(wallClock))
{}

SceneClockController::~SceneClockController() = default;

double SceneClockController::now() const
{
    if (m_wallClock)
        return m_wallClock();
    return double(EngineContext::current()->clock().monotonicMicros()) / 1'000'000.0;
}

double SceneClockController::snap(double seconds) const
{
    // Written as a negation so that NaN ends up at 0 too.
    if (!(seconds > 0))
        return 0;
    // The end is returned as it is, even when it falls between two frames. Below it, 1.24 s at 30
    // fps is 37.2 frames, so 37 / 30 = 1.2333 s.
    if (seconds >= m_duration)
        return m_duration;
    if (m_fps > 0)
        return std::round(seconds * m_fps) / m_fps;
    return seconds;
}

void SceneClockController::configure(double duration, double fps)
{
    // A NaN or infinite duration counts as 0, which also moves the position back to 0 below.
    const double length = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
    const bool changed = length != m_duration || fps != m_fps;
    m_duration = length;
    m_fps = fps > 0 && std::isfinite(fps) ? fps : 30;
    if (m_position > m_duration) {
        m_position = m_duration;
        notifyListeners();
    } else if (changed) {
        notifyListeners();
    }
}

void SceneClockController::seek(double seconds)
{
    if (rendering())
        return;
    const double snapped = snap(std::isnan(seconds) ? 0 : seconds);
    if (snapped == m_position)
        return;
    m_position = snapped;
    // Without a new anchor the next tick would jump back to the old course. After a seek to 8 s at
    // wall time 13, a tick at 13.5 gives 8.5.
    if (m_playing) {
        m_anchorPosition = m_position;
        m_anchorWall = now();
    }
    notifyListeners();
}

void SceneClockController::setPlaying(bool play)
{
    if (play == m_playing || (play && rendering()))
        return;
    m_playing = play;
    m_timer.cancel();
    if (play) {
        // Playing from the end starts over.
        if (m_position >= m_duration)
            m_position = 0;
        m_anchorPosition = m_position;
        m_anchorWall = now();
        // In whole microseconds, 33333 at 30 fps; the rounding causes no drift, because tick()
        // measures the elapsed time itself.
        const auto period = std::int64_t(std::llround(1'000'000.0 / m_fps));
        m_timer = Timer::periodic(Duration{period}, [this] { tick(); });
    }
    notifyListeners();
}

void SceneClockController::tick()
{
    const double t = m_anchorPosition + (now() - m_anchorWall);
    if (t >= m_duration) {
        m_position = m_duration;
        m_playing = false;
        m_timer.cancel();
        notifyListeners();
        return;
    }
    const double snapped = snap(t);
    // Ticks that land on the same frame stay silent.
    if (snapped != m_position) {
        m_position = snapped;
        notifyListeners();
    }
}

void SceneClockController::beginScrub()
{
    if (m_scrubbing || rendering())
        return;
    m_scrubbing = true;
    notifyListeners();
}

void SceneClockController::endScrub()
{
    if (!m_scrubbing)
        return;
    m_scrubbing = false;
    notifyListeners();
}

void SceneClockController::beginRender()
{
    // Renders may nest. Each start resets the progress, and playback or scrubbing stopped here is
    // not taken up again by endRender().
    ++m_renderDepth;
    m_renderedFrames = 0;
    m_totalFrames = 0;
    m_timer.cancel();
    m_playing = false;
    m_scrubbing = false;
    notifyListeners();
}

void SceneClockController::endRender()
{
    // An end without a begin is ignored, so the depth cannot go below 0.
    if (m_renderDepth == 0)
        return;
    if (--m_renderDepth == 0) {
        m_renderedFrames = 0;
        m_totalFrames = 0;
    }
    notifyListeners();
}

void SceneClockController::reportRender(int rendered, int total)
{
    if (!rendering())
        return;
    // The counts are stored either way, but listeners hear only of a new whole percent: going from
    // 14 to 19 of 1000 frames stays at 1 and is silent, 20 makes it 2.
    const auto percent = [this] { return int(std::floor(renderFraction() * 100)); };
    const int before = percent();
    m_renderedFrames = rendered;
    m_totalFrames = total;
    if (percent() != before)
        notifyListeners();
}

double SceneClockController::renderFraction() const
{
    if (m_totalFrames < 1)
        return 0;
    return std::clamp(double(m_renderedFrames) / double(m_totalFrames), 0.0, 1.0);
}

Value SceneClockController::seekReport() const
{
    Value report = Value::map();
    report.toMap()->insert(Value(u"at"_qs), Value(m_position));
    report.toMap()->insert(Value(u"duration"_qs), Value(m_duration));
    return report;
}

std::optional<Value> SceneClockController::momentReport() const
{
    if (m_duration <= 0)
        return std::nullopt;
    Value report = seekReport();
    report.toMap()->insert(Value(u"playing"_qs), Value(m_playing));
    return report;
}

void SceneClockController::dispose() { m_timer.cancel(); }

} // namespace quorl
