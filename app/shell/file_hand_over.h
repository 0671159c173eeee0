#pragma once

// Handing a file to the user (the renderer's file hand-over hook): a request with an address opens
// it with the system's handler (only http, https and mailto addresses); a request with bytes writes
// them under the request's base name into a private temporary folder of the process (mode 0700)
// and opens that file with the system's handler. Opening goes through the platform thread, which
// owns the desktop services. Nothing fails towards the caller: a failure is printed as
// "[file] не удалось отдать <name>: <error>".
//
// Called on an engine's thread.

#include "async/task.h"
#include "render/host_interfaces.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

// The desktop's handlers of addresses and files.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    virtual void openUrl(const QUrl& url) = 0;
    virtual void openFile(const QString& path, const QString& mimeType) = 0;
};

// Opens through QDesktopServices on the application's (platform) thread.
class PlatformDesktopOpener final : public DesktopOpener {
public:
    void openUrl(const QUrl& url) override;
    void openFile(const QString& path, const QString& mimeType) override;
};

// `temporaryFolder`: the private folder for handed-over files (made on first use when empty).
// A file written for the current engine is removed when that engine ends (its window closed).
void handOverFile(const QuorlFileRequest& request, DesktopOpener& opener,
                  const QString& temporaryFolder = {});

// The process's private folder for handed-over files, created with mode 0700 on first use.
[[nodiscard]] QString privateHandOverFolder();

} // namespace quorl
