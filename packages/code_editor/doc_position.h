#pragma once

// Positions in an editor document and the cursors placed on them. A position is a 0-based line
// and a column counted in UTF-16 code units of that line (its line feed excluded). A cursor is a
// caret with the anchor of its selection; a DocSelection is the same pair with its ends ordered.
//
// Plain values; any thread.

#include <QString>

#include <compare>

namespace quorl {

struct DocPosition {
    int line = 0;
    int column = 0;

    friend bool operator==(const DocPosition&, const DocPosition&) = default;
    friend auto operator<=>(const DocPosition&, const DocPosition&) = default;

    // "DocPosition(3, 7)".
    [[nodiscard]] QString toString() const
    {
        return QStringLiteral("DocPosition(%1, %2)").arg(line).arg(column);
    }
};

struct CursorState {
    // The caret: the moving end.
    DocPosition position;
    // The fixed end of the selection; equal to `position` when there is no selection.
    DocPosition anchor;

    static CursorState at(DocPosition caret) { return {caret, caret}; }

    [[nodiscard]] bool isCollapsed() const { return position == anchor; }
    [[nodiscard]] DocPosition start() const { return position < anchor ? position : anchor; }
    [[nodiscard]] DocPosition end() const { return position < anchor ? anchor : position; }

    friend bool operator==(const CursorState&, const CursorState&) = default;
};

struct DocSelection {
    DocPosition anchor;
    DocPosition extent;

    static DocSelection of(const CursorState& cursor) { return {cursor.anchor, cursor.position}; }
    [[nodiscard]] CursorState toCursor() const { return {extent, anchor}; }

    // The earlier end; `anchor` when both are equal.
    [[nodiscard]] DocPosition first() const { return extent < anchor ? extent : anchor; }
    // The later end; `extent` when both are equal.
    [[nodiscard]] DocPosition last() const { return extent < anchor ? anchor : extent; }
    [[nodiscard]] bool isCollapsed() const { return anchor == extent; }

    friend bool operator==(const DocSelection&, const DocSelection&) = default;
};

} // namespace quorl
