/*
 * Draws what lies inside a clip's lane. waveformPath turns pairs of peaks into one path of bars,
 * which WaveformPainter keeps together with the size it was built for, so painting again at that
 * size only draws. FilmstripPainter keeps no geometry and works out its source rectangle on each
 * paint.
 */
#include "timeline/waveform_painter.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/paint.h"

#include <algorithm>

namespace quorl {

QPainterPath waveformPath(const std::vector<float>& peaks, tk::Size size)
{
    QPainterPath path;
    // Each bucket is two values, the minimum and then the maximum; an odd value at the end is
    // ignored.
    const std::size_t buckets = peaks.size() / 2;
    if (buckets == 0 || size.width <= 0 || size.height <= 0)
        return path;
    const double middle = size.height / 2;
    const auto y = [middle](float value) {
        // 1 maps to the top edge, 0 to the middle and -1 to the bottom; louder values are cut to
        // the lane.
        return middle - double(std::clamp(value, -1.0F, 1.0F)) * middle;
    };
    const double step = size.width / double(buckets);
    // 40 buckets over 100 px give steps of 2.5 and bars of 1.5; 100 buckets give steps of 1 with
    // no gap.
    const double barWidth = step > 1.5 ? step - 1 : step;
    // Five elements a rectangle; growing the path's storage bar by bar costs more than the bars.
    path.reserve(int(std::min<std::size_t>(buckets, std::size_t(1) << 24) * 5));
    for (std::size_t i = 0; i < buckets; ++i) {
        double top = y(peaks[2 * i + 1]);
        double bottom = y(peaks[2 * i]);
        if (bottom - top < 1) {
            // With height 20, a silent bucket spans 9.5 to 10.5, and one flat at 1 is moved from
            // -0.5 to 0.
            top = std::clamp((top + bottom) / 2 - 0.5, 0.0, size.height - 1);
            bottom = top + 1;
        }
        path.addRect(double(i) * step, top, barWidth, bottom - top);
    }
    return path;
}

WaveformPainter::WaveformPainter(std::shared_ptr<const std::vector<float>> peaks,
                                 tk::Color color)
    : m_peaks(std::move(peaks))
    , m_color(color)
{}

void WaveformPainter::paint(tk::Canvas& canvas, tk::Size size)
{
    if (size.width != m_pathSize.width || size.height != m_pathSize.height) {
        m_path = m_peaks ? waveformPath(*m_peaks, size) : QPainterPath();
        m_pathSize = size;
    }
    tk::Paint paint;
    paint.color = m_color;
    canvas.drawPath(m_path, paint);
}

bool WaveformPainter::shouldRepaint(const WaveformPainter& previous) const
{
    // Compares the pointers and not the samples, so equal peaks in another vector still repaint.
    return m_peaks != previous.m_peaks || m_color != previous.m_color;
}

FilmstripPainter::FilmstripPainter(QImage strip)
    : m_strip(std::move(strip))
{}

void FilmstripPainter::paint(tk::Canvas& canvas, tk::Size size) const
{
    if (size.width <= 0 || size.height <= 0 || m_strip.width() <= 0)
        return;
    // Strip pixels per lane pixel: a 1000 x 100 strip in a 200 x 50 lane has ratio 2 and shows its
    // first 400 pixels.
    const double ratio = double(m_strip.height()) / size.height;
    const tk::Rect source = tk::Rect::fromLTRB(
        0, 0, std::min(double(m_strip.width()), size.width * ratio), double(m_strip.height()));
    tk::Paint paint;
    paint.filterQuality = tk::FilterQuality::low;
    canvas.drawImageRect(m_strip, source, tk::Rect::fromLTWH(0, 0, size.width, size.height),
                         paint);
}

bool FilmstripPainter::shouldRepaint(const FilmstripPainter& previous) const
{
    return m_strip.cacheKey() != previous.m_strip.cacheKey();
}

} // namespace quorl
