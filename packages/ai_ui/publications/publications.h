#pragma once

// What the publications screen reads of the platform: the account's publications with the app
// builds of each, the controller that loads them, takes one down and downloads an app's build
// artifact, and the paths the downloads were saved to.
//
// Engine thread only. The controller and SavedFiles notify their listeners on every change.

#include "async/notifier.h"
#include "async/task.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorl {

enum class PublicationState { published, unpublishing, unpublished };

// "published", "unpublishing", "unpublished".
[[nodiscard]] QString publicationStateName(PublicationState state);

struct PublicationApp {
    // The published project's id, which is also the publication's.
    QString projectId;
    // The base of the artifact's file name.
    QString projectSlug;
    // "android", "ios", "aab", "macos", "windows", "linux", "tizen" or another target.
    QString target;
    bool active = false;
    std::optional<QString> revision{};
    // The build that produced the artifact.
    std::optional<QString> buildTaskId{};

    // projectId + ":" + target.
    [[nodiscard]] QString id() const { return projectId + u':' + target; }
    // "publication:" + id.
    [[nodiscard]] QString transferId() const { return u"publication:"_qs + id(); }
    // id + ":rev" + the revision, or "?" without one.
    [[nodiscard]] QString savedKey() const { return id() + u":rev"_qs + revision.value_or(u"?"_qs); }
};

struct Publication {
    QString projectId;
    QString projectSlug;
    QString name;
    PublicationState state = PublicationState::published;
    // "manual", "billing", "deleted", or empty.
    QString unpublishedReason{};
    std::optional<QString> url{};
    std::optional<QString> revision{};
    std::vector<PublicationApp> apps{};
};

// The slug (or "artifact"), ".rev" + the revision when there is one, and the target's
// extension: "ipa" for ios, "apk" for android, "aab", "zip" for macos, windows and linux, "tpk"
// for tizen, none for any other target.
[[nodiscard]] QString artifactFileNameFor(const PublicationApp& app);

class PlatformPublicationsController : public ChangeNotifier {
public:
    using Progress = std::function<void(std::int64_t done, std::optional<std::int64_t> total)>;

    [[nodiscard]] virtual const std::vector<Publication>& publications() const = 0;
    [[nodiscard]] virtual bool loading() const = 0;
    [[nodiscard]] virtual std::optional<QString> error() const = 0;
    virtual void load() = 0;
    virtual void unpublish(const Publication& publication) = 0;
    // Whether the artifact was written to the path. A failure without an answer from the
    // platform answers false too, so no download stays running.
    [[nodiscard]] virtual Task<bool> saveArtifactTo(PublicationApp app, QString path,
                                                    Progress progress) = 0;
};

// The artifacts downloaded, by the app's saved key.
class SavedFiles final : public ChangeNotifier {
public:
    [[nodiscard]] std::optional<QString> operator[](const QString& key) const;
    void record(const QString& key, const QString& path);
    void forget(const QString& key);

private:
    QHash<QString, QString> m_paths;
};

} // namespace quorl
