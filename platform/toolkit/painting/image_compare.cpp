/*
 * Compares two images pixel by pixel and builds a picture of where they differ. Both are first
 * brought to one pixel format, then each pixel is judged by its worst channel, which feeds the
 * counts, the maximum and the diff image in a single pass.
 */
#include "toolkit/painting/image_compare.h"

#include <algorithm>
#include <cstdlib>

namespace tk {

ImageDifference compareImages(const QImage& actualIn, const QImage& expectedIn,
                              int channelTolerance)
{
    ImageDifference out;
    // Returns with zero counts and a null diff image, so check sizeMismatch before reading
    // differingPixels.
    if (actualIn.size() != expectedIn.size()) {
        out.sizeMismatch = true;
        return out;
    }
    // With premultiplied channels, fully transparent pixels match whatever colour they held.
    const QImage actual = actualIn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage expected = expectedIn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Widened before multiplying, so a large image cannot overflow int.
    out.totalPixels = qint64(actual.width()) * actual.height();
    out.diffImage = QImage(actual.size(), QImage::Format_ARGB32);
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(out.diffImage.scanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int delta = std::max(
                {std::abs(qAlpha(a[x]) - qAlpha(e[x])), std::abs(qRed(a[x]) - qRed(e[x])),
                 std::abs(qGreen(a[x]) - qGreen(e[x])), std::abs(qBlue(a[x]) - qBlue(e[x]))});
            out.maxChannelDelta = std::max(out.maxChannelDelta, delta);
            // The tolerance is inclusive: at 3, a delta of 3 passes and 4 counts.
            if (delta > channelTolerance) {
                ++out.differingPixels;
                d[x] = qRgba(255, 0, 0, 255);
            } else {
                d[x] = qRgba(qRed(e[x]), qGreen(e[x]), qBlue(e[x]), qAlpha(e[x]) / 4);
            }
        }
    }
    return out;
}

} // namespace tk
