#pragma once

// SVG documents rendered by librsvg into images.
//
// An SVG here is data, never a document with a location: it is parsed from memory without a
// base file or address, so librsvg resolves no reference to anything outside the bytes (no
// linked images, no included files, no external style sheets; scripts are never run). Only
// data: URLs inside the document itself load.
//
// Thread-safe: each call owns its own librsvg handle.

#include "base/result.h"

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>

#include <optional>

namespace tk {

struct SvgDocumentInfo {
    // The document's own size in pixels: its width and height, else its view box, else 300 x 150.
    QSize intrinsicSize;
};

// Parses the document; errors have the kind "image.decode".
[[nodiscard]] quorl::Result<SvgDocumentInfo> inspectSvg(const QByteArray& bytes);

// Renders the document scaled into an image of exactly `size` (ARGB32 premultiplied), keeping
// its aspect ratio inside that box, with `currentColor` as given (black when absent).
[[nodiscard]] quorl::Result<QImage> renderSvg(const QByteArray& bytes, QSize size,
                                              std::optional<QRgb> currentColor = std::nullopt);

} // namespace tk
