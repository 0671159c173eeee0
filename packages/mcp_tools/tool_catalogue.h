#pragma once

// The tools the editor advertises to agents, in the order they see them: a compiled-in table
// read once. The browser tools' eight entries are also a list of their own.
//
// The lists are built on first use and kept; callers get copies of the list whose entries share
// the constant maps, which they must not change. Thread-safe.

#include "base/value.h"

namespace quorl {

// The table as JSON text.
[[nodiscard]] const char* toolCatalogueJson();

[[nodiscard]] const ValueList& toolCatalogue();
[[nodiscard]] ValueList browserToolDefinitions();
// The advertised names, in order.
[[nodiscard]] const QStringList& toolCatalogueNames();

} // namespace quorl
