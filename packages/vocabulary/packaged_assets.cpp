#include "vocabulary/packaged_assets.h"

#include "async/file_tasks.h"
#include "fs/path_guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quorl {

namespace {

// How many folders above the executable's own are searched: enough for the deepest program of
// the build tree (<build>/packages/<name>/<program>), few enough not to wander far.
constexpr int kFoldersAbove = 3;

const QLatin1StringView kMissingAsset{"content.missing"};

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object (early start-up, some tools) the kernel names the program.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
        .absolutePath();
}

} // namespace

std::optional<QString> packagedAssetFolderFrom(const QString& executableFolder)
{
    if (executableFolder.isEmpty())
        return std::nullopt;
    QDir folder(executableFolder);
    for (int level = 0; level <= kFoldersAbove; ++level) {
        const QString candidate = folder.filePath(QString(kPackagedAssetsPath));
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
        if (!folder.cdUp())
            break;
    }
    return std::nullopt;
}

std::optional<QString> packagedAssetFolder()
{
    return packagedAssetFolderFrom(executableFolder());
}

Task<Result<QString>> readPackagedAsset(QString folder, QString key)
{
    const Result<QString> path = resolveInside(folder, key);
    if (!path || !QFileInfo(*path).isFile())
        co_return fail(QString(kMissingAsset), QStringLiteral("no asset ") + key);
    auto reading = readTextFileAsync(*path);
    co_return co_await std::move(reading);
}

std::function<Task<Result<QString>>(QString key)> packagedAssetReader()
{
    const std::optional<QString> folder = packagedAssetFolder();
    if (!folder)
        return {};
    return [folder = *folder](QString key) { return readPackagedAsset(folder, std::move(key)); };
}

} // namespace quorl
