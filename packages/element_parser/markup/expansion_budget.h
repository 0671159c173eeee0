#pragma once

// How much one root chain may clone while expanding macros: elements, and the text those copies
// carry (names, parameter texts, expressions), so that a few copied elements holding long texts
// cannot multiply a small document into hundreds of megabytes either. The parse that creates a
// root creates its budget; the roots of imported documents share the importing root's budget, so
// one budget counts every expansion of a document and its imports.

#include "element_parser/expressions/quorl_limits.h"

#include <cstdint>

namespace quorl {

// Text (UTF-16 code units) the copies of one root chain may carry: 32 MiB of it.
inline constexpr std::int64_t kMaxExpandedTextUnits = std::int64_t(16) << 20;

struct QuorlExpansionBudget {
    std::int64_t limit = kQuorlDefaultLimits.maxExpandedElements;
    // Elements cloned so far.
    std::int64_t used = 0;
    std::int64_t textLimit = kMaxExpandedTextUnits;
    // Text units the cloned elements carry so far.
    std::int64_t textUsed = 0;
    // Set by the parser once the budget was used up, so consumers (the analyzer) can tell.
    bool exhausted = false;

    bool isUsedUp() const { return used >= limit || textUsed >= textLimit; }
};

} // namespace quorl
