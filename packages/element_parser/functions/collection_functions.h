#pragma once

// The collection functions of expressions (listOf, range, mapOf, add … toggleWhere). Every edit is
// a rebuild: they never change their arguments and always answer new lists and maps, sharing the
// elements they leave alone.

namespace quorl {

// Registers the twenty collection functions in their documented order.
void registerCollectionFunctions();

} // namespace quorl
