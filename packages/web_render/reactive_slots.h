#pragma once

// Reactive slots and probe values. A slot is one place in an element's parameters that holds a
// value the browser may change (a reactive expression or a variable). The style probe writes
// other plausible values into a slot, rebuilds the element's node and compares its styles; this
// file finds the slots and chooses the values tried.
//
// A slot points into the element's own parameter map or positional list and owns nothing:
// writing it changes the element until the earlier value is written back. Probing sets page
// variables without notifying anyone; every change goes through a VariableRestore, which puts
// the values back when it ends, also when a probe throws.
//
// Compile-time only; used on the compiling engine's thread while nothing else reads the page's
// variables.

#include "base/value.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

class QuorlElement;
class QuorlExpressionContext;
class QuorlSubscribeVariable;

// Remembers the values of the variables it is told about before they change, and writes them
// back without notification when it ends (or when restore() is called).
class VariableRestore {
public:
    VariableRestore() = default;
    ~VariableRestore() { restore(); }
    VariableRestore(const VariableRestore&) = delete;
    VariableRestore& operator=(const VariableRestore&) = delete;

    // Sets the variable without notification, remembering its first value.
    void set(const std::shared_ptr<QuorlSubscribeVariable>& variable, Value value);
    // Writes every remembered value back, latest first, and forgets them.
    void restore();

private:
    std::vector<std::pair<std::shared_ptr<QuorlSubscribeVariable>, Value>> m_saved;
};

struct ReactiveSlot {
    using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

    // A named slot: the parameter map and the name.
    ValueMap* params = nullptr;
    QString key;
    // A positional slot: the list and the position.
    ValueList* positional = nullptr;
    int index = -1;
    // Exactly one is set.
    std::shared_ptr<QuorlExpressionContext> expression;
    VariableRef variable;

    // The variables the slot depends on, in first-read order.
    [[nodiscard]] std::vector<VariableRef> reads() const;
    // The value stored at the place now (the expression or variable while not probing).
    [[nodiscard]] Value read() const;
    void write(Value value) const;
    // The literals of the expression other than its present value.
    [[nodiscard]] std::vector<Value> literalValues() const;
    // Values the slot could take in the browser other than its present one.
    [[nodiscard]] std::vector<Value> perturbedValues() const;
};

// Appends every slot of the element, nested object parameters first in their place, then the
// positional values.
void collectReactiveSlots(QuorlElement& element, std::vector<ReactiveSlot>& slots);

// The sample values tried for a variable holding `value` (see the table in the .cpp).
[[nodiscard]] std::vector<Value> samplesFor(const Value& value);

// The numbers tried for one of two variables varied together: the numeric samples of its value,
// then the expression's numeric literals, at most 8 numbers.
[[nodiscard]] std::vector<Value> comboPool(const std::shared_ptr<QuorlSubscribeVariable>& variable,
                                           const std::vector<Value>& literals);

// An expression's present value; none (null) when its evaluation fails.
[[nodiscard]] Value presentValue(QuorlExpressionContext& expression);

// Evaluates under the engine's work limit: none when the evaluation fails or runs past it.
[[nodiscard]] std::optional<Value> probeEvaluate(QuorlExpressionContext& expression);

} // namespace quorl
