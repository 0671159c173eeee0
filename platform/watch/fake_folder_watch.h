#pragma once

// A folder watcher for tests: nothing touches the disk; the test says what changed.
//
//   FakeFolderWatcher watcher;
//   ProjectService service(state, files, watcher);
//   watcher.emitChange(root, FolderChangeKind::Modified, root + "/quorl/main.quorl");
//
// Watches it starts are ready at once. Used on one engine's thread.

#include "watch/folder_watch.h"

#include <QStringList>

#include <optional>

namespace quorl {

class FakeFolderWatcher final : public FolderWatcher {
public:
    FakeFolderWatcher();
    ~FakeFolderWatcher() override;

    [[nodiscard]] Result<std::unique_ptr<FolderWatch>> watch(const QString& root) override;

    // Every root a watch was started for, in order.
    [[nodiscard]] QStringList startedRoots() const;
    // Roots whose watch is alive now.
    [[nodiscard]] QStringList liveRoots() const;

    // Sends a batch to every live watch of `root`.
    void emitChanges(const QString& root, FolderChanges changes);
    void emitChange(const QString& root, FolderChangeKind kind, const QString& path,
                    bool isFolder = false);
    // Ends every live watch of `root` with an error.
    void emitError(const QString& root, Error error);
    // Makes the next watch() fail with `error`.
    void failNextWatch(Error error);

private:
    class Watch;
    struct Registry;
    std::shared_ptr<Registry> m_registry;
};

} // namespace quorl
