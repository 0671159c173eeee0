#include "editor_core/local_editor_file_system.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>
#include <QFileInfo>

namespace quorl {

namespace {

Result<std::vector<FileEntry>> listFolder(const QString& folder, const FileEntryFilter& filter)
{
    const QDir dir(folder);
    if (!dir.exists())
        return fail(QStringLiteral("fs.read"),
                    QStringLiteral("cannot list ") + folder + QStringLiteral(": no such folder"));
    const QFileInfoList infos =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::vector<FileEntry> entries;
    for (const QFileInfo& info : infos) {
        const QString name = info.fileName();
        if (file_listing::isSkippedName(name))
            continue;
        FileEntry entry{name, info.filePath(), info.isDir(), {}, false};
        if (entry.isDir) {
            // A link to a folder could lead back up the tree; its content is not listed.
            if (!info.isSymLink()) {
                Result<std::vector<FileEntry>> children = listFolder(entry.path, filter);
                if (children)
                    entry.children = std::move(*children);
            }
            if (filter && entry.children.empty())
                continue;
        } else if (filter && !filter(entry)) {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    file_listing::sortEntries(entries);
    return entries;
}

} // namespace

Task<Result<QString>> LocalEditorFileSystem::resolveInside(QString root, QString path)
{
    return runOnWorker(fileWorker(), [root = std::move(root), path = std::move(path)] {
        return quorl::resolveInside(root, path);
    });
}

Task<Result<void>> LocalEditorFileSystem::createDirectory(QString root, QString path)
{
    return runOnWorker(fileWorker(), [root = std::move(root), path = std::move(path)] {
        return createFolderInside(root, path);
    });
}

Task<bool> LocalEditorFileSystem::exists(QString path)
{
    return runOnWorker(fileWorker(), [path = std::move(path)] {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    });
}

Task<Result<std::vector<FileEntry>>> LocalEditorFileSystem::listDirectory(QString path,
                                                                          FileEntryFilter filter)
{
    return runOnWorker(fileWorker(), [path = std::move(path), filter = std::move(filter)] {
        return listFolder(path, filter);
    });
}

Task<Result<QString>> LocalEditorFileSystem::readFile(QString path)
{
    return readTextFileAsync(std::move(path));
}

Task<Result<QString>> LocalEditorFileSystem::readFileUpTo(QString path, qint64 maxBytes)
{
    return runOnWorker(fileWorker(), [path = std::move(path), maxBytes]() -> Result<QString> {
        TRY_ASSIGN(bytes, readFileBytes(path, maxBytes));
        std::optional<QString> text = decodeUtf8Strict(bytes);
        if (!text)
            return fail(QStringLiteral("fs.encoding"),
                        path + QStringLiteral(" is not valid UTF-8 text"));
        if (bytes.startsWith("\xEF\xBB\xBF"))
            text->prepend(QChar(0xFEFF));
        return std::move(*text);
    });
}

Task<Result<void>> LocalEditorFileSystem::writeFile(QString root, QString path, QString text)
{
    return runOnWorker(fileWorker(),
                       [root = std::move(root), path = std::move(path), text = std::move(text)] {
                           return writeTextFileAtomicallyInside(root, path, text);
                       });
}

} // namespace quorl
