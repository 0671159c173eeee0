/*
 * Converts cursors to their names and back through one table indexed by the enum value.
 */
#include "toolkit/gestures/mouse_cursor.h"

#include <array>

namespace tk {

namespace {

// The order must match MouseCursor: resizeUpDown has the value 21 and its name stands at index 21.
// Too many names fail to compile, but too few would leave null pointers at the end.
constexpr std::array<const char16_t*, kMouseCursorCount> kNames{
    u"none",
    u"basic",
    u"click",
    u"forbidden",
    u"wait",
    u"progress",
    u"contextMenu",
    u"help",
    u"text",
    u"verticalText",
    u"cell",
    u"precise",
    u"move",
    u"grab",
    u"grabbing",
    u"noDrop",
    u"alias",
    u"copy",
    u"disappearing",
    u"allScroll",
    u"resizeLeftRight",
    u"resizeUpDown",
    u"resizeUpLeftDownRight",
    u"resizeUpRightDownLeft",
    u"resizeUp",
    u"resizeDown",
    u"resizeLeft",
    u"resizeRight",
    u"resizeUpLeft",
    u"resizeUpRight",
    u"resizeDownLeft",
    u"resizeDownRight",
    u"resizeColumn",
    u"resizeRow",
    u"zoomIn",
    u"zoomOut",
    u"uncontrolled",
    u"defer",
};

} // namespace

QString mouseCursorName(MouseCursor cursor)
{
    return QString::fromUtf16(kNames[std::size_t(cursor)]);
}

std::optional<MouseCursor> mouseCursorNamed(QStringView name)
{
    // The comparison is case-sensitive, so "Click" finds nothing.
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == QStringView(kNames[i]))
            return MouseCursor(i);
    }
    return std::nullopt;
}

} // namespace tk
