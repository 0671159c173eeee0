#pragma once

// The conflicting regions of a file that git left with conflict markers: "<<<<<<<" opens a region,
// "|||||||" its common-ancestor section (diff3 style), "=======" their side and ">>>>>>>" closes
// it. A marker is exactly seven of its character, alone or followed by a space (and a label) or a
// CR, so "<<<<<<<<" and "<<<<<<<x" are ordinary lines.
//
// Pure functions; thread-safe.

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace quorl {

struct ConflictRegion {
    // Each side's lines joined with LF, without the marker lines. Lines keep a CR that ends them.
    QString ours;
    QString theirs;
    // None when the region has no common-ancestor section.
    std::optional<QString> base;

    friend bool operator==(const ConflictRegion&, const ConflictRegion&) = default;
};

// The closed regions in text order; a region the text never closes is dropped with everything
// after it.
[[nodiscard]] std::vector<ConflictRegion> parseConflictMarkers(QStringView text);

} // namespace quorl
