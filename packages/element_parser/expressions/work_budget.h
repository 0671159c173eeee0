#pragma once

// QuorlWork: the work budget of an evaluation. Evaluations charge units for what they build (the
// size of every named function's result, the length of every joined text, one unit per callback
// a function runs); the outermost work scope owns the count, and nested scopes (nested
// expressions, callbacks run by functions) add to the same budget. Passing the limit is the one
// failure that travels through nested scopes to the outermost one, which abandons the whole
// evaluation.
//
// Per engine: the counters live in the calling thread's EngineContext and are used on that
// engine's thread only.

#include "base/result.h"
#include "element_parser/expressions/quorl_limits.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

class Value;

// The failure raised when the units pass the limit. As an Error its kind is
// markup_errors::kWorkLimitReached, its message the reason and its data the limit.
struct QuorlWorkLimitReached {
    std::int64_t limit = 0;

    // "the evaluation did more than <limit> units of work — abandoned, returned nothing"
    [[nodiscard]] QString reason() const;
    [[nodiscard]] Error toError() const;
    [[nodiscard]] static bool matches(const Error& error);
};

class QuorlWork {
public:
    // Opens a work scope. Returns whether it is the outermost one, which starts the count at 0
    // and installs `limits` (when given) as QuorlLimits::current() until it is left.
    static bool enter(const std::optional<QuorlLimits>& limits);
    // Closes a work scope; closing the outermost one restores the limits it replaced.
    static void leave();
    // Adds units to the running count; fails with QuorlWorkLimitReached once the count is above
    // the current limit. Outside any scope nothing is counted.
    [[nodiscard]] static Result<void> charge(std::int64_t units);
    // What building a value costs: a text's length plus 1, a list's or map's size plus 1, else 1.
    [[nodiscard]] static std::int64_t sizeOf(const Value& value);

    // Nesting of open scopes, and the units counted by the outermost (kept after it closes).
    [[nodiscard]] static std::int64_t depth();
    [[nodiscard]] static std::int64_t units();

    // Opens a scope for its lifetime and closes it on every exit path.
    class Scope {
    public:
        explicit Scope(const std::optional<QuorlLimits>& limits)
            : m_outermost(enter(limits))
        {}
        ~Scope() { leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        bool isOutermost() const { return m_outermost; }

    private:
        bool m_outermost;
    };
};

} // namespace quorl
