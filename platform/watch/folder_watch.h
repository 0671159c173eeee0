#pragma once

// A recursive watch of one folder and everything below it: the way services follow a project
// folder on disk. A FolderWatcher starts watches; a FolderWatch reports what changed below its
// root until it is destroyed.
//
// Changes arrive as batches in the order they happened, each path absolute (the root as given,
// joined with "/"). A file written several times may be reported several times; receivers keep
// sets. When the system dropped events (its queue overflowed), a Rescan change for the root says
// that anything below it may have changed. An error on the stream ends the reporting; the
// watch says nothing more afterwards.
//
// Watches belong to the engine that started them and report on its thread; destroy them there.

#include "async/notifier.h"
#include "async/stream.h"
#include "base/result.h"

#include <QString>

#include <memory>
#include <vector>

namespace quorl {

enum class FolderChangeKind {
    // A file or folder appeared (also: was moved or renamed into place).
    Created,
    // A file's content was written.
    Modified,
    // A file or folder went away (also: was moved or renamed elsewhere).
    Removed,
    // Events were lost; the path is the root, and anything below it may have changed.
    Rescan,
};

struct FolderChange {
    FolderChangeKind kind = FolderChangeKind::Modified;
    // Absolute path of the entry.
    QString path;
    // The entry is a folder.
    bool isFolder = false;

    friend bool operator==(const FolderChange&, const FolderChange&) = default;
};

using FolderChanges = std::vector<FolderChange>;

// Error kinds on the stream and from FolderWatcher::watch.
inline constexpr char16_t kWatchLimitError[] = u"watch.limit";
inline constexpr char16_t kWatchFailedError[] = u"watch.failed";

class FolderWatch {
public:
    virtual ~FolderWatch();

    // Batches of changes; an error ("watch.limit" when the system's limit on watched folders is
    // reached, "watch.failed" otherwise) ends the reporting.
    [[nodiscard]] virtual Stream<FolderChanges> changes() const = 0;

    // Becomes true once every folder that existed when the watch started is watched; changes made
    // before that may go unreported. Listen to it; only the watch sets it.
    [[nodiscard]] virtual ValueNotifier<bool>& ready() = 0;
};

class FolderWatcher {
public:
    virtual ~FolderWatcher();

    // Starts watching `root` and everything below it. Fails with "watch.failed" when the root is
    // not a folder or the system refuses a watch.
    [[nodiscard]] virtual Result<std::unique_ptr<FolderWatch>> watch(const QString& root) = 0;
};

} // namespace quorl
