#pragma once

// Every project the person has: the folders of the project history, the projects one level under
// the projects base folder and the cloud projects that have no folder here, each with what its
// "project.json" says (title, kinds, domains, git remote, cloud project). Kept in the per-user
// "project_index.json" so that a window shows the list before its first scan ends.
//
// Order: the history's folders in history order, then the base folder's other projects by
// folder name, then the cloud-only projects in the order their source gives. A history folder
// that is gone stays listed, marked missing. The base folder is read up to 2,000 entries and
// manifests up to 1 MiB; a damaged index file reads as empty and is replaced at the next
// refresh.
//
// Owned by the window's editor plug-in; engine thread only. refresh() scans on a file worker and
// writes the file there under the registry lock (two windows refreshing at once each write a
// whole index); listeners hear every change of the entries.

#include "async/notifier.h"
#include "async/task.h"
#include "base/value.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace quorl {

struct ProjectIndexEntry {
    // The project folder; none for a cloud project without one here.
    std::optional<QString> path;
    // The folder's last segment (the cloud name or slug for a cloud-only project).
    QString folder;
    std::optional<QString> title;
    std::optional<QString> cloudName;
    std::optional<QString> cloudProjectId;
    // The kinds of the build configurations, each once, in configuration order.
    QStringList kinds;
    QStringList domains;
    std::optional<QString> gitRemote;
    // Milliseconds since the Unix epoch; none when never opened.
    std::optional<std::int64_t> openedAt;
    // The folder is gone.
    bool missing = false;

    // The trimmed title, else the trimmed cloud name, else the folder.
    [[nodiscard]] QString label() const;

    [[nodiscard]] Value toJson() const;
    // None when the value is not an object or "folder" is not text; mistyped fields are absent.
    [[nodiscard]] static std::optional<ProjectIndexEntry> fromJson(const Value& value);

    friend bool operator==(const ProjectIndexEntry&, const ProjectIndexEntry&) = default;
};

// Every word of the query (split at white space) occurs, ignoring case, in the label, the folder,
// the path, the cloud name, a domain or the git remote. The blank query matches every entry.
[[nodiscard]] bool projectMatchesQuery(const ProjectIndexEntry& entry, const QString& query);
// The same with the query split (and case-folded) once, for matching many entries.
[[nodiscard]] QStringList projectQueryWords(const QString& query);
[[nodiscard]] bool projectMatchesWords(const ProjectIndexEntry& entry, const QStringList& words);

// What a scan looks at, taken on the engine thread.
struct ProjectIndexScan {
    // Newest first, each with when it was opened.
    std::vector<std::pair<QString, std::optional<std::int64_t>>> history;
    std::optional<QString> baseFolder;
    std::vector<ProjectIndexEntry> cloudOnly;
};

// Reads the folders and manifests (blocking): the entries in index order.
[[nodiscard]] std::vector<ProjectIndexEntry> scanProjectIndex(const ProjectIndexScan& scan);

class ProjectIndex final : public ChangeNotifier {
public:
    struct Options {
        // Cloud projects the account has that may have no folder here.
        std::function<std::vector<ProjectIndexEntry>()> cloudOnlyProjects{};
        // The project history's folders, newest first.
        std::function<QStringList()> historyPaths{};
        // When the folder was last opened; none when never.
        std::function<std::optional<std::int64_t>(const QString& path)> openedAt{};
        // The projects base folder; none when there is none.
        std::function<std::optional<QString>()> baseFolder{};
        // The index file; "project_index.json" in the user's ".quorl" folder when empty.
        QString filePath{};
        // Where scans run; a pool of the index's own when null.
        QThreadPool* fileWorkers = nullptr;
    };
    explicit ProjectIndex(Options options);
    ~ProjectIndex() override;

    // Reads the file and keeps its entries.
    const std::vector<ProjectIndexEntry>& load();
    // Scans again, writes the file and keeps the new entries. A refresh that a later one
    // overtakes keeps nothing.
    [[nodiscard]] Task<> refresh();

    [[nodiscard]] const std::vector<ProjectIndexEntry>& entries() const { return m_entries; }
    // The entry with that folder path; null when none.
    [[nodiscard]] const ProjectIndexEntry* entryFor(const QString& path) const;
    [[nodiscard]] const QString& filePath() const { return m_filePath; }

private:
    void replaceEntries(std::vector<ProjectIndexEntry> entries);

    Options m_options;
    QString m_filePath;
    std::vector<ProjectIndexEntry> m_entries;
    std::uint64_t m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl
