#pragma once

// What a screen comparison answers: the keys of the before, after and difference pictures of the
// whole screen (the first pair drawn), the share of differing pixels, and one entry per compared
// variant branch. Pictures are fetched by key from the snapshot cache.

#include <QString>

#include <vector>

namespace quorl {

struct VariantDiff {
    // Empty for the whole screen; "<switcher> → <variant>" for a branch.
    QString label;
    // "added", "removed", "same", "changed" or "unavailable".
    QString state;
    QString beforeKey;
    QString afterKey;
    QString diffKey;
    double ratio = 0;
    friend bool operator==(const VariantDiff&, const VariantDiff&) = default;
};

struct SnapshotDiffResult {
    QString beforeKey;
    QString afterKey;
    QString diffKey;
    double ratio = 0;
    // In the order compared, at most 8.
    std::vector<VariantDiff> variants;
    friend bool operator==(const SnapshotDiffResult&, const SnapshotDiffResult&) = default;
};

} // namespace quorl
