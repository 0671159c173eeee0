#pragma once

// Matching what an agent saw against what a source holds: a normal form that drops pictographs
// and makes quotes, dashes, case and spacing alike, and a trigram (Dice) similarity for near
// misses.
//
// Pure functions; thread-safe.

#include <QString>

namespace quorl {

[[nodiscard]] QString normalizeForMatch(const QString& text);

// 0 to 1; 1 for equal non-empty texts.
[[nodiscard]] double trigramSimilarity(const QString& a, const QString& b);

} // namespace quorl
