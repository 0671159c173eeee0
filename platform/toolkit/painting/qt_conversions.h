#pragma once

// Conversions from the toolkit's value types to QtGui's, for the rasteriser and for code that
// builds paths.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/painting/paint.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

namespace tk {

inline QRectF toQRectF(const Rect& r)
{
    return QRectF(r.left, r.top, r.width(), r.height());
}

inline QPointF toQPointF(Offset o)
{
    return QPointF(o.dx, o.dy);
}

inline QColor toQColor(Color c)
{
    return QColor::fromRgba(c.value());
}

// The 2D part of a 4x4 matrix: its z row and column dropped, perspective kept.
QTransform toQTransform(const Matrix4& m);

// The outline of a rounded rectangle (radii scaled to fit first).
QPainterPath rrectPath(const RRect& rrect);

// The Qt composition mode of a blend mode. Modulate maps to multiply (equal for opaque
// sources); hue, saturation, color and luminosity have no Qt mode and draw as srcOver.
QPainter::CompositionMode compositionMode(BlendMode mode);

} // namespace tk
