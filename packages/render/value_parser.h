#pragma once

// QuorlValueParser: the pure functions that turn markup values into the toolkit's value types.
// Each takes the value as a builder read it and never reports (reporting is the reader's job,
// quorl_params.h). The parsers are grouped by kind in values/ (enumerations, lengths, geometry,
// text styles, paint values, button styles, text input, shortcuts); this header has the colours
// and the helper that applies a parser to an optional value.
//
// Parsers keep no state and no cache: every call builds new values, and names that map to
// toolkit constants give those shared constants. Engine thread only (they run during builds).

#include "base/value.h"

#include "toolkit/foundation/color.h"

#include <optional>
#include <type_traits>

namespace quorl {

namespace QuorlValueParser {

// A colour from an integer (its low 32 bits, ARGB), "#RRGGBB" (opaque), "#AARRGGBB", a
// "0x"-prefixed number or a bare hexadecimal number (both their low 32 bits: "FF0000" is a
// fully transparent red). Anything else gives nothing; there are no colour names.
[[nodiscard]] std::optional<tk::Color> tryParseColor(const Value& value);
// An integer as the colour of that value, anything else through tryParseColor; opaque black
// when that gives nothing.
[[nodiscard]] tk::Color parseColor(const Value& value);

} // namespace QuorlValueParser

namespace detail {
template <class T> struct AsOptional {
    using type = std::optional<T>;
};
template <class T> struct AsOptional<std::optional<T>> {
    using type = std::optional<T>;
};
} // namespace detail

// `parser` applied to a present value; absent stays absent, so the view keeps its own default.
// A parser that itself answers an optional value gives that optional (not a nested one).
template <class T, class Parser>
[[nodiscard]] auto mapObject(const std::optional<T>& value, Parser&& parser) ->
    typename detail::AsOptional<std::decay_t<decltype(parser(*value))>>::type
{
    if (!value)
        return std::nullopt;
    return parser(*value);
}

} // namespace quorl
