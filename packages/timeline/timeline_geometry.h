#pragma once

// TimelineGeometry: scene seconds to the lanes' horizontal pixels of the scene timeline. The whole
// scene always spans the lane area's width (no zoom, no horizontal scrolling), so the scale only
// changes with the width or the duration; a duration or width of 0 puts everything at x = 0.
// Also the panel's small number rules: the seconds label and the frame step of the transport.
//
// A plain value; pure functions.

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

class TimelineGeometry {
public:
    TimelineGeometry(double durationSeconds, double width, double fps)
        : m_duration(durationSeconds)
        , m_width(width)
        , m_fps(fps)
    {}

    // width / duration when both are above 0, else 0.
    [[nodiscard]] double pixelsPerSecond() const;
    // The first of 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300 s at least 56 px wide; 300
    // when none is (or nothing has a width).
    [[nodiscard]] double tickSeconds() const;
    // 0, step, 2 x step ... while below duration - step / 2 (rounded to 3 decimals), then the
    // duration itself.
    [[nodiscard]] std::vector<double> ticks() const;
    // round(seconds x fps), halves away from zero.
    [[nodiscard]] long long frameOf(double seconds) const;
    [[nodiscard]] double snapToFrame(double seconds) const;
    // x / pixels per second within 0..duration; 0 without a scale.
    [[nodiscard]] double secondsOf(double x) const;
    [[nodiscard]] double xOf(double seconds) const { return seconds * pixelsPerSecond(); }

    [[nodiscard]] double duration() const { return m_duration; }
    [[nodiscard]] double fps() const { return m_fps; }

private:
    double m_duration;
    double m_width;
    double m_fps;
};

// 3 as "3", 2.5 as "2.50".
[[nodiscard]] QString timelineSecondsLabel(double seconds);

// One frame on (+1) or back (-1) from the position's nearest frame, within 0..duration.
[[nodiscard]] double steppedTime(double position, int direction, double duration, double fps);

// Where a keyframe dragged to `dragTime` (scene seconds) lands: its new own time, snapped to a
// frame from the row's origin and at least 0; none when that is within half a frame of where it
// was (the keyframe is not moved).
[[nodiscard]] std::optional<double> keyframeDropTime(double dragTime, double origin,
                                                     double ownTime, double fps);

} // namespace quorl
