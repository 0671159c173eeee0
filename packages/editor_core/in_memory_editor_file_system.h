#pragma once

// An editor file system in memory, for tests. Paths are absolute and compared after
// normalisation ("/p//a/../b" is "/p/b"); it has no links, so a path stays inside a folder when
// its normal form does; folders exist when created or when a file lies below
// them. Tests can make reads of one file slow (on the engine clock) and writes below a folder
// fail, and count the writes of each file.

#include "editor_core/editor_file_system.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <optional>

namespace quorl {

class InMemoryEditorFileSystem final : public EditorFileSystem {
public:
    [[nodiscard]] Task<Result<QString>> resolveInside(QString root, QString path) override;
    [[nodiscard]] Task<Result<void>> createDirectory(QString root, QString path) override;
    [[nodiscard]] Task<bool> exists(QString path) override;
    [[nodiscard]] Task<Result<std::vector<FileEntry>>>
    listDirectory(QString path, FileEntryFilter filter) override;
    [[nodiscard]] Task<Result<QString>> readFile(QString path) override;
    [[nodiscard]] Task<Result<QString>> readFileUpTo(QString path, qint64 maxBytes) override;
    [[nodiscard]] Task<Result<void>> writeFile(QString root, QString path, QString text) override;
    [[nodiscard]] Task<Result<QByteArray>> readBytes(QString path) override;
    [[nodiscard]] Task<Result<void>> writeBytes(QString root, QString path,
                                                QByteArray bytes) override;
    [[nodiscard]] Task<Result<void>> createFile(QString root, QString path) override;
    [[nodiscard]] Task<Result<void>> deleteEntry(QString root, QString path) override;
    [[nodiscard]] Task<std::vector<QString>> listFilesRecursive(QString path) override;

    // Setting up and inspecting.
    void putFile(const QString& path, const QString& text);
    void putBytes(const QString& path, const QByteArray& bytes);
    void putFolder(const QString& path);
    void remove(const QString& path);
    [[nodiscard]] std::optional<QString> fileText(const QString& path) const;
    [[nodiscard]] bool hasFolder(const QString& path) const;
    [[nodiscard]] int writeCount(const QString& path) const;

    // Reads of `path` finish only after `wait` on the engine clock.
    void delayReads(const QString& path, Duration wait);
    // Writes and folder creation at or below `folder` fail with "fs.write".
    void failWritesUnder(const QString& folder);

private:
    [[nodiscard]] static QString normalise(const QString& path);
    [[nodiscard]] static Result<QString> inside(const QString& root, const QString& path);
    [[nodiscard]] bool isFolder(const QString& path) const;
    [[nodiscard]] bool writeRefused(const QString& path) const;
    void addAncestors(const QString& path);
    [[nodiscard]] std::vector<FileEntry> list(const QString& folder,
                                              const FileEntryFilter& filter) const;

    QHash<QString, QByteArray> m_files;
    QSet<QString> m_folders;
    QHash<QString, int> m_writes;
    QHash<QString, Duration> m_readDelays;
    QStringList m_refusedFolders;
};

} // namespace quorl
