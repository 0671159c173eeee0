/*
 * Checks a picture's header first, so that an unreadable or huge one is refused before its pixels
 * are decoded, and one already within budget goes back byte for byte. The rest are decoded once,
 * scaled to the budget and encoded repeatedly, at lower quality and then at a smaller size, until
 * the bytes fit. Nothing is kept between calls.
 */
#include "agent_api/image_fit.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <cmath>

namespace quorl {

namespace {

FittedImage rejected(const QString& reason)
{
    return {{}, {}, ImageFitOutcome::rejected, reason};
}

QByteArray encoded(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// The smallest of the three ratios wins; the pixel ratio is a square root because the scale acts
// on both sides. With the default budget 4000x3000 gives 0.512, 0.683 and 0.375, so the result is
// 1501x1125. Rounding down keeps the product under the pixel limit, and a side never drops below
// 1.
QSize fittedSize(QSize size, const ImageBudget& budget)
{
    double scale = 1.0;
    scale = std::min(scale, double(budget.maxWidth) / size.width());
    scale = std::min(scale, double(budget.maxHeight) / size.height());
    const double pixels = double(size.width()) * size.height();
    if (pixels > double(budget.maxPixels))
        scale = std::min(scale, std::sqrt(double(budget.maxPixels) / pixels));
    if (scale >= 1.0)
        return size;
    return QSize(std::max(1, int(std::floor(size.width() * scale))),
                 std::max(1, int(std::floor(size.height() * scale))));
}

} // namespace

FittedImage fitImageForModel(const QByteArray& bytes, const QString& mime,
                             const ImageBudget& budget)
{
    const QString kind = mime.toLower();
    if (kind == u"image/svg+xml" || bytes.trimmed().startsWith("<svg") ||
        bytes.left(256).contains("<svg"))
        return rejected(QStringLiteral("SVG модель не примет — нужен PNG или JPEG"));
    QBuffer source;
    source.setData(bytes);
    QImageReader reader(&source);
    const QSize original = reader.size();
    // Refuse to decode a picture whose pixels alone would need more than a gigabyte.
    if (!original.isValid() || qint64(original.width()) * original.height() > (qint64(1) << 28))
        return rejected(QStringLiteral("это не картинка, которую модель сможет прочитать"));
    const bool fitsPixels = original.width() <= budget.maxWidth &&
                            original.height() <= budget.maxHeight &&
                            qint64(original.width()) * original.height() <= budget.maxPixels;
    if (fitsPixels && budget.passThroughMimes.contains(kind) && bytes.size() <= budget.maxBytes)
        return {bytes, kind, ImageFitOutcome::untouched, std::nullopt};
    QImage image = reader.read();
    if (image.isNull())
        return rejected(QStringLiteral("это не картинка, которую модель сможет прочитать"));

    QSize target = fittedSize(image.size(), budget);
    for (int step = 0; step <= budget.extraShrinkSteps; ++step) {
        const bool resized = target != original;
        // Each size is scaled from the decoded picture, not from the previous attempt, so that
        // blur does not add up over the steps.
        const QImage scaled =
            resized ? image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : image;
        if (kind == u"image/png") {
            QByteArray png = encoded(scaled, "PNG", -1);
            if (png.size() <= budget.maxBytes)
                return {png, u"image/png"_qs,
                        resized ? ImageFitOutcome::resized : ImageFitOutcome::recompressed,
                        std::nullopt};
        }
        // JPEG has no alpha channel, so transparency is dropped once here, before the quality
        // ladder.
        const QImage opaque =
            scaled.hasAlphaChannel() ? scaled.convertToFormat(QImage::Format_RGB32) : scaled;
        for (int quality : budget.jpegQualities) {
            QByteArray jpeg = encoded(opaque, "JPEG", quality);
            if (jpeg.size() <= budget.maxBytes)
                return {jpeg, u"image/jpeg"_qs,
                        resized ? ImageFitOutcome::resized : ImageFitOutcome::recompressed,
                        std::nullopt};
        }
        // The loop runs once more than the extra steps, since the first pass uses the fitted size.
        // With 3 extra steps 1501x1125 goes on to 1125x843, 843x632 and 632x474.
        target = QSize(std::max(1, target.width() * 3 / 4), std::max(1, target.height() * 3 / 4));
    }
    return rejected(QStringLiteral("картинка слишком большая даже после сжатия"));
}

} // namespace quorl
