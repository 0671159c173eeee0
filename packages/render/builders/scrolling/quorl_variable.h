#pragma once

// QuorlVariable: a template argument that stays live. An instance of a macro template made with
// one gets a reactive variable of its own, so a later value updates the instance in place rather
// than building it anew (a focus flag that changes with every key press).

#include "base/value.h"

namespace quorl {

struct QuorlVariable {
    Value value;

    // The argument as the macro builder reads it: a fresh reactive variable holding the value.
    [[nodiscard]] Value toArgument() const;
};

} // namespace quorl
