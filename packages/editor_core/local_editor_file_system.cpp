#include "editor_core/local_editor_file_system.h"

#include "fs/files.h"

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

Task<Result<void>> LocalEditorFileSystem::createDirectory(QString path)
{
    if (!QDir().mkpath(path))
        co_return fail(QStringLiteral("fs.write"),
                       QStringLiteral("cannot create the folder ") + path);
    co_return Result<void>{};
}

Task<bool> LocalEditorFileSystem::exists(QString path)
{
    const QFileInfo info(path);
    co_return info.exists() || info.isSymLink();
}

Task<Result<std::vector<FileEntry>>> LocalEditorFileSystem::listDirectory(QString path,
                                                                          FileEntryFilter filter)
{
    co_return listFolder(path, filter);
}

Task<Result<QString>> LocalEditorFileSystem::readFile(QString path)
{
    co_return readTextFile(path);
}

Task<Result<void>> LocalEditorFileSystem::writeFile(QString path, QString text)
{
    co_return writeTextFileAtomically(path, text);
}

} // namespace quorl
