#pragma once

// Small analyses of an expression's statements, each a visitor that gathers facts and translates
// nothing:
// - ExprUsage: the variables the statements read and the variables they write (assignments,
//   increments and decrements), each in first-seen order without repeats. A call of a callback
//   variable counts as a read of it; a callback written as a value counts with its body.
// - exprLiterals: the literal numbers, texts and flags, the samples a probe tries.
// - subscriptsAny: whether one of the given variables is subscripted directly (rows[0]).
// - listIndexedBy: which candidate list a row template indexes with its loop index (items[i]).

#include "base/value.h"

#include <memory>
#include <vector>

namespace quorl {

class QuorlExpressionContext;
class QuorlSubscribeVariable;

struct ExprUsage {
    std::vector<std::shared_ptr<QuorlSubscribeVariable>> reads;
    std::vector<std::shared_ptr<QuorlSubscribeVariable>> writes;

    [[nodiscard]] static ExprUsage of(const QuorlExpressionContext& expression);
};

// The literal numbers, texts and flags of the statements, in first-seen order without repeats.
[[nodiscard]] std::vector<Value> exprLiterals(const QuorlExpressionContext& expression);

// Whether the statements subscript one of the targets written as a bare variable; in a nested
// subscript only the innermost target counts.
[[nodiscard]] bool
subscriptsAny(const QuorlExpressionContext& expression,
              const std::vector<std::shared_ptr<QuorlSubscribeVariable>>& targets);

// The candidate list the statements subscript with the bare index variable (the last one found),
// or null.
[[nodiscard]] std::shared_ptr<QuorlSubscribeVariable>
listIndexedBy(const QuorlExpressionContext& expression,
              const std::shared_ptr<QuorlSubscribeVariable>& index,
              const std::vector<std::shared_ptr<QuorlSubscribeVariable>>& candidates);

} // namespace quorl
