#pragma once

// The design catalog of a project folder as the files hold it, for "quorl mcp serve" (no editor
// window keeps live theme and strings controllers there): the composed theme of each mode
// (the default scheme, the brand kit's layer, the project's own), the current mode being light
// when the project has one, else its first; and the keys of the translation file of English when
// there is one, else of the first locale. Read afresh at every call.
//
// Engine thread, with the engine current.

#include "base/value.h"

#include <QString>

namespace quorl {

// The token tool's answer (workspace/design_catalog.h); "strings" is null without translation
// files.
[[nodiscard]] Value projectDesignCatalog(const QString& projectRoot);

} // namespace quorl
