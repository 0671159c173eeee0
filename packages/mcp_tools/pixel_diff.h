#pragma once

// pixelmatch: the published perceptual pixel comparison. Colours are compared in YIQ space after
// blending each with its alpha over white; a pixel differs when that distance exceeds
// 35215 x threshold², and a differing pixel that lies on an anti-aliased edge in either picture
// (a 3 x 3 neighbourhood of one brighter and one darker neighbour, each with many equal siblings)
// is not counted. The output shows changed pixels red (255, 49, 49), anti-aliased ones yellow
// (255, 255, 0) and the rest as a faded grey of the reference.
//
// Pure; thread-safe.

#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>

namespace quorl {

struct PixelDiff {
    int width = 0;
    int height = 0;
    qint64 changed = 0;
    // RGBA, width x height, every alpha 255.
    QByteArray output;
};

// Both buffers must hold width x height RGBA pixels, else the error "both buffers must hold
// <w>×<h> RGBA pixels (<bytes> bytes)".
[[nodiscard]] Result<PixelDiff> pixelmatch(QByteArrayView a, QByteArrayView b, int width,
                                           int height, double threshold = 0.1);

} // namespace quorl
