/*
 * Takes the window to the studio's home when its navigator has a route hook, and otherwise reports
 * in the log and in a toast that no project can be made.
 */
#include "editor/new_project_flow.h"

#include "ai_ui/shell/shell_actions.h"
#include "common/app_logger.h"
#include "editor_ui/l10n/editor_localizations.h"
#include "render/components/navigator_controller.h"
#include "render/components/toast.h"

namespace quorl {

void openNewProjectFlow()
{
    if (!QuorlNavigatorController::hasRouteHook()) {
        sayNewProjectUnavailable();
        return;
    }
    navigateStudio(u"/home"_qs);
}

void sayNewProjectUnavailable()
{
    LogFacade(QStringLiteral("QuorlEditorPlugin"))
        .warning(u"a new project cannot be made from this window yet"_qs);
    // Without a window context there is no place for a toast, and the log line above is the only
    // report.
    if (tk::BuildContext* place = QuorlToast::windowContext())
        QuorlToast::show(*place, EditorLocalizations::of(*place).text(u"newProjectUnavailable"));
}

} // namespace quorl
