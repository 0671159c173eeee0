#pragma once

// Reads the sound of a media file with FFmpeg (libavformat, libavcodec, libswresample): the first
// audio stream, converted to interleaved 32-bit float samples at a chosen rate and channel count.
//
//   TRY_ASSIGN(reader, AudioFileReader::open(path));
//   TRY(reader.read(0, 2000, 48000, 2, [&](const float* samples, qsizetype frames) { ... }));
//
// Blocking; call it off the event loop. One reader belongs to one thread at a time.

#include "base/result.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace quorl {

struct AudioFileFacts {
    int sampleRate = 0;
    int channels = 0;
    // 0 when the container does not say.
    std::int64_t durationMs = 0;
};

class AudioFileReader {
public:
    // Called with each run of decoded frames (`frames` x channels floats, interleaved).
    using Sink = std::function<void(const float* samples, qsizetype frames)>;

    AudioFileReader(AudioFileReader&&) noexcept;
    AudioFileReader& operator=(AudioFileReader&&) noexcept;
    ~AudioFileReader();

    // Fails with kind "dsp.open" when the file is missing, not a media file or has no sound.
    [[nodiscard]] static Result<AudioFileReader> open(const QString& path);

    [[nodiscard]] const AudioFileFacts& facts() const;

    // Hands `sink` the frames whose times lie in [fromMs, toMs) at `rate` and `channels`; a range
    // past the end of the sound gives what there is. Fails with kind "dsp.decode" on a broken
    // stream after the first frame only when nothing could be decoded at all.
    [[nodiscard]] Result<void> read(std::int64_t fromMs, std::int64_t toMs, int rate, int channels,
                                    const Sink& sink);

private:
    struct Impl;
    explicit AudioFileReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorl
