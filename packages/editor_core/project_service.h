#pragma once

// The editor's view of the open project folder: it follows the project root chosen in the editor
// project state, publishes the parsed manifest and the selected build configuration, and turns a
// recursive watch of the folder into three debounced change streams:
//
//   sourceChanges   markup documents and data files; absolute paths, after 400 ms of quiet. An
//                   empty batch asks listeners to reload the preview.
//   ambientChanges  manifest, brand kit, strings, themes, fonts; after 600 ms of quiet, and after
//                   the manifest has been read again when it changed.
//   assetChanges    images, audio and video; project-relative paths, after 400 ms of quiet.
//
// Every change restarts the quiet time of its kind only, so a burst of writes gives one batch
// per kind, each path once in first-seen order. When the watch lost events, every source and
// ambient listener hears about it. A manifest read that finishes after the root changed, or after
// a newer read or save, is dropped, so one project's manifest never lands in another.
//
// One per editor window, owned by the editor plug-in; used on the window's engine thread.
// Listeners subscribe to the streams and notifiers and cancel their subscriptions themselves.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/stream.h"
#include "async/task.h"
#include "common/app_logger.h"
#include "common/debouncer.h"

#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorl {

class EditorFileSystem;
class EditorProjectState;
class FolderWatch;
class FolderWatcher;
struct BuildConfiguration;
struct FolderChange;
struct ProjectManifest;

// The payload of ambientChanges: something ambient changed; listeners read what they need.
struct AmbientChange {};

class ProjectService : private LoggerMixin {
public:
    // Manifests compare by identity: a freshly read manifest is always a new value.
    using ManifestRef = std::shared_ptr<const ProjectManifest>;

    ProjectService(EditorProjectState& projectState, EditorFileSystem& fileSystem,
                   FolderWatcher& watcher);
    ~ProjectService() override;
    ProjectService(const ProjectService&) = delete;
    ProjectService& operator=(const ProjectService&) = delete;

    // --- The open project

    // Absolute path of the open project folder; nothing before a project is opened.
    [[nodiscard]] const std::optional<QString>& projectRoot() const { return m_projectRoot; }
    // The parsed project.json; null without a project, without the file, or when it fails to
    // read. The mutable forms are for adding listeners; only the service sets the values.
    [[nodiscard]] const ValueNotifier<ManifestRef>& manifest() const { return m_manifest; }
    [[nodiscard]] ValueNotifier<ManifestRef>& manifest() { return m_manifest; }
    // Why the project's project.json could not be read at the last load ("project.json could
    // not be read: ..."); empty when it was read, or when there is none.
    [[nodiscard]] ValueNotifier<QString>& manifestError() { return m_manifestError; }
    [[nodiscard]] const ValueNotifier<std::optional<QString>>& selectedConfigurationName() const
    {
        return m_selectedConfigurationName;
    }
    [[nodiscard]] ValueNotifier<std::optional<QString>>& selectedConfigurationName()
    {
        return m_selectedConfigurationName;
    }
    // The selected configuration: by selected name, else by the name kept in the project state,
    // else the first; null without a manifest or configurations. Valid until the manifest changes.
    [[nodiscard]] const BuildConfiguration* selectedConfiguration() const;
    [[nodiscard]] bool isProject() const { return m_manifest.value() != nullptr; }
    // The last segment of the root; nothing without a root.
    [[nodiscard]] std::optional<QString> projectName() const;

    // --- Change streams

    [[nodiscard]] Stream<QStringList> sourceChanges() const { return m_sourceChanges.stream(); }
    [[nodiscard]] Stream<AmbientChange> ambientChanges() const { return m_ambientChanges.stream(); }
    [[nodiscard]] Stream<QStringList> assetChanges() const { return m_assetChanges.stream(); }

    // --- Operations

    // Reads project.json again and applies it.
    [[nodiscard]] Task<> reload();
    // Selects a configuration the manifest has, and keeps the choice in the project state.
    void selectConfiguration(const QString& name);
    // The same for a name the preview reports; nothing for none.
    void selectConfigurationFromPreview(const std::optional<QString>& name);
    // Writes project.json and applies the manifest at once. Without a project it does nothing.
    [[nodiscard]] Task<Result<void>> save(ProjectManifest manifest);
    // The absolute path of the configuration's entry document (or the manifest's, or
    // "quorl/main.quorl") when a file is there; nothing without a manifest, or for an entry that
    // leads out of the project.
    [[nodiscard]] Task<std::optional<QString>>
    resolveEntryPointPath(const BuildConfiguration* configuration);
    // Publishes an empty source batch: listeners reload the preview.
    void requestPreviewReload();
    // Publishes a waiting source batch now instead of after its quiet time.
    void flushSourceChanges();

    // --- Path classification (absolute paths)

    [[nodiscard]] static bool isQuorlPath(const QString& path, const QString& root);
    [[nodiscard]] static bool isDataFile(const QString& path, const QString& root);
    [[nodiscard]] static bool isAmbientPath(const QString& path, const QString& root);
    [[nodiscard]] static bool isAssetPath(const QString& path, const QString& root);

private:
    // Paths in first-seen order, each once.
    struct PathBatch {
        QStringList paths;
        QSet<QString> seen;

        void add(const QString& path);
        QStringList take();
    };

    void changeRoot(std::optional<QString> root);
    void restartWatch();
    void stopWatch();
    void handleChanges(const QString& root, const std::vector<FolderChange>& changes);
    void publishSources();
    void publishAssets();
    [[nodiscard]] Task<> publishAmbientChange();
    void apply(ManifestRef manifest);
    [[nodiscard]] std::optional<QString> reconcileSelection(const ManifestRef& manifest);
    void persistSelection(const QString& name);
    void logWatchFailure(const QString& root, const Error& error) const;

    EditorProjectState& m_projectState;
    EditorFileSystem& m_fileSystem;
    FolderWatcher& m_watcher;

    std::optional<QString> m_projectRoot;
    ValueNotifier<ManifestRef> m_manifest;
    ValueNotifier<QString> m_manifestError;
    ValueNotifier<std::optional<QString>> m_selectedConfigurationName;
    StreamController<QStringList> m_sourceChanges;
    StreamController<AmbientChange> m_ambientChanges;
    StreamController<QStringList> m_assetChanges;

    std::unique_ptr<FolderWatch> m_watch;
    Subscription m_watchSubscription;
    bool m_manifestDirty = false;
    PathBatch m_pendingSources;
    PathBatch m_pendingAssets;
    Debouncer m_sourceDebouncer{Duration::fromMilliseconds(400)};
    Debouncer m_ambientDebouncer{Duration::fromMilliseconds(600)};
    Debouncer m_assetDebouncer{Duration::fromMilliseconds(400)};

    // Counts root changes: an ambient event prepared for an earlier root is dropped.
    std::uint64_t m_rootGeneration = 0;
    // Counts manifest reads and saves: only the latest may apply its manifest.
    std::uint64_t m_manifestGeneration = 0;
    Subscription m_projectPathSubscription;
    // Ends with the object: its coroutines await through it.
    LifetimeToken m_lifetime;
};

} // namespace quorl
