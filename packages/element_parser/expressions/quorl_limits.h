#pragma once

// The ceilings of the markup runtime. Every document root answers the same record; the limits in
// force for the running evaluation are QuorlLimits::current() (per engine), which an outermost
// work scope replaces for its duration.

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

    // The limits in force on the calling thread's engine (the default record unless an outermost
    // work scope installed others).
    [[nodiscard]] static const QuorlLimits& current();
    static void setCurrent(const QuorlLimits& limits);
};

inline constexpr QuorlLimits kQuorlDefaultLimits{};

// How deep elements may nest in one tree. Markup comes from agents and cloned repositories, and
// every consumer walks trees recursively, so a parse or a macro expansion refuses to go deeper
// (the parse observer hears about each refused line).
inline constexpr std::int64_t kMaxElementDepth = 1000;

// Expressions are compiled, visited and evaluated recursively, so their nesting is bounded too.
// Brackets (groups, calls, collection literals, subscripts, strings, callback literals) may nest
// this deep; preparing a deeper expression fails.
inline constexpr std::int64_t kMaxExpressionNesting = 256;
// A statement's operator tree may be this deep (long operator chains and interpolated strings
// nest without brackets); preparing a deeper one fails.
inline constexpr std::int64_t kMaxExpressionTreeDepth = 1024;
// Nodes being evaluated at once on one engine, across nested expressions and callbacks that call
// each other, and the stack they may use together; a deeper evaluation is abandoned as a failure.
// The stack budget leaves ample room on the 8 MiB stacks that engine threads get.
inline constexpr std::int64_t kMaxEvaluationDepth = 2048;
inline constexpr std::int64_t kMaxEvaluationStackBytes = 2 * 1024 * 1024;

} // namespace quorl
