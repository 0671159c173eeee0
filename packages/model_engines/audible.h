#pragma once

// WavPcm16: a sound as a 16-bit PCM WAV file holds it (rate, channels, interleaved signed
// samples), read from and written to the file's bytes. Reading takes the "fmt " and "data"
// chunks wherever they sit and skips the others; anything but uncompressed 16-bit PCM (format 1,
// or the extensible format whose sub-format is PCM) fails with a "wav.format" error.
//
// A plain value; thread-safe.

#include "base/result.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace quorl {

struct WavPcm16 {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    [[nodiscard]] static Result<WavPcm16> decode(const QByteArray& bytes);
    // A canonical 44-byte header and the samples.
    [[nodiscard]] QByteArray encode() const;
};

} // namespace quorl
