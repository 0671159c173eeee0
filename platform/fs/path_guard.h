#pragma once

// Keeps paths that come from outside (markup, agents, tools, HTTP) inside the folder they belong
// to. The path is resolved against the root, symlinks are resolved (for a path that does not exist
// yet, those of its deepest existing ancestor), and the result must lie inside the root's own
// resolved location.

#include "base/result.h"

#include <QString>

namespace quorl {

// The absolute, resolved form of `path` (relative to `root` unless absolute), or the error
// "fs.outside" when it leads outside `root`, or "fs.read" when `root` does not exist.
// Separators in the result are "/".
[[nodiscard]] Result<QString> resolveInside(const QString& root, const QString& path);

} // namespace quorl
