// The fast PNG encoder: pictures of every band count decode to the same pixels, straight alpha
// included (or dropped for the RGB form), and pngcheck accepts the files.

#include "app_builders/png_encoding.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace png_encoding_test {

QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 7) % 256, (y * 3) % 256, (x ^ y) % 256, (x + y) % 256));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(FastPng, DecodesToTheSamePixelsAndPngcheckAcceptsIt)
{
    QTemporaryDir folder;
    for (const PngChannels channels : {PngChannels::rgba, PngChannels::rgb}) {
        const bool opaque = channels == PngChannels::rgb;
        const QImage::Format compared = opaque ? QImage::Format_RGB888 : QImage::Format_RGBA8888;
        // One row, fewer rows than a band, and enough for eight bands with rows left over.
        for (const QSize size :
             {QSize(1, 1), QSize(37, 63), QSize(301, 64 * 8 + 5), QSize(1920, 1080)}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 %3")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(opaque ? u"rgb"_qs : u"rgba"_qs)
                             .toStdString());
            const QImage image = pattern(size.width(), size.height());
            const std::optional<QByteArray> png = encodeFastPng(image, channels);
            ASSERT_TRUE(png);
            const QImage decoded = QImage::fromData(*png, "PNG");
            ASSERT_EQ(decoded.size(), size);
            EXPECT_EQ(decoded.hasAlphaChannel(), !opaque);
            EXPECT_EQ(decoded.convertToFormat(compared), image.convertToFormat(compared));
            const QString file = folder.path() + u"/p.png"_qs;
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(*png);
            out.close();
            QProcess check;
            check.start(u"pngcheck"_qs, {file});
            ASSERT_TRUE(check.waitForFinished(20000));
            EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
        }
    }
    EXPECT_FALSE(encodeFastPng(QImage()));
}

} // namespace png_encoding_test
} // namespace quorl::testing
