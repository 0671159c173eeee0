#pragma once

// ExprBinaryOp: the binary operations of the expression language as visitors and the arithmetic
// see them. `and_` and `or_` carry a trailing underscore because `and` and `or` are C++ keywords.

#include <cstdint>

namespace quorl {

enum class ExprBinaryOp : std::uint8_t {
    add,
    sub,
    mul,
    div,
    intDiv,
    mod,
    eq,
    neq,
    lt,
    lte,
    gt,
    gte,
    and_,
    or_,
    ifNull,
    bitAnd,
    bitOr,
};

} // namespace quorl
