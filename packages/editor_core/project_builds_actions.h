#pragma once

// What the builds window does on its session: opening (the facts of the project's link and
// configurations, the history, each configuration's readiness and the pre-publish checks), the
// choices the screen toggles, starting builds, publishing app content, downloading an artifact
// into a file the person chose, and showing a saved one. `handleProjectBuildsAction` carries the
// screen's "builds:" actions out on them: "builds:" + verb, and after the verb's first ":" the
// argument, further colons included (a check id such as "domains-over-cap:a.ru, b.ru").
//
// Long work is started, not awaited: the handler answers at once. Engine thread only; the
// operations may outlive the window (they hold the session, the controller and the sync facts by
// shared pointer and the services by the functions given).

#include "async/task.h"
#include "editor_core/platform_builds_controller.h"
#include "editor_core/project_builds_session.h"
#include "project/build_configuration.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class PlatformSyncService;

// Domains a site may serve at most; more need the person's consent.
inline constexpr int kMaxSiteDomains = 5;
// The shortest time the domains check shows as running, so that it is seen.
inline constexpr Duration kDomainsRecheckFloor = Duration::fromMilliseconds(1200);

struct ProjectBuildsTexts {
    bool russian = false;
    // The runtime-rise check's detail for the app version and the causes, in the editor's
    // language; unset: the causes alone.
    std::function<QString(const QString& version, const QString& causes)> runtimeRiseDetail{};
};

// The project's runtime stamp as it would be written now, not saved: the app runtime number the
// manifest carries, the one it would carry, and the causes that decide it, each "name (kind)".
struct ProjectRuntimeStamp {
    std::optional<std::int64_t> previous;
    std::optional<std::int64_t> stamped;
    QStringList decisive;

    // The project now needs a newer app than it did (or than none).
    [[nodiscard]] bool rose() const { return stamped && (!previous || *previous < *stamped); }
};

// The pre-publish check of a risen runtime requirement: "runtime-rise:" and the new number,
// which needs consent; none when the stamp did not rise or there is none.
[[nodiscard]] std::vector<PrePublishCheck>
runtimeRiseChecksFor(const std::optional<ProjectRuntimeStamp>& stamp,
                     const ProjectBuildsTexts& texts);

// The pre-publish checks of the project's custom domains: none without domains; without a
// website configuration one check naming all of them; with more than kMaxSiteDomains one naming
// those from the sixth on. Each needs consent.
[[nodiscard]] std::vector<PrePublishCheck>
domainChecksFor(const QStringList& domains, const std::vector<BuildConfiguration>& configurations,
                bool russian);

// The checks replaced, keeping only consents whose ids are still present.
[[nodiscard]] PrePublishChecklist replacingChecks(const PrePublishChecklist& old,
                                                  std::vector<PrePublishCheck> checks);
[[nodiscard]] PrePublishChecklist withConsent(const PrePublishChecklist& list, const QString& id,
                                              bool value);

// The configuration with its target and artifact kind for a build's title: the given content
// label for "app_content", else the configuration's name, " · " and the target.
[[nodiscard]] QString buildTitle(const ProjectBuild& build, const QString& contentLabel);

struct ProjectBuildsServices {
    // The project's link and configurations; the session's sync facts come from it at every
    // opening. Null: the window is never linked (tests of the screen alone).
    std::function<ProjectBuildsSync()> readSync{};
    // The manifest's custom domains.
    std::function<QStringList()> customDomains{};
    // The project's selected configuration's name.
    std::function<std::optional<QString>()> selectedConfiguration{};
    // The path to save a suggested file name to; none when cancelled.
    std::function<Task<std::optional<QString>>(QString suggestedName)> chooseSaveLocation{};
    std::function<void(const QString& path)> revealInFileManager{};
    // Appends the Google Play configuration to the manifest; its name, or none.
    std::function<Task<std::optional<QString>>()> addStoreConfiguration{};
    // The domains the hosting serves now; none when that cannot be asked.
    std::function<Task<std::optional<QSet<QString>>>()> servedDomains{};
    // The project's runtime stamp, computed without saving; none without a project or manifest.
    std::function<std::optional<ProjectRuntimeStamp>()> runtimeStamp{};
};

// The link, configurations and selected configuration read from the window's sync service (which
// must outlive the services); the rest is left to the caller.
[[nodiscard]] ProjectBuildsServices projectBuildsServicesOf(PlatformSyncService& sync);

// How a download into a file the person chose ended.
enum class ArtifactDownload { saved, cancelled, failed };

class ProjectBuildsOperations {
public:
    ProjectBuildsOperations(std::shared_ptr<ProjectBuildsSession> session,
                            ProjectBuildsServices services);

    [[nodiscard]] const std::shared_ptr<ProjectBuildsSession>& session() const { return m_session; }
    [[nodiscard]] const ProjectBuildsServices& services() const { return *m_services; }

    [[nodiscard]] Task<> open(ProjectBuildsTexts texts);
    [[nodiscard]] Task<> refreshReadiness();
    [[nodiscard]] Task<> recheckDomains();
    [[nodiscard]] Task<> start(ProjectBuildsTexts texts);
    [[nodiscard]] Task<> publishContent(ProjectBuildsTexts texts);
    // Adds the Google Play configuration (store_configuration.h) and chooses it.
    [[nodiscard]] Task<> addStoreConfiguration();
    // Asks where to save the build's artifact and saves it there under a transfer of its task
    // id. A build that is not in the list, or no save dialog, is a failure; the person closing
    // the save dialog is `cancelled`, which starts no transfer.
    [[nodiscard]] Task<ArtifactDownload> download(QString taskId);
    void reveal(const QString& taskId) const;

    void clearRevision();
    void setFilter(std::optional<QString> name);
    void toggleRevision(const QString& revision);
    void toggleConfiguration(const QString& name);
    void toggleConsent(const QString& checkId);
    void toggleWindowSize();
    // Clears the maximised flag without notifying (every opening starts at the normal size).
    void resetWindowSize();

private:
    std::shared_ptr<ProjectBuildsSession> m_session;
    std::shared_ptr<const ProjectBuildsServices> m_services;
    ProjectBuildsTexts m_texts;
};

struct ProjectBuildsCallbacks {
    std::function<void()> onClose{};
    std::function<void(const QString& taskId)> onDownload{};
    std::function<void()> onLink{};
    std::function<void()> onPay{};
};

// True when the action is a "builds:" action this handler knows (carried out, or ignored for a
// missing argument); false for any other action, which then travels on.
[[nodiscard]] bool handleProjectBuildsAction(ProjectBuildsOperations& operations,
                                             ProjectBuildsTexts texts, const QString& action,
                                             const ProjectBuildsCallbacks& callbacks);

} // namespace quorl
