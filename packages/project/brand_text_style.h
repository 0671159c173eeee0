#pragma once

// One named text style of a brand kit's typography. Immutable value. Numbers stay as they came
// from JSON: an integer is written back as an integer, a fraction as a fraction.

#include "base/result.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

struct BrandTextStyle {
    // An int or a double.
    Value fontSize = 0;
    std::optional<std::int64_t> fontWeight;
    // In pixels; an int or a double, null when absent.
    Value lineHeight;
    // An int or a double, null when absent.
    Value letterSpacing;
    std::optional<QString> fontFamily;
    std::optional<QString> color;

    // Nothing unless the value is an object whose "fontSize" is a number; a numeric "fontWeight"
    // is truncated, other mistyped numbers count as absent; a "fontFamily" or "color" that is
    // neither text nor null fails with a "project.type" error.
    [[nodiscard]] static Result<std::optional<BrandTextStyle>> fromJson(const Value& value);
    // "fontSize", then the present fields in field order.
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const BrandTextStyle&, const BrandTextStyle&) = default;
};

} // namespace quorl
