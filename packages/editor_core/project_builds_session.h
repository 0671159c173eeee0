#pragma once

// The state of the builds-and-publishing window of one editor window: the cloud build history of
// the linked project (PlatformBuildsController), the artifact downloads (Transfers), what the
// cloud sync knows of the project (linked, its configurations and custom domains), and the
// window's own choices (chosen configurations, selected revision, filter, consents). The session
// listens to the controller and the transfers and notifies whenever either or its own state
// changes; the window's data element reads it.
//
// Only the state and the questions asked of it live here; the operations that change it (loading
// the history, starting builds, downloads) belong to the window's host.
//
// Engine thread only.

#include "async/notifier.h"
#include "async/subscription.h"
#include "platform_client/build_rules.h"
#include "project/build_configuration.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

enum class ProjectBuildStatus { queued, running, succeeded, failed };

// "queued", "running", "succeeded", "failed"; any other status text of the server reads as failed.
[[nodiscard]] QString projectBuildStatusName(ProjectBuildStatus status);
[[nodiscard]] ProjectBuildStatus projectBuildStatusNamed(QStringView name);

struct ProjectBuild {
    QString taskId{};
    ProjectBuildStatus status = ProjectBuildStatus::queued;
    QString configurationName{};
    QString target{};
    QString revisionId{};
    std::optional<std::int64_t> revision{};
    std::optional<QString> errorCode{};
    std::optional<QString> errorMessage{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> startedAt{};
    std::optional<QDateTime> finishedAt{};

    // Succeeded, and neither a site ("web") nor a content publication ("app_content").
    [[nodiscard]] bool hasArtifact() const;
    // The revision number as text; empty without one.
    [[nodiscard]] QString revisionText() const;
};

// "ok", "signedOut" and so on.
[[nodiscard]] QString buildsAccessName(BuildsAccess access);

class PlatformBuildsController;

// A transfer that ends well leaves the list; one that fails stays, marked failed.
enum class TransferPhase { queued, running, paused, finishing, failed };
// "TransferPhase." and the value's name.
[[nodiscard]] QString transferPhaseName(TransferPhase phase);

struct Transfer {
    std::int64_t bytesDone = 0;
    std::optional<std::int64_t> totalBytes;
    TransferPhase phase = TransferPhase::running;
};

// The artifact transfers by task id.
class Transfers : public ChangeNotifier {
public:
    QHash<QString, Transfer> byTask;

    // Each of these notifies.
    // Adds (or restarts) the transfer, running with no bytes yet.
    void start(const QString& id);
    void progress(const QString& id, std::int64_t done, std::optional<std::int64_t> total);
    // Sets the phase of a transfer in the list; nothing for an unknown one.
    void setPhase(const QString& id, TransferPhase phase);
    // The transfer ended well: it leaves the list.
    void done(const QString& id);
    // done / total, at most 1; none without a total.
    [[nodiscard]] std::optional<double> fraction(const QString& id) const;

private:
    static constexpr std::int64_t kProgressNoticeMicros = 100'000;
    std::optional<std::int64_t> m_lastProgressNotice;
};

enum class BuildReadiness { notLinked, dirty, synced, building, built };
// "notLinked", "dirty", "synced", "building", "built".
[[nodiscard]] QString buildReadinessName(BuildReadiness state);

struct ProjectBuildReadiness {
    BuildReadiness state = BuildReadiness::notLinked;
    std::optional<QString> syncedRevisionId{};
    std::optional<QString> syncedRevisionLabel{};
    std::optional<ProjectBuild> build{};
    // Builds of the configuration on the synced revision.
    std::int64_t attempts = 0;
};

struct PrePublishCheck {
    QString id{};
    QString title{};
    QString detail{};
    bool needsConsent = false;
};

struct PrePublishChecklist {
    std::vector<PrePublishCheck> checks;
    QSet<QString> consented;
    [[nodiscard]] bool isConsented(const PrePublishCheck& check) const
    {
        return consented.contains(check.id);
    }
};

// What the cloud sync knows of the open project.
struct ProjectBuildsSync {
    bool linked = false;
    bool linkedElsewhere = false;
    // project.json's configurations, in file order.
    std::vector<BuildConfiguration> configurations;
    QStringList customDomains;
    // The domains the hosting serves; none when not known.
    std::optional<QSet<QString>> servedDomains;
    // The account's own server; none when the product's hosting serves it.
    std::optional<QString> server;
    std::optional<QString> ownerUserId;
    bool canAddStoreConfiguration = false;
    // Whether the account's offer allows builds of apps (targets other than "web").
    bool appBuildsOffered = true;
};

class ProjectBuildsSession : public ChangeNotifier {
public:
    ProjectBuildsSession(std::shared_ptr<PlatformBuildsController> controller,
                         std::shared_ptr<Transfers> transfers);
    ~ProjectBuildsSession() override;

    const std::shared_ptr<PlatformBuildsController>& controller() const { return m_controller; }
    const std::shared_ptr<Transfers>& transfers() const { return m_transfers; }

    // ---- The window's state
    QStringList chosen;
    std::optional<QString> selectedRevision;
    std::optional<QString> filter;
    PrePublishChecklist checklist;
    QHash<QString, ProjectBuildReadiness> readinessByName;
    QHash<QString, QString> savedPaths;
    bool maximized = false;
    // The window's texts are Russian (the language the last opening was given).
    bool russian = false;
    bool checkingDomains = false;
    std::optional<QString> storeConfigurationAdded;
    std::optional<QString> lastActionError;
    ProjectBuildsSync sync;

    // ---- Questions
    // Whether the configuration can be chosen: "web" always, others as the account's offer
    // allows.
    [[nodiscard]] bool offered(const BuildConfiguration& configuration) const;
    [[nodiscard]] const BuildConfiguration* configurationNamed(const QString& name) const;
    // The chosen names that are still offered.
    [[nodiscard]] QStringList chosenOffered() const;
    [[nodiscard]] std::optional<ProjectBuildReadiness> readinessOf(const QString& name) const;
    // A build of the configuration is queued or running.
    [[nodiscard]] bool isBuilding(const QString& name) const;
    // Of the chosen configurations: the first not linked, else dirty, else building, else the
    // first when all are built, else the first synced, else the first; none without any.
    [[nodiscard]] std::optional<ProjectBuildReadiness> readiness() const;
    // "building" when a chosen configuration is building, else the state name of readiness(),
    // "unknown" without one.
    [[nodiscard]] QString readinessName() const;
    // The builds in order, only of the filter configuration when one is set.
    [[nodiscard]] std::vector<ProjectBuild> visible() const;
    // Rounded percent of the task's download; none without one, failed, or of unknown size.
    [[nodiscard]] std::optional<std::int64_t> percentFor(const QString& taskId) const;
    [[nodiscard]] bool downloadFailedFor(const QString& taskId) const;
    [[nodiscard]] std::optional<QString> savedPathOf(const QString& taskId) const;
    // No check waits for consent.
    [[nodiscard]] bool canPublish() const;
    // A configuration whose target is not "web" and whose kind is not "brandkit".
    [[nodiscard]] bool canPublishContent() const;

private:
    std::shared_ptr<PlatformBuildsController> m_controller;
    std::shared_ptr<Transfers> m_transfers;
    Subscription m_controllerChanges;
    Subscription m_transferChanges;
};

} // namespace quorl
