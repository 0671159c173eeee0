/*
 * Recognises a project by one file directly inside the folder, without reading its contents.
 */
#include "editor_core/quorl_project_root.h"

#include <QFileInfo>

namespace quorl {

bool isQuorlProjectRoot(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    return QFileInfo(folder + u"/project.json").isFile();
}

} // namespace quorl
