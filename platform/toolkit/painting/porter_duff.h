#pragma once

// Porter-Duff compositing of one premultiplied image onto another at a whole-pixel offset, with
// no transform, clip or opacity: the cases the rasteriser's layers and clip masks composite in
// every frame. The results are bit for bit those of QPainter's raster engine for the same
// composition mode (its rounded multiply by a byte, a saturating add).
//
// Qt runs these modes through its generic span path, which is several times slower than a plain
// loop and splits every tall image over its global thread pool; on a busy machine the frame then
// waits for pool threads that are not scheduled. These loops run on the calling thread.

#include <QPoint>

#include <cstdint>

class QImage;
class QRect;

namespace tk {

enum class PorterDuff {
    sourceOver,      // the source over the destination
    destinationOver, // the destination over the source
    destinationIn,   // the destination where the source covers it
    destinationOut,  // the destination where the source does not cover it
    plus,            // the sum of both, each channel at most 255
};

// Whether the loops here can composite into `target`: both images are
// Format_ARGB32_Premultiplied and writing `target` cannot detach it from a painter drawing
// into it.
[[nodiscard]] bool canComposite(const QImage& target, const QImage& source);

// Composites `source` with its top-left pixel at `at` in `target` (the part inside `target`, and
// inside `within` when given: a clip of one rectangle). Requires canComposite(target, source).
void compositePixels(QImage& target, QPoint at, const QImage& source, PorterDuff mode);
void compositePixels(QImage& target, QPoint at, const QImage& source, PorterDuff mode,
                     const QRect& within);

// Fills `target` within `within` with one premultiplied colour over what lies beneath
// (source-over), at the coverage (0-255) of each pixel in `coverage` (Format_Alpha8, its top-left
// pixel at `at`): what Qt's raster engine blends when it fills the shape whose coverage that is
// in that colour, bit for bit. Pixels outside `coverage` stay as they are. Requires `target` to
// be Format_ARGB32_Premultiplied and detached.
void fillByCoverage(QImage& target, QPoint at, const QImage& coverage, std::uint32_t color,
                    const QRect& within);

// What an anti-aliased clip's content does to what lies behind it: `content` kept where `mask`
// covers it (destinationIn) and then put over the target faded out by the mask (destinationOut,
// then plus), in one pass. `content` and `mask` have one size; `content` is not changed.
// Requires canComposite(target, content) and canComposite(target, mask).
void fadeInMasked(QImage& target, QPoint at, const QImage& content, const QImage& mask);

} // namespace tk
