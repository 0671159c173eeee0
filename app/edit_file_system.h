#pragma once

// The files of "quorl edit" on the local disk. A file the person named on the command line that
// is a link out of the project is saved through the link to its target: the person asked for that
// file. Every other path stays inside the project, as the editor's writes always do. A write that
// failed is remembered until a later write of that path succeeds, so that closing the editor can
// say which files kept unsaved text.
//
// Used on one engine thread.

#include "editor_core/local_editor_file_system.h"

#include <QSet>

#include <map>

namespace quorl {

class EditFileSystem final : public EditorFileSystem {
public:
    // `named`: absolute paths of the files the person named; those that lead out of `root` now
    // are the ones written through their links.
    EditFileSystem(const QString& root, const QStringList& named);

    // Paths whose last write failed, with the reason.
    [[nodiscard]] const std::map<QString, QString>& unwritten() const { return m_unwritten; }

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

private:
    [[nodiscard]] Task<Result<void>> write(QString root, QString path, QByteArray bytes);

    LocalEditorFileSystem m_local;
    QSet<QString> m_throughLinks;
    std::map<QString, QString> m_unwritten;
};

} // namespace quorl
