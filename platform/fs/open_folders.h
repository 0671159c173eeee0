#pragma once

// The folders below one resolved folder that a run of many reads or writes reached, kept open for
// the next: a build that writes thousands of files into a few folders walks to each folder once
// (without following a link, as the single reads and writes of files.h do) and then spends one
// open per file. The reads, writes and copies that take it are declared in files.h.
//
// Only for a folder that nothing else changes while it is held (a build's own staging folder, a
// project a build reads): a kept folder that is moved away is still the one written in. Folders
// met on a walk that are links, or anything but folders, are not kept: those paths take the full
// resolution of path_guard.h. Thread-safe.

#include "fs/path_guard.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace quorl {

class OpenFolders {
public:
    // `createsInNew`: the folder was made empty for this run (a staging folder), so a folder a
    // write needs is created before it is looked for instead of after a look-up that would fail.
    explicit OpenFolders(ResolvedFolder root, bool createsInNew = false);
    ~OpenFolders();
    OpenFolders(const OpenFolders&) = delete;
    OpenFolders& operator=(const OpenFolders&) = delete;

    [[nodiscard]] const ResolvedFolder& root() const { return m_root; }

    // A folder reached below the root: kept open by this object (borrowed) or owned here and
    // closed with it.
    class Folder {
    public:
        Folder(int fd, bool owned)
            : m_fd(fd)
            , m_owned(owned)
        {}
        ~Folder() { release(); }
        Folder(Folder&& other) noexcept;
        Folder& operator=(Folder&& other) noexcept;
        Folder(const Folder&) = delete;
        Folder& operator=(const Folder&) = delete;
        [[nodiscard]] int fd() const { return m_fd; }

    private:
        void release();

        int m_fd;
        bool m_owned;
    };

    // The folder that `segments` name below the root, walked to without following a link and
    // created where missing when `create`; nothing (with errno set) when the walk meets a link,
    // something that is no folder, or a missing folder it may not create.
    [[nodiscard]] std::optional<Folder> open(const QStringList& segments, bool create);

    // Whether the plain relative `path` (path_guard.h) names a regular file reached without any
    // link; false also where a link stands on the way, which the full resolution then judges.
    [[nodiscard]] bool holdsPlainFile(const QString& path);

private:
    // Open folders kept at most. A folder is kept from its second visit on, so the parents of
    // many files (a site's "posts", "_css", "data/...") are, and the folder of a single page,
    // reached once, is closed after its write.
    static constexpr qsizetype kMaxKept = 64;

    int keptOrRoot(const QStringList& segments, qsizetype& reached) const;
    int keep(const QString& key, int fd);

    ResolvedFolder m_root;
    bool m_createsInNew;
    int m_rootFd = -1;
    mutable std::mutex m_mutex;
    QHash<QString, int> m_kept;
    QSet<QString> m_seen;
};

} // namespace quorl
