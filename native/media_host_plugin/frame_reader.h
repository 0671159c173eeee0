#pragma once

// The frame reader: still frames of a video file as plain RGBA bytes (red, green, blue, alpha
// per pixel, rows top to bottom without gaps, alpha 255), decoded and scaled on the calling
// thread. One reader per source path, kept by the plug-in until "frameClose".

#include "media_host_plugin/av_handles.h"

#include <QByteArray>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>

namespace quorl::media_host {

struct DecodedFrame {
    int width = 0;
    int height = 0;
    QByteArray rgba;
};

struct FrameStrip {
    int width = 0;
    int height = 0;
    int thumbWidth = 0;
    QByteArray rgba;
};

// The largest strip or frame the reader hands back, in bytes.
inline constexpr std::int64_t kMaxPictureBytes = 256LL * 1024 * 1024;
// Samples read after a seek before the reader gives up on a time.
inline constexpr int kMaxReadsPerFrame = 600;

// `native` fitted to at most `maxWidth` wide (never enlarged); `maxWidth` <= 0 keeps it.
[[nodiscard]] QSize fitToWidth(QSize native, int maxWidth);

class FrameReader {
public:
    // The file's first video stream; null when it has none or cannot be read.
    [[nodiscard]] static std::unique_ptr<FrameReader> open(const QString& path, int maxWidth);

    [[nodiscard]] std::int64_t durationUs() const { return m_durationUs; }
    [[nodiscard]] QSize nativeSize() const { return m_native; }
    [[nodiscard]] double frameRate() const { return m_frameRate; }

    // The first frame whose time is at or after `timeUs`, fitted to `maxWidth`.
    [[nodiscard]] std::optional<DecodedFrame> frameAt(std::int64_t timeUs, int maxWidth);
    // Decodes the frame at `timeUs` in `size`.
    [[nodiscard]] std::optional<DecodedFrame> frameIn(std::int64_t timeUs, QSize size);

private:
    FrameReader() = default;
    [[nodiscard]] bool seekTo(std::int64_t timeUs);
    [[nodiscard]] std::optional<DecodedFrame> convert(const AVFrame& frame, QSize size);

    std::unique_ptr<OpenedMedia> m_media;
    std::int64_t m_durationUs = 0;
    QSize m_native;
    double m_frameRate = 0;
    ScaleHandle m_scale;
    PacketHandle m_packet;
    FrameHandle m_frame;
};

// Thumbnails `thumbHeight` high, evenly spaced over [fromMs, toMs), enough of them to fill
// `minWidth`, side by side; cells that do not decode stay transparent black.
[[nodiscard]] std::optional<FrameStrip> frameStrip(FrameReader& reader, std::int64_t fromMs,
                                                   std::int64_t toMs, int thumbHeight,
                                                   int minWidth);

} // namespace quorl::media_host
