/*
 * Compares a rendered image with a stored PNG, or rewrites that PNG while goldens are being
 * updated. The size is checked first, then the share of differing pixels and the largest channel
 * difference, and a failure on one of these leaves review images in the working directory. A
 * golden that cannot be loaded fails as well, without review images.
 */
#include "toolkit/testing/golden/image_golden.h"

#include "fs/files.h"
#include "testing/support/golden_file.h"
#include "toolkit/painting/image_compare.h"

#include <QBuffer>
#include <QDir>

namespace tk {

namespace {

// Writes the image as a PNG through the atomic file write; whether it worked.
bool savePng(const QImage& image, const QString& path)
{
    // Encoding into memory first means that an image Qt cannot encode leaves the golden on disk as
    // it was.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    return quorl::writeFileAtomically(path, bytes).has_value();
}

} // namespace

GoldenResult matchesGolden(const QImage& actual, const QString& goldenDir, const QString& name,
                           const GoldenTolerance& tolerance)
{
    const QString path = QDir(goldenDir).filePath(name + u".png");
    if (quorl::testing::updatingGoldens()) {
        if (!savePng(actual, path))
            return {false, u"could not write the golden " + path};
        return {true, {}};
    }
    QImage expected;
    if (!expected.load(path))
        return {false, u"no golden at " + path + u" (run with " +
                           QLatin1StringView(quorl::testing::kUpdateGoldenSwitch) +
                           u"=1 to create it)"};
    const ImageDifference diff = compareImages(actual, expected, tolerance.channelTolerance);
    const auto writeReview = [&] {
        savePng(actual, name + u".actual.png");
        if (!diff.diffImage.isNull())
            savePng(diff.diffImage, name + u".diff.png");
    };
    if (diff.sizeMismatch) {
        writeReview();
        return {false, QStringLiteral("%1: size %2x%3, golden %4x%5")
                           .arg(name)
                           .arg(actual.width())
                           .arg(actual.height())
                           .arg(expected.width())
                           .arg(expected.height())};
    }
    // An image without pixels gives 0 instead of dividing by zero. With the default tolerance, 480
    // differing pixels out of 800 x 600 = 480000 give exactly 0.001 and still pass, while 481
    // fail. One pixel with a channel off by 65 fails whatever the ratio is.
    const double ratio = diff.totalPixels ? double(diff.differingPixels) / diff.totalPixels : 0;
    if (ratio > tolerance.maxDifferingRatio || diff.maxChannelDelta > tolerance.maxChannelDelta) {
        writeReview();
        return {false, QStringLiteral("%1: %2 of %3 pixels differ, largest channel difference %4")
                           .arg(name)
                           .arg(diff.differingPixels)
                           .arg(diff.totalPixels)
                           .arg(diff.maxChannelDelta)};
    }
    return {true, {}};
}

} // namespace tk
