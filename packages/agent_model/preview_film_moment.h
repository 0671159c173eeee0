#pragma once

// Where a motion film of the live preview stands: its position, its length, whether it plays.

#include "base/value.h"

#include <QString>

#include <optional>

namespace quorl {

struct PreviewFilmMoment {
    // Seconds from the film's start.
    double at = 0;
    // The film's length in seconds.
    double duration = 0;
    bool playing = false;

    // A moment when `value` is a map whose "at" and "duration" are numbers; playing only when
    // "playing" is the boolean true. Never fails.
    [[nodiscard]] static std::optional<PreviewFilmMoment> fromMap(const Value& value);
    // "playing, 12.50s long" or "stands at 3.00s of 12s".
    [[nodiscard]] QString describe() const;
};

} // namespace quorl
