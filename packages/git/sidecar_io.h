#pragma once

// One engine process as the client sees it: lines in, bytes and an exit code out. The process
// implementation runs the engine with QProcess (an argument list, no shell) and tracks it in
// ChildProcesses, so an ending engine thread never leaves it behind. Tests put a scripted engine
// in its place.
//
// Created, used and destroyed on one engine thread; the handlers run there too.

#include "base/result.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class SidecarIo {
public:
    struct Handlers {
        std::function<void(QByteArrayView)> stdoutBytes;
        std::function<void(QByteArrayView)> stderrBytes;
        std::function<void(int exitCode)> exited;
    };

    virtual ~SidecarIo();
    virtual void setHandlers(Handlers handlers) = 0;
    // Writes the text and a line break to the engine's standard input.
    [[nodiscard]] virtual Result<void> writeLine(const QString& line) = 0;
    // Ends the process; its exit still arrives through the handler.
    virtual void kill() = 0;
};

using StartSidecar = std::function<Result<std::shared_ptr<SidecarIo>>(const QString& executable)>;

// Starts `executable` with `arguments`, the editor's working folder and environment plus `extra`.
[[nodiscard]] Result<std::shared_ptr<SidecarIo>>
startProcessSidecar(const QString& executable, const QStringList& arguments = {},
                    const std::optional<QHash<QString, QString>>& extra = std::nullopt);

} // namespace quorl
