#pragma once

// The rules the studio's project lists share: the column count of card grids and the filtered,
// sorted view of the catalogue that the projects screen shows.
//
// Pure functions.

#include "ai_ui/projects/project_list_item.h"

#include <vector>

namespace quorl {

// 4 columns above 1100 logical pixels, 3 above 800, 2 above 560, else 1.
[[nodiscard]] int catalogColumns(double width);
// The width of one card when `columns` cards with `gap` between them share `width`.
[[nodiscard]] double catalogCardWidth(double width, int columns, double gap);

enum class CatalogSortOrder { date, name, usage };

// Keeps the items whose name contains the trimmed, lower-cased query (names only), then sorts a
// copy: by date newest first with undated items last, by lower-cased name in code unit order,
// or (usage) in the loader's order. The sort is stable, so equal keys keep the loader's order.
[[nodiscard]] std::vector<ProjectListItem>
applyCatalogFilter(const std::vector<ProjectListItem>& items, const QString& query,
                   CatalogSortOrder order);

} // namespace quorl
