#pragma once

// Draws a DisplayList into a QImage with QPainter. Display lists are in logical pixels; the image
// is in physical pixels (Format_ARGB32_Premultiplied), scaled by the device pixel ratio.
//
// Qt's raster engine clips paths without anti-aliasing. An anti-aliased clip that is not a
// pixel-aligned rectangle therefore draws the clipped content into an offscreen layer and masks
// it with the anti-aliased shape (DestinationIn) before compositing, so rounded and rotated clips
// get smooth edges. Opacity layers use the same offscreen layers.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/geometry.h"

#include <QImage>

class QPainter;

namespace tk {

class DisplayList;

struct RasterOptions {
    double devicePixelRatio = 1.0;
    Color background = Color::transparent();
};

// A new image of logicalSize x devicePixelRatio physical pixels (rounded up) with the list drawn.
[[nodiscard]] QImage rasterize(const DisplayList& list, Size logicalSize,
                               const RasterOptions& options = {});

// Draws into an existing image (physical pixels), scaled by the device pixel ratio.
void rasterizeInto(QImage& target, const DisplayList& list, double devicePixelRatio);

} // namespace tk
