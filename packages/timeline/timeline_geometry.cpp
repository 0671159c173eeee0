/*
 * Converts between scene seconds, lane pixels and frames. Everything horizontal rests on
 * pixelsPerSecond: tickSeconds picks a step from it, and ticks builds its list from that step. The
 * free functions make a short-lived TimelineGeometry with width 0, since snapping to frames reads
 * only the fps.
 */
#include "timeline/timeline_geometry.h"

#include "base/number_text.h"

#include <algorithm>
#include <cmath>

namespace quorl {

namespace {

// Must stay in ascending order, as tickSeconds takes the first step that is wide enough: at 30 px
// a second, 1 s is 30 px and 2 s is 60 px, so 2 wins.
constexpr double kTickSteps[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300};
constexpr double kMinTickWidth = 56;
// A scene this long at the smallest step would make a needless list.
constexpr std::size_t kMaxTicks = 100000;

} // namespace

double TimelineGeometry::pixelsPerSecond() const
{
    return m_duration > 0 && m_width > 0 ? m_width / m_duration : 0;
}

double TimelineGeometry::tickSeconds() const
{
    const double scale = pixelsPerSecond();
    if (scale <= 0)
        return 300;
    for (double step : kTickSteps) {
        if (step * scale >= kMinTickWidth)
            return step;
    }
    return 300;
}

std::vector<double> TimelineGeometry::ticks() const
{
    const double step = tickSeconds();
    std::vector<double> out;
    for (std::size_t i = 0; out.size() < kMaxTicks; ++i) {
        const double t = double(i) * step;
        // For 5.3 s and a step of 1 the limit is 4.8, so 5 is left out and 5.3 follows 4. Written
        // as a negation, the test also ends the loop when a value is NaN.
        if (!(t < m_duration - step / 2))
            break;
        out.push_back(parseDouble(formatFixed(t, 3)).value_or(t));
    }
    out.push_back(m_duration);
    return out;
}

long long TimelineGeometry::frameOf(double seconds) const
{
    return std::llround(seconds * m_fps);
}

double TimelineGeometry::snapToFrame(double seconds) const
{
    return m_fps > 0 ? double(frameOf(seconds)) / m_fps : seconds;
}

double TimelineGeometry::secondsOf(double x) const
{
    const double scale = pixelsPerSecond();
    if (scale <= 0)
        return 0;
    return std::clamp(x / scale, 0.0, m_duration);
}

QString timelineSecondsLabel(double seconds)
{
    // The bound keeps the cast within the range of int64; larger values and infinity go to
    // formatFixed.
    if (seconds == std::floor(seconds) && std::abs(seconds) < 1e15)
        return intToText(std::int64_t(seconds));
    return formatFixed(seconds, 2);
}

double steppedTime(double position, int direction, double duration, double fps)
{
    const TimelineGeometry geometry(duration, 0, fps);
    const double step = fps > 0 ? direction / fps : 0;
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    return std::clamp(geometry.snapToFrame(position) + step, 0.0, std::max(duration, 0.0));
}

std::optional<double> keyframeDropTime(double dragTime, double origin, double ownTime, double fps)
{
    const TimelineGeometry geometry(0, 0, fps);
    const double own = geometry.snapToFrame(dragTime - origin);
    if (fps > 0 && std::abs(own - ownTime) < 1 / (2 * fps))
        return std::nullopt;
    return std::max(own, 0.0);
}

} // namespace quorl
