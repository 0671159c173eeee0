#pragma once

// The scene media services a host gives the renderer (QuorlHostHooks::frameSource, audioSource,
// mediaSink and previewAudio): frames of footage, decoded sound, the encoder of scene films and
// the editor's preview player. The media plug-in fills them when it registers; an empty hook
// means the service is absent (no footage frames, no sound, no film export, no preview sound).
//
// Implementations are owned by the host (shared with the hooks) and used on the engine's thread.

#include "async/task.h"
#include "base/result.h"
#include "base/value.h"
#include "base/value_map.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

// What a footage file holds.
struct QuorlClipInfo {
    Duration duration{};
    double width = 0;
    double height = 0;
    std::optional<double> fps{};
};

// A frame the media plug-in put in an external texture.
struct QuorlFrameTexture {
    std::int64_t textureId = 0;
    int width = 0;
    int height = 0;
};

class QuorlFrameSourceInterface {
public:
    virtual ~QuorlFrameSourceInterface() = default;
    // None when the file cannot be read as video.
    [[nodiscard]] virtual Task<std::optional<QuorlClipInfo>> open(QString src) = 0;
    // The frame at `position`, at most `maxWidth` wide (below 1: the source's default); none
    // when there is no frame there.
    [[nodiscard]] virtual Task<std::optional<QImage>> frameAt(QString src, Duration position,
                                                              int maxWidth) = 0;
    // None when the plug-in offers no textures for single frames.
    [[nodiscard]] virtual Task<std::optional<QuorlFrameTexture>>
    textureAt(QString src, Duration position, int maxWidth) = 0;
    [[nodiscard]] virtual Task<> close(QString src) = 0;
};

class QuorlAudioSourceInterface {
public:
    virtual ~QuorlAudioSourceInterface() = default;
    // Interleaved float samples of [from, to) at `rate` and `channels`; empty when from is not
    // before to.
    [[nodiscard]] virtual Task<Result<std::vector<float>>>
    pcm(QString path, int channels, Duration from, int rate, Duration to) = 0;
};

// The settings of one film.
struct EncodeSpec {
    QString path;
    int width = 0;
    int height = 0;
    int fps = 30;
    QString codec = u"h264"_qs;
    QString container = u"mp4"_qs;
    std::optional<std::int64_t> videoBitrate{};
    int audioSampleRate = 48000;
    int audioChannels = 2;
    bool hasAudio = false;

    // The "sinkStart" arguments; encoders take even sizes only, so an odd width or height
    // loses 1.
    [[nodiscard]] Value toArgs() const
    {
        Value args = Value::map();
        const auto put = [&args](const char16_t* key, Value value) {
            args.toMap()->insert(Value(QString::fromUtf16(key)), std::move(value));
        };
        put(u"path", path);
        put(u"width", std::int64_t(width - width % 2));
        put(u"height", std::int64_t(height - height % 2));
        put(u"fps", std::int64_t(fps));
        put(u"codec", codec);
        put(u"container", container);
        put(u"videoBitrate", videoBitrate ? Value(*videoBitrate) : Value());
        put(u"audioSampleRate", std::int64_t(audioSampleRate));
        put(u"audioChannels", std::int64_t(audioChannels));
        put(u"hasAudio", hasAudio);
        return args;
    }
};

// The encoder of scene films: start once, then frames in presentation order and (when the
// EncodeSpec given to start promised sound) sound blocks and one finishAudio, then finish or
// cancel. After a false answer,
// reason() tells why.
class QuorlMediaSinkInterface {
public:
    virtual ~QuorlMediaSinkInterface() = default;
    [[nodiscard]] virtual Task<bool> start(EncodeSpec spec) = 0;
    [[nodiscard]] virtual Task<bool> writeVideo(QImage image, Duration position) = 0;
    // Interleaved float samples at the sample rate and channel count given to start.
    [[nodiscard]] virtual Task<bool> writeAudio(std::vector<float> pcm, Duration position) = 0;
    [[nodiscard]] virtual Task<> finishAudio() = 0;
    // The written file's path, or none when finalising failed.
    [[nodiscard]] virtual Task<std::optional<QString>> finish() = 0;
    [[nodiscard]] virtual Task<> cancel() = 0;
    [[nodiscard]] virtual Task<std::optional<QString>> reason() = 0;
};

// The editor's player of a scene's mixed sound: load a file, play from a position, pause, seek,
// scrub at a speed (clamped to -8..8) and stop.
class QuorlPreviewAudio {
public:
    virtual ~QuorlPreviewAudio() = default;
    [[nodiscard]] virtual Task<Result<void>> load(QString path) = 0;
    [[nodiscard]] virtual Task<Result<void>> play(Duration position) = 0;
    [[nodiscard]] virtual Task<Result<void>> pause() = 0;
    [[nodiscard]] virtual Task<Result<void>> seek(Duration position) = 0;
    [[nodiscard]] virtual Task<Result<void>> scrub(double speed) = 0;
    [[nodiscard]] virtual Task<Result<void>> endScrub(Duration position) = 0;
    [[nodiscard]] virtual Task<Result<void>> stop() = 0;
};

} // namespace quorl
