#pragma once

// The media plug-in's frame services: MediaEngineFrameReader calls "frameOpen", "frameAt",
// "frameTexture", "frameStrip" and "frameClose"; FootageFrames is the renderer's frame source on
// top of it (frames as images, at most 1100 px wide unless asked otherwise). A missing handler or
// a platform error reads as "nothing"; replies are checked before use (RGBA shorter than
// width x height x 4 is no frame).
//
// Engine thread only.

#include "base/value.h"
#include "render/scene_media_hosts.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorl {

class MediaHostChannel;

struct FrameClipInfo {
    Duration duration{};
    int width = 0;
    int height = 0;
    std::optional<double> fps{};
};

struct FrameBytes {
    int width = 0;
    int height = 0;
    QByteArray rgba;
};

struct FrameTexture {
    std::int64_t textureId = 0;
    int width = 0;
    int height = 0;
};

struct FilmstripBytes {
    int width = 0;
    int height = 0;
    int thumbWidth = 0;
    QByteArray rgba;
};

class MediaEngineFrameReader {
public:
    // `channel` defaults to the engine's.
    explicit MediaEngineFrameReader(MediaHostChannel* channel = nullptr);

    [[nodiscard]] Task<std::optional<FrameClipInfo>> open(QString src);
    [[nodiscard]] Task<std::optional<FrameBytes>> frameAt(QString src, Duration position,
                                                          int maxWidth);
    [[nodiscard]] Task<std::optional<FrameTexture>> textureAt(QString src, Duration position,
                                                              int maxWidth);
    // The range goes in whole milliseconds; "exact" is always false.
    [[nodiscard]] Task<std::optional<FilmstripBytes>> strip(QString src, Duration from,
                                                            int height, int minWidth,
                                                            Duration to);
    [[nodiscard]] Task<> close(QString src);

private:
    [[nodiscard]] MediaHostChannel& channel() const;
    MediaHostChannel* m_channel;
};

class FootageFrames final : public QuorlFrameSourceInterface {
public:
    static constexpr int kDefaultMaxWidth = 1100;

    explicit FootageFrames(std::shared_ptr<MediaEngineFrameReader> reader);

    Task<std::optional<QuorlClipInfo>> open(QString src) override;
    // A maximum width below 1 asks for kDefaultMaxWidth.
    Task<std::optional<QImage>> frameAt(QString src, Duration position, int maxWidth) override;
    Task<std::optional<QuorlFrameTexture>> textureAt(QString src, Duration position,
                                                     int maxWidth) override;
    Task<> close(QString src) override;

private:
    std::shared_ptr<MediaEngineFrameReader> m_reader;
};

// An RGBA image of `width` x `height` from the bytes; none when they are too few or a size is
// not positive.
[[nodiscard]] std::optional<QImage> imageFromRgba(const QByteArray& rgba, int width, int height);

} // namespace quorl
