#pragma once

// The folder watch over Linux inotify, which watches single folders only: every folder below the
// root gets a watch of its own.
//
// A worker thread adds the watches (so a large tree does not hold up the engine), reads the
// events and posts them in batches to the engine thread that started the watch. A folder that
// appears is watched and listed at once, and whatever it already holds is reported as created,
// so files written into a new folder before its watch existed are not missed. When the kernel's
// event queue overflows, the tree is walked again for folders that appeared meanwhile and a
// Rescan change is reported. Symbolic links to folders are not followed, and ".git" folders are
// not watched. Reaching the system's limit on watched folders (fs.inotify.max_user_watches) is
// reported as a "watch.limit" error.

#include "watch/folder_watch.h"

namespace quorl {

class InotifyFolderWatcher final : public FolderWatcher {
public:
    [[nodiscard]] Result<std::unique_ptr<FolderWatch>> watch(const QString& root) override;
};

} // namespace quorl
