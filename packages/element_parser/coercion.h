#pragma once

// QuorlCoercion: the strict value conversions of the expression language. A conversion answers
// the converted value, or null when the value does not convert. The arithmetic reads operands
// through toNumOrNull; the conversion functions of the function library build on the same rules.

#include <cstdint>
#include <optional>

namespace quorl {

class Value;

class QuorlCoercion {
public:
    // A finite number as itself; true and false as the integers 1 and 0; a text, trimmed, read as
    // a number literal: an integer literal (optional sign, decimal digits, or "0x"/"0X" and
    // hexadecimal digits) as an integer, one too large for 64 bits or a decimal literal with a
    // point or exponent as a double, so long as it is finite. Anything else: null.
    [[nodiscard]] static Value toNumOrNull(const Value& value);
    // toNumOrNull truncated toward zero to an integer (saturating at the 64-bit range), or null.
    [[nodiscard]] static Value toIntOrNull(const Value& value);
};

// A double truncated toward zero to a 64-bit integer; beyond the range the largest or smallest
// integer. Nothing for NaN and the infinities, which cannot be truncated.
[[nodiscard]] std::optional<std::int64_t> truncateToInt64(double value);

} // namespace quorl
