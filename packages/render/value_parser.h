#pragma once

// QuorlValueParser: the pure functions that turn markup values into the toolkit's value types.
// Each takes the value as a builder read it and never reports (reporting is the reader's job,
// quorl_params.h).

#include "base/value.h"

#include "toolkit/foundation/color.h"

#include <optional>

namespace quorl {

class QuorlValueParser {
public:
    // A colour from an integer (its low 32 bits, ARGB), "#RRGGBB" (opaque), "#AARRGGBB", a
    // "0x"-prefixed number or a bare hexadecimal number (both their low 32 bits: "FF0000" is a
    // fully transparent red). Anything else gives nothing; there are no colour names.
    [[nodiscard]] static std::optional<tk::Color> tryParseColor(const Value& value);
    // An integer as the colour of that value, anything else through tryParseColor; opaque black
    // when that gives nothing.
    [[nodiscard]] static tk::Color parseColor(const Value& value);
};

} // namespace quorl
