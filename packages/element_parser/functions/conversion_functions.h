#pragma once

// The explicit conversions of expressions (num, int, double, string, bool): the strict rules of
// QuorlCoercion, with a report when a value does not convert.

namespace quorl {

// Registers num, int, double, string and bool, one shared instance each.
void registerConversionFunctions();

} // namespace quorl
