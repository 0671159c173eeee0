#include "toolkit/painting/image_compare.h"

#include "base/env_switch.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace tk {

ImageDifference compareImages(const QImage& actualIn, const QImage& expectedIn,
                              int channelTolerance)
{
    ImageDifference out;
    if (actualIn.size() != expectedIn.size()) {
        out.sizeMismatch = true;
        return out;
    }
    const QImage actual = actualIn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage expected = expectedIn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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

GoldenResult matchesGolden(const QImage& actual, const QString& goldenDir, const QString& name,
                           const GoldenTolerance& tolerance)
{
    const QString path = QDir(goldenDir).filePath(name + u".png");
    if (quorl::envSwitch("QUORL_UPDATE_GOLDENS")) {
        QDir().mkpath(goldenDir);
        if (!actual.save(path, "PNG"))
            return {false, u"could not write the golden " + path};
        return {true, {}};
    }
    QImage expected;
    if (!expected.load(path))
        return {false,
                u"no golden at " + path + u" (run with QUORL_UPDATE_GOLDENS=1 to create it)"};
    const ImageDifference diff = compareImages(actual, expected, tolerance.channelTolerance);
    const auto writeReview = [&] {
        actual.save(name + u".actual.png", "PNG");
        if (!diff.diffImage.isNull())
            diff.diffImage.save(name + u".diff.png", "PNG");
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
