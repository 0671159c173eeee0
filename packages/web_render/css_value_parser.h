#pragma once

// Translating markup values into CSS values for the web builders.

#include "base/value.h"

#include <QString>

#include <optional>

namespace quorl {

class CssValueParser {
public:
    // A CSS length for a size: a number gives "<n>px" (an integral value without a decimal part);
    // a text is trimmed: a number gives "<n>px", a number with one of the units px, svw, svh,
    // lvw, lvh, dvw, dvh, vmin, vmax, vw, vh or % stays as written; anything else gives none.
    [[nodiscard]] static std::optional<QString> sizeLength(const Value& value);
};

} // namespace quorl
