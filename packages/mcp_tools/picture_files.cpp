/*
 * Turns a path an agent wrote into a decoded image in stages of rising cost: resolve it against
 * the root, check that it is a file, read its bytes, work out its pixel count, then decode. Each
 * stage returns early with an error that quotes the path as given.
 */
#include "mcp_tools/picture_files.h"

#include "assets/image_probe.h"
#include "fs/files.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace quorl {

namespace {

constexpr qint64 kHeadBytes = qint64(1) << 20;
// Bounds the encoded file at 512 MiB; the pixel limit bounds the decoded image separately.
constexpr qint64 kMaxPictureFileBytes = qint64(512) << 20;

Error failure(const char16_t* kind, QString message)
{
    return Error(QString::fromUtf16(kind), std::move(message));
}

} // namespace

Result<QImage> readProjectPicture(const QString& root, const QString& given)
{
    const Result<QString> path = resolveInside(root, given);
    if (!path)
        return tl::unexpected(
            failure(u"picture.outside", u"`"_qs + given + u"` lies outside the project"_qs));
    if (!QFileInfo(*path).isFile())
        return tl::unexpected(
            failure(u"picture.missing", u"cannot read `"_qs + given + u"` as an image"_qs));
    Result<QByteArray> bytes = readFileBytes(*path, kMaxPictureFileBytes);
    if (!bytes)
        return tl::unexpected(failure(u"picture.unreadable", u"cannot read `"_qs + given + u"` as an image"_qs));
    // The size first, from the head: a picture too big to hold is refused before decoding.
    qint64 pixels = 0;
    // A file shorter than the head is passed whole, because first() must not be asked for more
    // bytes than the view holds.
    if (const std::optional<QuorlImageProbe> probe = probeImage(QByteArrayView(*bytes).first(
            std::min<qint64>(bytes->size(), kHeadBytes)))) {
        if (const std::optional<QuorlImageSize> size = probe->size())
            pixels = size->width * size->height;
    } else {
        QBuffer buffer(&*bytes);
        buffer.open(QIODevice::ReadOnly);
        const QSize size = QImageReader(&buffer).size();
        // Widened before multiplying: 50000 x 50000 is 2.5 billion, past a 32-bit int.
        if (size.isValid())
            pixels = qint64(size.width()) * size.height();
    }
    // The limit itself is accepted: 8000 x 8000 is exactly 64,000,000 and goes on to the decoder.
    if (pixels > kMaxPicturePixels)
        return tl::unexpected(failure(
            u"picture.too_large", u"`"_qs + given + u"` holds "_qs + QString::number(pixels / 1000000) +
                                      u" megapixels; pictures above 64 megapixels are not read"_qs));
    QImage image;
    if (!image.loadFromData(*bytes) || image.isNull())
        return tl::unexpected(
            failure(u"picture.unreadable", u"cannot read `"_qs + given + u"` as an image"_qs));
    return image;
}

} // namespace quorl
