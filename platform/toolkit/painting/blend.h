#pragma once

// Per-pixel blending of premultiplied ARGB pixels for the blend modes Qt's raster engine lacks:
// modulate (every channel multiplied, alpha too) and the four non-separable modes hue,
// saturation, color and luminosity, following the W3C Compositing and Blending formulas. The
// rasteriser draws the source into a layer and combines it with these kernels; the other modes
// map to QPainter composition modes.

#include "toolkit/painting/paint.h"

#include <QPoint>
#include <QtGlobal>

class QImage;

namespace tk {

// Whether the mode is blended by the kernels here rather than by a QPainter composition mode.
[[nodiscard]] bool needsBlendKernel(BlendMode mode);

// One premultiplied source pixel over one premultiplied destination pixel (0xAARRGGBB).
[[nodiscard]] quint32 blendPixel(quint32 source, quint32 destination, BlendMode mode);

// Combines `source` (premultiplied, its alpha scaled by `opacity`) with the pixels of
// `destination` it covers when placed at `at`; both Format_ARGB32_Premultiplied. Pixels outside
// `source` keep their colour (the kernels act only where the source is drawn, like a layer).
void blendImage(QImage& destination, QPoint at, const QImage& source, BlendMode mode,
                double opacity = 1.0);

} // namespace tk
