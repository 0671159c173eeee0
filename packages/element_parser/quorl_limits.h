#pragma once

// The fixed ceilings of the markup runtime. Every document root answers the same record.

#include <cstdint>

namespace quorl {

struct QuorlLimits {
    // Elements one root chain may clone while expanding macros.
    std::int64_t maxExpandedElements = 100000;
    // Text length (UTF-16 code units) and list length an expression result may reach.
    std::int64_t maxResultChars = 1000000;
    std::int64_t maxResultItems = 100000;
    // Work units one outermost evaluation may spend.
    std::int64_t maxWorkUnits = 10000000;

    friend constexpr bool operator==(const QuorlLimits&, const QuorlLimits&) = default;
};

inline constexpr QuorlLimits kQuorlDefaultLimits{};

// How deep elements may nest in one tree. Markup comes from agents and cloned repositories, and
// every consumer walks trees recursively, so a parse or a macro expansion refuses to go deeper
// (the parse observer hears about each refused line).
inline constexpr std::int64_t kMaxElementDepth = 1000;

} // namespace quorl
