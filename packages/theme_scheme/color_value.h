#pragma once

// The colour of a markup or theme-document value.

#include "base/value.h"

#include "toolkit/foundation/color.h"

#include <optional>

namespace quorl {

// A colour from an integer (its low 32 bits, ARGB), "#RRGGBB" (opaque), "#AARRGGBB", a
// "0x"-prefixed number or a bare hexadecimal number (both their low 32 bits: "FF0000" is a
// fully transparent red). Anything else gives nothing; there are no colour names.
[[nodiscard]] std::optional<tk::Color> colorOfValue(const Value& value);

} // namespace quorl
