#pragma once

// Lenient readers of a "guest_view" call's argument map: a key that is missing or holds a value
// of another kind counts as absent, so the caller takes its default. Integers come as the low 32
// bits of whatever integer arrived; reals accept integers too.

#include "base/value.h"

#include <QStringView>

#include <cstdint>
#include <optional>

namespace quorl {

// The value under `key` of a map; null when `arguments` is no map or has no such key.
[[nodiscard]] const Value* FindArgument(const Value& arguments, QStringView key);
[[nodiscard]] std::optional<double> ReadRealArgument(const Value& arguments, QStringView key);
[[nodiscard]] std::optional<std::int32_t> ReadIntegerArgument(const Value& arguments,
                                                              QStringView key);
[[nodiscard]] std::optional<QString> ReadStringArgument(const Value& arguments, QStringView key);
[[nodiscard]] std::optional<bool> ReadBoolArgument(const Value& arguments, QStringView key);

// ceil(logical * dpr), truncated to a signed 32-bit integer (0 for what is not a number).
[[nodiscard]] std::int32_t physicalPixels(double logical, double dpr);

} // namespace quorl
