#pragma once

// The project catalogue: this device's project folders joined with the account's cloud
// projects. A folder whose manifest names a remote on the signed-in account's server is a
// `downloaded` item keyed by the cloud project id, any other folder `localOnly`; a cloud project
// whose id is keyed fills in that item (slug, workspace, update time, content base address; the
// local name, path and kind stay), any other becomes `cloudOnly`. Order: the downloaded items in
// first-seen order, the local-only ones in folder order, the cloud-only ones in listing order.
//
// Pure functions; any thread. Reading the folders blocks (callers use a file worker).

#include "editor_core/project_list_item.h"
#include "platform_client/platform_records.h"
#include "project/project_remote.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// What one folder's manifest says for the catalogue.
struct LocalCatalogFolder {
    QString path;
    // The first configuration's kind, "app" without one; none for an unreadable manifest.
    std::optional<QString> kind;
    std::optional<ProjectRemote> remote;
};

// Reads the folders' manifests (blocking), at most kMaxCatalogFolders of them; the rest are
// listed without kind or remote.
inline constexpr qsizetype kMaxCatalogFolders = 5'000;
[[nodiscard]] std::vector<LocalCatalogFolder> readCatalogFolders(const QStringList& paths);

// One organisation's cloud projects.
struct CloudCatalogOrganization {
    OrganizationView organization;
    std::vector<ProjectView> projects;
};

struct CatalogAccount {
    bool signedIn = false;
    // The account's own server (none for the product's platform).
    std::optional<QString> server;
    // The content base address of a slug under this account.
    std::function<std::optional<QString>(const QString& slug)> contentBaseUrlFor;
};

[[nodiscard]] std::vector<ProjectListItem>
joinProjectCatalog(const std::vector<LocalCatalogFolder>& folders,
                   const std::vector<CloudCatalogOrganization>& cloud, const CatalogAccount& account);

} // namespace quorl
