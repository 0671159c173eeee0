/*
 * Works out and paints a scroll bar over a scroll view. The setters take style, scroll metrics and
 * opacity and ask for a repaint only when a value changed; they never ask for layout, since the
 * bar takes no room from the child. The geometry is derived on demand from style, metrics and box
 * size: the track's length gives the thumb's, and what is left over is the travel that places the
 * thumb. The same travel turns a thumb position back into a scroll offset.
 */
#include "toolkit/rendering/scrollbar_box.h"

#include "toolkit/foundation/rrect.h"
#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"

#include <cmath>

namespace tk {

void RenderScrollbar::setStyle(const Style& style)
{
    if (m_style == style)
        return;
    m_style = style;
    markNeedsPaint();
}

void RenderScrollbar::setMetrics(const ScrollbarMetrics& metrics)
{
    if (m_metrics == metrics)
        return;
    m_metrics = metrics;
    markNeedsPaint();
}

void RenderScrollbar::setOpacity(double opacity)
{
    // Clamped before the comparison, so asking for 1.5 while at 1 causes no repaint.
    opacity = safeClamp(opacity, 0, 1);
    if (m_opacity == opacity)
        return;
    m_opacity = opacity;
    markNeedsPaint();
}

double RenderScrollbar::trackLength() const
{
    const double extent = vertical() ? size().height : size().width;
    return std::max(0.0, extent - 2 * m_style.margin);
}

double RenderScrollbar::thumbLength() const
{
    const double range = m_metrics.maxScrollExtent - m_metrics.minScrollExtent;
    const double viewport = m_metrics.viewportDimension;
    // Written as !(x > 0) so that NaN counts as nothing to scroll too.
    if (!(range > 0) || !(viewport > 0))
        return 0;
    const double track = trackLength();
    // A viewport of 300 over a range of 900 gives a share of 0.25: a thumb of 74 on a track of
    // 296. An endless range gives 0, so the thumb takes its minimum length.
    const double share = std::isfinite(range) ? viewport / (viewport + range) : 0;
    // The track caps the minimum length, so on a very short track the thumb fills it and has no
    // travel.
    return std::min(track, std::max(m_style.minThumbLength, track * share));
}

double RenderScrollbar::thumbTravel() const
{
    return std::max(0.0, trackLength() - thumbLength());
}

Rect RenderScrollbar::trackRect() const
{
    const Size s = size();
    const double t = m_style.thickness;
    switch (m_style.side) {
    case ScrollbarSide::right:
        return Rect::fromLTWH(s.width - t - m_style.margin, m_style.margin, t, trackLength());
    case ScrollbarSide::left:
        return Rect::fromLTWH(m_style.margin, m_style.margin, t, trackLength());
    case ScrollbarSide::bottom:
        return Rect::fromLTWH(m_style.margin, s.height - t - m_style.margin, trackLength(), t);
    case ScrollbarSide::top:
        return Rect::fromLTWH(m_style.margin, m_style.margin, trackLength(), t);
    }
    return {};
}

Rect RenderScrollbar::thumbRect() const
{
    const double length = thumbLength();
    if (length <= 0)
        return {};
    const double range = m_metrics.maxScrollExtent - m_metrics.minScrollExtent;
    // Clamping keeps the thumb on the track while pixels lie outside the extents.
    const double fraction =
        std::isfinite(range) && range > 0
            ? safeClamp((m_metrics.pixels - m_metrics.minScrollExtent) / range, 0, 1)
            : 0;
    const double start = fraction * thumbTravel();
    const Rect track = trackRect();
    return vertical() ? Rect::fromLTWH(track.left, track.top + start, track.width(), length)
                      : Rect::fromLTWH(track.left + start, track.top, length, track.height());
}

double RenderScrollbar::pixelsForThumbStart(double thumbStart) const
{
    const double travel = thumbTravel();
    const double range = m_metrics.maxScrollExtent - m_metrics.minScrollExtent;
    if (!(travel > 0) || !std::isfinite(range))
        return m_metrics.pixels;
    // With a travel of 222 and a range of 900 from 0, a start of 111 gives 450.
    return m_metrics.minScrollExtent + safeClamp(thumbStart / travel, 0, 1) * range;
}

void RenderScrollbar::paint(PaintingContext& context, Offset offset)
{
    // The child is painted first, so the bar lies on top, and before the early return, so it shows
    // even when the bar does not.
    RenderProxyBox::paint(context, offset);
    const Rect thumb = thumbRect();
    if (m_opacity <= 0 || thumb.isEmpty())
        return;
    auto faded = [this](Color c) { return c.withAlpha(int(std::lround(c.alpha() * m_opacity))); };
    if (m_style.showTrack)
        context.canvas().drawRect(trackRect().shift(offset),
                                  Paint::fill(faded(m_style.trackColor)));
    context.canvas().drawRRect(
        RRect::fromRectXY(thumb.shift(offset), m_style.radius, m_style.radius),
        Paint::fill(faded(m_style.thumbColor)));
}

} // namespace tk
