#pragma once

// ProjectFilesFollower: keeps a workspace's catalogues and vocabulary in step with the project
// folder on disk, for hosts without a project service (`quorl edit`). A batch of changes rebuilds
// the asset and font catalogues when files came or went, the theme catalogue when the manifest,
// a theme layer or a strings file changed, and the vocabulary when the project's "analyzer"
// folder changed; lost events rebuild everything.
//
// Owned by the host, which keeps the catalogues and the registry alive longer; engine thread
// only.

#include "async/subscription.h"
#include "base/result.h"

#include <QString>

#include <memory>

namespace quorl {

class FolderWatch;
class FolderWatcher;
class ProjectBuilderRegistry;
class WorkspaceCatalogues;

class ProjectFilesFollower {
public:
    ProjectFilesFollower(WorkspaceCatalogues& catalogues, ProjectBuilderRegistry& registry);
    ~ProjectFilesFollower();
    ProjectFilesFollower(const ProjectFilesFollower&) = delete;
    ProjectFilesFollower& operator=(const ProjectFilesFollower&) = delete;

    // Starts following `root` (a watch of its own); fails with the watcher's error.
    [[nodiscard]] Result<void> follow(FolderWatcher& watcher, const QString& root);

private:
    WorkspaceCatalogues& m_catalogues;
    ProjectBuilderRegistry& m_registry;
    std::unique_ptr<FolderWatch> m_watch;
    Subscription m_changes;
};

} // namespace quorl
