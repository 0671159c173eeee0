#include "analyzer/closest_names.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace quorl {

int levenshteinDistance(QStringView a, QStringView b)
{
    if (a == b)
        return 0;
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    // One row of the edit-distance table at a time.
    std::vector<int> previous(std::size_t(b.size()) + 1);
    std::vector<int> current(previous.size());
    for (std::size_t j = 0; j < previous.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 0; i < a.size(); ++i) {
        current[0] = int(i) + 1;
        for (qsizetype j = 0; j < b.size(); ++j) {
            const int substitution = previous[std::size_t(j)] + (a[i] == b[j] ? 0 : 1);
            const int deletion = previous[std::size_t(j) + 1] + 1;
            const int insertion = current[std::size_t(j)] + 1;
            current[std::size_t(j) + 1] = std::min({substitution, deletion, insertion});
        }
        std::swap(previous, current);
    }
    return previous.back();
}

QStringList closestNames(const QString& name, const QStringList& candidates, int limit,
                         int maxDistance)
{
    std::vector<std::pair<int, QString>> close;
    for (const QString& candidate : candidates) {
        // Names whose lengths differ by more than the allowed edits cannot be close enough.
        if (std::abs(candidate.size() - name.size()) > maxDistance)
            continue;
        const int distance = levenshteinDistance(name, candidate);
        if (distance <= maxDistance)
            close.emplace_back(distance, candidate);
    }
    // Stable, so equal distances keep the candidates' order.
    std::stable_sort(close.begin(), close.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList names;
    for (const auto& [distance, candidate] : close) {
        if (names.size() >= limit)
            break;
        names.append(candidate);
    }
    return names;
}

} // namespace quorl
