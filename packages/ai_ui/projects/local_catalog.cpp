/*
 * Turns a list of folder paths into catalogue items in the same order, reading each folder's
 * manifest for its kind until the limit is reached.
 */
#include "ai_ui/projects/local_catalog.h"

#include "project/manifest_file.h"
#include "project/project_manifest.h"

namespace quorl {

namespace {

std::optional<QString> kindOf(const QString& folder)
{
    const Result<std::optional<ProjectManifest>> manifest = readProjectManifest(folder);
    // Covers both a failed read and a successful one that found no manifest.
    if (!manifest || !*manifest)
        return std::nullopt;
    if ((*manifest)->configurations.empty())
        return u"app"_qs;
    return (*manifest)->configurations.front().kind;
}

} // namespace

std::vector<ProjectListItem> loadLocalCatalog(const QStringList& paths)
{
    std::vector<ProjectListItem> items;
    items.reserve(std::size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        if (path.isEmpty())
            continue;
        ProjectListItem item;
        item.name = projectFolderName(path);
        item.state = ProjectListItemState::localOnly;
        item.path = path;
        // Compares the position in the input, so skipped empty paths count towards the limit as
        // well.
        if (i < kMaxCatalogPaths)
            item.kind = kindOf(path);
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace quorl
