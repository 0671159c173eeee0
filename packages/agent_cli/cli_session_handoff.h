#pragma once

// Carries a conversation from the home screen's scratch folder into the project it created: the
// CLI's transcript and the session's side folder move from the scratch folder's transcript folder
// to the project's, and the session becomes the project registry's active one. Also deletes the
// transcript folders of scratch folders that are no longer used.
//
// A move is a rename; across file systems (EXDEV) the file is copied and the source deleted.
// Links inside the side folder are skipped, never followed, so a link to a secret is not copied
// into the project. The session id must be UUID text before it names a path. Sweeping deletes only
// transcript folders under the CLI's configuration folder and never follows links.
//
// The file work runs on the engine's file worker; results come back on the engine's thread.

#include "agent_cli/cli_session_registry.h"

#include "async/task.h"
#include "base/result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quorl {

enum class HandoffOutcome { carried, alreadyThere, noTranscript, failed };

[[nodiscard]] QString handoffOutcomeName(HandoffOutcome outcome);

class SessionHandoff {
public:
    // rename(2) as the file work calls it: 0, or the errno of the failure.
    using RenameFunction = std::function<int(const QString& from, const QString& to)>;

    explicit SessionHandoff(QString configFolder, RenameFunction rename = {});

    // Moves the session's transcript and side folder from `source`'s transcript folder to
    // `target`'s and points both registries at it. Failures after the transcript moved (the side
    // folder, the registries) are errors; the transcript may then already lie in the target.
    [[nodiscard]] Task<Result<HandoffOutcome>> carry(QString source, QString sessionId,
                                                     QString target);
    // Deletes the transcript folders of the scratch folders; every failure is skipped.
    [[nodiscard]] Task<> sweepScratchTranscripts(QStringList folders);

    // The same file work, blocking, for the worker (and the benchmarks).
    [[nodiscard]] Result<HandoffOutcome> carryFiles(const QString& source, const QString& sessionId,
                                                    const QString& target) const;
    void sweepNow(const QStringList& folders) const;

private:
    QString m_configFolder;
    RenameFunction m_rename;
};

} // namespace quorl
