#pragma once

// The mouse cursors a region can ask for: the 36 system cursors by their names, plus two special
// ones. `defer` lets the region below choose; `uncontrolled` leaves the cursor as it is (a view
// that sets it some other way). The window host maps each to the nearest shape the desktop has.

#include <QString>

#include <optional>

namespace tk {

enum class MouseCursor {
    none,
    basic,
    click,
    forbidden,
    wait,
    progress,
    contextMenu,
    help,
    text,
    verticalText,
    cell,
    precise,
    move,
    grab,
    grabbing,
    noDrop,
    alias,
    copy,
    disappearing,
    allScroll,
    resizeLeftRight,
    resizeUpDown,
    resizeUpLeftDownRight,
    resizeUpRightDownLeft,
    resizeUp,
    resizeDown,
    resizeLeft,
    resizeRight,
    resizeUpLeft,
    resizeUpRight,
    resizeDownLeft,
    resizeDownRight,
    resizeColumn,
    resizeRow,
    zoomIn,
    zoomOut,
    uncontrolled,
    defer
};

inline constexpr int kMouseCursorCount = int(MouseCursor::defer) + 1;

// The cursor's name ("resizeUpDown").
[[nodiscard]] QString mouseCursorName(MouseCursor cursor);
// The cursor of an exact name; nothing for any other text.
[[nodiscard]] std::optional<MouseCursor> mouseCursorNamed(QStringView name);

} // namespace tk
