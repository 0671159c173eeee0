#pragma once

// Keeps the timeline's two vertical scroll positions in step: the lane labels and the lanes
// scroll with their own controllers, and whichever moves carries the other along (clamped to the
// other's range). A jump made to follow does not echo back.
//
// Engine thread only; both controllers outlive the sync.

#include "async/subscription.h"

namespace tk {
class ScrollController;
}

namespace quorl {

class ScrollSync {
public:
    ScrollSync(tk::ScrollController& first, tk::ScrollController& second);
    ScrollSync(const ScrollSync&) = delete;
    ScrollSync& operator=(const ScrollSync&) = delete;

private:
    void follow(tk::ScrollController& moved, tk::ScrollController& other);

    tk::ScrollController& m_first;
    tk::ScrollController& m_second;
    bool m_syncing = false;
    Subscription m_firstListener;
    Subscription m_secondListener;
};

} // namespace quorl
