/*
 * Turns the scroll value types into text and hash values. Each hash combines the same fields that
 * the type's equality compares, so equal values hash alike.
 */
#include "scroll/scroll_state.h"

#include <QHashFunctions>

namespace quorl {

QString toString(IndexRange range)
{
    // Ranges with different bounds can both be empty: (0, -1) and (5, 2) print the same text here,
    // though they compare unequal and hash their own bounds.
    if (range.isEmpty())
        return u"IndexRange.empty"_qs;
    return QStringLiteral("IndexRange(%1..%2)").arg(range.first).arg(range.last);
}

std::size_t qHash(IndexRange range, std::size_t seed)
{
    return qHashMulti(seed, range.first, range.last);
}

QString toString(const ScrollState& state)
{
    return QStringLiteral("ScrollState(focusedIndex: %1, activeWindow: %2, viewportSize: %3x%4, "
                          "offset: %5, totalContentSize: %6)")
        .arg(state.focusedIndex)
        .arg(toString(state.activeWindow))
        .arg(state.viewportSize.width)
        .arg(state.viewportSize.height)
        .arg(state.offset)
        .arg(state.totalContentSize);
}

std::size_t qHash(const ScrollState& state, std::size_t seed)
{
    return qHashMulti(seed, state.focusedIndex, state.activeWindow.first, state.activeWindow.last,
                      state.viewportSize.width, state.viewportSize.height, state.offset,
                      state.totalContentSize);
}

} // namespace quorl
