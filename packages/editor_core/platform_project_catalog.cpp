/*
 * Builds the project list in two steps. readCatalogFolders() turns folder paths into records of
 * what their manifests say, and joinProjectCatalog() matches those records with the cloud listing
 * by project id. The join first sorts folders into downloaded and local-only items, then walks the
 * cloud projects, filling in matched items and adding the others as cloud-only. Only the first
 * step reads manifests.
 */
#include "editor_core/platform_project_catalog.h"

#include "project/manifest_file.h"
#include "project/project_manifest.h"

#include <QDateTime>
#include <QHash>

namespace quorl {

std::vector<LocalCatalogFolder> readCatalogFolders(const QStringList& paths)
{
    std::vector<LocalCatalogFolder> folders;
    folders.reserve(std::size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        LocalCatalogFolder folder{.path = paths[i], .kind = std::nullopt, .remote = std::nullopt};
        // Folders past the limit are still appended, so the result has one entry per path in the
        // same order. With 5,001 paths, the one at index 5,000 gets no kind or remote.
        if (i < kMaxCatalogFolders) {
            const Result<std::optional<ProjectManifest>> manifest = readProjectManifest(paths[i]);
            // Both layers must hold: the read succeeded and it found a manifest. Otherwise the
            // folder stays listed by its path alone.
            if (manifest && *manifest) {
                const ProjectManifest& read = **manifest;
                folder.kind = read.configurations.empty() ? u"app"_qs
                                                          : read.configurations.front().kind;
                folder.remote = read.remote;
            }
        }
        folders.push_back(std::move(folder));
    }
    return folders;
}

namespace {

std::optional<QDateTime> parsedTime(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    // Text that does not parse counts as no time, so an invalid date never reaches an item.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

void fillFromCloud(ProjectListItem& item, const ProjectView& project,
                   const OrganizationView& organization, const CatalogAccount& account)
{
    item.slug = project.slug;
    // The project's own organisation id wins; the organisation it was listed under stands in when
    // that is empty.
    item.orgId = project.orgId.isEmpty() ? organization.orgId : project.orgId;
    item.workspaceName = organization.name;
    item.id = project.projectId;
    item.modifiedAt = parsedTime(project.updatedAt);
    // Calling an empty std::function throws, so an account without this callback gives no address.
    item.contentBaseUrl =
        account.contentBaseUrlFor ? account.contentBaseUrlFor(project.slug) : std::nullopt;
}

} // namespace

std::vector<ProjectListItem> joinProjectCatalog(const std::vector<LocalCatalogFolder>& folders,
                                                const std::vector<CloudCatalogOrganization>& cloud,
                                                const CatalogAccount& account)
{
    std::vector<ProjectListItem> downloaded;
    std::vector<ProjectListItem> localOnly;
    std::vector<ProjectListItem> cloudOnly;
    // Cloud id to the positions of its downloaded items.
    QHash<QString, std::vector<std::size_t>> keyed;
    for (const LocalCatalogFolder& folder : folders) {
        ProjectListItem item{.name = projectFolderName(folder.path),
                             .state = ProjectListItemState::localOnly,
                             .kind = folder.kind,
                             .path = folder.path};
        // Signed out, every folder is local-only, whatever its manifest names.
        if (account.signedIn && folder.remote && folder.remote->isOn(account.server)) {
            item.state = ProjectListItemState::downloaded;
            item.orgId = folder.remote->orgId;
            item.id = folder.remote->projectId;
            // The size before the push is the index this item is about to get. Indexes stay valid
            // when the vector grows, where pointers would not. Two folders of one project, added
            // first, give positions 0 and 1.
            keyed[folder.remote->projectId].push_back(downloaded.size());
            downloaded.push_back(std::move(item));
        } else {
            localOnly.push_back(std::move(item));
        }
    }
    QSet<QString> listed;
    for (const CloudCatalogOrganization& entry : cloud) {
        for (const ProjectView& project : entry.projects) {
            // The first listing of an id wins, so a project seen under two organisations appears
            // once.
            if (project.projectId.isEmpty() || listed.contains(project.projectId))
                continue;
            listed.insert(project.projectId);
            const auto known = keyed.constFind(project.projectId);
            if (known != keyed.constEnd()) {
                // Each local copy of the project gets the cloud details, and no cloud-only item is
                // added for it.
                for (std::size_t position : *known)
                    fillFromCloud(downloaded[position], project, entry.organization, account);
                continue;
            }
            ProjectListItem item{.name = project.name, .state = ProjectListItemState::cloudOnly};
            fillFromCloud(item, project, entry.organization, account);
            cloudOnly.push_back(std::move(item));
        }
    }
    // Moved only now, because the positions in `keyed` refer to `downloaded` until the cloud walk
    // is over.
    std::vector<ProjectListItem> items = std::move(downloaded);
    items.insert(items.end(), std::make_move_iterator(localOnly.begin()),
                 std::make_move_iterator(localOnly.end()));
    items.insert(items.end(), std::make_move_iterator(cloudOnly.begin()),
                 std::make_move_iterator(cloudOnly.end()));
    return items;
}

} // namespace quorl
