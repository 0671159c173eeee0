#pragma once

// The repaint boundary around the routed content of the mounted application ("AppMainBuilder"),
// which the editor pictures (the debug control server's application capture, the preview guest).
//
// Per engine; engine thread only.

#include "toolkit/foundation/keys.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace quorl {

// The global key (labelled "appCaptureBoundary") of the mounted application's boundary; with
// none mounted, one that no view carries.
[[nodiscard]] const tk::KeyPtr& appCaptureBoundaryKey();

// A PNG of the boundary at the pixel ratio; none when no application is mounted, its boundary is
// not a repaint boundary or encoding gives no bytes.
[[nodiscard]] std::optional<QByteArray> captureAppBoundary(double pixelRatio = 2.0);

// The image encoded as PNG; none for a null image or when encoding fails.
[[nodiscard]] std::optional<QByteArray> encodePng(const QImage& image);

} // namespace quorl
