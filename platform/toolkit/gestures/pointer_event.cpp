/*
 * Gives each event kind the spelling of its enumerator as text, for messages such as the one
 * GestureBinding reports for an ill-formed event.
 */
#include "toolkit/gestures/pointer_event.h"

namespace tk {

QString pointerEventKindName(PointerEventKind kind)
{
    // Without a default case, compilers can warn when a new kind has no name here.
    switch (kind) {
    case PointerEventKind::down:
        return QStringLiteral("down");
    case PointerEventKind::move:
        return QStringLiteral("move");
    case PointerEventKind::up:
        return QStringLiteral("up");
    case PointerEventKind::cancel:
        return QStringLiteral("cancel");
    case PointerEventKind::hover:
        return QStringLiteral("hover");
    case PointerEventKind::scroll:
        return QStringLiteral("scroll");
    case PointerEventKind::remove:
        return QStringLiteral("remove");
    case PointerEventKind::panZoomStart:
        return QStringLiteral("panZoomStart");
    case PointerEventKind::panZoomUpdate:
        return QStringLiteral("panZoomUpdate");
    case PointerEventKind::panZoomEnd:
        return QStringLiteral("panZoomEnd");
    }
    // Reached only by a value that matches no enumerator, which yields a null string.
    return {};
}

} // namespace tk
