#pragma once

// The editor file system over the local disk (Qt files). Every operation runs on the engine's
// file worker (async/file_tasks.h), one after another in the order they were asked for, so a
// slow disk never stalls the engine and a later write of a file always lands last. Writes of one
// path wait for each other across engines too (path_write_queue.h), and each replaces the file
// atomically, keeping its permission bits. A listing's filter is called on that worker.

#include "editor_core/editor_file_system.h"

namespace quorl {

class LocalEditorFileSystem final : public EditorFileSystem {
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
    [[nodiscard]] Task<Result<void>> move(QString root, QString from, QString to) override;
    [[nodiscard]] Task<Result<void>> copy(QString root, QString from, QString to) override;
    [[nodiscard]] Task<std::vector<QString>> listFilesRecursive(QString path) override;
};

} // namespace quorl
