#pragma once

// The intrinsic pixel size of a project image, read from the head of its file through the
// compile's asset hooks, so the web builders can reserve an image's box before it loads.

#include "assets/image_probe.h"

#include <QString>

#include <optional>

namespace quorl {

// The first probed size of a project image; none for no source, a source that is not a project
// asset, no head reader, or a head the probe does not recognise. The compile's probe notice is
// told the path before the head is read.
[[nodiscard]] std::optional<QuorlImageSize> webImageSize(const std::optional<QString>& source);

} // namespace quorl
