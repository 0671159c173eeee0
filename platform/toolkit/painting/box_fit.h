#pragma once

// How a box of one size is fitted into another: FittedBox scales its child by it, images and
// decoration images their pictures.

#include "toolkit/foundation/geometry.h"

namespace tk {

enum class BoxFit { fill, contain, cover, fitWidth, fitHeight, none, scaleDown };

// The part of the source to show (source) and the size it takes in the output (destination).
struct FittedSizes {
    Size source;
    Size destination;
};

[[nodiscard]] FittedSizes applyBoxFit(BoxFit fit, Size input, Size output);

} // namespace tk
