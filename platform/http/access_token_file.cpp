/*
 * Stores a token in a per-user runtime folder and returns the path, which removeAccessTokenFile
 * later takes to delete it. The folder is narrowed to its owner before the file is created in it.
 */
#include "http/access_token_file.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace quorl {

namespace {

constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

Error writeError(const QString& message)
{
    return Error(QStringLiteral("fs.write"), message);
}

} // namespace

Result<QString> writeAccessTokenFile(const QString& name, const QByteArray& token)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return tl::unexpected(writeError(QStringLiteral("no runtime folder for the token file")));
    const QString folder = runtime + QStringLiteral("/quorl");
    // mkpath also succeeds for a folder that already exists and leaves its mode as it was, so the
    // permissions are set on every call.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, kOwnerOnlyFolder))
        return tl::unexpected(writeError(QStringLiteral("cannot prepare ") + folder));
    const QString path = folder + u'/' + name;
    // Created afresh with owner-only permissions, so the token is never readable by others, not
    // even for a moment.
    QFile::remove(path);
    QFile file(path);
    // NewOnly fails if anything still stands at the path, so the permissions apply to a file
    // created here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile))
        return tl::unexpected(writeError(QStringLiteral("cannot create ") + path +
                                         QStringLiteral(": ") + file.errorString()));
    // write may only fill a buffer; flush brings out errors such as a full disk.
    if (file.write(token) != token.size() || !file.flush())
        return tl::unexpected(writeError(QStringLiteral("cannot write ") + path));
    return path;
}

void removeAccessTokenFile(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace quorl
