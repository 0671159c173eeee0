#pragma once

// How many elements one root chain may clone while expanding macros. The parse that creates a
// root creates its budget; the roots of imported documents share the importing root's budget, so
// one budget counts every expansion of a document and its imports.

#include "element_parser/expressions/quorl_limits.h"

#include <cstdint>

namespace quorl {

struct QuorlExpansionBudget {
    std::int64_t limit = kQuorlDefaultLimits.maxExpandedElements;
    // Elements cloned so far.
    std::int64_t used = 0;
    // Set by the parser once the budget was used up, so consumers (the analyzer) can tell.
    bool exhausted = false;

    bool isUsedUp() const { return used >= limit; }
};

} // namespace quorl
