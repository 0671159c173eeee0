#pragma once

// Warms the engine's image cache with one provider: resolves it and completes once its image is
// decoded (true) or it failed (false), so that a view built afterwards with an equal provider
// paints the image in its first frame instead of an empty box.
//
// Engine thread only.

#include "async/task.h"
#include "toolkit/images/image_provider.h"

namespace tk {

[[nodiscard]] quorl::Task<bool> precacheImage(ImageProviderPtr provider);

} // namespace tk
