#pragma once

// The cloud builds of the open project's linked cloud project: the history as the platform
// answers it, a newly started build first; what the person may do (BuildsAccess, from the last
// refusal); and the operations behind the builds window: reload, readiness of a configuration,
// starting a build and following it to its end, publishing app content, and saving an artifact.
//
// A start makes sure a cloud revision of the folder as it is exists (syncing it when it changed),
// asks for the build under an idempotency key (so a repeated request is one build) and reads the
// task again every `pollInterval` on the engine's clock until it has finished, for at most
// `followLimit`; past that it answers the build as it last stood.
//
// A default-constructed controller has no sync service: it is never linked (tests of the views
// and windows without a cloud). One per editor window, owned by the editor plug-in; engine thread
// only. Tasks may outlive the controller: they end without touching it.

#include "async/lifetime.h"
#include "async/notifier.h"
#include "async/task.h"
#include "base/result.h"
#include "editor_core/project_builds_session.h"
#include "engine/clock.h"
#include "platform_client/platform_apis.h"

#include <optional>
#include <vector>

namespace quorl {

class PlatformSyncService;

// The build as the window shows it; an unknown status reads as failed.
[[nodiscard]] ProjectBuild projectBuildOf(const BuildTask& task);

// What a build or a publication of a project the cloud does not know fails with.
inline constexpr char16_t kNotLinkedError[] = u"The project is not linked to the cloud yet: link it first.";

class PlatformBuildsController : public ChangeNotifier {
public:
    struct Options {
        Duration pollInterval = Duration::fromSeconds(3);
        Duration followLimit = Duration::fromSeconds(1800);
    };

    PlatformBuildsController();
    PlatformBuildsController(PlatformSyncService& sync, Options options);
    explicit PlatformBuildsController(PlatformSyncService& sync);
    ~PlatformBuildsController() override;

    // ---- State (read by the views; the operations below change it and notify)

    // In server order, a newly started build first.
    std::vector<ProjectBuild> builds;
    bool loading = false;
    // A build start or a content publication runs.
    bool busy = false;
    // The text of the last failure (cleared when a load, start or publication begins).
    std::optional<QString> error;
    // The platform answered 404 to the history.
    bool historyUnavailable = false;
    BuildsAccess access = BuildsAccess::ok;
    std::optional<std::int64_t> publicationLimit;
    std::optional<std::int64_t> publicationsUsed;

    // ---- Operations

    // Reloads the history; not linked: the empty state.
    [[nodiscard]] Task<> load();
    [[nodiscard]] Task<ProjectBuildReadiness> readinessFor(QString configurationName);
    // The build as it ended (or last stood); none after a failure, kept in `error`.
    [[nodiscard]] Task<std::optional<ProjectBuild>> start(QString configurationName);
    // An "app_content" build of the first app configuration.
    [[nodiscard]] Task<std::optional<ProjectBuild>> publishContent();
    // The first configuration whose target is not "web" and whose kind is not "brandkit".
    [[nodiscard]] bool canPublishContent() const;
    [[nodiscard]] QString artifactFileNameFor(const ProjectBuild& build) const;
    // Looks the build's artifact address up and saves the artifact at the path; false (with the
    // failure kept) when there is none or the download failed.
    [[nodiscard]] Task<bool> saveArtifactTo(ProjectBuild build, QString path,
                                            ArtifactProgress progress);

private:
    [[nodiscard]] bool linked() const;
    [[nodiscard]] std::shared_ptr<BuildsApi> api() const;
    std::optional<ProjectBuild> refuseUnlinked();
    [[nodiscard]] Task<std::optional<ProjectBuild>> runBuild(QString configurationName,
                                                             QString target, bool countAttempts);
    [[nodiscard]] Task<std::optional<BuildTask>> follow(std::shared_ptr<BuildsApi> api,
                                                        BuildTask task);
    void keepFailure(const Error& failure);
    void putFirst(const ProjectBuild& build);

    // The sync service while it exists (a build's waits can outlast the service's owner).
    [[nodiscard]] PlatformSyncService* liveSync() const;

    PlatformSyncService* m_sync = nullptr;
    LifetimeWatch m_syncLifetime;
    Options m_options;
    LifetimeToken m_lifetime;
};

} // namespace quorl
