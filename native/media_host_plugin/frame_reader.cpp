/*
 * Decodes single pictures of a video at given times and joins them into thumbnail strips.
 * FrameReader::open prepares the decoder and its buffers; each read then seeks back to a key
 * frame, decodes forward until a frame is due, and scales it to RGBA. frameStrip repeats that read
 * for every cell. The reads share one container, decoder, packet, frame and scaler, so two of them
 * must not overlap on the same reader.
 */
#include "media_host_plugin/frame_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorl::media_host {

namespace {

// How long opening a file may block (a path on a stalled network mount).
constexpr std::chrono::milliseconds kOpenBudget{5000};

// Halves round away from zero: 2.5 gives 3.
int nearest(double x)
{
    return static_cast<int>(std::lround(x));
}

} // namespace

// Only ever shrinks: 1920 x 1080 at a maxWidth of 320 gives 320 x 180, while 0, a negative or a
// larger maxWidth gives the native size. A native width of 0 also returns early, before the
// division. Very flat pictures keep at least one row.
QSize fitToWidth(QSize native, int maxWidth)
{
    if (maxWidth <= 0 || maxWidth >= native.width())
        return native;
    const double height = double(native.height()) * double(maxWidth) / double(native.width());
    return {maxWidth, std::max(1, nearest(height))};
}

std::unique_ptr<FrameReader> FrameReader::open(const QString& path, int maxWidth)
{
    (void)maxWidth; // frames are scaled when they are read
    std::unique_ptr<OpenedMedia> media =
        openMedia(path, {.video = true, .audio = false}, kOpenBudget);
    if (!media || media->videoStream < 0)
        return nullptr;
    const AVStream& stream = *media->format->streams[media->videoStream];
    const int width = stream.codecpar->width;
    const int height = stream.codecpar->height;
    // Later size calculations divide by these, so a stream without a known size is refused here.
    if (width <= 0 || height <= 0)
        return nullptr;
    std::unique_ptr<FrameReader> reader(new FrameReader);
    reader->m_native = QSize(width, height);
    // An average rate with a zero denominator is unknown, so the stream's base rate stands in; if
    // that has none either, the rate is reported as 0.
    const AVRational rate = stream.avg_frame_rate.den ? stream.avg_frame_rate : stream.r_frame_rate;
    reader->m_frameRate = rate.den ? av_q2d(rate) : 0;
    reader->m_durationUs = media_host::durationUs(*media->format);
    reader->m_packet.reset(av_packet_alloc());
    reader->m_frame.reset(av_frame_alloc());
    // Moved only now, as the lines above still read from the local pointer.
    reader->m_media = std::move(media);
    if (!reader->m_packet || !reader->m_frame)
        return nullptr;
    return reader;
}

bool FrameReader::seekTo(std::int64_t timeUs)
{
    AVFormatContext* format = m_media->format.get();
    const int stream = m_media->videoStream;
    // Converts to the stream's own units: 2000000 us in a 1/90000 time base is 180000. Negative
    // times count as 0.
    const std::int64_t target =
        av_rescale_q(std::max<std::int64_t>(timeUs, 0), AVRational{1, 1000000},
                     format->streams[stream]->time_base);
    // BACKWARD lands on a key frame at or before the target, from which decoding can run forward.
    // If that fails, the second try also accepts a frame that is not a key frame.
    if (av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return false;
    // The decoder may still hold frames from the old position, or be at its end after an earlier
    // drain; without the flush the next read would get those or nothing.
    avcodec_flush_buffers(m_media->video.get());
    return true;
}

std::optional<DecodedFrame> FrameReader::frameAt(std::int64_t timeUs, int maxWidth)
{
    return frameIn(timeUs, fitToWidth(m_native, maxWidth));
}

std::optional<DecodedFrame> FrameReader::frameIn(std::int64_t timeUs, QSize size)
{
    if (!seekTo(timeUs))
        return std::nullopt;
    AVFormatContext* format = m_media->format.get();
    AVCodecContext* decoder = m_media->video.get();
    // Times in 100-ns units: a frame counts when it starts at most 100 ns before the time.
    const std::int64_t wanted = timeUs * 10;
    bool draining = false;
    // Counts decoded frames, not packets, and so limits how far a read may decode from the key
    // frame.
    for (int reads = 0; reads < kMaxReadsPerFrame;) {
        const int received = avcodec_receive_frame(decoder, m_frame.get());
        if (received == 0) {
            ++reads;
            const std::int64_t pts =
                toMicroseconds(*format, m_media->videoStream, m_frame->best_effort_timestamp);
            // The first frame starting at or after the time wins, not the one on screen then: at
            // 25 frames a second, asking for 50000 us passes over the frame at 40000 and returns
            // the one at 80000. Past the start of the last frame there is no result. A frame
            // without a timestamp cannot be compared and is taken as it is.
            const bool due = pts == AV_NOPTS_VALUE || pts * 10 + 1 >= wanted;
            std::optional<DecodedFrame> result;
            if (due)
                result = convert(*m_frame, size);
            // Released only after convert, which reads the frame's planes.
            av_frame_unref(m_frame.get());
            if (due)
                return result;
            continue;
        }
        if (received == AVERROR_EOF)
            return std::nullopt;
        if (received != AVERROR(EAGAIN))
            return std::nullopt;
        // After the drain began no more input can follow, so a decoder still asking for some would
        // keep this loop going forever.
        if (draining)
            return std::nullopt;
        const int read = av_read_frame(format, m_packet.get());
        // The end of the file and a read error are treated alike. The null packet makes the
        // decoder hand out the frames it still holds back, which may include the wanted one.
        if (read < 0) {
            draining = true;
            avcodec_send_packet(decoder, nullptr);
            continue;
        }
        if (m_packet->stream_index == m_media->videoStream)
            avcodec_send_packet(decoder, m_packet.get());
        av_packet_unref(m_packet.get());
    }
    return std::nullopt;
}

std::optional<DecodedFrame> FrameReader::convert(const AVFrame& frame, QSize size)
{
    // Computed in 64 bits, since 40000 x 40000 x 4 would overflow an int before the limit could
    // catch it.
    if (size.isEmpty() || std::int64_t(size.width()) * size.height() * 4 > kMaxPictureBytes)
        return std::nullopt;
    // sws_getCachedContext reuses the old context or frees it and returns another, so ownership
    // has to be released to it; otherwise reset would free it a second time.
    m_scale.reset(sws_getCachedContext(m_scale.release(), frame.width, frame.height,
                                       AVPixelFormat(frame.format), size.width(), size.height(),
                                       AV_PIX_FMT_RGBA, SWS_AREA, nullptr, nullptr, nullptr));
    if (!m_scale)
        return std::nullopt;
    DecodedFrame result{size.width(), size.height(),
                        QByteArray(qsizetype(size.width()) * size.height() * 4, '\0')};
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(result.rgba.data()), nullptr, nullptr,
                          nullptr};
    int strides[4] = {size.width() * 4, 0, 0, 0};
    // sws_scale returns the number of rows written; fewer than asked for counts as a failure.
    if (sws_scale(m_scale.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) !=
        size.height())
        return std::nullopt;
    // Video has no transparency: every pixel is opaque, whatever the source format carried.
    for (qsizetype i = 3; i < result.rgba.size(); i += 4)
        result.rgba[i] = char(0xff);
    return result;
}

// Fills at least minWidth with whole thumbnails. For a 1920 x 1080 video, a thumbHeight of 90
// gives thumbnails 160 wide, and a minWidth of 1000 needs 6.25 of them, so 7, for a strip of 1120
// x 90.
std::optional<FrameStrip> frameStrip(FrameReader& reader, std::int64_t fromMs, std::int64_t toMs,
                                     int thumbHeight, int minWidth)
{
    if (thumbHeight <= 0 || minWidth <= 0 || fromMs >= toMs)
        return std::nullopt;
    const QSize native = reader.nativeSize();
    if (native.width() <= 0 || native.height() <= 0)
        return std::nullopt;
    const int thumbWidth =
        std::max(1, nearest(double(thumbHeight) * (double(native.width()) / native.height())));
    const std::int64_t count =
        std::max<std::int64_t>(1, std::int64_t(std::ceil(double(minWidth) / thumbWidth)));
    const std::int64_t bytes = std::int64_t(thumbWidth) * count * thumbHeight * 4;
    if (bytes > kMaxPictureBytes)
        return std::nullopt;
    FrameStrip strip{int(thumbWidth * count), thumbHeight, thumbWidth,
                     QByteArray(qsizetype(bytes), '\0')};
    // Small videos are not enlarged: 100 x 50 with a thumbHeight of 100 has cells 200 wide, but
    // the picture stays 100 x 50 in the cell's top left corner and the rest stays zero, which is
    // transparent.
    const QSize cell =
        thumbWidth >= native.width()
            ? native
            : QSize(thumbWidth,
                    std::max(1, nearest(double(native.height()) * thumbWidth / native.width())));
    const std::int64_t stripRow = std::int64_t(strip.width) * 4;
    // Sampling the middles avoids the very ends of the range: four cells over 0 to 4000 ms read at
    // 500, 1500, 2500 and 3500 ms.
    for (std::int64_t i = 0; i < count; ++i) {
        // The middle of the i-th of `count` equal parts of the range.
        const std::int64_t timeUs =
            fromMs * 1000 + ((2 * i + 1) * (toMs - fromMs) * 1000) / (2 * count);
        const std::optional<DecodedFrame> frame = reader.frameIn(timeUs, cell);
        // A failed read leaves its cell transparent and the others in place, so a strip comes back
        // even when no frame could be read.
        if (!frame)
            continue;
        // Rounding the width can make a frame taller than its cell: 10 x 1000 at a thumbHeight of
        // 160 gives a width of 1.6, rounded to 2, and so 200 rows. Without the limit the copy
        // would run past the end of the strip.
        const int rows = std::min(frame->height, thumbHeight);
        const int columns = std::min(frame->width, thumbWidth);
        for (int y = 0; y < rows; ++y)
            std::memcpy(strip.rgba.data() + y * stripRow + i * thumbWidth * 4,
                        frame->rgba.constData() + std::int64_t(y) * frame->width * 4,
                        std::size_t(columns) * 4);
    }
    return strip;
}

} // namespace quorl::media_host
