#pragma once

// Name suggestions by edit distance, for "did you mean" messages and rename fixes.

#include <QString>
#include <QStringList>

namespace quorl {

// Single-character insertions, deletions and substitutions, each costing 1; case-sensitive.
[[nodiscard]] int levenshteinDistance(QStringView a, QStringView b);

// The candidates at most `maxDistance` edits from `name`, nearest first (equal distances keep the
// candidates' order), at most `limit` of them.
[[nodiscard]] QStringList closestNames(const QString& name, const QStringList& candidates,
                                       int limit = 3, int maxDistance = 3);

} // namespace quorl
