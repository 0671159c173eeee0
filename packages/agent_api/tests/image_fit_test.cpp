/*
 * Checks how pictures are fitted into a model's limits, using images drawn and encoded in memory.
 * One test runs a table of formats and sizes through the fitting and measures the results against
 * the default budget; the other feeds it input that must be refused with a reason.
 */
#include "agent_api/image_fit.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace quorl {
namespace {

// The tiles start every 16 pixels from 0 and are clipped at the edges, so they cover the whole
// image. That matters because a new QImage has undefined pixels. A quality of -1 leaves the choice
// to Qt.
QByteArray encodedPicture(int width, int height, const char* format, int quality = -1)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Noise-like detail, so that the encoded size is not trivially small.
    QPainter painter(&image);
    for (int y = 0; y < height; y += 16)
        for (int x = 0; x < width; x += 16)
            painter.fillRect(x, y, 16, 16,
                             QColor::fromRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x + y) % 256));
    // Painting has to end before the image is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// The reader opens the buffer itself and reports the size without the whole picture being decoded
// here.
QSize sizeOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return QImageReader(&buffer).size();
}

TEST(ImageFit, PicturesAreFittedIntoTheBudget)
{
    const ImageBudget budget;
    struct Case {
        const char* name;
        QByteArray bytes;
        QString mime;
        ImageFitOutcome outcome;
        const char* mimeOut;
    };
    // A resized picture keeps its format, while a BMP becomes JPEG even at 200 by 100, where
    // nothing needs shrinking.
    const Case cases[] = {
        {"small png passes", encodedPicture(64, 48, "PNG"), u"image/png"_qs,
         ImageFitOutcome::untouched, "image/png"},
        {"big jpeg is resized", encodedPicture(4000, 3000, "JPEG", 95), u"image/jpeg"_qs,
         ImageFitOutcome::resized, "image/jpeg"},
        {"tall png is resized", encodedPicture(300, 5000, "PNG"), u"image/png"_qs,
         ImageFitOutcome::resized, "image/png"},
        {"bmp is recompressed", encodedPicture(200, 100, "BMP"), u"image/bmp"_qs,
         ImageFitOutcome::recompressed, "image/jpeg"},
    };
    for (const Case& c : cases) {
        const FittedImage fitted = fitImageForModel(c.bytes, c.mime, budget);
        EXPECT_EQ(fitted.outcome, c.outcome) << c.name;
        EXPECT_EQ(fitted.mime, QString::fromLatin1(c.mimeOut)) << c.name;
        const QSize size = sizeOf(fitted.bytes);
        EXPECT_LE(size.width(), budget.maxWidth) << c.name;
        EXPECT_LE(size.height(), budget.maxHeight) << c.name;
        // Widened before multiplying, so that the product is not computed as an int.
        EXPECT_LE(qint64(size.width()) * size.height(), budget.maxPixels) << c.name;
        EXPECT_LE(fitted.bytes.size(), budget.maxBytes) << c.name;
    }
    const FittedImage big =
        fitImageForModel(encodedPicture(4000, 3000, "JPEG", 95), u"image/jpeg"_qs, budget);
    // 4000 by 3000 is 4:3; the tolerance leaves room for rounding to whole pixels.
    EXPECT_NEAR(double(sizeOf(big.bytes).width()) / sizeOf(big.bytes).height(), 4.0 / 3.0, 0.01)
        << "the proportions stay";
}

TEST(ImageFit, SvgAndBytesThatAreNoPictureAreRejected)
{
    const FittedImage svg =
        fitImageForModel(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)",
                         u"image/svg+xml"_qs, ImageBudget());
    EXPECT_EQ(svg.outcome, ImageFitOutcome::rejected);
    EXPECT_EQ(svg.reason, u"SVG модель не примет — нужен PNG или JPEG"_qs);
    // Labelled as PNG, so the stated type alone does not get bytes accepted.
    const FittedImage junk = fitImageForModel("not a picture", u"image/png"_qs, ImageBudget());
    EXPECT_EQ(junk.outcome, ImageFitOutcome::rejected);
    EXPECT_EQ(junk.reason, u"это не картинка, которую модель сможет прочитать"_qs);
}

} // namespace
} // namespace quorl
