#pragma once

// Comparison of rendered images with a tolerance. Golden images built on it are
// toolkit/testing/image_golden.h.

#include <QImage>
#include <QString>

namespace tk {

struct ImageDifference {
    // Pixels with a channel off by more than the per-channel tolerance.
    qint64 differingPixels = 0;
    qint64 totalPixels = 0;
    // The largest difference of any channel of any pixel (0..255).
    int maxChannelDelta = 0;
    bool sizeMismatch = false;
    // Red where pixels differ, a faint copy of the expected image elsewhere.
    QImage diffImage;
};

[[nodiscard]] ImageDifference compareImages(const QImage& actual, const QImage& expected,
                                            int channelTolerance = 3);

} // namespace tk
