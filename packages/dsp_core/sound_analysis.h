#pragma once

// Decoding and measuring sound files: the DSP module's decodePcm and audioPeaks, blocking (the
// DspLib runs them on a worker).
//
//   Result<std::vector<float>> pcm = decodePcm(path, 0, 2000, 48000, 2);
//   Result<std::vector<float>> peaks = audioPeaks(path, 0, 10000, 1000);

#include "base/result.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace quorl {

// The most samples one decodePcm answers (about 23 minutes of 48 kHz stereo).
inline constexpr qsizetype kMaxDecodedSamples = qsizetype(1) << 27;
// The most buckets one audioPeaks answers.
inline constexpr std::uint32_t kMaxPeakBuckets = 1'000'000;

// Interleaved float samples of [fromMs, toMs) at `rate` and `channels`; shorter when the sound
// ends first. Fails on a missing or unreadable file, an empty or reversed range, a rate outside
// 1..384000, channels outside 1..8, or a range whose samples pass kMaxDecodedSamples.
[[nodiscard]] Result<std::vector<float>> decodePcm(const QString& path, std::uint64_t fromMs,
                                                   std::uint64_t toMs, std::uint32_t rate,
                                                   std::uint8_t channels);

// Two floats a bucket, in bucket order: the smallest and then the largest sample value of any
// channel in that bucket. The buckets are equal slices of [fromMs, toMs) at the file's own rate:
// sample frame i (counted from fromMs) lies in bucket i x buckets / (frames of the range),
// rounded down. A bucket past the end of the sound is 0, 0. Fails like decodePcm, and for
// buckets outside 1..kMaxPeakBuckets.
[[nodiscard]] Result<std::vector<float>> audioPeaks(const QString& path, std::uint64_t fromMs,
                                                    std::uint64_t toMs, std::uint32_t buckets);

} // namespace quorl
