#include "toolkit/images/png_decoder.h"

#include <QtEndian>

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace tk {

namespace {

constexpr std::array<char, 8> kSignature = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
// A chunk's length and type before its data, and its CRC after.
constexpr qsizetype kChunkHeaderBytes = 8;
constexpr qsizetype kChunkCrcBytes = 4;
// The header chunk comes first and holds 13 bytes.
constexpr qsizetype kIhdrEnd = 8 + kChunkHeaderBytes + 13;
// The largest ancillary chunk libpng holds in memory (a colour profile or text, which this
// reader skips anyway); beyond it the chunk is an error rather than an allocation.
constexpr png_alloc_size_t kLargestChunkBytes = 8 * 1024 * 1024;
constexpr std::uint32_t kLargestSide = 0x7fffffff;

// Ancillary chunks whose contents never change the pixels this reader gives (no gamma,
// background or shift transform is asked for): libpng skips them unread.
constexpr char kSkippedChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0"
                                  "pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int kSkippedChunkCount = int(sizeof kSkippedChunks / 5);

quorl::Error pngError(const QString& message)
{
    return quorl::Error(QStringLiteral("image.decode"), message);
}

bool hasSignature(const QByteArray& bytes)
{
    return bytes.size() >= qsizetype(kSignature.size()) &&
           std::memcmp(bytes.constData(), kSignature.data(), kSignature.size()) == 0;
}

std::uint32_t bigEndianAt(const QByteArray& bytes, qsizetype offset)
{
    return qFromBigEndian<std::uint32_t>(bytes.constData() + offset);
}

// The bytes libpng reads, and the first error it reported.
struct PngSource {
    const png_byte* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    std::array<char, 160> message{};
};

void readFromSource(png_structp png, png_bytep out, std::size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset)
        png_error(png, "the file ends before its pixel data does");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

[[noreturn]] void reportError(png_structp png, png_const_charp message)
{
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    if (source->message[0] == '\0')
        qstrncpy(source->message.data(), message, source->message.size());
    png_longjmp(png, 1);
}

// Warnings are about chunks this reader does not use; the picture decodes regardless.
void ignoreWarning(png_structp, png_const_charp) {}

// How the decoded pixels are laid out in the QImage. The common 8-bit types keep libpng's own
// rows, which Qt converts faster than libpng's per-byte transforms rearrange them.
enum class Layout { grey8, rgb8, rgba8, opaque8, alpha8, grey16, opaque16, alpha16 };

QImage::Format formatOf(Layout layout)
{
    switch (layout) {
    case Layout::grey8:
        return QImage::Format_Grayscale8;
    case Layout::rgb8:
        return QImage::Format_RGB888;
    case Layout::rgba8:
        return QImage::Format_RGBA8888;
    case Layout::opaque8:
        return QImage::Format_ARGB32_Premultiplied; // alpha 255 throughout
    case Layout::alpha8:
        return QImage::Format_ARGB32;
    case Layout::grey16:
        return QImage::Format_Grayscale16;
    case Layout::opaque16:
        return QImage::Format_RGBX64;
    case Layout::alpha16:
        return QImage::Format_RGBA64;
    }
    return QImage::Format_Invalid;
}

int bytesPerPixel(Layout layout)
{
    switch (layout) {
    case Layout::grey8:
        return 1;
    case Layout::rgb8:
        return 3;
    case Layout::rgba8:
    case Layout::opaque8:
    case Layout::alpha8:
        return 4;
    case Layout::grey16:
        return 2;
    case Layout::opaque16:
    case Layout::alpha16:
        return 8;
    }
    return 0;
}

Layout layoutFor(int colourType, int bitDepth, bool transparentKey)
{
    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparentKey;
    if (bitDepth == 8 && !transparentKey) {
        if (colourType == PNG_COLOR_TYPE_GRAY)
            return Layout::grey8;
        if (colourType == PNG_COLOR_TYPE_RGB)
            return Layout::rgb8;
        if (colourType == PNG_COLOR_TYPE_RGB_ALPHA)
            return Layout::rgba8;
    }
    if (bitDepth == 16) {
        if (colourType == PNG_COLOR_TYPE_GRAY && !alpha)
            return Layout::grey16;
        return alpha ? Layout::alpha16 : Layout::opaque16;
    }
    return alpha ? Layout::alpha8 : Layout::opaque8;
}

// The steps below each catch libpng's errors, which arrive as a long jump back to their
// setjmp; they hold nothing that needs a destructor, so the jump skips none.

bool readInfo(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    return true;
}

// Asks libpng for the layout's pixels: palette and low bit depths expanded, a transparent
// colour key turned into alpha, grey widened to RGB (except for the grey layouts), channels in
// Qt's memory order.
bool setTransforms(png_structp png, png_infop info, Layout layout, int colourType)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    constexpr bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    png_set_expand(png);
    png_set_interlace_handling(png);
    const bool grey = layout == Layout::grey8 || layout == Layout::grey16;
    if (!grey && (colourType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    switch (layout) {
    case Layout::grey8:
    case Layout::rgb8:
    case Layout::rgba8:
        // libpng's rows as they are: Qt's byte-ordered formats.
        break;
    case Layout::opaque8:
    case Layout::alpha8:
        // 0xAARRGGBB words: B, G, R, A in memory on little-endian machines.
        if (littleEndian)
            png_set_bgr(png);
        else
            png_set_swap_alpha(png);
        if (layout == Layout::opaque8)
            png_set_filler(png, 0xff, littleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
        break;
    case Layout::grey16:
    case Layout::opaque16:
    case Layout::alpha16:
        // Qt keeps 16-bit channels R, G, B, A in that order, each in the machine's byte order.
        if (littleEndian)
            png_set_swap(png);
        if (layout == Layout::opaque16)
            png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
        break;
    }
    png_read_update_info(png, info);
    return true;
}

// Reads every row (every pass of an interlaced picture) and the chunks after the pixels, whose
// CRC and the end of the compressed stream are checked there.
bool readPixels(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

// Owns libpng's read structures.
class PngReader {
public:
    explicit PngReader(PngSource& source)
        : m_png(png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, reportError, ignoreWarning))
    {
        if (m_png)
            m_info = png_create_info_struct(m_png);
    }
    ~PngReader() { png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    png_structp png() const { return m_png; }
    png_infop info() const { return m_info; }

private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

void configure(png_structp png, PngSource& source)
{
    png_set_read_fn(png, &source, readFromSource);
    // Browsers skip both: the Adler-32 sum is a sixth of the decode, and a broken text or
    // profile chunk should not lose the picture. Critical chunks keep their CRC check.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_QUIET_USE);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER,
                                reinterpret_cast<png_const_bytep>(kSkippedChunks),
                                kSkippedChunkCount);
    png_set_chunk_malloc_max(png, kLargestChunkBytes);
}

QString libpngMessage(const PngSource& source)
{
    const QString message = QString::fromLatin1(source.message.data());
    return message.isEmpty() ? QStringLiteral("the PNG is malformed") : message;
}

} // namespace

bool isStillPng(const QByteArray& bytes)
{
    if (!hasSignature(bytes))
        return false;
    // Walk the chunk headers up to the pixel data; a cut file is the decoder's error to report.
    qsizetype offset = qsizetype(kSignature.size());
    while (offset + kChunkHeaderBytes <= bytes.size()) {
        const QByteArrayView type(bytes.constData() + offset + 4, 4);
        if (type == "IDAT")
            return true;
        if (type == "acTL")
            return false;
        const qint64 next =
            qint64(offset) + kChunkHeaderBytes + bigEndianAt(bytes, offset) + kChunkCrcBytes;
        if (next > bytes.size())
            break;
        offset = qsizetype(next);
    }
    return true;
}

quorl::Result<QSize> pngSize(const QByteArray& bytes)
{
    if (!hasSignature(bytes) || bytes.size() < kIhdrEnd ||
        QByteArrayView(bytes.constData() + 12, 4) != "IHDR" || bigEndianAt(bytes, 8) != 13) {
        return tl::unexpected(pngError(QStringLiteral("The PNG has no header chunk.")));
    }
    const std::uint32_t width = bigEndianAt(bytes, 16);
    const std::uint32_t height = bigEndianAt(bytes, 20);
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
        return tl::unexpected(
            pngError(QStringLiteral("The PNG's header gives no usable size (%1 x %2).")
                         .arg(width)
                         .arg(height)));
    }
    return QSize(int(width), int(height));
}

quorl::Result<QImage> decodePng(const QByteArray& bytes, qint64 allocationLimitBytes)
{
    PngSource source{.data = reinterpret_cast<const png_byte*>(bytes.constData()),
                     .size = std::size_t(bytes.size())};
    PngReader reader(source);
    png_structp png = reader.png();
    png_infop info = reader.info();
    if (!png || !info)
        return tl::unexpected(pngError(QStringLiteral("The PNG reader could not start.")));
    configure(png, source);
    if (!readInfo(png, info)) {
        return tl::unexpected(pngError(
            QStringLiteral("The image could not be decoded: %1").arg(libpngMessage(source))));
    }

    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    const int colourType = png_get_color_type(png, info);
    const bool transparentKey = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const Layout layout = layoutFor(colourType, png_get_bit_depth(png, info), transparentKey);
    const qint64 rowBytes = qint64(width) * bytesPerPixel(layout);
    if (rowBytes * height > allocationLimitBytes) {
        return tl::unexpected(pngError(
            QStringLiteral("The image would take %1 MiB to decode, more than the %2 MiB allowed.")
                .arg((rowBytes * height + (1 << 20) - 1) >> 20)
                .arg(allocationLimitBytes >> 20)));
    }
    if (!setTransforms(png, info, layout, colourType) ||
        qint64(png_get_rowbytes(png, info)) != rowBytes) {
        return tl::unexpected(pngError(
            QStringLiteral("The image could not be decoded: %1").arg(libpngMessage(source))));
    }

    QImage image(width, height, formatOf(layout));
    if (image.isNull()) {
        return tl::unexpected(
            pngError(QStringLiteral("There is not enough memory to decode the image.")));
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[std::size_t(y)] = image.scanLine(y);
    if (!readPixels(png, info, rows.data())) {
        return tl::unexpected(pngError(
            QStringLiteral("The image could not be decoded: %1").arg(libpngMessage(source))));
    }
    return image;
}

} // namespace tk
