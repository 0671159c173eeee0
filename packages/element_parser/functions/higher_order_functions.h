#pragma once

// The higher-order functions of expressions (map, filter, where, any, all, reduce, sortBy,
// groupBy, sumBy, updateWhere): each runs a callback literal over a list.

#include <QString>

namespace quorl {

// Registers the ten higher-order functions in their documented order.
void registerHigherOrderFunctions();

// Orders two texts ignoring case first (lower-cased, by UTF-16 code units), then as they are.
[[nodiscard]] int _compareText(const QString& a, const QString& b);

} // namespace quorl
