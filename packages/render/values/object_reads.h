#pragma once

// Reads that the value parsers share: a nested object, a number with a default, the variant tag.
// Each goes through QuorlParams::get, so a value that does not coerce is reported there.

#include "render/quorl_params.h"

namespace quorl::objectReads {

// The nested "#" object under the key, or null.
[[nodiscard]] inline QuorlParamsRef nested(const QuorlParams& object, const QString& key)
{
    return object.get<QuorlParamsRef>(Value(key)).value_or(nullptr);
}

// The number under the key, or `fallback` when it is absent or not a number.
[[nodiscard]] inline double number(const QuorlParams& object, const Value& key, double fallback)
{
    return object.getValue<double>(key, fallback);
}

// The variant tag (positional 0) as text; empty when there is none.
[[nodiscard]] inline QString tagOf(const QuorlParams& object)
{
    return object.getValue<QString>(Value(0));
}

} // namespace quorl::objectReads
