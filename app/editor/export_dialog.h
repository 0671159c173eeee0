#pragma once

// The film export window: a modal dialog, 680 × 560 (maximised: the screen less 32), that shows
// the editor's markup screen "chrome/export" ("ExportData" reads the controller from the
// window's export slot, its "export:" actions come back to handleExportAction). While the dialog
// is open the window's slot holds its controller; closing clears the slot only when it still
// holds that controller. When the document cannot be shown, a native dialog offers the variant,
// codec, quality and resolution, follows a running export frame by frame and can stop it.
//
// Engine thread only.

#include "ai_ui/shell/ai_shell_services.h"
#include "editor_core/export_actions.h"

#include "async/task.h"

#include "toolkit/widgets/component.h"

#include <memory>

namespace quorl {

struct EditorWindowSessions;

// Completes when the dialog has closed.
Task<> showExportDialog(tk::BuildContext& context, ExportOperations operations,
                        ChromeMarkupLoader loader, EditorWindowSessions& slot);

// The native dialog over the operations' controller.
[[nodiscard]] tk::ViewPtr exportDialogFallback(ExportOperations operations);

// ‘1080×1920, 30 fps, 12.5s’ (the frame rate 30 when the film has none); empty without a frame.
[[nodiscard]] QString exportSummaryLine(const ExportController& controller, bool russian);

} // namespace quorl
