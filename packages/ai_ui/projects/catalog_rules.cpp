/*
 * Works out the catalog's column count and card width, and returns a filtered, sorted copy of the
 * project list, leaving the input untouched.
 */
#include "ai_ui/projects/catalog_rules.h"

#include <algorithm>

namespace quorl {

// The limits are exclusive: a width of exactly 1100 gives 3 columns, not 4.
int catalogColumns(double width)
{
    if (width > 1100)
        return 4;
    if (width > 800)
        return 3;
    if (width > 560)
        return 2;
    return 1;
}

// Gaps lie only between cards: width 1000 with 3 columns and gap 20 gives (1000 - 40) / 3 = 320. A
// column count below 1 is taken as 1, which avoids dividing by zero.
double catalogCardWidth(double width, int columns, double gap)
{
    const int count = std::max(columns, 1);
    return std::max(0.0, (width - (count - 1) * gap) / count);
}

std::vector<ProjectListItem> applyCatalogFilter(const std::vector<ProjectListItem>& items,
                                                const QString& query, CatalogSortOrder order)
{
    const QString needle = query.trimmed().toLower();
    std::vector<ProjectListItem> kept;
    kept.reserve(items.size());
    for (const ProjectListItem& item : items) {
        if (needle.isEmpty() || item.name.toLower().contains(needle))
            kept.push_back(item);
    }
    switch (order) {
    case CatalogSortOrder::date:
        std::stable_sort(kept.begin(), kept.end(),
                         [](const ProjectListItem& a, const ProjectListItem& b) {
                             // Dated items come before undated ones, and two undated items compare
                             // as equal, so the stable sort keeps their incoming order.
                             if (!a.modifiedAt || !b.modifiedAt)
                                 return a.modifiedAt.has_value() && !b.modifiedAt.has_value();
                             return *a.modifiedAt > *b.modifiedAt;
                         });
        break;
    case CatalogSortOrder::name: {
        // Lower-case each name once, not in every comparison.
        std::vector<std::pair<QString, std::size_t>> keys;
        keys.reserve(kept.size());
        // The index leads back to the item, so each one is moved out of kept exactly once after
        // the sort.
        for (std::size_t i = 0; i < kept.size(); ++i)
            keys.emplace_back(kept[i].name.toLower(), i);
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<ProjectListItem> sorted;
        sorted.reserve(kept.size());
        for (const auto& key : keys)
            sorted.push_back(std::move(kept[key.second]));
        return sorted;
    }
    // No sorting here: the filtered items keep the order they came in.
    case CatalogSortOrder::usage:
        break;
    }
    return kept;
}

} // namespace quorl
