/*
 * Checks image decoding against fixture files and small inline byte strings: pixel values, target
 * sizes, limits and error texts, animation order and SVG detection. Whole pictures are compared
 * with reference.json, which holds the width, height and hex RGBA bytes for each fixture name. The
 * tests share only the two file-reading helpers and the pixel comparison, so they can run in any
 * order. Most use decodeImage for a single picture; the animation test creates an ImageCodec and
 * pulls frames from it, because the position in the loop lives in the codec.
 */
#include "toolkit/images/image_codec.h"
#include "toolkit/images/image_provider.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace codec_test {

// Uses EXPECT because gtest's ASSERT macros need a function returning void. An unopened file
// therefore marks the test failed and still returns empty bytes.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(TK_IMAGE_FIXTURES "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QJsonObject reference()
{
    return QJsonDocument::fromJson(fixture(QStringLiteral("reference.json"))).object();
}

// The largest channel difference between our decode (unpremultiplied) and PIL's RGBA bytes.
int largestDifference(const QImage& decoded, const QByteArray& rgba)
{
    // Undoes the premultiplication and puts the channels in R, G, B, A byte order, so that bytes
    // can be compared one to one.
    const QImage straight = decoded.convertToFormat(QImage::Format_RGBA8888);
    int worst = 0;
    for (int y = 0; y < straight.height(); ++y) {
        const uchar* line = straight.constScanLine(y);
        for (int i = 0; i < straight.width() * 4; ++i) {
            // The reference rows are packed without padding, while constScanLine takes care of
            // QImage's. In a picture 16 wide, the green of pixel (1, 2) is byte 2 * 64 + 5 = 133.
            // The sizes must already match, or the index would point at the wrong pixel or past
            // the end.
            const int expected = uchar(rgba[(y * straight.width() * 4) + i]);
            worst = std::max(worst, std::abs(int(line[i]) - expected));
        }
    }
    return worst;
}

TEST(ImageCodec, DecodesEveryFormatLikePil)
{
    const QJsonObject expected = reference();
    for (const char* name : {"gradient.png", "gradient.jpg", "gradient.webp", "gradient.bmp"}) {
        SCOPED_TRACE(name);
        // The fixture's file name is also its key in the reference object.
        const QJsonObject entry = expected.value(QLatin1StringView(name)).toObject();
        auto image = decodeImage(fixture(QLatin1StringView(name)), {});
        ASSERT_TRUE(image) << image.error().message.toStdString();
        EXPECT_EQ(image->format(), QImage::Format_ARGB32_Premultiplied);
        // Stops here on a mismatch, since largestDifference indexes the reference bytes by the
        // decoded size.
        ASSERT_EQ(image->size(),
                  QSize(entry.value(u"width").toInt(), entry.value(u"height").toInt()));
        // Premultiplying half-transparent pixels and back costs up to two steps of rounding.
        EXPECT_LE(largestDifference(
                      *image, QByteArray::fromHex(entry.value(u"rgba").toString().toLatin1())),
                  3);
    }
}

TEST(ImageCodec, TheSixtySevenByteTransparentPngIsOneClearPixel)
{
    const QByteArray png = *transparentPixelPng();
    ASSERT_EQ(png.size(), 67);
    auto image = decodeImage(png, {});
    ASSERT_TRUE(image) << image.error().message.toStdString();
    EXPECT_EQ(image->size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0);
}

TEST(ImageCodec, DecodeSizeKeepsTheAspectAndNeverUpscales)
{
    struct Case {
        const char* name;
        QSize intrinsic;
        TargetSize target;
        QSize expected;
    };
    // With both sides asked, 100 / 400 = 0.25 and 100 / 200 = 0.5; the larger scale gives 200 x
    // 100, which covers the box instead of fitting inside it. For 1000 x 1 at width 10 the scale
    // is 0.01, so the height would round to 0 and is held at 1.
    const Case cases[] = {
        {"width only", {400, 200}, {100, std::nullopt}, {100, 50}},
        {"both: the larger scale wins", {400, 200}, {100, 100}, {200, 100}},
        {"larger than the image", {400, 200}, {800, std::nullopt}, {400, 200}},
        {"height only", {400, 200}, {std::nullopt, 20}, {40, 20}},
        {"nothing asked", {400, 200}, {}, {400, 200}},
        {"rounds half away from zero", {3, 3}, {1, std::nullopt}, {1, 1}},
        {"never below one pixel", {1000, 1}, {10, std::nullopt}, {10, 1}},
        {"zero asked counts as not asked", {400, 200}, {0, std::nullopt}, {400, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeSizeFor(c.intrinsic, c.target), c.expected) << c.name;
}

TEST(ImageCodec, DecodesAtTheTargetSize)
{
    for (const char* name : {"gradient.png", "gradient.jpg", "gradient.webp"}) {
        auto image = decodeImage(fixture(QLatin1StringView(name)),
                                 DecodeOptions{.target = {8, std::nullopt}});
        ASSERT_TRUE(image) << name << ": " << image.error().message.toStdString();
        // The fixtures are 16 x 12, so a width of 8 halves them and the height follows as 6.
        EXPECT_EQ(image->size(), QSize(8, 6)) << name;
    }
}

TEST(ImageCodec, BadInputGivesAClearErrorWithoutAllocating)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        DecodeLimits limits;
        const char* messagePart;
    };
    DecodeLimits tinyFile;
    tinyFile.maxEncodedBytes = 100;
    // The gradient has 16 * 12 = 192 pixels, so a budget of 100 refuses it although its file is
    // small.
    DecodeLimits fewPixels;
    fewPixels.maxSourcePixels = 100;
    // Rows with empty braces run under the default limits, so 9000 x 9000, or 81 million pixels,
    // must already be refused there. The size in the expected message shows that the dimensions
    // were known when the image was turned down.
    const Case cases[] = {
        {"empty", QByteArray(), {}, "empty"},
        {"not an image", QByteArray("hello, this is text"), {}, "not an image"},
        {"truncated png", fixture(QStringLiteral("truncated.png")), {}, "could not be decoded"},
        {"100,000 x 100,000 header",
         fixture(QStringLiteral("huge_header.png")),
         {},
         "100000 x 100000"},
        {"decompression bomb", fixture(QStringLiteral("bomb_9000.png")), {}, "9000 x 9000"},
        {"file over the byte budget", fixture(QStringLiteral("gradient.jpg")), tinyFile,
         "too large"},
        {"image over the pixel budget", fixture(QStringLiteral("gradient.png")), fewPixels,
         "16 x 12"},
        {"malformed svg", QByteArray("<svg xmlns='http://www.w3.org/2000/svg'><rect"), {}, "SVG"},
    };
    for (const Case& c : cases) {
        auto image = decodeImage(c.bytes, DecodeOptions{.limits = c.limits});
        // Has to end the test on a success, because error() may only be read from a failed result.
        ASSERT_FALSE(image) << c.name;
        EXPECT_EQ(image.error().kind, QStringLiteral("image.decode")) << c.name;
        EXPECT_TRUE(image.error().message.contains(QLatin1StringView(c.messagePart)))
            << c.name << ": " << image.error().message.toStdString();
    }
}

// A cut JPEG counts as a success, unlike the cut PNG in the table of bad input. The margin of 16
// grey levels keeps small compression noise from passing as the gradient.
TEST(ImageCodec, TruncatedJpegNeverCrashesAndKeepsItsSize)
{
    // Half of the compressed pixels: the decoder shows what arrived, at the picture's size, and
    // fills the rest.
    auto image = decodeImage(fixture(QStringLiteral("truncated.jpg")), {});
    ASSERT_TRUE(image) << image.error().message.toStdString();
    EXPECT_EQ(image->size(), QSize(16, 12));
    // What arrived is the picture's left part: the top row still gets lighter towards the
    // right, as the whole picture does.
    EXPECT_GT(qGray(image->pixel(12, 0)), qGray(image->pixel(0, 0)) + 16);
}

TEST(ImageCodec, AnimatedFramesComeInOrderAndLoop)
{
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (const char* name : {"three_frames.gif", "three_frames.webp"}) {
        SCOPED_TRACE(name);
        auto codec = ImageCodec::create(fixture(QLatin1StringView(name)), {});
        ASSERT_TRUE(codec) << codec.error().message.toStdString();
        EXPECT_TRUE((*codec)->isAnimated());
        EXPECT_EQ((*codec)->frameCount(), 3);
        // Seven frames from a loop of three give the colour indexes 0, 1, 2, 0, 1, 2, 0, so the
        // wrap to the start is crossed twice.
        for (int i = 0; i < 7; ++i) {
            auto frame = (*codec)->nextFrame();
            ASSERT_TRUE(frame) << i << ": " << frame.error().message.toStdString();
            EXPECT_EQ(frame->image.pixel(1, 1), colours[i % 3]) << "frame " << i;
            EXPECT_EQ(frame->duration.inMilliseconds(), 100);
        }
    }
}

// Leading spaces and an XML declaration are both accepted before the root, but a declaration alone
// is not enough: the same prologue followed by an html root is rejected.
TEST(ImageCodec, SvgIsRecognisedByContent)
{
    EXPECT_TRUE(looksLikeSvg("  <svg xmlns='http://www.w3.org/2000/svg'/>"));
    EXPECT_TRUE(looksLikeSvg("<?xml version='1.0'?>\n<svg/>"));
    EXPECT_FALSE(looksLikeSvg("<?xml version='1.0'?>\n<html/>"));
    EXPECT_FALSE(looksLikeSvg(fixture(QStringLiteral("gradient.png"))));
}

} // namespace codec_test
} // namespace tk
