#pragma once

// Painting of the layout overlay and of the dotted canvas behind the device frame. The overlay
// painter draws, in view pixels, the hovered or highlighted element's outline, the selection
// with its type and design size, the axis of a selected Row or Column, a selected Padding's
// handles, the drop target of an element drag with its insertion bar and gap, and the drag's
// ghost; everything else stays transparent. Both only paint: they hold no state. Used on the
// engine's thread.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/geometry.h"
#include "visual_edit/layout_overlay_state.h"

namespace tk {
class Canvas;
}

namespace quorl {

// The editor colours that carry meaning on the overlay.
struct OverlayPalette {
    // Hover, selection, labels, handles, the ghost, a drop target in the element's own parent.
    tk::Color primary;
    // A drop target in another parent.
    tk::Color accent;
    // The outline of the padding handles.
    tk::Color backgroundPage;
    friend bool operator==(const OverlayPalette&, const OverlayPalette&) = default;
};

class LayoutOverlayPainter {
public:
    LayoutOverlayPainter(OverlayPalette palette, OverlayPaintInput input);

    void paint(tk::Canvas& canvas, tk::Size size) const;
    // True when anything drawn differs from `old` (by value).
    bool shouldRepaint(const LayoutOverlayPainter& old) const;

    // The selection label's text: the type name and the size in design units ("Row · 400×200").
    static QString selectionLabel(const QString& name, const QRectF& rect, double scale);
    // The box a label of `text` takes over `rect`: just above it, or inside it at the top edge
    // when there is no room above.
    static QRectF labelBox(const QRectF& rect, const QString& text);

private:
    OverlayPalette m_palette;
    OverlayPaintInput m_input;
};

class DottedCanvasPainter {
public:
    DottedCanvasPainter(tk::Color background, tk::Color dot, double scale);

    void paint(tk::Canvas& canvas, tk::Size size) const;
    bool shouldRepaint(const DottedCanvasPainter& old) const;

    // The distance between dots: 24 x scale, doubled while below 12; nothing for a scale that
    // gives no positive finite pitch.
    static std::optional<double> dotPitch(double scale);
    // The most dots one paint draws; past it the pitch doubles until the grid fits.
    static constexpr double kMaxCanvasDots = 200000;

private:
    tk::Color m_background;
    tk::Color m_dot;
    double m_scale;
};

bool operator==(const OverlayPaintInput& a, const OverlayPaintInput& b);

} // namespace quorl
