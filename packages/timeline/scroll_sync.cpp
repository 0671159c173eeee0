/*
 * Mirrors a scroll offset through two listeners that call the same follow() with the roles
 * swapped.
 */
#include "timeline/scroll_sync.h"

#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/scroll_position.h"

#include <algorithm>

namespace quorl {

ScrollSync::ScrollSync(tk::ScrollController& first, tk::ScrollController& second)
    : m_first(first)
    , m_second(second)
{
    m_firstListener = m_first.addListener([this] { follow(m_first, m_second); });
    m_secondListener = m_second.addListener([this] { follow(m_second, m_first); });
}

void ScrollSync::follow(tk::ScrollController& moved, tk::ScrollController& other)
{
    if (m_syncing || !moved.position() || !other.position())
        return;
    const tk::ScrollPosition& target = *other.position();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const double offset = std::clamp(moved.offset(), target.minScrollExtent(),
                                     std::max(target.minScrollExtent(), target.maxScrollExtent()));
    if (offset == other.offset())
        return;
    // With a target range of 0 to 300, an offset of 420 is clamped to 300; unflagged, the echo
    // would pull the moved list back to 300 too.
    m_syncing = true;
    other.jumpTo(offset);
    m_syncing = false;
}

} // namespace quorl
