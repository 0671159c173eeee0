#pragma once

// A sound's waveform as a peaks envelope: per bucket the smallest and then the largest sample
// value (-1..1), two floats a bucket. fold() narrows it to the drawn width.

#include <memory>
#include <vector>

namespace quorl {

struct PeaksEnvelope {
    // Shared so that painters can tell a new envelope from the one they drew.
    std::shared_ptr<const std::vector<float>> floats = std::make_shared<std::vector<float>>();

    [[nodiscard]] int buckets() const { return int(floats->size() / 2); }
    // 2 x count floats: output bucket i covers the input buckets from i x buckets / count up to,
    // not including, (count + buckets x (i + 1) - 1) / count (at least one, at most the end),
    // reduced to their lowest minimum and highest maximum. Empty for a count below 1; zeros for
    // an empty envelope.
    [[nodiscard]] std::vector<float> fold(int count) const;
};

} // namespace quorl
