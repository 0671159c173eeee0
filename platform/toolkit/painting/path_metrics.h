#pragma once

// Lengths along a path and pieces cut out of it. PathMetrics splits a path into its contours
// (each moveTo starts one), flattens curves finely, and measures each contour; a PathMetric cuts
// the piece between two distances. dashPath() cuts every contour into dashes on its own, so a
// pattern restarts at each contour's start and never runs across contours.
//
// Values; used on any thread.

#include "toolkit/foundation/geometry.h"

#include <QPainterPath>
#include <QPolygonF>

#include <vector>

namespace tk {

// Dashes cut from one contour at most; the rest of the contour is left out.
inline constexpr int kMaxDashesPerContour = 100000;

class PathMetric {
public:
    explicit PathMetric(QPolygonF points);

    double length() const { return m_length; }
    // Whether the contour ends where it starts.
    bool isClosed() const { return m_closed; }
    // The point at `distance` along the contour (limited to the contour).
    Offset positionAt(double distance) const;
    // The piece from `start` to `end` (both limited to 0..length), as an open polyline; empty
    // when the piece has no length.
    QPainterPath extract(double start, double end) const;
    // Appends the piece to `path` as a new contour.
    void extractInto(QPainterPath& path, double start, double end) const;

private:
    // The index of the segment holding `distance` (its start point).
    std::size_t segmentAt(double distance) const;

    QPolygonF m_points;
    std::vector<double> m_cumulative; // distance of each point from the start
    double m_length = 0;
    bool m_closed = false;
};

class PathMetrics {
public:
    explicit PathMetrics(const QPainterPath& path);
    const std::vector<PathMetric>& contours() const { return m_contours; }
    double totalLength() const;

private:
    std::vector<PathMetric> m_contours;
};

// The path cut into dashes of `dashLength` separated by gaps of `gapLength`, each contour from
// its start. A dash length that is not positive, or a dash plus gap that is not positive (the
// pattern would not advance), gives the whole path: a solid line. `dashes`, when given, receives
// the number of dashes cut.
[[nodiscard]] QPainterPath dashPath(const QPainterPath& path, double dashLength, double gapLength,
                                    int* dashes = nullptr);

} // namespace tk
