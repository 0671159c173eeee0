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
//
// With `coverage` (Format_Alpha8, the size of `source`), `source` is a shape drawn with
// anti-aliasing and `coverage` says how much of each pixel the shape covers: the result is the
// destination where nothing is covered and the blend of the shape's full colour in proportion
// to the coverage elsewhere, as a draw (not a layer) composites.
void blendImage(QImage& destination, QPoint at, const QImage& source, BlendMode mode,
                double opacity = 1.0, const QImage* coverage = nullptr);

} // namespace tk
