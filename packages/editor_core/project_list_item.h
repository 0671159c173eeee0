#pragma once

// One project of the studio's catalogue: a folder of this device, a cloud project, or a cloud
// project that has a folder here. The catalogue loader makes them; nobody changes one afterwards.
//
// Plain values; any thread.

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorl {

enum class ProjectListItemState { localOnly, cloudOnly, downloaded };

// "ProjectListItemState." and the value's name.
[[nodiscard]] QString projectListItemStateName(ProjectListItemState state);

struct ProjectListItem {
    // The folder name for projects of this device, the cloud name for cloud-only ones.
    QString name;
    ProjectListItemState state = ProjectListItemState::localOnly;
    // The first build configuration's kind ("app" without one); none for cloud-only projects
    // and manifests that cannot be read.
    std::optional<QString> kind{};
    std::optional<QString> path{};
    std::optional<QString> slug{};
    std::optional<QString> orgId{};
    std::optional<QString> workspaceName{};
    std::optional<QString> id{};
    std::optional<QString> contentBaseUrl{};
    std::optional<QDateTime> modifiedAt{};
    bool hasChanges = false;

    friend bool operator==(const ProjectListItem&, const ProjectListItem&) = default;
};

// The last segment of a folder path, a trailing "/" ignored; the path itself when it has none.
[[nodiscard]] QString projectFolderName(const QString& path);

// The key of an item's cover colours: its id, else its path, else its name.
[[nodiscard]] QString catalogSeed(const ProjectListItem& item);

} // namespace quorl
