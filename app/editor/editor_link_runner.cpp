/*
 * Carries out one editor command through the functions the window supplies. run() branches on the
 * command's type and hands the longer paths to openNewWindow() and pickProject(). Tasks started on
 * the way are awaited, so run() completes after them; openFromProduct() returns nothing to wait
 * for. decideOpenProject() is a separate pure function that run() does not call.
 */
#include "editor/editor_link_runner.h"

#include "common/app_logger.h"
#include "editor_core/project_window_manager.h"

namespace quorl {

OpenProjectDisposition decideOpenProject(bool canOpenWindows,
                                         const std::optional<QString>& currentPath,
                                         const QString& requestedPath)
{
    if (!currentPath || currentPath->isEmpty())
        return OpenProjectDisposition::here;
    // The texts are compared as they are: "/a/b" and "/a/b/" count as two projects, so both paths
    // need the same form.
    if (*currentPath == requestedPath)
        return OpenProjectDisposition::focusOnly;
    return canOpenWindows ? OpenProjectDisposition::newWindow : OpenProjectDisposition::here;
}

bool EditorLinkRunner::busy() const
{
    const std::optional<QString> current = m_functions.currentProjectPath();
    return current && !current->isEmpty();
}

Task<> EditorLinkRunner::run(EditorLinkCommand command, CommandSource source)
{
    if (const auto* open = std::get_if<OpenProject>(&command)) {
        auto opening = m_functions.openProjectLink(open->path);
        co_await std::move(opening);
    } else if (std::holds_alternative<NewWindow>(command)) {
        auto opening = openNewWindow();
        co_await std::move(opening);
    } else if (std::holds_alternative<NewProject>(command)) {
        // The tests run left to right, so the window manager is asked only for a system command in
        // a window that shows a project.
        const bool inNewWindow = source == CommandSource::system && busy() &&
                                 m_functions.windowManager()->canOpenWindows();
        if (inNewWindow) {
            auto opening = openNewWindow();
            co_await std::move(opening);
        } else {
            m_functions.goHome();
        }
    } else {
        auto picking = pickProject(source);
        co_await std::move(picking);
    }
}

Task<> EditorLinkRunner::openNewWindow()
{
    auto opening = m_functions.windowManager()->openNewWindow();
    const Result<void> opened = co_await std::move(opening);
    // A failure ends in the log: run() still completes normally, and NewProject does not fall back
    // to goHome().
    if (!opened)
        LogFacade(QStringLiteral("EditorLinkRunner"))
            .warning(QString(u"cannot open a new window: " + opened.error().message));
}

Task<> EditorLinkRunner::pickProject(CommandSource source)
{
    auto picking = m_functions.pickProjectFolder();
    const std::optional<QString> folder = co_await std::move(picking);
    if (!folder || folder->isEmpty())
        co_return;
    if (source == CommandSource::window) {
        m_functions.openFromProduct(*folder);
        co_return;
    }
    // Both choices are members of the same type, so the reference binds to one of them without a
    // copy and is valid as long as this runner lives.
    const auto& open =
        m_functions.openPickedFolder ? m_functions.openPickedFolder : m_functions.openProjectLink;
    auto opening = open(*folder);
    co_await std::move(opening);
}

} // namespace quorl
