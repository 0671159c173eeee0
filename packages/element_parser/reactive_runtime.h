#pragma once

// The seam between the element model and the expression engine. Mounting an element and a few
// lookups need reactive variables and compiled expressions, which the expression engine builds;
// the engine installs one QuorlReactiveRuntime per engine at start-up (tests install a fake).
//
// Per engine: install() and current() work on the calling thread's EngineContext.

#include "base/result.h"

#include <QStringList>

#include <memory>

namespace quorl {

class Value;
class QuorlElement;
class QuorlExpressionContext;

class QuorlReactiveRuntime {
public:
    virtual ~QuorlReactiveRuntime();

    // A new reactive variable (QuorlSubscribeVariable) holding `initial`.
    [[nodiscard]] virtual Value newVariable(Value initial) = 0;
    // Whether the value is a reactive variable (plain or a member view).
    [[nodiscard]] virtual bool isVariable(const Value& value) const = 0;
    // A read-only view of the member at `path` inside the variable's value
    // (QuorlMemberSubscribeVariable).
    [[nodiscard]] virtual Value memberView(const Value& variable, QStringList path) = 0;
    // Compiles the expression against `scope` and returns what the parameter holds from then on:
    // null, a callback value, the expression itself, or a value folded at once.
    [[nodiscard]] virtual Result<Value> prepare(QuorlExpressionContext& expression,
                                                const QuorlElement& scope) = 0;

    // Installs the runtime of the calling thread's engine, replacing an earlier one.
    static void install(std::unique_ptr<QuorlReactiveRuntime> runtime);
    // The installed runtime, or null when none is (or no engine is current).
    [[nodiscard]] static QuorlReactiveRuntime* current();
};

// Walks a dotted member path through a value: a map gives its entry (null when absent), a list the
// item at the segment read as an index within range (else null); anything else ends with null. An
// empty path gives the value itself.
[[nodiscard]] Value walkMemberPath(const Value& value, const QStringList& path);

} // namespace quorl
