/*
 * Listens to a folder watch and turns each batch of changes into rebuilds. The impact of the batch
 * decides on the file and theme catalogues, while the vocabulary is checked here by path. Calling
 * follow again replaces the earlier watch.
 */
#include "workspace/project_files_follower.h"

#include "workspace/project_builder_registry.h"
#include "workspace/workspace_catalogues.h"
#include "workspace/workspace_file_changes.h"

#include "watch/folder_watch.h"

namespace quorl {

ProjectFilesFollower::ProjectFilesFollower(WorkspaceCatalogues& catalogues,
                                           ProjectBuilderRegistry& registry)
    : m_catalogues(catalogues)
    , m_registry(registry)
{}

ProjectFilesFollower::~ProjectFilesFollower()
{
    m_changes.cancel();
}

Result<void> ProjectFilesFollower::follow(FolderWatcher& watcher, const QString& root)
{
    // The old subscription ends before the new watch is tried, so after a failure no batch is
    // handled any more.
    m_changes.cancel();
    Result<std::unique_ptr<FolderWatch>> watching = watcher.watch(root);
    if (!watching)
        return tl::unexpected(watching.error());
    m_watch = std::move(*watching);
    m_changes = m_watch->changes().listen([this, root](const FolderChanges& batch) {
        const WorkspaceFileImpact impact = impactOf(root, batch);
        if (impact.files)
            m_catalogues.rebuildFiles();
        if (impact.theme)
            m_catalogues.rebuildThemeFromFiles();
        for (const FolderChange& change : batch) {
            // The trailing slash keeps a sibling such as "analyzer2" out; the equality test
            // catches the folder itself appearing or going.
            if (change.kind == FolderChangeKind::Rescan ||
                change.path.startsWith(root + u"/analyzer/"_qs) ||
                change.path == root + u"/analyzer"_qs) {
                (void)m_registry.load(root);
                // One load reads the whole folder, so further matches in the batch add nothing.
                break;
            }
        }
    });
    return {};
}

} // namespace quorl
