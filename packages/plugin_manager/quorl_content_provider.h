#pragma once

// How agent back-ends and agent tools read the workspace the user is editing: its root, its
// markup files, the open tabs, the active document, and a file's text as the editor holds it; and
// how they write a file back through the editor.
//
// Engine thread only.

#include "async/task.h"
#include "base/result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorl {

struct ActiveFile {
    QString path;
    QString text;
};

class QuorlContentProvider {
public:
    virtual ~QuorlContentProvider() = default;

    [[nodiscard]] virtual std::optional<QString> workspaceRoot() const = 0;
    [[nodiscard]] virtual QStringList projectFiles() const = 0;
    [[nodiscard]] virtual QStringList openFiles() const = 0;
    [[nodiscard]] virtual std::optional<ActiveFile> activeFile() const = 0;
    // The editor's text of the file when it differs from the disk; none: read the disk.
    [[nodiscard]] virtual std::optional<QString> getFileContent(const QString& path) const = 0;
    [[nodiscard]] virtual Task<Result<bool>> writeFileContent(QString path, QString text) = 0;
};

} // namespace quorl
