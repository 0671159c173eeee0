#pragma once

// The media plug-in's encoder: MediaEngineSink calls "sinkStart", "sinkWriteVideo",
// "sinkWriteAudio", "sinkFinishAudio", "sinkFinish", "sinkCancel" and "sinkReason"; ExportSink is
// the renderer's encoder sink on top of it (images in, their raw RGBA out). A missing handler or
// a platform error answers false or none.
//
// Engine thread only.

#include "render/scene_media_hosts.h"

#include <QByteArray>

namespace quorl {

class MediaHostChannel;

class MediaEngineSink {
public:
    // `channel` defaults to the engine's.
    explicit MediaEngineSink(MediaHostChannel* channel = nullptr);

    [[nodiscard]] Task<bool> start(EncodeSpec spec);
    [[nodiscard]] Task<bool> writeVideo(QByteArray rgba, int width, int height, Duration position);
    // 32-bit float samples, sent as their little-endian bytes.
    [[nodiscard]] Task<bool> writeAudio(std::vector<float> pcm, Duration position);
    [[nodiscard]] Task<> finishAudio();
    [[nodiscard]] Task<std::optional<QString>> finish();
    [[nodiscard]] Task<> cancel();
    [[nodiscard]] Task<std::optional<QString>> reason();

private:
    [[nodiscard]] MediaHostChannel& channel() const;
    MediaHostChannel* m_channel;
};

class ExportSink final : public QuorlMediaSinkInterface {
public:
    explicit ExportSink(std::shared_ptr<MediaEngineSink> sink);

    Task<bool> start(EncodeSpec spec) override;
    // False without calling the plug-in when the image has no pixels.
    Task<bool> writeVideo(QImage image, Duration position) override;
    Task<bool> writeAudio(std::vector<float> pcm, Duration position) override;
    Task<> finishAudio() override;
    Task<std::optional<QString>> finish() override;
    Task<> cancel() override;
    Task<std::optional<QString>> reason() override;

private:
    std::shared_ptr<MediaEngineSink> m_sink;
};

} // namespace quorl
