/*
 * Turns encoded bytes into premultiplied frames under a work budget. ImageCodec::create() picks
 * one of three routes: an SVG is rendered at once, a still PNG wanted at full size is kept for
 * decodePng(), and the rest is read through a QImageReader. It also settles the decoded size and
 * checks the limits before any raster pixels are decoded. nextFrame() then delivers the frames,
 * reopening the reader whenever it has to start over, and finishedFrame() brings raster frames to
 * the promised size and pixel format. decodeImage() runs both steps for a single frame.
 */
#include "toolkit/images/image_codec.h"

#include "toolkit/images/png_decoder.h"
#include "toolkit/images/svg_renderer.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace tk {

namespace {

// Frames that ask for no delay (or next to none) show this long, so an animation cannot spin
// the engine.
constexpr std::int64_t kShortestFrameMs = 20;
// A delay of 0 or less becomes this value, while a delay of 5 ms is only raised to 20.
constexpr std::int64_t kDefaultFrameMs = 100;

quorl::Error decodeError(const QString& message)
{
    return quorl::Error(QStringLiteral("image.decode"), message);
}

// Each side is widened before the product, because 65536 x 65536 is 4294967296 and would overflow
// a 32-bit int.
qint64 pixelsOf(QSize size)
{
    return qint64(size.width()) * qint64(size.height());
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// The lower bound keeps very thin pictures from losing a side: 1000 x 3 at a factor of 0.1 gives
// 0.3, which rounds to 0 and comes back as 1.
int roundedSide(double value, int intrinsic)
{
    const long rounded = std::lround(value); // half away from zero
    return int(std::min<long>(std::max<long>(rounded, 1), intrinsic));
}

// The larger of the asked scale factors; none when nothing usable is asked.
std::optional<double> scaleFor(QSize intrinsic, const TargetSize& target)
{
    // Both factors divide by an intrinsic side, so callers must turn away sizes without area
    // first. A requested side of zero or less counts as open.
    std::optional<double> sx;
    std::optional<double> sy;
    if (target.width && *target.width > 0)
        sx = double(*target.width) / intrinsic.width();
    if (target.height && *target.height > 0)
        sy = double(*target.height) / intrinsic.height();
    // The larger factor covers both requests: 400 x 200 asked for 100 x 100 gives 0.25 and 0.5,
    // and 0.5 leads to 200 x 100.
    if (sx && sy)
        return std::max(*sx, *sy);
    return sx ? sx : sy;
}

// Qt's allocation limit is one process-wide number that decoders on any thread read; it is
// written only when a decode asks for another value.
void applyAllocationLimit(int mebibytes)
{
    static std::mutex mutex;
    // The lock joins the comparison and the write, so two codecs opening on different threads
    // cannot interleave between them.
    const std::lock_guard lock(mutex);
    if (QImageReader::allocationLimit() != mebibytes)
        QImageReader::setAllocationLimit(mebibytes);
}

} // namespace

QSize decodeSizeFor(QSize intrinsic, const TargetSize& target)
{
    if (intrinsic.width() <= 0 || intrinsic.height() <= 0)
        return intrinsic;
    const std::optional<double> scale = scaleFor(intrinsic, target);
    // A factor of 1 or more would enlarge the picture: 400 x 200 asked for a width of 800 gives 2
    // and stays 400 x 200.
    if (!scale || *scale >= 1)
        return intrinsic;
    return QSize(roundedSide(intrinsic.width() * *scale, intrinsic.width()),
                 roundedSide(intrinsic.height() * *scale, intrinsic.height()));
}

QSize vectorSizeFor(QSize intrinsic, const TargetSize& target)
{
    if (intrinsic.width() <= 0 || intrinsic.height() <= 0)
        return intrinsic;
    const std::optional<double> scale = scaleFor(intrinsic, target);
    // Unlike decodeSizeFor(), nothing caps the factor: 24 x 24 asked for a width of 48 renders at
    // 48 x 48. The caller therefore has to check the result against its pixel limit.
    if (!scale)
        return intrinsic;
    return QSize(std::max(1L, std::lround(intrinsic.width() * *scale)),
                 std::max(1L, std::lround(intrinsic.height() * *scale)));
}

bool looksLikeSvg(const QByteArray& bytes)
{
    // Skip a byte-order mark and white space, then look for the XML prologue or the root.
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    while (!view.isEmpty() && (view.front() == ' ' || view.front() == '\t' ||
                               view.front() == '\n' || view.front() == '\r'))
        view = view.sliced(1);
    if (view.startsWith("<svg"))
        return true;
    // These openings fit any XML document, so an svg element must also show up within the first
    // 4096 bytes. The search is bounded to keep the test cheap on large input.
    if (view.startsWith("<?xml") || view.startsWith("<!DOCTYPE") || view.startsWith("<!--"))
        return view.first(std::min<qsizetype>(view.size(), 4096)).contains("<svg");
    return false;
}

ImageCodec::~ImageCodec() = default;

quorl::Result<std::unique_ptr<ImageCodec>> ImageCodec::create(QByteArray bytes,
                                                              const DecodeOptions& options)
{
    const DecodeLimits& limits = options.limits;
    if (bytes.isEmpty())
        return tl::unexpected(decodeError(QStringLiteral("The image is empty.")));
    if (bytes.size() > limits.maxEncodedBytes) {
        return tl::unexpected(decodeError(QStringLiteral("The image file is too large (%1 bytes; "
                                                         "at most %2 are read).")
                                              .arg(bytes.size())
                                              .arg(limits.maxEncodedBytes)));
    }
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<ImageCodec> codec(new ImageCodec);
    // The codec keeps the bytes for its whole life, since m_buffer points at m_bytes and later
    // frames or restarts read them again.
    codec->m_bytes = std::move(bytes);
    codec->m_limits = limits;

    if (looksLikeSvg(codec->m_bytes)) {
        auto info = inspectSvg(codec->m_bytes);
        if (!info)
            return tl::unexpected(info.error());
        codec->m_format = ImageFormat::svg;
        codec->m_intrinsicSize = info->intrinsicSize;
        codec->m_decodedSize = vectorSizeFor(info->intrinsicSize, options.target);
        // Checked before renderSvg(), because the target may have scaled the document up far
        // beyond its intrinsic size.
        if (pixelsOf(codec->m_decodedSize) > limits.maxDecodedPixels) {
            return tl::unexpected(decodeError(
                QStringLiteral("The SVG would render at %1 pixels, more than the %2 allowed.")
                    .arg(sizeText(codec->m_decodedSize))
                    .arg(limits.maxDecodedPixels)));
        }
        auto image = renderSvg(codec->m_bytes, codec->m_decodedSize, options.svgCurrentColor);
        if (!image)
            return tl::unexpected(image.error());
        // The rendering is kept, so nextFrame() can hand out the same picture on each call without
        // drawing it again.
        codec->m_svgImage = std::move(*image);
        return codec;
    }

    QSize intrinsic;
    if (isStillPng(codec->m_bytes)) {
        auto size = pngSize(codec->m_bytes);
        if (!size)
            return tl::unexpected(size.error());
        intrinsic = *size;
        // A smaller decode stays with Qt's reader, which scales row by row as it reads and so
        // never holds the whole picture (and gives the pixels it always gave).
        codec->m_stillPng = decodeSizeFor(intrinsic, options.target) == intrinsic;
    }
    // A still PNG that is to be scaled down also comes this way, and its size is then taken from
    // the reader.
    if (!codec->m_stillPng) {
        if (auto opened = codec->openReader(); !opened)
            return tl::unexpected(opened.error());
        intrinsic = codec->m_reader->size();
        if (!intrinsic.isValid() || intrinsic.isEmpty()) {
            return tl::unexpected(decodeError(QStringLiteral("The image has no readable size (%1).")
                                                  .arg(codec->m_reader->errorString())));
        }
    }
    // Only the header has been read so far. With the default limit of 67108864 pixels, 8192 x 8192
    // just passes and 10000 x 10000 is refused.
    if (pixelsOf(intrinsic) > limits.maxSourcePixels) {
        return tl::unexpected(
            decodeError(QStringLiteral("The image is %1 pixels, more than the %2 pixels allowed.")
                            .arg(sizeText(intrinsic))
                            .arg(limits.maxSourcePixels)));
    }
    codec->m_intrinsicSize = intrinsic;
    codec->m_decodedSize = decodeSizeFor(intrinsic, options.target);
    // The source limit alone is not enough: 8000 x 8000 passes it by default, but its 64000000
    // pixels exceed the 33554432 allowed for a decoded frame. Asked for a width of 4000, it
    // decodes at 16000000 and passes.
    if (pixelsOf(codec->m_decodedSize) > limits.maxDecodedPixels) {
        return tl::unexpected(decodeError(
            QStringLiteral("The image would decode at %1 pixels, more than the %2 allowed.")
                .arg(sizeText(codec->m_decodedSize))
                .arg(limits.maxDecodedPixels)));
    }
    // No reader exists on this route; the member defaults already describe one frame without
    // animation.
    if (codec->m_stillPng)
        return codec;
    QImageReader& reader = *codec->m_reader;
    // A count other than 1 marks an animation, even when the format cannot tell how many frames
    // there are; a negative count is then reported as 0.
    codec->m_animated = reader.supportsAnimation() && reader.imageCount() != 1;
    codec->m_frameCount = codec->m_animated ? std::max(0, reader.imageCount()) : 1;
    codec->m_repetitionCount = codec->m_animated ? reader.loopCount() : 0;
    return codec;
}

quorl::Result<void> ImageCodec::openReader()
{
    applyAllocationLimit(m_limits.allocationLimitMiB);
    // The old reader holds a plain pointer to the old buffer, so it has to go before the buffer is
    // replaced.
    m_reader.reset();
    m_buffer = std::make_unique<QBuffer>(&m_bytes);
    m_buffer->open(QIODevice::ReadOnly);
    m_reader = std::make_unique<QImageReader>(m_buffer.get());
    m_reader->setDecideFormatFromContent(true);
    // Applies the orientation tag while reading, so a frame may arrive with its sides swapped;
    // finishedFrame() allows for that.
    m_reader->setAutoTransform(true);
    const QByteArray format = m_reader->format().toLower();
    if (format.isEmpty() || !m_reader->canRead()) {
        return tl::unexpected(
            decodeError(QStringLiteral("The data is not an image in a supported format (%1).")
                            .arg(m_reader->errorString())));
    }
    // Vector documents take the librsvg path above; Qt's SVG plug-in is never used.
    if (format == "svg" || format == "svgz") {
        return tl::unexpected(
            decodeError(QStringLiteral("The data is not an image in a supported format.")));
    }
    // A fresh reader knows nothing of the earlier scaling, so a restart sets it again. When
    // create() opens the reader, m_decodedSize is still invalid and this is skipped.
    if (m_decodedSize.isValid() && m_decodedSize != m_intrinsicSize)
        m_reader->setScaledSize(m_decodedSize);
    return {};
}

quorl::Result<ImageFrame> ImageCodec::nextFrame()
{
    if (m_format == ImageFormat::svg)
        return ImageFrame{m_svgImage, {}};
    if (m_stillPng) {
        // As for Qt's readers, no allocation limit when none is set.
        const qint64 allocationLimit = m_limits.allocationLimitMiB > 0
                                           ? qint64(m_limits.allocationLimitMiB) * 1024 * 1024
                                           : std::numeric_limits<qint64>::max();
        // Each call decodes from the start of m_bytes, so this route needs no reopening.
        auto image = decodePng(m_bytes, allocationLimit);
        if (!image)
            return tl::unexpected(image.error());
        ++m_framesRead;
        return ImageFrame{finishedFrame(std::move(*image)), {}};
    }
    if (m_framesRead > 0 && m_animated && !m_reader->canRead()) {
        // The end of the animation: start again from the first frame.
        if (auto reopened = openReader(); !reopened)
            return tl::unexpected(reopened.error());
    } else if (m_framesRead > 0 && !m_animated) {
        // A still image has been used up by the earlier read, so a repeated call needs a fresh
        // reader to give the same frame again.
        if (auto reopened = openReader(); !reopened)
            return tl::unexpected(reopened.error());
    }
    // create() opened the reader before the decoded size was known, so the scaling is set here,
    // ahead of the first read.
    if (m_framesRead == 0 && m_decodedSize != m_intrinsicSize)
        m_reader->setScaledSize(m_decodedSize);

    QImage image;
    if (!m_reader->read(&image) || image.isNull()) {
        return tl::unexpected(decodeError(
            QStringLiteral("The image could not be decoded: %1").arg(m_reader->errorString())));
    }
    ++m_framesRead;
    image = finishedFrame(std::move(image));

    quorl::Duration duration{};
    if (m_animated) {
        // Asked only after read(), when the reader's position belongs to the frame just delivered.
        const int delay = m_reader->nextImageDelay();
        const std::int64_t ms =
            delay <= 0 ? kDefaultFrameMs : std::max<std::int64_t>(delay, kShortestFrameMs);
        duration = quorl::Duration::fromMilliseconds(ms);
    }
    return ImageFrame{std::move(image), duration};
}

QImage ImageCodec::finishedFrame(QImage image) const
{
    // A decoder that cannot scale gives the full size; an orientation tag turns the picture.
    QSize wanted = m_decodedSize;
    // If the picture lies the other way round than planned, the wanted size is turned too: a plan
    // of 200 x 150 accepts a frame of 150 x 200 as it is, rather than squeezing it.
    if (image.size() != wanted &&
        (image.width() > image.height()) != (wanted.width() > wanted.height()))
        wanted.transpose();
    // The aspect ratio is already in the wanted size, up to rounding, so the frame is fitted to it
    // exactly.
    if (image.size() != wanted)
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

quorl::Result<QImage> decodeImage(QByteArray bytes, const DecodeOptions& options)
{
    // The codec lives only for this call, so an animation yields just its first frame and its
    // duration is dropped.
    auto codec = ImageCodec::create(std::move(bytes), options);
    if (!codec)
        return tl::unexpected(codec.error());
    auto frame = (*codec)->nextFrame();
    if (!frame)
        return tl::unexpected(frame.error());
    return std::move(frame->image);
}

} // namespace tk
