#pragma once

// Which of the workspace's catalogues a batch of changes under the project folder touches: the
// files (a file came or went, or the font manifest or a locale changed) and the theme read from
// the files (the manifest, a theme layer, a strings file). Paths with a segment starting with "."
// (".git", ".quorl") touch nothing; a rescan touches everything.
//
// Pure; thread-safe.

#include "watch/folder_watch.h"

#include <QString>

namespace quorl {

struct WorkspaceFileImpact {
    bool files = false;
    bool theme = false;
};

[[nodiscard]] WorkspaceFileImpact impactOf(const QString& root, const FolderChanges& changes);

} // namespace quorl
