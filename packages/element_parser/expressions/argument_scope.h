#pragma once

// QuorlArgumentScope: the argument scope of one copy made by a repeat element. The repeat stores
// one in a compiled expression's argumentScope when it rewrites the expressions of a copy; the
// expression engine passes it on to the bodies of callback literals and reads it as the last step
// of argument lookup.
//
// Shared by the expressions of one copy; used on its engine's thread only.

#include "base/value.h"

#include <QString>

#include <memory>

namespace quorl {

class QuorlArgumentScope {
public:
    QuorlArgumentScope(MapRef values, std::shared_ptr<const QuorlArgumentScope> parent = nullptr)
        : values(std::move(values))
        , parent(std::move(parent))
    {}

    // The value under the name in this scope's map when the map holds it (also when the value is
    // null); otherwise the parent scope's answer; null at the top.
    [[nodiscard]] Value read(const QString& name) const;

    // Argument name to value; may be null.
    MapRef values;
    std::shared_ptr<const QuorlArgumentScope> parent;
};

} // namespace quorl
