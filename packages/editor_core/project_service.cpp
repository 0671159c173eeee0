/*
 * Keeps the editor's picture of the open project in step with its folder. A new root from the
 * project state replaces the folder watch and starts a manifest read. Watch batches are sorted by
 * path kind into pending lists and flags, which one debouncer per kind later publishes. A read or
 * save that is still current ends in apply(), which sets the manifest and the selected
 * configuration together. Since file work is awaited, two counters tell which results still count,
 * and the lifetime token lets a coroutine stop once the service is gone.
 */
#include "editor_core/project_service.h"

#include "assets/paths.h"
#include "editor_core/editor_file_system.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/project_path_kinds.h"
#include "project/manifest_file.h"
#include "project/project_files.h"
#include "project/project_manifest.h"
#include "watch/folder_watch.h"

namespace quorl {

namespace {

// The manifest of the folder: null when it has no project.json; the read or parse error else.
// `fileSystem` belongs to the window that holds the service (`owner`): once the service is gone,
// the read stops before it touches the file system again and answers nothing.
Task<std::optional<Result<ProjectService::ManifestRef>>>
readManifestOf(EditorFileSystem& fileSystem, QString root, LifetimeWatch owner)
{
    using Answer = Result<ProjectService::ManifestRef>;
    // A manifest that is a link out of the project is not read: the project does not own it.
    auto resolving = owner.guard(fileSystem.resolveInside(root, projectManifestPath(root)));
    const std::optional<Result<QString>> file = co_await std::move(resolving);
    // The answer has two layers: an empty optional means the service is gone, while an error
    // inside it is the file system's own answer.
    if (!file)
        co_return std::nullopt;
    if (!*file)
        co_return Answer(tl::unexpected<Error>(file->error()));
    auto checking = owner.guard(fileSystem.exists(**file));
    const std::optional<bool> exists = co_await std::move(checking);
    if (!exists)
        co_return std::nullopt;
    // A folder without the file is a success with a null manifest, so reload() reports no error
    // for it.
    if (!*exists)
        co_return Answer(ProjectService::ManifestRef());
    auto reading = owner.guard(fileSystem.readFile(**file));
    const std::optional<Result<QString>> text = co_await std::move(reading);
    if (!text)
        co_return std::nullopt;
    if (!*text)
        co_return Answer(tl::unexpected<Error>(text->error()));
    Result<ProjectManifest> manifest = decodeProjectManifest(**text);
    if (!manifest)
        co_return Answer(tl::unexpected<Error>(manifest.error()));
    co_return Answer(std::make_shared<const ProjectManifest>(std::move(*manifest)));
}

} // namespace

void ProjectService::PathBatch::add(const QString& path)
{
    if (seen.contains(path))
        return;
    seen.insert(path);
    paths << path;
}

QStringList ProjectService::PathBatch::take()
{
    // Both halves are emptied together: a path left in "seen" would be skipped by add() when it
    // changes again in the next batch.
    seen.clear();
    return std::exchange(paths, {});
}

ProjectService::ProjectService(EditorProjectState& projectState, EditorFileSystem& fileSystem,
                               FolderWatcher& watcher)
    : m_projectState(projectState)
    , m_fileSystem(fileSystem)
    , m_watcher(watcher)
{
    m_projectPathSubscription = m_projectState.listenProjectPath([this](const QString& path) {
        // An empty path becomes "no root", which makes changeRoot() stop the watch and set a null
        // manifest.
        changeRoot(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
    });
}

ProjectService::~ProjectService()
{
    // The watch stops before the streams close, so that no new batch comes in meanwhile; the
    // publishing methods also check isClosed().
    stopWatch();
    m_sourceChanges.close();
    m_ambientChanges.close();
    m_assetChanges.close();
}

// --- The open project

const BuildConfiguration* ProjectService::selectedConfiguration() const
{
    const ManifestRef& manifest = m_manifest.value();
    if (!manifest || manifest->configurations.empty())
        return nullptr;
    // A name the manifest lacks falls through to the next candidate. This matters between the two
    // assignments in apply(): the selected name may still be the old one, but reconcileSelection()
    // has already settled the persisted one.
    for (const std::optional<QString>& name :
         {m_selectedConfigurationName.value(), m_projectState.view().selectedConfiguration}) {
        if (!name)
            continue;
        if (const BuildConfiguration* found = manifest->configurationByName(*name))
            return found;
    }
    return &manifest->configurations.front();
}

std::optional<QString> ProjectService::projectName() const
{
    if (!m_projectRoot)
        return std::nullopt;
    return paths::lastSegment(*m_projectRoot);
}

// --- Operations

Task<> ProjectService::reload()
{
    // The ticket and the copy of the root are compared after the read. If reads with tickets 5 and
    // 6 overlap and 5 ends last, the counter stands at 6 and the result of 5 is dropped.
    const std::uint64_t ticket = ++m_manifestGeneration;
    const std::optional<QString> root = m_projectRoot;
    Result<ManifestRef> loaded = ManifestRef();
    if (root) {
        auto reading = readManifestOf(m_fileSystem, *root, m_lifetime.watch());
        std::optional<Result<ManifestRef>> read = co_await std::move(reading);
        if (!read)
            co_return; // the service is gone: touch none of its members
        loaded = std::move(*read);
    }
    QString error;
    // An error can come only from the read above, so the root is set here. The manifest then
    // becomes null rather than staying at its last good value.
    if (!loaded) {
        log().warning(QString(QStringLiteral("Failed to load ") + projectManifestPath(*root) +
                              QStringLiteral(": ") + loaded.error().message));
        error = QStringLiteral("project.json could not be read: ") + loaded.error().message;
        loaded = ManifestRef();
    }
    // A newer read or a save overtook this one, or the window moved on to another project.
    if (ticket != m_manifestGeneration || root != m_projectRoot)
        co_return;
    // Set before the manifest, so a manifest listener that looks up the error finds the one that
    // belongs to this read.
    m_manifestError.setValue(std::move(error));
    apply(std::move(*loaded));
}

void ProjectService::selectConfiguration(const QString& name)
{
    const ManifestRef& manifest = m_manifest.value();
    if (!manifest || !manifest->configurationByName(name))
        return;
    // Choosing the current name again neither sets the notifier nor schedules another save.
    if (m_selectedConfigurationName.value() == name)
        return;
    m_selectedConfigurationName.setValue(name);
    persistSelection(name);
}

void ProjectService::selectConfigurationFromPreview(const std::optional<QString>& name)
{
    if (name)
        selectConfiguration(*name);
}

Task<Result<void>> ProjectService::save(ProjectManifest manifest)
{
    // Having no project is reported as success, not as an error.
    if (!m_projectRoot)
        co_return Result<void>{};
    const QString root = *m_projectRoot;
    const Result<QString> text = encodeProjectManifest(manifest);
    // An encoding failure returns before the write starts, so the file on disk keeps its content.
    if (!text)
        co_return tl::unexpected<Error>(text.error());
    // The caller learns how the write went even when the service is gone meanwhile.
    const LifetimeWatch service = m_lifetime.watch();
    auto writing = m_fileSystem.writeFile(root, projectManifestPath(root), *text);
    const Result<void> written = co_await std::move(writing);
    if (!written || !service.alive())
        co_return written;
    // If another project was opened during the write, the file is saved but the manifest held here
    // stays that of the new project.
    if (m_projectRoot == root) {
        // Reads that started before the write would bring back the old manifest.
        ++m_manifestGeneration;
        m_manifestError.setValue(QString());
        apply(std::make_shared<const ProjectManifest>(std::move(manifest)));
    }
    co_return Result<void>{};
}

Task<std::optional<QString>>
ProjectService::resolveEntryPointPath(const BuildConfiguration* configuration)
{
    // The manifest pointer and the root are copied, and the configuration is not read after the
    // first await, so a manifest change meanwhile does not disturb the lookup.
    const ManifestRef manifest = m_manifest.value();
    if (!manifest || !m_projectRoot)
        co_return std::nullopt;
    const QString root = *m_projectRoot;
    const QString entry = entryDocumentOf(*manifest, configuration);
    const QString absolute = paths::absoluteFrom(entry, root);
    // The manifest comes with the project; its entry must not point the preview elsewhere, by
    // its spelling or through a link.
    auto resolving = m_lifetime.guard(m_fileSystem.resolveInside(root, absolute));
    const std::optional<Result<QString>> resolved = co_await std::move(resolving);
    if (!resolved)
        co_return std::nullopt;
    // relativeInside() also gives nothing for the root itself, so an entry that names the project
    // folder is refused too.
    if (!*resolved || !project_paths::relativeInside(absolute, root)) {
        log().warning(QString(QStringLiteral("Entry document outside the project: ") + entry));
        co_return std::nullopt;
    }
    // Only locals are used after this await, so it goes without the lifetime guard.
    auto checking = m_fileSystem.exists(**resolved);
    if (!co_await std::move(checking))
        co_return std::nullopt;
    // The resolved path served the checks; callers get the path as spelt from the project root.
    co_return absolute;
}

void ProjectService::requestPreviewReload()
{
    // Paths already waiting in m_pendingSources are left alone and still go out with their own
    // batch.
    if (!m_sourceChanges.isClosed())
        m_sourceChanges.add({});
}

void ProjectService::flushSourceChanges()
{
    // Without a waiting batch nothing may be published, because an empty one would tell listeners
    // to reload the preview.
    if (!m_sourceDebouncer.isActive())
        return;
    // Cancelled first: otherwise the timer would fire later, find the list already taken and send
    // an empty batch, which means a reload.
    m_sourceDebouncer.cancel();
    publishSources();
}

// --- Path classification

bool ProjectService::isQuorlPath(const QString& path, const QString& root)
{
    // A path outside the root, or the root itself, has no relative form and so gives false; the
    // three tests below work the same way.
    const std::optional<QString> relative = project_paths::relativeInside(path, root);
    return relative && project_paths::isQuorlRelative(*relative);
}

bool ProjectService::isDataFile(const QString& path, const QString& root)
{
    const std::optional<QString> relative = project_paths::relativeInside(path, root);
    return relative && project_paths::isDataFileRelative(*relative);
}

bool ProjectService::isAmbientPath(const QString& path, const QString& root)
{
    const std::optional<QString> relative = project_paths::relativeInside(path, root);
    return relative && project_paths::isAmbientRelative(*relative);
}

bool ProjectService::isAssetPath(const QString& path, const QString& root)
{
    const std::optional<QString> relative = project_paths::relativeInside(path, root);
    return relative && project_paths::isAssetRelative(*relative);
}

// --- Following the root

void ProjectService::changeRoot(std::optional<QString> root)
{
    m_projectRoot = std::move(root);
    // Comparing paths would miss a switch from A to B and back to A; the count differs even then.
    // It goes up before the new watch and read start, so an ambient event still waiting on the old
    // root sees the change.
    ++m_rootGeneration;
    restartWatch();
    (void)reload();
}

void ProjectService::restartWatch()
{
    stopWatch();
    // Batches of the old root are of no use to anyone; a waiting asset batch still goes out.
    m_sourceDebouncer.cancel();
    m_ambientDebouncer.cancel();
    if (!m_projectRoot)
        return;
    const QString root = *m_projectRoot;
    Result<std::unique_ptr<FolderWatch>> started = m_watcher.watch(root);
    // Without a watch the project stays open but gets no change batches; changeRoot() still reads
    // its manifest.
    if (!started) {
        logWatchFailure(root, started.error());
        return;
    }
    m_watch = std::move(*started);
    // The callbacks keep their own copy of the root, which lets handleChanges() tell which project
    // a batch belongs to.
    m_watchSubscription = m_watch->changes().listen(
        [this, root](const FolderChanges& changes) { handleChanges(root, changes); },
        [this, root](const Error& error) {
            // Not retried before the next root change; explicit reloads still work.
            logWatchFailure(root, error);
            stopWatch();
        });
}

void ProjectService::stopWatch()
{
    // The subscription is cancelled before the watch whose stream it listens to is destroyed.
    m_watchSubscription.cancel();
    m_watch.reset();
}

void ProjectService::handleChanges(const QString& root, const std::vector<FolderChange>& changes)
{
    // Drops a batch from the watch of an earlier root; with no project open the comparison fails
    // as well.
    if (m_projectRoot != root)
        return;
    bool sources = false;
    bool ambient = false;
    bool assets = false;
    // For example, a batch with "project.json", "data/a.csv" and "ui/main.quorl" leaves two source
    // paths waiting for 400 ms, and marks the manifest for a new read after 600 ms.
    for (const FolderChange& change : changes) {
        if (change.kind == FolderChangeKind::Rescan) {
            // Events were lost: any source may have changed (an empty batch reloads the
            // preview), and so may the manifest.
            m_manifestDirty = true;
            sources = ambient = true;
            continue;
        }
        if (change.isFolder)
            continue;
        const std::optional<QString> relative = project_paths::relativeInside(change.path, root);
        if (!relative)
            continue;
        switch (project_paths::kindOf(*relative)) {
        case project_paths::Kind::Source:
        case project_paths::Kind::DataFile:
            m_pendingSources.add(change.path);
            sources = true;
            break;
        case project_paths::Kind::Ambient:
            // Only the manifest needs reading again; a changed font or string file leads to the
            // ambient event alone.
            if (*relative == kProjectManifestFileName)
                m_manifestDirty = true;
            ambient = true;
            break;
        case project_paths::Kind::Asset:
            m_pendingAssets.add(*relative);
            assets = true;
            break;
        case project_paths::Kind::Other:
            break;
        }
    }
    // One batch arrives at one moment: restarting each quiet time once per batch is the same as
    // once per change.
    if (sources)
        m_sourceDebouncer.run([this] { publishSources(); });
    if (ambient)
        m_ambientDebouncer.run([this] { (void)publishAmbientChange(); });
    if (assets)
        m_assetDebouncer.run([this] { publishAssets(); });
}

void ProjectService::publishSources()
{
    if (!m_sourceChanges.isClosed())
        m_sourceChanges.add(m_pendingSources.take());
}

void ProjectService::publishAssets()
{
    if (!m_assetChanges.isClosed())
        m_assetChanges.add(m_pendingAssets.take());
}

Task<> ProjectService::publishAmbientChange()
{
    const std::uint64_t rootGeneration = m_rootGeneration;
    if (m_manifestDirty) {
        // Cleared before the await, so a manifest change that arrives during the read sets it
        // again and leads to another read.
        m_manifestDirty = false;
        // Ambient listeners read the manifest: they must see the new one.
        auto reloading = m_lifetime.guard(reload());
        // The order of the two tests matters: m_rootGeneration is a member and may be read only
        // once the guard has shown that the service still exists. After a root change the event is
        // dropped, as changeRoot() starts its own read.
        if (!co_await std::move(reloading) || rootGeneration != m_rootGeneration)
            co_return;
    }
    if (!m_ambientChanges.isClosed())
        m_ambientChanges.add(AmbientChange{});
}

// --- Applying a manifest

void ProjectService::apply(ManifestRef manifest)
{
    // Worked out first, because the manifest is moved away on the next line and its listeners
    // should already find a valid persisted name.
    std::optional<QString> selection = reconcileSelection(manifest);
    m_manifest.setValue(std::move(manifest));
    m_selectedConfigurationName.setValue(std::move(selection));
}

std::optional<QString> ProjectService::reconcileSelection(const ManifestRef& manifest)
{
    // The persisted name is left untouched here, so a project.json that is broken for a while does
    // not lose the choice: the next good read finds it again.
    if (!manifest || manifest->configurations.empty())
        return std::nullopt;
    // With "Web" persisted and configurations "App" and "Web", "Web" stays selected. Once "Web" is
    // removed, "App" is selected and persisted in its place.
    const std::optional<QString>& persisted = m_projectState.view().selectedConfiguration;
    if (persisted && manifest->configurationByName(*persisted))
        return persisted;
    const QString first = manifest->configurations.front().name;
    persistSelection(first);
    return first;
}

void ProjectService::persistSelection(const QString& name)
{
    // The new name counts in memory at once: selectedConfiguration() and reconcileSelection() read
    // it from the view without waiting for the save.
    m_projectState.view().selectedConfiguration = name;
    m_projectState.scheduleSave();
}

void ProjectService::logWatchFailure(const QString& root, const Error& error) const
{
    log().warning(QString(QStringLiteral("Failed to watch \"") + root + QStringLiteral("\": ") +
                          error.message));
}

} // namespace quorl
