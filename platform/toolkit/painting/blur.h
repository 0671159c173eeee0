#pragma once

// A separable Gaussian blur of premultiplied pixels (Format_ARGB32_Premultiplied, or Format_Alpha8
// for masks), with separate sigmas per axis and a choice of what lies beyond the image's edges.
//
// Small sigmas (up to 2 pixels) use the exact kernel; larger ones three box passes of equal
// variance; above 8 pixels the image is blurred at a reduced size and scaled back. Sigmas are
// capped (kMaxBlurSigma), so a document's huge blur costs no more than a large one.

#include "toolkit/painting/paint.h"

class QImage;

namespace tk {

// The largest sigma, in device pixels, a blur honours.
inline constexpr double kMaxBlurSigma = 256.0;

// Up to this sigma, in pixels, a blur runs at full resolution: shifting the image by whole pixels
// shifts the result alike.
inline constexpr double kBlurFullResolutionUpTo = 8.0;

// How far a blur of `sigma` reaches: three sigmas, rounded up.
[[nodiscard]] int blurExtent(double sigma);

// The sigma of the box shadow or mask blur of `radius` logical pixels, as documents give it.
[[nodiscard]] double blurRadiusToSigma(double radius);

// Blurs `image` in place; a sigma that is not positive leaves that axis as it is.
void gaussianBlur(QImage& image, double sigmaX, double sigmaY, TileMode edges = TileMode::decal);

} // namespace tk
