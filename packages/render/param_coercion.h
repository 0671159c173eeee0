#pragma once

// The coercions of parameter reads (quorl_params.h): how a resolved markup value becomes the kind
// a builder asks for. Each answers the coerced value or nothing when the value does not coerce;
// null is never passed in (a read answers its default for null before coercing).
//
//   text      a text as it is; any other value by its text form (3 -> "3", 3.0 -> "3.0"); a
//             nested "#" object does not coerce
//   double    a double; an integer; a text read as a decimal literal ("NaN", "Infinity" too)
//   integer   an integer; a double truncated toward zero; a text read as a decimal or "0x" literal
//   duration  a duration; a number of milliseconds, rounded half away from zero; never a text
//   boolean   a boolean; exactly "true" or "false"

#include "base/value.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

[[nodiscard]] std::optional<QString> coerceParamToText(const Value& value);
[[nodiscard]] std::optional<double> coerceParamToDouble(const Value& value);
[[nodiscard]] std::optional<std::int64_t> coerceParamToInt(const Value& value);
[[nodiscard]] std::optional<Duration> coerceParamToDuration(const Value& value);
[[nodiscard]] std::optional<bool> coerceParamToBool(const Value& value);

} // namespace quorl
