/*
 * Walks up from the folder, testing the folder itself first, until cdUp() finds no further parent.
 */
#include "project_root.h"

#include "project/manifest_file.h"

#include <QDir>

namespace quorl {

std::optional<QString> findProjectRoot(const QString& folder)
{
    QDir dir(folder);
    do {
        if (dir.exists(kProjectManifestFileName.toString()))
            return dir.absolutePath();
    } while (dir.cdUp());
    return std::nullopt;
}

} // namespace quorl
