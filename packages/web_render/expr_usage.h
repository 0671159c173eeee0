#pragma once

// ExprUsage: the variables an expression's statements read and the variables they write
// (assignments, increments and decrements), each in first-seen order without repeats. A call of a
// callback variable counts as a read of it.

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

} // namespace quorl
