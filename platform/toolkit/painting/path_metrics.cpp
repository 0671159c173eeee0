/*
 * Measures paths and cuts pieces out of them by distance. PathMetrics flattens a path into
 * polygons and makes a PathMetric of each, which stores the running distance at every point.
 * Positions and pieces are found by searching that table, and dashPath() appends one piece per
 * dash to a single output path.
 */
#include "toolkit/painting/path_metrics.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

// Curves are flattened at this many times their size, so the straight pieces stay within a
// fraction of a pixel of the curve.
constexpr double kFlatteningScale = 8.0;

} // namespace

PathMetric::PathMetric(QPolygonF points)
    : m_points(std::move(points))
{
    m_cumulative.reserve(std::size_t(m_points.size()));
    double total = 0;
    // The points (0,0), (3,4), (3,10) give the cumulative distances 0, 5, 11, which never
    // decrease, as the binary search in segmentAt() requires.
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        if (i > 0) {
            const QPointF d = m_points[i] - m_points[i - 1];
            total += std::hypot(d.x(), d.y());
        }
        m_cumulative.push_back(total);
    }
    // Infinite or NaN coordinates give length 0, so nothing is extracted or dashed from such a
    // contour.
    m_length = std::isfinite(total) ? total : 0;
    m_closed = m_points.size() > 2 && m_points.front() == m_points.back();
}

std::size_t PathMetric::segmentAt(double distance) const
{
    // Finds the first point beyond the distance; the one before it starts the segment. With 0, 5,
    // 11, distance 5 gives segment 1, and 11 is held back to segment 1, the last. Callers make
    // sure there are two points, since size() - 2 would wrap around for fewer.
    const auto it = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), distance);
    const std::size_t index = std::size_t(std::distance(m_cumulative.begin(), it));
    return index == 0 ? 0 : std::min(index - 1, m_cumulative.size() - 2);
}

Offset PathMetric::positionAt(double distance) const
{
    if (m_points.isEmpty())
        return {};
    // The negated test also sends a NaN distance to the first point.
    if (m_points.size() == 1 || !(distance > 0))
        return {m_points.front().x(), m_points.front().y()};
    distance = std::min(distance, m_length);
    const std::size_t i = segmentAt(distance);
    const double segment = m_cumulative[i + 1] - m_cumulative[i];
    // A zero-length segment would divide by zero. With distances 0, 5, 11, distance 8 gives t = (8
    // - 5) / 6 = 0.5.
    const double t = segment > 0 ? (distance - m_cumulative[i]) / segment : 0;
    const QPointF p =
        m_points[qsizetype(i)] + (m_points[qsizetype(i + 1)] - m_points[qsizetype(i)]) * t;
    return {p.x(), p.y()};
}

void PathMetric::extractInto(QPainterPath& path, double start, double end) const
{
    // The argument order matters for NaN: a NaN start becomes 0 and a NaN end becomes the length.
    start = std::max(0.0, start);
    end = std::min(m_length, end);
    if (!(end > start) || m_points.size() < 2)
        return;
    const Offset first = positionAt(start);
    path.moveTo(first.dx, first.dy);
    std::size_t i = segmentAt(start) + 1;
    // Only points strictly before the end are added, as positionAt(end) supplies the last one and
    // a point exactly there would be doubled.
    while (i < m_cumulative.size() && m_cumulative[i] < end) {
        path.lineTo(m_points[qsizetype(i)]);
        ++i;
    }
    const Offset last = positionAt(end);
    path.lineTo(last.dx, last.dy);
}

QPainterPath PathMetric::extract(double start, double end) const
{
    QPainterPath path;
    extractInto(path, start, end);
    return path;
}

PathMetrics::PathMetrics(const QPainterPath& path)
{
    // Flattening the enlarged path and scaling the points back shrinks the flattening error by the
    // same factor.
    const QTransform up = QTransform::fromScale(kFlatteningScale, kFlatteningScale);
    const QTransform down = QTransform::fromScale(1 / kFlatteningScale, 1 / kFlatteningScale);
    for (const QPolygonF& polygon : path.toSubpathPolygons(up)) {
        if (polygon.size() >= 2)
            m_contours.emplace_back(down.map(polygon));
    }
}

double PathMetrics::totalLength() const
{
    double total = 0;
    for (const PathMetric& c : m_contours)
        total += c.length();
    return total;
}

QPainterPath dashPath(const QPainterPath& path, double dashLength, double gapLength, int* dashes)
{
    if (dashes)
        *dashes = 0;
    const double step = dashLength + gapLength;
    // Negated comparisons make NaN lengths return the whole path too, with the count left at 0.
    if (!(dashLength > 0) || !(step > 0))
        return path;
    QPainterPath out;
    const PathMetrics metrics(path);
    for (const PathMetric& contour : metrics.contours()) {
        int cut = 0;
        // The last dash is cut short at the contour's end: length 20 with dash 10 and gap 5 gives
        // 0 to 10 and 15 to 20. The cap bounds the work when the step is tiny.
        for (double d = 0; d < contour.length() && cut < kMaxDashesPerContour; d += step, ++cut)
            contour.extractInto(out, d, std::min(std::max(d + dashLength, 0.0), contour.length()));
        if (dashes)
            *dashes += cut;
    }
    return out;
}

} // namespace tk
