#pragma once

// The argument readers the function library shares: they take one positional argument out of a
// function's argument map, and file the degrade report of the calling function when the value is
// of the wrong kind. Absent and null arguments read as nothing without a report.
//
// Stateless; used on the engine's thread while a function runs.

#include "base/result.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorl {

class Value;
class ValueMap;
using ValueList = std::vector<Value>;

// The positional argument at `position`, or nothing when it was not written.
[[nodiscard]] const Value* positionalArgument(const ValueMap& args, std::int64_t position);
// The named argument, or nothing when it was not written.
[[nodiscard]] const Value* namedArgument(const ValueMap& args, const QString& name);

// The text at `position`; nothing for an absent or null argument, and nothing with the report
// "argument <n> must be text, got <type> — returned nothing" for any other value.
[[nodiscard]] std::optional<QString> _asString(const ValueMap& args, std::int64_t position,
                                               const QString& functionName);

// The integer at `position`, a double truncated toward zero; nothing for an absent or null
// argument, and nothing with the report "argument <n> must be a number, got <type> — returned
// nothing" for any other value (a text is not read). Fails for NaN and the infinities.
[[nodiscard]] Result<std::optional<std::int64_t>>
_asInt(const ValueMap& args, std::int64_t position, const QString& functionName);

// A number truncated toward zero for a function that needs an integer; fails for NaN and the
// infinities, which have none.
[[nodiscard]] Result<std::int64_t> truncateArgument(double value, const QString& functionName);

// The first argument as a list to rebuild: an absent or null argument is an empty list; any other
// value is dropped for an empty list with the report "argument 1 must be a list, got <type> —
// the original was dropped".
[[nodiscard]] ValueList _listArg(const QString& functionName, const ValueMap& args);
// The same for maps ("argument 1 must be a map, got <type> — the original was dropped").
[[nodiscard]] ValueMap _mapArg(const QString& functionName, const ValueMap& args);

// Whether padding `s` to `width` with `pad` stays within the text limit; when it does not, files
// the refusal for `functionName`.
[[nodiscard]] bool _padFits(const QString& functionName, const QString& s, std::int64_t width,
                            const QString& pad);

// Whether the number `a` is below the number `b`, exactly for two integers; any comparison with
// NaN is false.
[[nodiscard]] bool numberLess(const Value& a, const Value& b);

} // namespace quorl
