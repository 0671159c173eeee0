#pragma once

// RenderScrollbar: paints a scroll view (its child) and, over it, a scroll bar: a thumb whose
// length is the visible share of the content and whose place is the scrolled share, with an
// optional track under it, on one side of the box.
//
//   thumb length = max(minThumbLength, track × viewport / (viewport + scrollable range))
//   thumb start  = (pixels − min) / range × (track − thumb length)

#include "toolkit/foundation/color.h"
#include "toolkit/rendering/single_child_box.h"

namespace tk {

enum class ScrollbarSide { left, right, top, bottom };

struct ScrollbarMetrics {
    double pixels = 0;
    double minScrollExtent = 0;
    double maxScrollExtent = 0;
    double viewportDimension = 0;
    friend bool operator==(const ScrollbarMetrics&, const ScrollbarMetrics&) = default;
};

class RenderScrollbar final : public RenderProxyBox {
public:
    struct Style {
        ScrollbarSide side = ScrollbarSide::right;
        double thickness = 8;
        double radius = 4;
        double minThumbLength = 18;
        double margin = 2;
        Color thumbColor = Color(0x80808080);
        Color trackColor = Color(0x14000000);
        bool showTrack = false;
        friend bool operator==(const Style&, const Style&) = default;
    };

    void setStyle(const Style& style);
    const Style& style() const { return m_style; }
    void setMetrics(const ScrollbarMetrics& metrics);
    // 0..1: how much of the bar shows (it fades in and out).
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

    // In this box's coordinates; empty when there is nothing to scroll.
    Rect thumbRect() const;
    Rect trackRect() const;
    // The scroll offset that puts the thumb's start at `thumbStart` along the track.
    double pixelsForThumbStart(double thumbStart) const;
    double thumbTravel() const;

    void paint(PaintingContext& context, Offset offset) override;
    // The bar changes as the view scrolls: it repaints on its own, not with what is around it.
    bool isRepaintBoundary() const override { return true; }
    QString typeName() const override { return QStringLiteral("RenderScrollbar"); }

private:
    bool vertical() const
    {
        return m_style.side == ScrollbarSide::left || m_style.side == ScrollbarSide::right;
    }
    double trackLength() const;
    double thumbLength() const;

    Style m_style;
    ScrollbarMetrics m_metrics;
    double m_opacity = 0;
};

} // namespace tk
