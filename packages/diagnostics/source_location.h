#pragma once

// Places in a markup source. Offsets count UTF-16 code units from 0; lines and columns are
// 0-based (only text meant for people adds 1 to the line). A location's identity is its offset:
// two locations with the same offset are equal whatever their line and column say, and two ranges
// are equal when their start and end offsets are.

#include <QString>

namespace quorl {

struct SourceLocation {
    int offset = 0;
    int line = 0;
    // `offset` minus the offset at which the line starts.
    int column = 0;

    friend bool operator==(const SourceLocation& a, const SourceLocation& b)
    {
        return a.offset == b.offset;
    }

    // "SourceLocation(12, line: 1, column: 4)"
    [[nodiscard]] QString toString() const;
};

// Start inclusive, end exclusive; a range whose start and end are the same location is a point.
struct SourceRange {
    SourceLocation start;
    SourceLocation end;

    // A zero-width range at `location`.
    [[nodiscard]] static SourceRange point(const SourceLocation& location)
    {
        return {location, location};
    }

    friend bool operator==(const SourceRange& a, const SourceRange& b)
    {
        return a.start.offset == b.start.offset && a.end.offset == b.end.offset;
    }

    // "SourceRange(" start ", " end ")"
    [[nodiscard]] QString toString() const;
};

} // namespace quorl
