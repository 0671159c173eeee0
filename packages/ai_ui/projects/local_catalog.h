#pragma once

// The device half of the project catalogue: one `localOnly` item for each project folder the
// history names, with its folder name, path and the kind of its first build configuration
// ("app" when the manifest lists none; none when the manifest cannot be read). The cloud half
// (workspaces' projects, downloads) joins here once the platform client exists.
//
// Blocking file reads: callers run it on a file worker. At most kMaxCatalogPaths folders are
// looked at; the rest are listed without a kind.

#include "ai_ui/projects/project_list_item.h"

#include <QStringList>

#include <vector>

namespace quorl {

inline constexpr qsizetype kMaxCatalogPaths = 5'000;

[[nodiscard]] std::vector<ProjectListItem> loadLocalCatalog(const QStringList& paths);

} // namespace quorl
