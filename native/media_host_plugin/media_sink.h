#pragma once

// The export sink: rendered RGBA frames and float PCM sound encoded into one film (H.264, or
// HEVC when asked, with AAC sound) in the container the path's extension names, through FFmpeg.
// One export per plug-in object at a time. Every failure is kept as a short text naming the
// failing step ("sinkReason"); after one, writes answer false until the next start.
//
// Platform thread only; calls block while the encoders take the data.

#include "media_host_plugin/av_handles.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl::media_host {

struct SinkSpec {
    QString path;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t fps = 30;
    QString codec = QStringLiteral("h264");
    QString container = QStringLiteral("mp4"); // the extension decides; kept for the record
    std::int32_t videoBitrate = 0;
    bool hasAudio = false;
    std::int32_t audioSampleRate = 48000;
    std::int32_t audioChannels = 2;
};

class MediaSink {
public:
    // The largest side a film may have.
    static constexpr int kMaxSide = 16384;

    MediaSink() = default;
    ~MediaSink();
    MediaSink(const MediaSink&) = delete;
    MediaSink& operator=(const MediaSink&) = delete;

    bool start(const SinkSpec& spec);
    // `rgba` null: the call carried no byte list.
    bool writeVideo(const QByteArray* rgba, int width, int height);
    // `pcm` null: the call carried no samples (32-bit floats, interleaved by channel).
    bool writeAudio(const QByteArray* pcm, std::int64_t ptsUs);
    void finishAudio() { m_audioFinished = true; }
    // The film's path once it is complete; none after a failure.
    std::optional<QString> finish();
    void cancel();
    [[nodiscard]] std::optional<QString> reason() const
    {
        return m_reason.isEmpty() ? std::nullopt : std::optional<QString>(m_reason);
    }

    // Frames written since the start (tests).
    [[nodiscard]] std::int64_t frameCount() const { return m_frameCount; }

private:
    bool fail(const QString& step, int code = 0);
    bool setUpVideo(const SinkSpec& spec);
    bool setUpAudio();
    [[nodiscard]] bool encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame);
    [[nodiscard]] bool encodeQueuedSound(bool flushAll);
    void release();
    void reset();

    AVFormatContext* m_output = nullptr; // owned: release() closes its file and frees it
    CodecHandle m_video;
    CodecHandle m_audio;
    AVStream* m_videoStream = nullptr;
    AVStream* m_audioStream = nullptr;
    ScaleHandle m_scale;
    FrameHandle m_picture;
    FrameHandle m_sound;
    PacketHandle m_packet;
    std::vector<float> m_queuedSound; // interleaved, not yet a full encoder frame
    std::int64_t m_soundPts = 0;      // in samples
    bool m_audioPromised = false;
    bool m_audioFinished = false;
    bool m_failed = false;
    std::int64_t m_frameCount = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_frameRate = 30;
    std::int32_t m_channels = 2;
    std::int32_t m_sampleRate = 48000;
    QString m_path;
    QString m_reason;
};

} // namespace quorl::media_host
