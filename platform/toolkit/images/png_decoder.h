#pragma once

// The image codec's PNG reader: still PNGs decode through libpng directly, as browsers do,
// without the zlib stream's Adler-32 check and without failing on an ancillary chunk's CRC.
// Both are integrity checks a picture can do without; the chunk CRCs of the header, palette and
// pixel data are still checked, and a cut or corrupt file is still an error. Animated PNGs are
// left to QImageReader (see image_codec.cpp).
//
// Pixels come out in a format that gives the same premultiplied ARGB as Qt's PNG reader once the
// codec converts them: 8-bit grey, RGB and RGBA as libpng reads them (Grayscale8, RGB888,
// RGBA8888), palette, low-depth, grey-with-alpha and colour-keyed pictures as ARGB32
// (premultiplied when opaque), 16-bit grey as Grayscale16 and other 16-bit pictures as RGBX64
// or RGBA64.

#include "base/result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace tk {

// Whether the bytes start with the PNG signature and hold no animation control chunk before
// their pixel data.
[[nodiscard]] bool isStillPng(const QByteArray& bytes);

// The picture's size from its header chunk; an error when there is no well-formed header.
[[nodiscard]] quorl::Result<QSize> pngSize(const QByteArray& bytes);

// Decodes every pixel. allocationLimitBytes bounds the decoded picture; libpng's own limits
// bound the ancillary chunks. Errors have the kind "image.decode" and say what libpng found.
[[nodiscard]] quorl::Result<QImage> decodePng(const QByteArray& bytes, qint64 allocationLimitBytes);

} // namespace tk
