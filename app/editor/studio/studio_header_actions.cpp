#include "studio_header_actions.h"

#include "editor/studio/editor_shell_controller.h"
#include "editor_builders/editor_header_data.h"

namespace quorl {

namespace {

const QString kModePrefix = QStringLiteral("mode:");
const QString kWindowPrefix = QStringLiteral("studio:");

// The names of the "studio:" windows, for the note that says one is missing.
QString windowTitle(QStringView window)
{
    if (window == u"skills")
        return QStringLiteral("Skills and plug-ins");
    if (window == u"history")
        return QStringLiteral("Version history");
    if (window == u"export")
        return QStringLiteral("Film export");
    if (window == u"tour")
        return QStringLiteral("The onboarding tour");
    return window.toString();
}

} // namespace

bool routeStudioHeaderAction(const QString& action, const StudioHeaderRoutes& routes)
{
    if (routes.gitWindowActions && routes.gitWindowActions(action))
        return true;
    if (routes.projectWindowActions && routes.projectWindowActions(action))
        return true;
    if (handleEditorHeaderAction(action, routes.headerAction))
        return true;
    return routes.studioActionHook && routes.studioActionHook(action);
}

// The strip switches the mode and nothing else: the actions of every document on the screen
// pass its handler, the header's own windows ("studio:history") too, which the header opens.
bool routeStudioModeStripAction(const QString& action,
                                const std::function<void(const QString&)>& headerAction)
{
    return action.startsWith(kModePrefix) && handleEditorHeaderAction(action, headerAction);
}

StudioHeaderActionHandler::StudioHeaderActionHandler(EditorShellController& shell,
                                                     ShowToast showToast)
    : m_shell(shell)
    , m_showToast(std::move(showToast))
{}

void StudioHeaderActionHandler::operator()(const QString& action) const
{
    if (action.startsWith(kModePrefix)) {
        m_shell.setStudioMode(action.sliced(kModePrefix.size()));
        return;
    }
    if (action.startsWith(kWindowPrefix) && m_showToast) {
        const QString title = windowTitle(QStringView(action).sliced(kWindowPrefix.size()));
        m_showToast(QStringLiteral("%1 is not part of this build yet.").arg(title));
    }
}

} // namespace quorl
