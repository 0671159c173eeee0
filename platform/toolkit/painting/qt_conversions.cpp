/*
 * Translates the toolkit's matrices, rounded rectangles and blend modes into the forms QPainter
 * takes. The three conversions are independent of each other and keep no state.
 */
#include "toolkit/painting/qt_conversions.h"

namespace tk {

QTransform toQTransform(const Matrix4& m)
{
    // QTransform multiplies row vectors, so the entries go in transposed: a translation held in
    // entry(0, 3) and entry(1, 3) ends up in Qt's third row. The z row and column are dropped,
    // which suits flat content at z = 0, while the perspective entries of row 3 are kept.
    return QTransform(m.entry(0, 0), m.entry(1, 0), m.entry(3, 0), //
                      m.entry(0, 1), m.entry(1, 1), m.entry(3, 1), //
                      m.entry(0, 3), m.entry(1, 3), m.entry(3, 3));
}

QPainterPath rrectPath(const RRect& input)
{
    QPainterPath path;
    const RRect r = input.scaledRadii();
    const Rect& b = r.rect;
    if (r.isRect()) {
        path.addRect(toQRectF(b));
        return path;
    }
    auto corner = [&path](double x, double y, Radius radius, double startDegrees) {
        if (radius.isZero())
            return;
        // arcTo() takes the box of the whole ellipse, hence the doubled radii. Angles count
        // counter-clockwise from three o'clock, so -90 sweeps clockwise on screen, the direction
        // the outline runs in.
        path.arcTo(QRectF(x, y, radius.x * 2, radius.y * 2), startDegrees, -90);
    };
    // The outline starts just after the top-left corner. The isZero() tests match the one in
    // corner(): where no arc is drawn, both edges must run to the very corner. For a 100 by 40 box
    // at the origin with radii of 8, the top edge runs from (8,0) to (92,0) and the arc ends at
    // (100,8).
    path.moveTo(b.left + (r.topLeft.isZero() ? 0 : r.topLeft.x), b.top);
    path.lineTo(b.right - (r.topRight.isZero() ? 0 : r.topRight.x), b.top);
    corner(b.right - r.topRight.x * 2, b.top, r.topRight, 90);
    path.lineTo(b.right, b.bottom - (r.bottomRight.isZero() ? 0 : r.bottomRight.y));
    corner(b.right - r.bottomRight.x * 2, b.bottom - r.bottomRight.y * 2, r.bottomRight, 0);
    path.lineTo(b.left + (r.bottomLeft.isZero() ? 0 : r.bottomLeft.x), b.bottom);
    corner(b.left, b.bottom - r.bottomLeft.y * 2, r.bottomLeft, 270);
    path.lineTo(b.left, b.top + (r.topLeft.isZero() ? 0 : r.topLeft.y));
    corner(b.left, b.top, r.topLeft, 180);
    // The last arc already returns to the start; closing makes a stroke join there instead of
    // ending in two caps.
    path.closeSubpath();
    return path;
}

QPainter::CompositionMode compositionMode(BlendMode mode)
{
    using C = QPainter::CompositionMode;
    switch (mode) {
    case BlendMode::clear:
        return C::CompositionMode_Clear;
    case BlendMode::src:
        return C::CompositionMode_Source;
    case BlendMode::dst:
        return C::CompositionMode_Destination;
    case BlendMode::srcOver:
        return C::CompositionMode_SourceOver;
    case BlendMode::dstOver:
        return C::CompositionMode_DestinationOver;
    case BlendMode::srcIn:
        return C::CompositionMode_SourceIn;
    case BlendMode::dstIn:
        return C::CompositionMode_DestinationIn;
    case BlendMode::srcOut:
        return C::CompositionMode_SourceOut;
    case BlendMode::dstOut:
        return C::CompositionMode_DestinationOut;
    case BlendMode::srcATop:
        return C::CompositionMode_SourceAtop;
    case BlendMode::dstATop:
        return C::CompositionMode_DestinationAtop;
    case BlendMode::xor_:
        return C::CompositionMode_Xor;
    case BlendMode::plus:
        return C::CompositionMode_Plus;
    // Shares Qt's Multiply with BlendMode::multiply below, so the two modes draw alike.
    case BlendMode::modulate:
        return C::CompositionMode_Multiply;
    case BlendMode::screen:
        return C::CompositionMode_Screen;
    case BlendMode::overlay:
        return C::CompositionMode_Overlay;
    case BlendMode::darken:
        return C::CompositionMode_Darken;
    case BlendMode::lighten:
        return C::CompositionMode_Lighten;
    case BlendMode::colorDodge:
        return C::CompositionMode_ColorDodge;
    case BlendMode::colorBurn:
        return C::CompositionMode_ColorBurn;
    case BlendMode::hardLight:
        return C::CompositionMode_HardLight;
    case BlendMode::softLight:
        return C::CompositionMode_SoftLight;
    case BlendMode::difference:
        return C::CompositionMode_Difference;
    case BlendMode::exclusion:
        return C::CompositionMode_Exclusion;
    case BlendMode::multiply:
        return C::CompositionMode_Multiply;
    // QPainter has no composition modes for these four, so they draw as plain source-over.
    case BlendMode::hue:
    case BlendMode::saturation:
    case BlendMode::color:
    case BlendMode::luminosity:
        return C::CompositionMode_SourceOver;
    }
    // Reached only by a value outside the enum. Without a default label, compilers can warn when a
    // new BlendMode has no case.
    return C::CompositionMode_SourceOver;
}

} // namespace tk
