#pragma once

// QuorlArithmetic: what the expression operators do with values of any kind. Markup values are
// loosely typed, so each operation decides how to convert, and reports every conversion that
// changes what the author wrote (a text read as 0, a division by zero) through the reporter
// instead of failing. Without a reporter the results are the same, silently.
//
// Integers are 64-bit two's complement and wrap on overflow; a double on either side makes a
// double. Stateless; the work charged by joining texts goes to the engine's running evaluation.

#include "base/result.h"
#include "element_parser/expressions/expr_binary_op.h"

#include <QString>

#include <functional>

namespace quorl {

class Value;

class QuorlArithmetic {
public:
    // Receives a degrade reason; an empty function reports nothing.
    using Reporter = std::function<void(const QString& reason)>;

    // One operation on two values. Never fails except that joining two texts charges their
    // length to the running evaluation, which fails once the work limit is passed.
    [[nodiscard]] static Result<Value> binary(ExprBinaryOp op, const Value& left,
                                              const Value& right, const Reporter& reporter = {});
    // The value as a number (an integer or a double): QuorlCoercion::toNumOrNull, else 0 with a
    // report of what was read as 0.
    [[nodiscard]] static Value toNum(const Value& value, const Reporter& reporter = {});
    // True for true, for a number other than 0 (NaN included) and for a non-empty text; false for
    // everything else, lists and maps included.
    [[nodiscard]] static bool truthy(const Value& value);
};

} // namespace quorl
