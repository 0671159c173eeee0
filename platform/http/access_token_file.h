#pragma once

// The file through which a loopback server hands its per-run token to its clients: created under
// the user's runtime folder (XDG_RUNTIME_DIR, which only the user may enter), in a "quorl" folder
// of mode 0700, readable and writable by the user alone (0600). Paths may be logged; the token
// never is.
//
// Thread-safe (no shared state).

#include "base/result.h"

#include <QByteArray>
#include <QString>

namespace quorl {

// Writes the token into <runtime folder>/quorl/<name> and gives the file's path. A file left by an
// earlier run is replaced. Fails with "fs.write" when there is no runtime folder or the file
// cannot be written with those permissions.
[[nodiscard]] Result<QString> writeAccessTokenFile(const QString& name, const QByteArray& token);

// Removes the file again; missing files are fine.
void removeAccessTokenFile(const QString& path);

} // namespace quorl
