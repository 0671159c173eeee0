/*
 * Checks the PNG decoding behind decodeImage, mostly by comparing it pixel by pixel with Qt's own
 * reader. Sample pictures come from Qt's writer and, for the formats that one does not write, from
 * libpng directly. Further helpers walk the chunks of an encoded file to cut it, damage a checksum
 * or insert a chunk, and the cases then expect either a particular error or an unchanged picture.
 * The pixel pattern, the colour key and the expected clear pixels rest on the same rules in
 * several places and must be changed together.
 */
#include "toolkit/images/image_codec.h"
#include "toolkit/images/png_decoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <vector>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace png_decoder_test {

// A picture with every channel value changing across it and alpha from clear to opaque.
QImage sample(QImage::Format format, QSize size = {37, 23})
{
    // Alpha runs from 0 in the first column to 255 in the last, so partly transparent pixels are
    // covered as well. The division by width - 1 means the width must be at least 2.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = (x * 255) / (size.width() - 1);
            image.setPixel(x, y,
                           qRgba((x * 7 + y * 3) % 256, (y * 11) % 256, (x * y + 40) % 256, alpha));
        }
    }
    // Threshold dithering takes the closest palette colour for each pixel and does not spread the
    // error over its neighbours.
    if (format == QImage::Format_Indexed8)
        return image.convertToFormat(format, Qt::ThresholdDither);
    return image.convertToFormat(format);
}

QByteArray qtPng(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return png;
}

// What libpng's writer is asked for: the colour types and depths Qt's writer never writes.
struct PngSpec {
    // One of libpng's PNG_COLOR_TYPE values. It decides how many samples a pixel has (see
    // channelsOf) and whether a palette is written.
    int colourType;
    // Bits per sample, not per pixel: RGB at 16 takes 48 bits for each pixel.
    int bitDepth;
    bool interlaced = false;
    bool transparentKey = false; // a tRNS chunk: the colour key, or palette alpha
};

// The write callback libpng calls with each piece of output. The io pointer is the QByteArray that
// libpngPng registered with png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, std::size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// Grey and palette pictures fall to the default: one sample per pixel, being the grey value or the
// palette index.
int channelsOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// The samples of one row, packed at the bit depth; every fifth pixel is the colour key.
std::vector<png_byte> rowOf(const PngSpec& spec, int width, int y)
{
    const int channels = channelsOf(spec.colourType);
    const int maximum = (1 << spec.bitDepth) - 1;
    // Rounded up to whole bytes: 37 grey pixels at 2 bits are 74 bits, so 10 bytes. They start at
    // zero, which the packing below needs because it ors the samples in.
    std::vector<png_byte> row(std::size_t((width * channels * spec.bitDepth + 7) / 8));
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < channels; ++c) {
            // A fixed formula instead of random numbers, so each run writes the same file and a
            // reported difference can be reproduced.
            int value = (x * 7919 + y * 104729 + c * 31337 + x * y * 13) % (maximum + 1);
            // Pixels on these diagonals get samples 1, 2 and 3 by channel, the colour that
            // writeWithLibpng names as the key. The mask keeps the value within the bit depth.
            if ((x + y) % 5 == 0)
                value = (c + 1) & maximum;
            const int bit = (x * channels + c) * spec.bitDepth;
            // PNG stores 16-bit samples with the high byte first, so the order is written out
            // rather than left to the machine.
            if (spec.bitDepth == 16) {
                row[std::size_t(bit / 8)] = png_byte(value >> 8);
                row[std::size_t(bit / 8 + 1)] = png_byte(value);
            } else {
                // The leftmost pixel sits in the highest bits of a byte. At 2 bits, the second
                // pixel starts at bit 2 and is shifted by 8 - 2 - 2 = 4. At 8 bits the shift is 0.
                const int shift = 8 - spec.bitDepth - bit % 8;
                row[std::size_t(bit / 8)] |= png_byte(value << shift);
            }
        }
    }
    return row;
}

// The png structures belong to the caller, libpngPng, which frees them whether this returns true
// or false.
bool writeWithLibpng(png_structp png, png_infop info, const PngSpec& spec, QSize size)
{
    // libpng reports an error by jumping back to this point, where setjmp then returns a value
    // other than zero and the function gives false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), spec.bitDepth,
                 spec.colourType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    if (spec.colourType == PNG_COLOR_TYPE_PALETTE) {
        // Fills every index the depth can hold, so no sample from rowOf points outside the
        // palette. At depth 2 that is 4 colours, and the alpha table then has 4 / 2 + 1 = 3
        // entries with the values 0, 53 and 106.
        for (int i = 0; i < 1 << spec.bitDepth; ++i) {
            palette.push_back(png_color{png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 5)});
            paletteAlpha.push_back(png_byte(i * 53));
        }
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        // Fewer alpha entries than colours: the rest are opaque.
        if (spec.transparentKey)
            png_set_tRNS(png, info, paletteAlpha.data(), int(paletteAlpha.size()) / 2 + 1, nullptr);
    } else if (spec.transparentKey) {
        // Holds the grey key and the RGB key together, as libpng reads the fields that suit the
        // colour type. The values must stay the ones rowOf gives to every fifth pixel.
        png_color_16 key{};
        key.gray = 1;
        key.red = 1;
        key.green = 2;
        key.blue = 3;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // Gives 7 passes for an interlaced picture and 1 otherwise. Each pass must be handed all the
    // full rows, from which libpng picks the pixels it needs, so the rows are built again each
    // time.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < size.height(); ++y) {
            std::vector<png_byte> row = rowOf(spec, size.width(), y);
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    return true;
}

// The result is checked only after the png structures are destroyed, so a failed write frees them
// too.
QByteArray libpngPng(const PngSpec& spec, QSize size = {37, 23})
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, nullptr);
    const bool written = writeWithLibpng(png, info, spec, size);
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(written);
    return out;
}

// What Qt's own PNG reader makes of the bytes, premultiplied as the codec gives every frame.
QImage qtDecode(const QByteArray& png, QSize scaled = {})
{
    // QBuffer takes a pointer to a byte array it could change, so the constant argument is copied
    // first.
    QByteArray bytes = png;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // A default QSize is not valid, so without the argument the picture is read at its full size.
    // The scaled size has to be set before read().
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The first pixel that differs, or nothing.
std::optional<QString> firstDifference(const QImage& ours, const QImage& theirs)
{
    // Returning here also keeps the loops below from reading outside the second image when the
    // sizes differ.
    if (ours.size() != theirs.size() || ours.format() != theirs.format())
        return QStringLiteral("size or format differs");
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            if (ours.pixel(x, y) != theirs.pixel(x, y)) {
                return QStringLiteral("(%1, %2): %3 against Qt's %4")
                    .arg(x)
                    .arg(y)
                    .arg(ours.pixel(x, y), 8, 16)
                    .arg(theirs.pixel(x, y), 8, 16);
            }
        }
    }
    return std::nullopt;
}

struct Sample {
    const char* name;
    QByteArray png;
};

// Gives one picture for each combination of colour type, depth, interlacing and transparency that
// Qt's reader can serve as the reference for. RGB at 16 bits with a key is left out, because that
// reader gets it wrong; it has a case of its own below.
std::vector<Sample> everyColourType()
{
    std::vector<Sample> samples = {
        {"Qt: Mono", qtPng(sample(QImage::Format_Mono))},
        {"Qt: Indexed8 with alpha", qtPng(sample(QImage::Format_Indexed8))},
        {"Qt: Grayscale8", qtPng(sample(QImage::Format_Grayscale8))},
        {"Qt: Grayscale16", qtPng(sample(QImage::Format_Grayscale16))},
        {"Qt: RGB32", qtPng(sample(QImage::Format_RGB32))},
        {"Qt: ARGB32", qtPng(sample(QImage::Format_ARGB32))},
        {"Qt: RGBX64", qtPng(sample(QImage::Format_RGBX64))},
        {"Qt: RGBA64", qtPng(sample(QImage::Format_RGBA64))},
    };
    const struct {
        const char* name;
        PngSpec spec;
    } written[] = {
        {"grey 1", {PNG_COLOR_TYPE_GRAY, 1}},
        {"grey 2", {PNG_COLOR_TYPE_GRAY, 2}},
        {"grey 4 with a key", {PNG_COLOR_TYPE_GRAY, 4, false, true}},
        {"grey 8 with a key", {PNG_COLOR_TYPE_GRAY, 8, false, true}},
        {"grey 16 with a key", {PNG_COLOR_TYPE_GRAY, 16, false, true}},
        {"grey and alpha 8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}},
        {"grey and alpha 16", {PNG_COLOR_TYPE_GRAY_ALPHA, 16}},
        {"RGB 8 with a key", {PNG_COLOR_TYPE_RGB, 8, false, true}},
        {"palette 2 with alpha", {PNG_COLOR_TYPE_PALETTE, 2, false, true}},
        {"palette 4", {PNG_COLOR_TYPE_PALETTE, 4}},
        {"palette 8 with alpha", {PNG_COLOR_TYPE_PALETTE, 8, false, true}},
        {"interlaced grey 2", {PNG_COLOR_TYPE_GRAY, 2, true}},
        {"interlaced palette 8 with alpha", {PNG_COLOR_TYPE_PALETTE, 8, true, true}},
        {"interlaced RGB 8", {PNG_COLOR_TYPE_RGB, 8, true}},
        {"interlaced RGBA 8", {PNG_COLOR_TYPE_RGB_ALPHA, 8, true}},
        {"interlaced RGBA 16", {PNG_COLOR_TYPE_RGB_ALPHA, 16, true}},
    };
    for (const auto& w : written)
        samples.push_back({w.name, libpngPng(w.spec)});
    return samples;
}

TEST(PngDecoder, EveryColourTypeDecodesToQtsPixels)
{
    for (const Sample& s : everyColourType()) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(isStillPng(s.png));
        auto ours = decodeImage(s.png, {});
        ASSERT_TRUE(ours) << ours.error().message.toStdString();
        EXPECT_EQ(ours->format(), QImage::Format_ARGB32_Premultiplied);
        const std::optional<QString> difference = firstDifference(*ours, qtDecode(s.png));
        EXPECT_FALSE(difference) << difference->toStdString();
    }
}

// Qt's reader (6.4) takes the rows of a 16-bit RGB picture with a colour key for RGBA rows and
// gives noise; the key's pixels are clear and the rest are the picture's.
TEST(PngDecoder, The16BitRgbColourKeyIsTransparent)
{
    // Both files take their samples from rowOf and differ only in the key, so the one without it
    // gives the reference for the pixels that stay opaque.
    const QImage picture = qtDecode(libpngPng({PNG_COLOR_TYPE_RGB, 16}));
    auto keyed = decodeImage(libpngPng({PNG_COLOR_TYPE_RGB, 16, false, true}), {});
    ASSERT_TRUE(keyed) << keyed.error().message.toStdString();
    QImage expected = picture;
    for (int y = 0; y < expected.height(); ++y) {
        // The same diagonals that rowOf fills with the key colour. They must come out as 0, clear
        // black, because colour is multiplied by alpha in this format.
        for (int x = 0; x < expected.width(); ++x) {
            if ((x + y) % 5 == 0)
                expected.setPixel(x, y, 0);
        }
    }
    const std::optional<QString> difference = firstDifference(*keyed, expected);
    EXPECT_FALSE(difference) << difference->toStdString();
}

// A smaller decode is Qt's, which scales as it reads: the same pixels as before, and never the
// whole picture in memory.
TEST(PngDecoder, ScaledDecodesMatchQtsScaledRead)
{
    for (const Sample& s : everyColourType()) {
        SCOPED_TRACE(s.name);
        auto ours = decodeImage(s.png, DecodeOptions{.target = {12, std::nullopt}});
        ASSERT_TRUE(ours) << ours.error().message.toStdString();
        // Only the width is asked for, and the height follows from the proportions: 23 * 12 / 37
        // is about 7.46, which gives 7. Qt's reader is then asked for exactly that size.
        ASSERT_EQ(ours->size(), QSize(12, 7));
        const std::optional<QString> difference =
            firstDifference(*ours, qtDecode(s.png, QSize(12, 7)));
        EXPECT_FALSE(difference) << difference->toStdString();
    }
}

// The offset of the first chunk of the type, or -1.
qsizetype chunkAt(const QByteArray& png, QByteArrayView type)
{
    // Skips the 8-byte PNG signature. The offset stays on a chunk's length field from here on, and
    // that is also what the function returns.
    qsizetype offset = 8;
    while (offset + 8 <= png.size()) {
        if (QByteArrayView(png.constData() + offset + 4, 4) == type)
            return offset;
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, and the length
        // counts the data alone. The header chunk has 13 bytes of data, so the next one starts at
        // 8 + 12 + 13 = 33.
        offset += 12 + qsizetype(qFromBigEndian<quint32>(png.constData() + offset));
    }
    return -1;
}

// The bytes with one byte of the chunk's CRC changed.
QByteArray withBadCrc(QByteArray png, QByteArrayView type)
{
    const qsizetype chunk = chunkAt(png, type);
    EXPECT_GE(chunk, 0);
    // The CRC follows the length, the type and the data. The length field is left alone, so the
    // chunks behind this one can still be found.
    const qsizetype crc = chunk + 8 + qsizetype(qFromBigEndian<quint32>(png.constData() + chunk));
    png[crc] = char(png[crc] ^ 0x5a);
    return png;
}

// The bytes with a chunk inserted at the offset.
QByteArray withChunkAt(const QByteArray& png, qsizetype offset, QByteArrayView type,
                       const QByteArray& data)
{
    // The offset must lie on a chunk boundary, or the rest of the file no longer parses. The
    // length is that of the data alone, while the CRC covers the type and the data but not the
    // length, hence the 4 bytes skipped in the sum.
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += type.toByteArray() + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4),
                                        uInt(chunk.size() - 4))),
                          crc.data());
    return png.first(offset) + chunk + crc + png.sliced(offset);
}

// After the header chunk, which ends at byte 33.
QByteArray withChunkAfterHeader(const QByteArray& png, QByteArrayView type, const QByteArray& data)
{
    return withChunkAt(png, 33, type, data);
}

// Each damaged file must give an error of kind image.decode whose message names the cause, not a
// partly filled picture. At 300 x 200 there is enough pixel data for the cut 200 bytes into that
// chunk to fall inside it.
TEST(PngDecoder, CorruptOrCutFilesAreClearErrors)
{
    const QByteArray png = qtPng(sample(QImage::Format_ARGB32, {300, 200}));
    const qsizetype idat = chunkAt(png, "IDAT");
    const struct {
        const char* name;
        QByteArray bytes;
        const char* messagePart;
    } cases[] = {
        {"cut in the header", png.first(20), "no header"},
        {"cut before the pixels", png.first(idat + 4), "could not be decoded"},
        {"cut in the pixels", png.first(idat + 200), "could not be decoded"},
        {"cut before the end chunk", png.first(png.size() - 12), "could not be decoded"},
        {"a bad CRC in the pixel data", withBadCrc(png, "IDAT"), "CRC"},
        {"a bad CRC in the header", withBadCrc(png, "IHDR"), "CRC"},
        {"a zero width",
         [&] {
             QByteArray bytes = png;
             // The width is at offset 16, after the signature and the header chunk's length and
             // type. The CRC is not made right again, yet the expected message names the size, so
             // the dimensions must be looked at before a checksum error is reported.
             qToBigEndian<quint32>(0, bytes.data() + 16);
             return bytes;
         }(),
         "0 x 200"},
    };
    for (const auto& c : cases) {
        auto image = decodeImage(c.bytes, {});
        ASSERT_FALSE(image) << c.name;
        EXPECT_EQ(image.error().kind, QStringLiteral("image.decode")) << c.name;
        EXPECT_TRUE(image.error().message.contains(QLatin1StringView(c.messagePart)))
            << c.name << ": " << image.error().message.toStdString();
    }
}

// Qt's reader loses the first picture and the second one's alpha.
TEST(PngDecoder, ChecksumsBrowsersSkipDoNotLoseThePicture)
{
    // A palette picture: its alpha is in an ancillary chunk.
    const QByteArray png = qtPng(sample(QImage::Format_Indexed8));
    const QImage expected = qtDecode(png);
    // The zlib stream's Adler-32 sum is the last four bytes of the (only) pixel chunk; the
    // chunk's own CRC is made right again, so only the sum is wrong.
    QByteArray badAdler = png;
    const qsizetype idat = chunkAt(png, "IDAT");
    const quint32 length = qFromBigEndian<quint32>(png.constData() + idat);
    // The data starts 8 bytes into the chunk, so this is its last byte and the last of the
    // Adler-32 sum.
    badAdler[idat + 8 + qsizetype(length) - 1] ^= 0x33;
    qToBigEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(badAdler.constData() + idat + 4),
                      uInt(length + 4))),
        badAdler.data() + idat + 8 + length);
    const QByteArray badAlpha = withBadCrc(png, "tRNS");
    // The length of 13 is given because the text holds a zero byte between keyword and comment,
    // where a plain C string would end.
    const QByteArray badText =
        withBadCrc(withChunkAfterHeader(png, "tEXt", QByteArray("Comment\0hello", 13)), "tEXt");
    // In all three files the picture must come out exactly as from the undamaged one. For the
    // palette's alpha chunk that means its values are still applied in spite of the bad CRC.
    for (const auto& [name, bytes] : {std::pair{"a wrong Adler-32 sum", badAdler},
                                      std::pair{"the palette alpha's bad CRC", badAlpha},
                                      std::pair{"a text chunk's bad CRC", badText}}) {
        auto image = decodeImage(bytes, {});
        ASSERT_TRUE(image) << name << ": " << image.error().message.toStdString();
        EXPECT_FALSE(firstDifference(*image, expected)) << name;
    }
}

TEST(PngDecoder, LimitsHoldBeforeAnyPixelIsDecoded)
{
    // At 16 bits per channel with alpha, a pixel takes 8 bytes: 1024 * 600 * 8 = 4915200, or about
    // 4.7 MiB. The message rounds this up to 5, and a limit of 5 MiB must let the picture through,
    // as the end of the case checks.
    const QByteArray png = libpngPng({PNG_COLOR_TYPE_RGB, 16}, {1024, 600});
    DecodeLimits smallAllocation;
    smallAllocation.allocationLimitMiB = 4; // the 16-bit picture takes 4.7 MiB
    DecodeLimits fewSourcePixels;
    fewSourcePixels.maxSourcePixels = 1024 * 599;
    // One row short of what the picture needs. The byte limit below is likewise one byte short, so
    // both limits are tested right at their edge.
    DecodeLimits fewBytes;
    fewBytes.maxEncodedBytes = png.size() - 1;
    const struct {
        const char* name;
        DecodeLimits limits;
        const char* messagePart;
    } cases[] = {
        {"allocation", smallAllocation, "5 MiB to decode, more than the 4 MiB"},
        {"source pixels", fewSourcePixels, "1024 x 600"},
        {"encoded bytes", fewBytes, "too large"},
    };
    for (const auto& c : cases) {
        auto image = decodeImage(png, DecodeOptions{.limits = c.limits});
        ASSERT_FALSE(image) << c.name;
        EXPECT_TRUE(image.error().message.contains(QLatin1StringView(c.messagePart)))
            << c.name << ": " << image.error().message.toStdString();
    }
    DecodeLimits enough;
    enough.allocationLimitMiB = 5;
    EXPECT_TRUE(decodeImage(png, DecodeOptions{.limits = enough}));
}

// The control chunk counts only ahead of the pixel data; the same chunk placed before IEND leaves
// the file a still picture. The animated file must still decode, and to the same pixels as the
// file without the chunk.
TEST(PngDecoder, AnAnimatedPngIsLeftToQtsReader)
{
    const QByteArray png = qtPng(sample(QImage::Format_RGB32));
    // An animation control chunk (one frame, played once) before the pixel data.
    const QByteArray animated =
        withChunkAfterHeader(png, "acTL", QByteArray("\0\0\0\1\0\0\0\1", 8));
    EXPECT_FALSE(isStillPng(animated));
    EXPECT_TRUE(isStillPng(png));
    // Chunks after the pixel data do not count.
    EXPECT_TRUE(isStillPng(withChunkAt(png, chunkAt(png, "IEND"), "acTL", {})));
    auto image = decodeImage(animated, {});
    ASSERT_TRUE(image) << image.error().message.toStdString();
    EXPECT_FALSE(firstDifference(*image, qtDecode(png)));
}

} // namespace png_decoder_test
} // namespace tk
