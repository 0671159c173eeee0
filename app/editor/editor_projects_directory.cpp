/*
 * Keeps one window's projects folder and whether it can be used. folder() works the path out from
 * the preference on each call, while choose() and markUnavailable() change the shared
 * m_unavailable flag. Both end in changed(), which updates the StorageAccess before it tells the
 * listeners.
 */
#include "editor/editor_projects_directory.h"

#include "editor/project_folders.h"

#include "ai_ui/shell/home_conversation_controller.h"

namespace quorl {

EditorProjectsDirectory::EditorProjectsDirectory(Options options)
    : m_options(std::move(options))
{}

QString EditorProjectsDirectory::folder() const
{
    return projectsBaseDir(m_options.preference ? m_options.preference() : std::nullopt);
}

Task<> EditorProjectsDirectory::choose()
{
    if (!m_options.pickFolder)
        co_return;
    auto picking = m_options.pickFolder();
    const std::optional<QString> picked = co_await std::move(picking);
    if (!picked || picked->trimmed().isEmpty())
        co_return;
    if (m_options.storePreference)
        m_options.storePreference(*picked);
    // A new pick clears the flag without testing the folder; markUnavailable() has to set it again
    // if the folder cannot be used.
    m_unavailable = false;
    changed();
}

void EditorProjectsDirectory::markUnavailable()
{
    if (m_unavailable)
        return;
    m_unavailable = true;
    changed();
}

// Keeps the studio's storage notice in step with the folder.
void EditorProjectsDirectory::changed()
{
    if (m_options.storageAccess) {
        if (m_unavailable)
            m_options.storageAccess->refused();
        else
            m_options.storageAccess->restored();
    }
    notifyListeners();
}

} // namespace quorl
