/*
 * Narrows an envelope to a given number of buckets, keeping the extremes of each range so that
 * short peaks stay visible.
 */
#include "timeline/peaks_envelope.h"

#include <algorithm>

namespace quorl {

std::vector<float> PeaksEnvelope::fold(int count) const
{
    if (count < 1)
        return {};
    std::vector<float> out(std::size_t(count) * 2, 0.0F);
    const std::int64_t inputs = buckets();
    if (inputs == 0)
        return out;
    const std::vector<float>& in = *floats;
    for (std::int64_t i = 0; i < count; ++i) {
        // Ranges round outwards and may share a bucket: 5 inputs folded to 2 give 0..2 and 2..4.
        // With more outputs than inputs, buckets repeat. Capping the start at the last bucket
        // keeps the clamp's lower limit within its upper one.
        const std::int64_t from = std::min(i * inputs / count, inputs - 1);
        std::int64_t to = (count + inputs * (i + 1) - 1) / count;
        to = std::clamp(to, from + 1, inputs);
        float low = in[std::size_t(2 * from)];
        float high = in[std::size_t(2 * from + 1)];
        for (std::int64_t b = from + 1; b < to; ++b) {
            low = std::min(low, in[std::size_t(2 * b)]);
            high = std::max(high, in[std::size_t(2 * b + 1)]);
        }
        out[std::size_t(2 * i)] = low;
        out[std::size_t(2 * i + 1)] = high;
    }
    return out;
}

} // namespace quorl
