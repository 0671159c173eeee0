/*
 * Asks the file manager over D-Bus to select a file and falls back to opening the file's folder.
 * The call is asynchronous: revealInFileManager returns at once, and a watcher decides later, from
 * the reply, whether openFolderOf has to run.
 */
#include "file_manager_reveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace quorl {

namespace {

constexpr auto kFileManagerService = "org.freedesktop.FileManager1";
constexpr auto kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr auto kFileManagerInterface = "org.freedesktop.FileManager1";

void openFolderOf(const QString& path, const FileManagerReveal& how)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (how.openFolder)
        how.openFolder(folder);
    else
        QDesktopServices::openUrl(folder);
}

} // namespace

void revealInFileManager(const QString& path, FileManagerReveal how)
{
    // Without a connection there is nobody to ask, so the folder opens right away instead of after
    // a failed call.
    if (!how.bus.isConnected()) {
        openFolderOf(path, how);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kFileManagerService), QString::fromLatin1(kFileManagerPath),
        QString::fromLatin1(kFileManagerInterface), QStringLiteral("ShowItems"));
    // The file as a URI, and no start-up notification.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(how.bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [path, how](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<> reply = *finished;
                         if (reply.isError())
                             openFolderOf(path, how);
                         // The watcher has no parent and is itself the signal's sender, so it is
                         // released later through the event loop, not inside its own signal.
                         finished->deleteLater();
                     });
}

} // namespace quorl
