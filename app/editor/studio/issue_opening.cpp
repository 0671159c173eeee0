/*
 * Resolves an issue's file key inside the project root, then passes the resulting path to the
 * shell and the code editor.
 */
#include "issue_opening.h"

#include "common/app_logger.h"
#include "diagnostics/quorl_issue.h"
#include "editor/studio/editor_shell_controller.h"
#include "fs/path_guard.h"

namespace quorl {

StudioIssueOpener::StudioIssueOpener(EditorShellController& shell, Callbacks callbacks)
    : m_shell(shell)
    , m_callbacks(std::move(callbacks))
{}

bool StudioIssueOpener::open(const std::optional<QString>& projectRoot,
                             const QuorlIssue& issue) const
{
    if (!projectRoot)
        return false;
    const Result<QString> path = resolveInside(*projectRoot, issue.file);
    // Refused before the shell changes, so the current file stays as it was.
    if (!path) {
        LogFacade::forObject(*this).warning(QStringLiteral("[Problems] Refused to open \"%1\": %2")
                                                .arg(issue.file, path.error().message));
        return false;
    }
    m_shell.setCurrentFile(*path);
    if (m_callbacks.openFileAtLine)
        m_callbacks.openFileAtLine(*path, issue.range.start.line + 1);
    if (m_callbacks.showCodeTab)
        m_callbacks.showCodeTab();
    return true;
}

} // namespace quorl
