/*
 * Turns a key event's kind into a lower-case word, or an empty string for a value outside the
 * enumeration.
 */
#include "toolkit/services/key_event.h"

namespace tk {

QString keyEventKindName(KeyEventKind kind)
{
    switch (kind) {
    case KeyEventKind::down:
        return QStringLiteral("down");
    case KeyEventKind::repeat:
        return QStringLiteral("repeat");
    case KeyEventKind::up:
        return QStringLiteral("up");
    }
    return {};
}

} // namespace tk
