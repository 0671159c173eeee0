/*
 * Finds the home folder from the environment and builds the path of the `.quorl` folder inside it,
 * without creating anything.
 */
#include "editor_core/user_folders.h"

#include "base/env_switch.h"

#include <QDir>

namespace quorl {

QString userHomeFolder()
{
    for (const char* name : {"HOME", "USERPROFILE"}) {
        // A variable that is set but empty is passed over like a missing one.
        if (std::optional<QString> folder = envText(name); folder && !folder->isEmpty())
            return *folder;
    }
    return QStringLiteral(".");
}

QString userQuorlFolder()
{
    return QDir(userHomeFolder()).filePath(QStringLiteral(".quorl"));
}

} // namespace quorl
