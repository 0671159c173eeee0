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
    // toNumOrNull as a double, or null.
    [[nodiscard]] static Value toDoubleOrNull(const Value& value);
    // true and false as themselves; a number equal to 1 or 0 as true or false; a text that reads
    // "true" or "false" once trimmed and lower-cased. Anything else: null.
    [[nodiscard]] static Value toBoolOrNull(const Value& value);
    // null stays null; a text as itself; flags, integers and doubles as their text (a whole
    // double without ".0": 12.0 is "12", -0.0 is "0"); a list or map as its JSON text when it
    // fits the text limit before and after encoding (null when it does not fit), as its plain
    // text when it holds something JSON cannot write; any other value as its plain text.
    [[nodiscard]] static Value toStringOrNull(const Value& value);
};

// A double truncated toward zero to a 64-bit integer; beyond the range the largest or smallest
// integer. Nothing for NaN and the infinities, which cannot be truncated.
[[nodiscard]] std::optional<std::int64_t> truncateToInt64(double value);

} // namespace quorl
