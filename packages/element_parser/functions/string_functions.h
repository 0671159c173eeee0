#pragma once

// The string functions of expressions (print, plural, pick, lowerCase … isEmpty): the first group
// of the function table, registered before every other group.

namespace quorl {

// Registers the seventeen string functions in their documented order.
void registerStringFunctions();

} // namespace quorl
