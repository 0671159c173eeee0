#pragma once

// The version history window: a modal dialog that shows the editor's markup screen
// "chrome/project_revisions" ("VersionHistoryData" reads the window's session, its "history:"
// actions come back to handleVersionHistoryAction), 560 × 520, maximised to the screen less 32.
// When that document cannot be shown, a native dialog lists the revisions straight from the
// cloud sync and restores one after a confirmation, then closes and says how it went.
//
// Engine thread only. The session and the source belong to the plug-in and outlive the dialog.

#include "ai_ui/shell/ai_shell_services.h"
#include "editor_core/version_history_actions.h"

#include "async/task.h"

#include "toolkit/widgets/component.h"

#include <memory>

namespace quorl {

// Completes when the dialog has closed.
Task<> showVersionHistoryDialog(tk::BuildContext& context, VersionHistorySource source,
                                ChromeMarkupLoader loader,
                                std::shared_ptr<VersionHistorySession> session);

// The native dialog over `source`: the revisions with their dates and file counts, a Current
// badge or a Restore button on each, and Close.
[[nodiscard]] tk::ViewPtr versionHistoryFallback(VersionHistorySource source);

// ‘5.3.2025 · 12 files’: the non-empty of the date and the file count; empty when neither.
[[nodiscard]] QString revisionDetailLine(const RevisionSummary& revision, bool russian);

} // namespace quorl
