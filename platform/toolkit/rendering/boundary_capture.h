#pragma once

// A picture of one repaint boundary as it was last painted: its layer rasterised on its own, over
// the rectangle from the origin with the boundary's size, at a pixel ratio. The camera of the
// preview guest (screenshots, frame ranges, the application picture) and of the frame-path
// measurement.
//
//   const QImage image = tk::captureBoundary(*boundary, 2.0);
//   const QByteArray straight = tk::straightRgbaBytes(image);
//
// Engine thread only (it reads the layer's current picture); the image may then go anywhere.

#include <QByteArray>
#include <QImage>

namespace tk {

class RenderObject;

// The boundary's picture at `pixelRatio` (ARGB32 premultiplied, round(size x ratio) pixels, the
// pixels outside what it paints transparent); a null image when the object is not a repaint
// boundary, has not been painted, has an empty size, or the ratio is not a positive finite number.
[[nodiscard]] QImage captureBoundary(const RenderObject& boundary, double pixelRatio);

// The pixels as bytes R, G, B, A row after row without padding: premultiplied as painted ("raw"),
// or divided by their alpha ("straight"). Empty for a null image.
[[nodiscard]] QByteArray rawRgbaBytes(const QImage& image);
[[nodiscard]] QByteArray straightRgbaBytes(const QImage& image);

} // namespace tk
