#pragma once

// The question before an update is installed while local work would be cut short: "Install the
// update now?" with what the install interrupts (local model jobs, downloads), Later and Install.
// English or Russian as the editor's texts above the context are. Later and a dismissed dialog
// (a tap outside, Escape) answer false; Install answers true.
//
// Engine thread only.

#include "editor_ui/l10n/editor_localizations.h"

#include "async/task.h"

#include <QString>
#include <QStringList>

namespace tk {
class BuildContext;
}

namespace quorl {

struct UpdateInstallTexts {
    QString title;
    // One line for each kind of work that is under way.
    QStringList lines;
    QString later;
    QString install;
};

[[nodiscard]] UpdateInstallTexts updateInstallTexts(int jobs, int downloads,
                                                    EditorLocalizations::Language language);

[[nodiscard]] Task<bool> showUpdateInstallDialog(tk::BuildContext& context, int jobs,
                                                 int downloads);

} // namespace quorl
