#pragma once

// The coverage masks of blurred shapes (shadows, blurred fills), and the two ways the rasteriser
// makes one mask serve many draws:
//
// - narrowing: a shape whose middle is a plain horizontal band (a button's rounded rectangle, a
//   pill) has a blurred mask whose middle columns are all alike. The mask is made for the shape
//   with most of that band taken out and widened again by repeating one column, which gives the
//   same pixels as blurring the whole shape; the narrow mask is then shared by every shape that
//   differs only in its width.
// - snapping in motion: while a shadow animates (its blur, offset and spread change every frame)
//   its sigma is rounded to a quarter device pixel and its place and size to half a pixel, steps
//   the eye cannot tell apart in a soft edge that moves, so the frames of one animation and equal
//   shapes at other places share masks (the rasteriser also matches their corners to a quarter
//   pixel). A shadow at rest is never snapped.
//
// Free functions over device-pixel paths; no state, any thread.

#include "toolkit/painting/paint.h"

#include <QImage>
#include <QPainterPath>

#include <optional>

namespace tk {

// The shape's anti-aliased coverage in an Alpha8 image of `size`, blurred by `sigma` (device
// pixels) and shaped by the blur style.
[[nodiscard]] QImage blurredMask(const QPainterPath& shape, QSize size, double sigma,
                                 BlurStyle style);

// A shape with columns of its plain middle band taken out, and where they go back into its mask.
struct NarrowedMask {
    QPainterPath shape;
    QSize size;
    // The column of the narrow mask that stands for every column taken out; they go back right
    // after it.
    int column = 0;
    int removed = 0;
};

// The narrowed form of `shape` (in the pixels of a mask of `size`) for a blur of `sigma`, when it
// has a plain horizontal band wide enough to be worth taking out and the blur treats every
// column alike; otherwise none.
[[nodiscard]] std::optional<NarrowedMask> narrowedForBlur(const QPainterPath& shape, QSize size,
                                                          double sigma);

// The narrow mask widened again: `removed` copies of `column` inserted after it.
[[nodiscard]] QImage widenedMask(const QImage& narrow, int column, int removed);

// A device-pixel shape in motion with its top, left and size rounded to half a pixel. The
// band of a horizontally plain shape stretches, so its corners keep their form; other shapes are
// scaled.
[[nodiscard]] QPainterPath snappedForMotion(const QPainterPath& device);

// A sigma in motion rounded to a quarter pixel (at least a quarter).
[[nodiscard]] double snappedSigmaForMotion(double sigma);

} // namespace tk
