#pragma once

// The desktop cursor for each of the toolkit's cursors: Qt's shape of the same meaning, or the
// nearest one where Qt has none (a context-menu cursor is the arrow, a zoom cursor the cross).

#include "toolkit/gestures/mouse_cursor.h"

#include <QtCore/qnamespace.h>

namespace tk {

// `defer` and `uncontrolled` never reach the window; they give the arrow here.
[[nodiscard]] Qt::CursorShape cursorShapeFor(MouseCursor cursor);

} // namespace tk
