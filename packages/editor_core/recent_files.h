#pragma once

// The files the code editor showed in one project, newest first, so that its welcome page can
// offer them again. Kept in the project's ".quorl/recent_files.json" as
// {"files": ["quorl/main.quorl", ...]}, paths relative to the project root with "/" separators.
//
// The file travels with the project like state.json, so nothing in it is trusted: a file larger
// than kMaxStoreBytes, or one that is no JSON object, starts an empty list (logged); entries that
// are no text, longer than kMaxPathLength, lead out of the project (also through a link) or
// repeat an earlier one are dropped; at most kMaxFiles are kept. Opening an entry later checks
// its path again (the link may have changed since).
//
// Every change is written at once, whole, through the editor file system's atomic write (one
// write at a time per path, the last one asked for stays). A project whose ".quorl" cannot be
// written keeps its list in memory only until the next project.
//
// One per editor window, owned by its EditorProjectState; engine thread only. `files()` publishes
// the list (absolute paths).

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"
#include "base/value.h"
#include "common/app_logger.h"

#include <QStringList>

#include <cstdint>

namespace quorl {

class EditorFileSystem;

class RecentFiles : private LoggerMixin {
public:
    static constexpr qsizetype kMaxFiles = 10;
    static constexpr qint64 kMaxStoreBytes = 64 * 1024;
    static constexpr qsizetype kMaxPathLength = 4096;

    explicit RecentFiles(EditorFileSystem& fileSystem);
    ~RecentFiles() override;
    RecentFiles(const RecentFiles&) = delete;
    RecentFiles& operator=(const RecentFiles&) = delete;

    // The open project's recent files, absolute, newest first.
    [[nodiscard]] const ValueNotifier<QStringList>& files() const { return m_files; }
    [[nodiscard]] ValueNotifier<QStringList>& files() { return m_files; }
    // The project the list belongs to; empty before the first load and without a project.
    [[nodiscard]] const QString& root() const { return m_root; }

    // Reads the list of the project at `root` (empty: no project, no list); with `onDisk`
    // false the list starts empty and stays in memory. A later call wins over one still reading.
    [[nodiscard]] Task<> load(QString root, bool onDisk = true);
    // Puts the file (absolute, inside the project) first; others are ignored.
    void record(const QString& path);
    // Takes the file off the list (a file that is gone, or one that leads out of the project).
    void forget(const QString& path);

    // The list of a decoded store of the project at `root`: what the header says is kept.
    [[nodiscard]] static QStringList fromJson(const Value& json, const QString& root);
    [[nodiscard]] static Value toJson(const QStringList& files, const QString& root);
    // root/.quorl/recent_files.json
    [[nodiscard]] static QString storePath(const QString& root);

private:
    void publish(QStringList files);
    [[nodiscard]] Task<> save(QString root, QStringList files);

    EditorFileSystem& m_fileSystem;
    QString m_root;
    ValueNotifier<QStringList> m_files;
    bool m_canPersist = false;
    // Counts loads: a load that a later one overtook changes nothing.
    std::uint64_t m_generation = 0;
    LifetimeToken m_lifetime;
};

} // namespace quorl
