#pragma once

// One logo of a brand kit. Immutable value.

#include "base/result.h"

#include <QString>

#include <optional>

namespace quorl {

class ValueMap;

struct BrandLogo {
    QString name;
    // Path of the logo file inside the kit.
    QString path;
    // A colour the logo is tinted with.
    std::optional<QString> tint;

    // "name" and "path" are their texts or the empty text; a "tint" that is neither text nor
    // null fails with a "project.type" error.
    [[nodiscard]] static Result<BrandLogo> fromJson(const ValueMap& map);
    [[nodiscard]] Value toJson() const;

    friend bool operator==(const BrandLogo&, const BrandLogo&) = default;
};

} // namespace quorl
