#pragma once

// Whether a folder is a project: it holds a "project.json".
//
// Reads the file system; any thread.

#include <QString>

namespace quorl {

// False for the empty folder; else whether folder + "/project.json" exists (a folder named so
// does not count).
[[nodiscard]] bool isQuorlProjectRoot(const QString& folder);

} // namespace quorl
