#pragma once

// Fills the engine's function table with the function library. Every consumer of expressions
// calls registerBuiltinExpressionFunctions before it looks functions up; a repeated call stores
// fresh functions under the same names and leaves the order as it was.

namespace quorl {

// Registers every group in its documented order, the host functions last.
void registerBuiltinExpressionFunctions();

// Registers the default "action" function, unless the table already holds one (a host's own
// action function survives later registrations).
void registerHostFunctions();

} // namespace quorl
