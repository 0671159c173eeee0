#pragma once

// Whether an expression reaches the host: calls an action or a namespace method, invokes
// something, assigns, increments, or holds anything the probe does not understand. Such an
// expression is never folded at prepare, and hosts do not evaluate it ahead of a tap.

namespace quorl {

class QuorlExpressionContext;

// True when any statement of the (prepared) expression reaches the host.
[[nodiscard]] bool expressionReachesHost(const QuorlExpressionContext& context);

} // namespace quorl
