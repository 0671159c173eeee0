#pragma once

// The running-editor registry: one per-user file, "instances.json" in "$HOME/.quorl_mcp", that
// tells other programs on the machine which editors run, on which workspace, since when and where
// their tool server listens. A JSON list (two-space indentation) of rows
//   {"id": "<pid>", "pid": <pid>, "workspace", "startedAt", "version": "1.0.0", "mcpPort"}
// in that member order; rows read back keep their members and order.
//
// Every change reads the file, keeps the rows whose process still runs, applies the change and
// replaces the file atomically, all under a lock file beside it, so two editors that change it at
// once both keep their rows. The folder is the user's alone (0700), the file too (0600). A file
// that is not a list of rows with whole-number process ids counts as empty.
//
// Stateless and synchronous; the embedded tool service makes one for each change and ignores
// its failures.

#include "base/result.h"
#include "base/value.h"

#include <QString>

#include <functional>

namespace quorl {

class InstanceRegistryBridge {
public:
    struct Options {
        // The file; empty: $HOME/.quorl_mcp/instances.json.
        QString path;
        // This process's id; 0: the real one.
        qint64 pid = 0;
        // Whether a process runs; empty: kill(pid, 0) succeeds or is refused for permission.
        std::function<bool(qint64 pid)> isRunning{};
    };

    InstanceRegistryBridge();
    explicit InstanceRegistryBridge(Options options);

    // Adds this process's row (replacing one it left) and gives its id.
    [[nodiscard]] Result<QString> registerInstance(const QString& workspace);
    [[nodiscard]] Result<void> updateMcpPort(const QString& id, quint16 port);
    [[nodiscard]] Result<void> updateWorkspace(const QString& id, const QString& workspace);
    [[nodiscard]] Result<void> unregisterInstance(const QString& id);

    // The rows of running editors, in file order.
    [[nodiscard]] ValueList activeRows() const;
    [[nodiscard]] const QString& path() const { return m_options.path; }

    // The default file.
    [[nodiscard]] static QString defaultPath();

private:
    [[nodiscard]] Result<void> change(const std::function<void(ValueList& rows)>& apply);

    Options m_options;
};

} // namespace quorl
