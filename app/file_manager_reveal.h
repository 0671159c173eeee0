#pragma once

// Showing a file in the desktop's file manager: the freedesktop file manager's D-Bus call
// ShowItems selects it in its folder; where no file manager answers on the session bus (none
// runs, or it replies with an error), the file's folder is opened with the desktop's handler.
// No command is run for it.
//
// Called on the platform thread (the bus connection and the desktop services live there).

#include <QDBusConnection>
#include <QString>
#include <QUrl>

#include <functional>

namespace quorl {

struct FileManagerReveal {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Opens the folder when no file manager takes the file.
    std::function<void(const QUrl& folder)> openFolder{};
};

// Asks without waiting; the fallback runs when the answer is an error.
void revealInFileManager(const QString& path, FileManagerReveal how = {});

} // namespace quorl
