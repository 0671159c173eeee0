#pragma once

// The user's recently opened project folders, newest first: the per-user "projects.json" that
// feeds the recent-projects lists, the menus and the jump list. The editor project state records
// here every project a window opens.
//
// Several windows share the file: each change re-reads it under a lock and applies itself to what
// it holds, so one window's change never drops another's projects (a window sees the others'
// changes in memory on its next load or change). A file that cannot be read counts as empty and an
// entry that cannot be read is skipped on its own. A change that cannot be saved (another window
// holds the lock past the wait, or the write fails) is logged; this window still shows it.
//
// Owned by the editor plug-in; used on the window's engine thread. Listeners hear every change.

#include "async/notifier.h"
#include "editor_core/registry_file.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace quorl {

struct ProjectHistoryEntry {
    // The project folder; never empty.
    QString path;
    // When it was last opened, in milliseconds since the Unix epoch.
    std::int64_t openedAt = 0;

    friend bool operator==(const ProjectHistoryEntry&, const ProjectHistoryEntry&) = default;
};

class ProjectHistory final : public ChangeNotifier {
public:
    struct Options {
        // The file; "projects.json" in the user's ".quorl" folder when empty.
        QString filePath;
    };

    ProjectHistory();
    explicit ProjectHistory(Options options);

    // Reads the file and keeps its entries, newest first.
    const std::vector<ProjectHistoryEntry>& load();

    [[nodiscard]] const std::vector<ProjectHistoryEntry>& entries() const { return m_entries; }
    [[nodiscard]] QStringList paths() const;

    // Records the project as opened now: first in the list, once. An empty path does nothing.
    void open(const QString& path);
    // Removes the project (compared exactly).
    void forget(const QString& path);

    [[nodiscard]] const QString& filePath() const { return m_file.path(); }

private:
    // The entries the file holds; when it cannot be read, the ones in memory.
    [[nodiscard]] std::vector<ProjectHistoryEntry>
    baseFor(const RegistryFile::Contents& contents) const;
    void change(const std::function<void(std::vector<ProjectHistoryEntry>&)>& edit);

    RegistryFile m_file;
    std::vector<ProjectHistoryEntry> m_entries;
};

} // namespace quorl
