/*
 * Encodes an image as PNG bytes in memory. The pixels are brought to a packed byte format and cut
 * into bands of rows; worker threads deflate the bands independently, each writing to its own
 * Band. The calling thread waits for them, then joins the pieces in row order behind one zlib
 * header, combines their checksums into one trailer and wraps the result in a single IDAT chunk.
 */
#include "app_builders/png_encoding.h"

#include "async/worker_thread_start.h"

#include <QtConcurrent/QtConcurrentMap>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace quorl {

namespace {

// Rows per band: enough that a band's deflate start-up costs nothing beside its work.
constexpr int kMinBandRows = 64;
constexpr int kMaxBands = 8;

// PNG lengths and checksums and the zlib trailer have the highest byte first: 0x01020304 is
// written as 01 02 03 04 whatever the host's byte order.
void appendBigEndian(QByteArray& out, quint32 value)
{
    out.append(char(value >> 24));
    out.append(char(value >> 16));
    out.append(char(value >> 8));
    out.append(char(value));
}

void appendChunk(QByteArray& out, const char type[4], const QByteArray& data)
{
    appendBigEndian(out, quint32(data.size()));
    // The checksum covers the type and the data but not the length, so it starts behind the length
    // field.
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.constData() + start),
                            uInt(out.size() - start));
    appendBigEndian(out, quint32(crc));
}

struct Band {
    int firstRow = 0;
    int rows = 0;
    bool last = false;
    QByteArray deflated;
    // 1 is the Adler-32 of no data, the start value for a band's own checksum.
    uLong adler = 1;
    uLong length = 0;
    bool ok = false;
};

// One band's rows, each behind filter byte 0, as raw deflate: ended by a sync flush so that the
// next band's data follows on a byte boundary, or by the final block for the last band.
bool deflateBand(const QImage& pixels, int bytesPerPixel, Band& band)
{
    const int rowBytes = pixels.width() * bytesPerPixel;
    z_stream stream{};
    // Negative window bits ask for raw deflate without header or trailer; encodeFastPng writes one
    // of each for the joined stream.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    const uLong raw = uLong(band.rows) * uLong(rowBytes + 1);
    // The buffer does not grow in the loop, so it is sized for the whole band; the extra bytes
    // leave room for the marker of the sync flush.
    band.deflated.resize(qsizetype(deflateBound(&stream, raw) + 16));
    stream.next_out = reinterpret_cast<Bytef*>(band.deflated.data());
    stream.avail_out = uInt(band.deflated.size());
    QByteArray row(rowBytes + 1, Qt::Uninitialized);
    row[0] = 0;
    bool ok = true;
    for (int i = 0; i < band.rows && ok; ++i) {
        // Copied by scan line because QImage pads lines to four bytes: an RGB row 5 pixels wide
        // uses 15 bytes of 16, and the padding must not enter the stream.
        std::memcpy(row.data() + 1, pixels.constScanLine(band.firstRow + i), size_t(rowBytes));
        band.adler =
            adler32(band.adler, reinterpret_cast<const Bytef*>(row.constData()), uInt(row.size()));
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = uInt(row.size());
        const bool finalRow = i + 1 == band.rows;
        const int flush = finalRow ? (band.last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH;
        const int status = deflate(&stream, flush);
        // Z_BUF_ERROR means that no progress was possible, which is not fatal in itself; input
        // left unread is what fails the row.
        ok = status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR;
        ok = ok && stream.avail_in == 0;
    }
    band.deflated.resize(qsizetype(stream.total_out));
    band.length = raw;
    deflateEnd(&stream);
    return ok;
}

} // namespace

std::optional<QByteArray> encodeFastPng(const QImage& image, PngChannels channels)
{
    if (image.isNull())
        return std::nullopt;
    const bool opaque = channels == PngChannels::rgb;
    const QImage pixels =
        image.convertToFormat(opaque ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    const int bytesPerPixel = opaque ? 3 : 4;
    const int height = pixels.height();
    // 50 rows give 0, raised to 1 band; 1080 rows give 16, cut to 8 or to the thread count.
    // hardware_concurrency may answer 0, so it is raised to 1 to keep the upper bound from falling
    // below the lower.
    const int bandCount =
        std::clamp(height / kMinBandRows, 1,
                   std::min(kMaxBands, int(std::max(1u, std::thread::hardware_concurrency()))));
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
    for (int i = 0; i < bandCount; ++i) {
        // Neighbours share a rounded boundary, so no row is lost or doubled: 200 rows in 3 bands
        // start at 0, 66 and 133, with 66, 67 and 67 rows.
        bands[std::size_t(i)].firstRow = height * i / bandCount;
        bands[std::size_t(i)].rows = height * (i + 1) / bandCount - bands[std::size_t(i)].firstRow;
        bands[std::size_t(i)].last = i + 1 == bandCount;
    }
    {
        const WorkerThreadStart starting;
        QtConcurrent::blockingMap(bands, [&pixels, bytesPerPixel](Band& band) {
            band.ok = deflateBand(pixels, bytesPerPixel, band);
        });
    }
    QByteArray data;
    // The zlib header that the raw bands lack: deflate with a 32 KiB window, fastest level.
    data.append(char(0x78));
    data.append(char(0x01));
    uLong adler = 1;
    for (const Band& band : bands) {
        if (!band.ok)
            return std::nullopt;
        data.append(band.deflated);
        // Combining needs the uncompressed length of the band being added, filter bytes included,
        // and the bands in row order.
        adler = adler32_combine(adler, band.adler, z_off_t(band.length));
    }
    appendBigEndian(data, quint32(adler));

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, quint32(pixels.width()));
    appendBigEndian(header, quint32(height));
    header.append(char(8)); // bits per channel
    header.append(char(opaque ? 2 : 6)); // RGB or RGBA
    // Compression method, filter method and interlacing; the last 0 means the rows come in one
    // pass from top to bottom.
    header.append(char(0));
    header.append(char(0));
    header.append(char(0));
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", data);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace quorl
