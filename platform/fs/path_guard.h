#pragma once

// The one containment check for paths that come from outside (markup, a project's own files,
// agents, tools, HTTP): a path is resolved the way the system would follow it, and only then
// compared with the folder it must stay in.
//
// Resolving walks the path one segment at a time: every symbolic link met on the way is replaced
// by its target (also a link whose target does not exist: a dangling link that points outside is
// outside), ".." steps back from where the walk really is, and the segments from the first one
// that does not exist yet on are taken as written. So a path that does not exist yet is judged by
// where creating it would put it.
//
// Error kinds: "fs.outside" (the path leads out of the folder), "fs.read" (the folder does not
// exist, or the links loop). Thread-safe (no shared state); reads the file system.

#include "base/result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorl {

// The absolute, resolved form of `path` (relative to `root` unless absolute), or "fs.outside"
// when it leads outside `root`. The path must also not spell its way out ("a/../../x" is refused
// even where a link would bring it back). Separators in the result are "/"; a backslash in `path`
// counts as one.
[[nodiscard]] Result<QString> resolveInside(const QString& root, const QString& path);

// A folder resolved once, for checking many paths against it (a build writing thousands of files
// into one output folder) without resolving the folder again for each.
struct ResolvedFolder {
    QString given;    // as the caller named it, for messages
    QString absolute; // absolute and cleaned, links kept
    QString resolved; // with every link resolved
};

// `root` resolved, or "fs.read" when it is no folder (or its links loop).
[[nodiscard]] Result<ResolvedFolder> resolveFolder(const QString& root);

// As above, against a folder resolved before.
[[nodiscard]] Result<QString> resolveInside(const ResolvedFolder& root, const QString& path);

// The absolute path with every link resolved as above (relative paths are taken from the current
// folder). Fails with "fs.read" when links loop.
[[nodiscard]] Result<QString> resolvePath(const QString& path);

// The folders and the file name of a relative path that names its way plainly: no "." or ".."
// segment, no empty one and no backslash; nothing for any other path. Such a path, walked from a
// resolved folder without following links, cannot leave it.
[[nodiscard]] std::optional<QStringList> plainRelativeSegments(const QString& path);

// Whether `path` is `folder` or lies below it, compared as text; both must already be resolved.
[[nodiscard]] bool isAtOrBelow(const QString& path, const QString& folder);

} // namespace quorl
