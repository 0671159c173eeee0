#pragma once

// Drawing a clip lane's contents: a waveform of filled min/max bars (waveformPath,
// WaveformPainter) and a filmstrip image cut or stretched to the lane (FilmstripPainter).

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/geometry.h"

#include <QImage>
#include <QPainterPath>

#include <memory>
#include <vector>

namespace tk {
class Canvas;
}

namespace quorl {

// One bar a bucket across `size`: 1 px gaps between bars wider than 1.5 px, and buckets whose
// minimum and maximum meet drawn 1 px high, kept inside the lane.
[[nodiscard]] QPainterPath waveformPath(const std::vector<float>& peaks, tk::Size size);

class WaveformPainter {
public:
    WaveformPainter(std::shared_ptr<const std::vector<float>> peaks, tk::Color color);

    void paint(tk::Canvas& canvas, tk::Size size);
    [[nodiscard]] bool shouldRepaint(const WaveformPainter& previous) const;

private:
    std::shared_ptr<const std::vector<float>> m_peaks;
    tk::Color m_color;
    QPainterPath m_path;
    tk::Size m_pathSize{-1, -1};
};

class FilmstripPainter {
public:
    explicit FilmstripPainter(QImage strip);

    // The strip at the lane's height, cut at the lane's end, or stretched across the lane when
    // shorter.
    void paint(tk::Canvas& canvas, tk::Size size) const;
    [[nodiscard]] bool shouldRepaint(const FilmstripPainter& previous) const;

private:
    QImage m_strip;
};

} // namespace quorl
