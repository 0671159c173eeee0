#pragma once

// SceneClockController: the editor-side clock of a motion scene. It holds the scene position in
// seconds (always a whole frame, within 0..duration), plays it against the wall clock with a tick
// every 1/fps seconds, lets the ruler scrub, and holds still while films render from the scene,
// counting their progress. Listeners hear every change.
//
//   SceneClockController clock;
//   clock.configure(timeline.duration, timeline.fps);
//   clock.setPlaying(true);
//
// One per studio window; used on the window's engine thread. The tick timer and the default wall
// clock come from the engine's clock, so tests run it on fake time.

#include "async/notifier.h"
#include "base/value.h"
#include "engine/timer.h"

#include <functional>
#include <optional>

namespace quorl {

class SceneClockController : public ChangeNotifier {
public:
    // Seconds from an arbitrary start; the engine clock's when not given.
    using WallClock = std::function<double()>;

    explicit SceneClockController(WallClock wallClock = {});
    ~SceneClockController() override;

    [[nodiscard]] double position() const { return m_position; }
    [[nodiscard]] bool playing() const { return m_playing; }
    [[nodiscard]] double duration() const { return m_duration; }
    [[nodiscard]] double fps() const { return m_fps; }
    [[nodiscard]] bool scrubbing() const { return m_scrubbing; }
    [[nodiscard]] bool rendering() const { return m_renderDepth > 0; }
    [[nodiscard]] int renderedFrames() const { return m_renderedFrames; }
    [[nodiscard]] int totalFrames() const { return m_totalFrames; }

    // An fps of 0 or below (or NaN) counts as 30.
    void configure(double duration, double fps);
    // Ignored while rendering; NaN counts as 0.
    void seek(double seconds);
    void setPlaying(bool play);
    void beginScrub();
    void endScrub();
    void beginRender();
    void endRender();
    // Runs `job` between beginRender and endRender (endRender also when it fails); `job` is
    // handed the progress reporter.
    template <class Job> auto whileRendering(Job job)
    {
        beginRender();
        struct End {
            SceneClockController* clock;
            ~End() { clock->endRender(); }
        } end{this};
        return job([this](int rendered, int total) { reportRender(rendered, total); });
    }
    // While rendering only; notifies when the whole percentage of renderFraction changes.
    void reportRender(int rendered, int total);
    [[nodiscard]] double renderFraction() const;
    // {"at": position, "duration": duration}.
    [[nodiscard]] Value seekReport() const;
    // None when the duration is 0 or below; else {"at", "duration", "playing"}.
    [[nodiscard]] std::optional<Value> momentReport() const;

    // Stops the tick; the clock is not used afterwards.
    void dispose();

private:
    [[nodiscard]] double snap(double seconds) const;
    void tick();
    [[nodiscard]] double now() const;

    WallClock m_wallClock;
    double m_position = 0;
    bool m_playing = false;
    double m_duration = 0;
    double m_fps = 30;
    bool m_scrubbing = false;
    int m_renderDepth = 0;
    int m_renderedFrames = 0;
    int m_totalFrames = 0;
    double m_anchorPosition = 0;
    double m_anchorWall = 0;
    Timer m_timer;
};

} // namespace quorl
