#pragma once

// Draws a DisplayList into a QImage with QPainter. Display lists are in logical pixels; the image
// is in physical pixels (Format_ARGB32_Premultiplied), scaled by the device pixel ratio.
//
// What Qt's raster engine lacks is done here:
// - anti-aliased clips: Qt clips paths aliased, so an anti-aliased clip that is not a
//   pixel-aligned rectangle draws the clipped content into an offscreen layer and masks it with
//   the anti-aliased shape (DestinationIn) before compositing;
// - the blend modes modulate, hue, saturation, color and luminosity: the source is drawn into a
//   layer and combined with per-pixel kernels (blend.h);
// - colour filters, image filters (blur), backdrop filters, blurred shape masks (shadows), sweep
//   gradients with start and end angles and the decal tile mode;
// - back-face culling, decided from the 4x4 transform accumulated while drawing.
//
// With a RasterCache, repaint boundaries whose content is unchanged are copied from earlier
// rasters and blurred masks are reused. With a damage region only those device pixels are drawn;
// the rest of the target keeps what it had. (With a scene, what a backdrop filter blurs within its
// reach of the damage is drawn too, for the blur to read, and then put back as it was.)

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/geometry.h"

#include <QImage>
#include <QRegion>

#include <optional>

class QPainter;

namespace tk {

class DisplayList;
class RasterCache;
class Scene;

struct RasterOptions {
    double devicePixelRatio = 1.0;
    // Filled in before drawing (within the damage, when there is one); nothing when absent.
    std::optional<Color> background = Color::transparent();
    RasterCache* cache = nullptr;
    // Only these device pixels are drawn; everything when absent.
    std::optional<QRegion> damage{};
    // The pictures of the layers drawn (the current ones when absent).
    const Scene* scene = nullptr;
};

// A new image of logicalSize x devicePixelRatio physical pixels (rounded up) with the list drawn.
[[nodiscard]] QImage rasterize(const DisplayList& list, Size logicalSize,
                               const RasterOptions& options = {});

// Draws into an existing image (physical pixels), scaled by the device pixel ratio.
void rasterizeInto(QImage& target, const DisplayList& list, double devicePixelRatio);
void rasterizeInto(QImage& target, const DisplayList& list, const RasterOptions& options);

} // namespace tk
