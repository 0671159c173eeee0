/*
 * Checks that probeImage recognises an image format and its sizes from the leading bytes of a
 * file. The inputs come partly from Qt's own encoders and partly from the small builders below,
 * which lay out headers by hand so that a test can choose exact sizes or damage a single byte.
 * Refused input is expected as an empty optional, so tests check has_value() before they look at
 * the format and sizes.
 */
#include "assets/image_probe.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <random>

namespace quorl {
namespace {

// Encodes a blank image with Qt's own writer for `format` ("png", "jpeg", "bmp", "ico").
QByteArray encodeImage(int width, int height, const char* format, int quality = -1)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the writer's own default in place.
    if (quality >= 0)
        writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

// The low byte goes first and bits above 16 are dropped: 300 is 0x012C and is written as 2C 01.
void appendLe16(QByteArray& bytes, unsigned value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// Holds values up to 16777215, which is written as FF FF FF.
void appendLe24(QByteArray& bytes, unsigned value)
{
    appendLe16(bytes, value & 0xFFFF);
    bytes.append(char((value >> 16) & 0xFF));
}

void appendLe32(QByteArray& bytes, std::uint32_t value)
{
    appendLe16(bytes, value & 0xFFFF);
    appendLe16(bytes, value >> 16);
}

// A complete 1-bit GIF89a: header, screen descriptor, two-colour table, one image block.
QByteArray gifFile(unsigned width, unsigned height)
{
    QByteArray bytes("GIF89a");
    appendLe16(bytes, width);
    appendLe16(bytes, height);
    // The length is passed because the literal contains zero bytes; without it the append would
    // stop at the first one.
    bytes.append("\x80\x00\x00", 3);
    bytes.append("\x00\x00\x00\xff\xff\xff", 6);
    bytes.append(',');
    appendLe16(bytes, 0);
    appendLe16(bytes, 0);
    appendLe16(bytes, width);
    appendLe16(bytes, height);
    bytes.append('\0');
    bytes.append("\x02\x02\x44\x01\x00;", 6);
    return bytes;
}

// Wraps a payload in a RIFF container with a single chunk. The chunk name must have four
// characters, blanks included, as in "VP8 ". The outer size counts "WEBP", the chunk header and
// the payload, which is 12 more than the payload alone. The payload therefore starts at byte 20 of
// the file, an offset the tests below rely on.
QByteArray riff(const char* chunk, const QByteArray& payload)
{
    QByteArray body("WEBP");
    body.append(chunk, 4);
    appendLe32(body, std::uint32_t(payload.size()));
    body.append(payload);
    QByteArray bytes("RIFF");
    appendLe32(bytes, std::uint32_t(body.size()));
    return bytes + body;
}

// The key frame header of a lossy WebP: frame tag, start code, 14-bit sizes with scale bits.
QByteArray webpLossy(unsigned width, unsigned height)
{
    QByteArray payload("\x30\x01\x00", 3);
    payload.append("\x9d\x01\x2a", 3);
    // The bits above the 14-bit size are set on purpose, so a probe that forgets to mask them
    // reports 1080 as 1080 + 16384 = 17464. Sides must stay below 16384 or they would run into
    // these bits.
    appendLe16(payload, width | 0x4000);
    appendLe16(payload, height | 0xC000);
    payload.append(QByteArray(8, '\0'));
    return riff("VP8 ", payload);
}

QByteArray webpLossless(unsigned width, unsigned height)
{
    QByteArray payload("\x2f", 1);
    // Both sides are stored minus one in 14 bits each, width lowest. For 512x16383 that is 511 |
    // 16382 << 14; the shift binds tighter than the or.
    appendLe32(payload, (width - 1) | (height - 1) << 14);
    payload.append(QByteArray(4, '\0'));
    return riff("VP8L", payload);
}

QByteArray webpExtended(unsigned width, unsigned height)
{
    QByteArray payload("\x10\x00\x00\x00", 4);
    // Sides are stored minus one, so 16777216 becomes 0xFFFFFF, the largest value that three bytes
    // hold.
    appendLe24(payload, width - 1);
    appendLe24(payload, height - 1);
    return riff("VP8X", payload);
}

// An icon directory whose entries store the given one-byte sides (0 means 256).
QByteArray icoDirectory(std::initializer_list<std::pair<int, int>> entries, int announced = -1)
{
    QByteArray bytes("\0\0\1\0", 4);
    // By default the header tells the true number of entries; a non-negative announced value
    // overrides it, so that a test can claim more entries than follow.
    appendLe16(bytes, unsigned(announced < 0 ? int(entries.size()) : announced));
    for (const auto& [width, height] : entries) {
        bytes.append(char(width));
        bytes.append(char(height));
        // Fills the entry up to its 16 bytes: two for the sides and 14 that stay zero.
        bytes.append(QByteArray(14, '\0'));
    }
    return bytes;
}

// Turns a refused probe into an empty list, so that a comparison fails normally instead of
// dereferencing an empty optional.
QList<QuorlImageSize> sizesOf(const std::optional<QuorlImageProbe>& probe)
{
    return probe ? probe->sizes : QList<QuorlImageSize>();
}

TEST(ImageProbe, FilesWrittenByRealEncoders)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* format;
        QuorlImageSize size;
    };
    const Case cases[] = {
        {"png 1x1", encodeImage(1, 1, "png"), "png", {1, 1}},
        {"png", encodeImage(390, 844, "png"), "png", {390, 844}},
        {"jpeg baseline", encodeImage(640, 360, "jpeg"), "jpeg", {640, 360}},
        {"bmp", encodeImage(33, 17, "bmp"), "bmp", {33, 17}},
        {"ico", encodeImage(48, 32, "ico"), "ico", {48, 32}},
        {"gif", gifFile(300, 200), "gif", {300, 200}},
    };
    for (const Case& c : cases) {
        const std::optional<QuorlImageProbe> probe = probeImage(c.bytes);
        // Stops the test here, since the checks below dereference the optional.
        ASSERT_TRUE(probe.has_value()) << c.name;
        EXPECT_EQ(probe->format, QString::fromLatin1(c.format)) << c.name;
        EXPECT_EQ(probe->sizes, QList<QuorlImageSize>{c.size}) << c.name;
    }
    // Decoding the hand-made GIF with Qt keeps the fixture honest: otherwise the builder and the
    // probe could share the same mistake and still agree.
    EXPECT_FALSE(QImage::fromData(gifFile(3, 2)).isNull()) << "the GIF fixture is a real GIF";
}

TEST(ImageProbe, TextFormsOfAOnePixelPng)
{
    const std::optional<QuorlImageProbe> probe = probeImage(encodeImage(1, 1, "png"));
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->sizesAttribute(), QStringLiteral("1x1"));
    EXPECT_EQ(probe->toString(), QStringLiteral("QuorlImageProbe(png, 1x1)"));
    EXPECT_EQ(probe->size(), (QuorlImageSize{1, 1}));
}

TEST(ImageProbe, WebpVariants)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QuorlImageSize size;
    };
    const Case cases[] = {
        {"lossy, scale bits masked", webpLossy(1080, 1920), {1080, 1920}},
        {"lossless", webpLossless(512, 16383), {512, 16383}},
        {"extended", webpExtended(4000, 3000), {4000, 3000}},
        {"extended, 24-bit sides", webpExtended(16777216, 1), {16777216, 1}},
    };
    for (const Case& c : cases) {
        const std::optional<QuorlImageProbe> probe = probeImage(c.bytes);
        ASSERT_TRUE(probe.has_value()) << c.name;
        EXPECT_EQ(probe->format, QStringLiteral("webp")) << c.name;
        EXPECT_EQ(probe->sizes, QList<QuorlImageSize>{c.size}) << c.name;
    }
    QByteArray badStartCode = webpLossy(10, 10);
    // Byte 23 is the first byte of the start code: 20 bytes of container and chunk header, then
    // the 3-byte frame tag.
    badStartCode[23] = 0;
    EXPECT_FALSE(probeImage(badStartCode).has_value());
    QByteArray badSignature = webpLossless(10, 10);
    // Byte 20 is the first payload byte, the 0x2f signature of the lossless form.
    badSignature[20] = 0;
    EXPECT_FALSE(probeImage(badSignature).has_value());
    // The container is well formed, but the chunk name is none of the three known ones.
    EXPECT_FALSE(probeImage(riff("VP8Z", QByteArray(20, '\0'))).has_value());
}

TEST(ImageProbe, IconsReportEverySizeInDirectoryOrder)
{
    // A stored side of 0 must be read as 256. The sizes are listed in the order of the directory,
    // and size() gives the first of them here.
    const std::optional<QuorlImageProbe> probe =
        probeImage(icoDirectory({{0, 0}, {16, 16}, {32, 48}}));
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->format, QStringLiteral("ico"));
    EXPECT_EQ(probe->size(), (QuorlImageSize{256, 256}));
    EXPECT_EQ(probe->sizesAttribute(), QStringLiteral("256x256 16x16 32x48"));

    EXPECT_FALSE(probeImage(icoDirectory({{16, 16}}, 3)).has_value())
        << "more entries announced than the bytes hold";
    // A directory without entries has no size to report and is refused.
    EXPECT_FALSE(probeImage(icoDirectory({}, 0)).has_value());
}

TEST(ImageProbe, JpegMarkersAreWalkedToTheFirstFrameHeader)
{
    const QByteArray progressive = encodeImage(120, 80, "jpeg");
    QByteArray asProgressive = progressive;
    // The position of the baseline frame marker serves twice: to change the marker in the copy,
    // and to cut the untouched bytes at the end of the test.
    const qsizetype frame = asProgressive.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    // Changing C0 to C2 marks the frame as progressive. Both kinds store their sizes in the same
    // layout, so the result must stay 120x80.
    asProgressive[frame + 1] = char(0xC2);
    EXPECT_EQ(sizesOf(probeImage(asProgressive)), QList<QuorlImageSize>{(QuorlImageSize{120, 80})});

    // Start of image, a restart marker, a comment, then the end of image: no frame header.
    const QByteArray noFrame("\xFF\xD8\xFF\xD0\xFF\xFE\x00\x04hi\xFF\xD9\x00\x00", 14);
    // A restart marker has no length field, so the walk must step over just its two bytes. The
    // comment's length of 4 covers the length field itself and "hi"; a wrong step at either place
    // would lose the marker that follows.
    EXPECT_FALSE(probeImage(noFrame).has_value());

    // A frame header cut off before its sizes is not read past the end.
    EXPECT_FALSE(probeImage(progressive.first(frame + 6)).has_value());
}

TEST(ImageProbe, BitmapsAndWirelessBitmaps)
{
    QByteArray topDown = encodeImage(20, 10, "bmp");
    // Height field at offset 22, written as -10 for a top-down bitmap.
    topDown.replace(22, 4, QByteArray("\xF6\xFF\xFF\xFF", 4));
    // The sign only tells the row order, so the height is reported as 10.
    EXPECT_EQ(sizesOf(probeImage(topDown)), QList<QuorlImageSize>{(QuorlImageSize{20, 10})});

    // The width field takes the four bytes from offset 18, just before the height.
    QByteArray zeroWidth = encodeImage(20, 10, "bmp");
    zeroWidth.replace(18, 4, QByteArray(4, '\0'));
    EXPECT_FALSE(probeImage(zeroWidth).has_value());

    // 200 wide is 0x81 0x48 in the 7-bit form.
    const std::optional<QuorlImageProbe> wbmp = probeImage(QByteArray("\0\0\x81\x48\x05", 5));
    // The high bit of a byte says that another one follows, and the low seven bits are joined:
    // 0x81 gives 1 and 0x48 gives 72, so the width is 1 * 128 + 72 = 200.
    ASSERT_TRUE(wbmp.has_value());
    EXPECT_EQ(wbmp->format, QStringLiteral("wbmp"));
    EXPECT_EQ(wbmp->sizes, QList<QuorlImageSize>{(QuorlImageSize{200, 5})});
    EXPECT_FALSE(probeImage(QByteArray("\0\0\x81\x81\x81\x81\x01\x05", 8)).has_value())
        << "a number longer than 4 bytes";
    // The height byte 0x81 announces a further byte that is not there.
    EXPECT_FALSE(probeImage(QByteArray("\0\0\x05\x81", 4)).has_value()) << "runs past the end";
    EXPECT_FALSE(probeImage(QByteArray("\0\0\x00\x05", 4)).has_value()) << "zero width";
}

TEST(ImageProbe, SvgSizesFromTheRootTag)
{
    struct Case {
        const char* name;
        const char* text;
        const char* sizes;
    };
    // A width that cannot be used, such as "100%", sends both sides to the viewBox, so the height
    // of 50 is dropped and the result is 24x24, not a mix. A number is read up to its unit, which
    // makes "12pt" 12, and halves round up, which makes 7.5 into 8. A viewBox with fewer than four
    // parts or a zero side counts as absent.
    const Case cases[] = {
        {"width and px height", "<svg width=\"100\" height=\"50px\">", "100x50"},
        {"per cent width uses the viewBox",
         "<svg width=\"100%\" height=\"50\" viewBox=\"0 0 24 24\">", "24x24"},
        {"viewBox only", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">",
         "24x24"},
        {"viewBox with commas rounds half up", "<svg viewBox=\"0,0,24.4,24.6\"></svg>", "24x25"},
        {"no size", "<svg xmlns=\"http://www.w3.org/2000/svg\"><path/></svg>", "any"},
        {"stroke-width is taken as the width",
         "<svg stroke-width=\"2\" width=\"100\" height=\"40\">", "2x40"},
        {"single quotes are not read", "<svg width='10' height='10' viewBox=\"0 0 8 6\">", "8x6"},
        {"pt is not converted", "<svg width=\"12pt\" height=\" 7.5 \">", "12x8"},
        {"three viewBox parts", "<svg viewBox=\"0 0 24\">", "any"},
        {"zero viewBox side", "<svg viewBox=\"0 0 0 24\">", "any"},
        {"declaration, comment and doctype first",
         "<?xml version=\"1.0\"?>\n<!-- logo -->\n<!DOCTYPE svg>\n<svg width=\"3\" height=\"4\">",
         "3x4"},
        {"tag without end", "<svg width=\"5\" height=\"6\"", "5x6"},
        {"name case matters", "<svg Width=\"5\" Height=\"6\" viewBox=\"0 0 1 2\">", "1x2"},
    };
    for (const Case& c : cases) {
        const std::optional<QuorlImageProbe> probe = probeImage(QByteArray(c.text));
        ASSERT_TRUE(probe.has_value()) << c.name;
        EXPECT_EQ(probe->format, QStringLiteral("svg")) << c.name;
        // An SVG without a usable size is still recognised; its attribute then reads "any".
        EXPECT_EQ(probe->sizesAttribute(), QString::fromLatin1(c.sizes)) << c.name;
    }
    EXPECT_FALSE(probeImage(QByteArray("<html><body><svg width=\"1\" height=\"1\">")).has_value())
        << "an HTML element before the tag";
    // The blanks alone would be harmless; it is their number that pushes the tag beyond the part
    // that is read.
    QByteArray late(3000, ' ');
    late.append("<svg width=\"1\" height=\"1\">");
    EXPECT_FALSE(probeImage(late).has_value()) << "only the first 2048 bytes are read";
}

TEST(ImageProbe, TruncatedAndRandomBytesAreNotImages)
{
    // Width and height end at byte 24, yet the probe asks for 26 bytes, which takes in the bit
    // depth and colour type too. The two checks pin that limit from both sides.
    const QByteArray png = encodeImage(4, 4, "png");
    EXPECT_FALSE(probeImage(png.first(25)).has_value()) << "a PNG head of 25 bytes is too short";
    EXPECT_TRUE(probeImage(png.first(26)).has_value());
    // Nine bytes end in the middle of the height: six of signature, two of width and one more.
    EXPECT_FALSE(probeImage(QByteArray("GIF89a\x01\x00\x01", 9)).has_value());
    EXPECT_FALSE(probeImage(QByteArray()).has_value());

    std::mt19937 random(20240601);
    for (int round = 0; round < 200; ++round) {
        QByteArray noise(int(random() % 64), '\0');
        for (char& byte : noise)
            byte = char(random() & 0xFF);
        // Avoid the few signatures that random bytes may start with by chance.
        if (noise.startsWith("\0\0") || noise.startsWith("BM") || noise.startsWith("\xFF\xD8"))
            continue;
        EXPECT_FALSE(probeImage(noise).has_value()) << noise.toHex().toStdString();
    }
}

} // namespace
} // namespace quorl
