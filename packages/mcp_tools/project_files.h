#pragma once

// The file rules every project-source tool shares: which files are markup sources and data files,
// which folders belong to tooling, how a path an agent gives becomes a file inside the project,
// and how a file is read so that the editor's unsaved active document wins over the disk.
//
// Containment is decided on resolved paths (fs/path_guard.h): a project file that is a link
// leading out of the project is never listed, resolved nor read, and the disk walks do not enter
// folder links. Paths compare exactly, as the file system does here.
//
// Synchronous; engine thread (the provider is asked at the moment of each read).

#include "fs/path_guard.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorl {

class QuorlContentProvider;

// How much one read takes at most: markup and other text files, and JSON data (".json", ".arb").
struct SourceReadLimits {
    qint64 markupBytes = qint64(4) << 20;
    qint64 jsonBytes = qint64(512) << 20;

    [[nodiscard]] qint64 forPath(const QString& path) const;
};

using ContentProviderRef = std::shared_ptr<QuorlContentProvider>;

// The project a tool call works on: its root resolved once, the provider, the read budgets.
class ProjectFiles {
public:
    // The provider's workspace root when it gives one, else `fallbackRoot`.
    ProjectFiles(const QString& fallbackRoot, ContentProviderRef provider,
                 SourceReadLimits limits = {});

    // The root with every link resolved; empty when the folder does not exist.
    [[nodiscard]] const QString& root() const { return m_root; }
    [[nodiscard]] bool hasRoot() const { return m_folder.has_value(); }
    [[nodiscard]] const ContentProviderRef& provider() const { return m_provider; }
    [[nodiscard]] const SourceReadLimits& limits() const { return m_limits; }

    // The resolved absolute form of `path` (relative to the root unless absolute) when it lies
    // inside the project; nothing otherwise.
    [[nodiscard]] std::optional<QString> inside(const QString& path) const;
    // `absolute` relative to the root, "/"-separated.
    [[nodiscard]] QString relative(const QString& absolute) const;

    // The markup sources, resolved: the provider's list when it has one (in its order), else a
    // disk walk; tooling paths and links out of the project left out.
    [[nodiscard]] QStringList quorlFiles() const;
    // The existing project file an agent's path names, resolved; nothing when none does.
    [[nodiscard]] std::optional<QString> resolve(const QString& path) const;
    // The sorted relative paths of the files directly in `folder` whose path ends with `suffix`.
    [[nodiscard]] QStringList dataFiles(const QString& folder, const QString& suffix) const;
    // The sorted relative paths of every ".json" file below "data/".
    [[nodiscard]] QStringList dataFilesDeep() const;
    // The unsaved active document's text when it is this file, else the disk's text (UTF-8);
    // nothing when the file cannot be read, is not UTF-8 or is over its budget.
    [[nodiscard]] std::optional<QString> read(const QString& absolute) const;
    // The unsaved text of the active document when it is this (resolved) file.
    [[nodiscard]] std::optional<QString> unsavedText(const QString& absolute) const;

private:
    [[nodiscard]] QStringList walkQuorlFiles() const;

    [[nodiscard]] std::optional<QString> resolvedFolderOf(const QString& folder) const;

    ContentProviderRef m_provider;
    SourceReadLimits m_limits;
    // Folders resolved once per call: the files of one folder share its resolution, and only
    // a file that is itself a link is resolved on its own.
    mutable QHash<QString, std::optional<QString>> m_resolvedFolders;
    std::optional<ResolvedFolder> m_folder;
    QString m_root;
};

// Whether a relative path belongs to tooling and is never a markup source.
[[nodiscard]] bool isToolingPath(const QString& relativePath);

// The files below `folder` (links to folders not entered), in listing order; `keep` chooses.
[[nodiscard]] QStringList walkFiles(const QString& folder);

} // namespace quorl
