#pragma once

// The person's "always allow" answers to an agent's tool requests, per user and per project:
// "~/.quorl/agent/trusted-tools.json", {"projects": {"<resolved project path>": ["run_shell"]}}.
// The file is owner-only (0600), written atomically, and changed under an exclusive lock of its
// ".lock" sibling so that two windows (or a window and the command line) never lose each other's
// answers. Projects are keyed by their path with every link resolved, so two spellings of one
// folder share their answers. A file that cannot be read or parsed counts as empty and is never
// rewritten (an answer then stays unsaved and the write fails).
//
// Any thread; every call reads the file again.

#include "base/result.h"

#include <QString>
#include <QStringList>

namespace quorl {

class AgentApprovalStore {
public:
    // "<home>/.quorl/agent/trusted-tools.json" with HOME from the environment.
    AgentApprovalStore();
    explicit AgentApprovalStore(QString filePath);

    [[nodiscard]] QString filePath() const { return m_path; }

    [[nodiscard]] bool isAlwaysAllowed(const QString& projectPath, const QString& toolName) const;
    // The tools always allowed in the project, sorted.
    [[nodiscard]] QStringList alwaysAllowed(const QString& projectPath) const;
    [[nodiscard]] Result<void> allowAlways(const QString& projectPath, const QString& toolName);

private:
    QString m_path;
};

} // namespace quorl
