#include "analyzer/closest_names.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace quorl {

namespace {

// The edit distance, or more than `bound` as soon as every entry of a row of the table exceeds
// it (the entries of later rows are never smaller).
int distanceWithin(QStringView a, QStringView b, int bound)
{
    if (a == b)
        return 0;
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    // One row of the edit-distance table at a time; names fit on the stack, so a check of a
    // misspelt parameter against every candidate allocates nothing.
    QVarLengthArray<int, 64> rowA(b.size() + 1);
    QVarLengthArray<int, 64> rowB(b.size() + 1);
    int* previous = rowA.data();
    int* current = rowB.data();
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 0; i < a.size(); ++i) {
        current[0] = int(i) + 1;
        int rowMinimum = current[0];
        for (qsizetype j = 0; j < b.size(); ++j) {
            const int substitution = previous[j] + (a[i] == b[j] ? 0 : 1);
            const int deletion = previous[j + 1] + 1;
            const int insertion = current[j] + 1;
            current[j + 1] = std::min({substitution, deletion, insertion});
            rowMinimum = std::min(rowMinimum, current[j + 1]);
        }
        if (rowMinimum > bound)
            return bound + 1;
        std::swap(previous, current);
    }
    return previous[b.size()];
}

} // namespace

int levenshteinDistance(QStringView a, QStringView b)
{
    return distanceWithin(a, b, std::numeric_limits<int>::max() - 1);
}

QStringList closestNames(const QString& name, const QStringList& candidates, int limit,
                         int maxDistance)
{
    std::vector<std::pair<int, QString>> close;
    for (const QString& candidate : candidates) {
        // Names whose lengths differ by more than the allowed edits cannot be close enough.
        if (std::abs(candidate.size() - name.size()) > maxDistance)
            continue;
        const int distance = distanceWithin(name, candidate, maxDistance);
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
