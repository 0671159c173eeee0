#pragma once

namespace quorl {

// Fills the current engine's function table with the function library unless it already holds
// it. The table is per engine, so the check asks the table itself rather than a process flag.
void ensureExpressionFunctionsRegistered();

} // namespace quorl
