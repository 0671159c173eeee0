#pragma once

// The file tree's folder scanner: holds the root entry of the open folder (its base name, its
// path, expanded, and the children listDirectory gives with the tree's filter), which the tree
// shows and the code editor reads to resolve relative paths and list the project's files.
//
// It scans when started and again whenever the project service reports a change of any kind.
// Changes are coalesced per frame: however many arrive, one scan runs after the next frame, and a
// change that arrives while a scan runs makes one more scan follow it. A scan that the root
// overtook is dropped. A root that vanishes or cannot be read leaves the root entry without
// children and an error text (one row in the tree); the next change scans again.
//
// Owned by the file tree; engine thread only. Publishes through its change notifier.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/subscription.h"
#include "async/task.h"
#include "editor_core/editor_file_system.h"
#include "editor_core/file_entry.h"

#include <QString>

#include <optional>

namespace quorl {

class FrameScheduler;
class ProjectService;

class DirectoryScanner : public ChangeNotifier {
public:
    // `filter` is a comma-separated list of name endings (".quorl,.json"); empty lists all.
    DirectoryScanner(EditorFileSystem& fileSystem, ProjectService& projectService,
                     FrameScheduler& frames, QString root, QString filter);
    ~DirectoryScanner() override;
    DirectoryScanner(const DirectoryScanner&) = delete;
    DirectoryScanner& operator=(const DirectoryScanner&) = delete;

    [[nodiscard]] const QString& root() const { return m_rootEntry.path; }
    [[nodiscard]] const FileEntry& rootEntry() const { return m_rootEntry; }
    // Why the root could not be listed; none after a good scan.
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    // Whether a scan finished since the root was set.
    [[nodiscard]] bool hasScanned() const { return m_hasScanned; }

    // Scans a new root (the first scan right away, without waiting for a frame).
    void setRoot(QString root);
    // Asks for a scan after the next frame; several requests in one frame give one scan.
    void requestScan();
    // Whether a scan is out on the file worker.
    [[nodiscard]] bool isScanning() const { return m_scanning; }
    // How many scans ran (for tests and benchmarks).
    [[nodiscard]] int scansStarted() const { return m_scansStarted; }

private:
    void scanNow();
    [[nodiscard]] Task<> scan(QString root, std::uint64_t generation);
    void apply(std::vector<FileEntry> children, std::optional<QString> error);

    EditorFileSystem& m_fileSystem;
    FrameScheduler& m_frames;
    FileEntryFilter m_filter;
    FileEntry m_rootEntry;
    std::optional<QString> m_error;
    bool m_hasScanned = false;
    bool m_scanWaitsForFrame = false;
    bool m_scanning = false;
    bool m_scanAgain = false;
    std::uint64_t m_rootGeneration = 0;
    int m_scansStarted = 0;
    Subscription m_sourceChanges;
    Subscription m_ambientChanges;
    Subscription m_assetChanges;
    LifetimeToken m_lifetime;
};

} // namespace quorl
