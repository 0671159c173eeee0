#pragma once

// The loading, error and ready slots of an element that waits for something: child elements
// with the ids "loading", "error" and "ready", of which the element shows exactly one for its
// state. A data element takes its slots once per build and shows buildLifecycleSlot's view.
//
// Values made per build; engine thread only.

#include "render/builder_kinds.h"

#include <vector>

namespace quorl {

enum class QuorlAsyncState { loading, error, ready };

struct QuorlLifecycleSlots {
    // Whether any child carries one of the three ids.
    bool hasSlots = false;
    QuorlElementRef loading;
    QuorlElementRef error;
    // The child shown when done; without slots, the first child whatever the state.
    QuorlElementRef ready;

    // The slots among the included children (in source order, as the pipeline hands them over).
    [[nodiscard]] static QuorlLifecycleSlots
    fromChildren(const std::vector<QuorlElementRef>& children);
};

// The view of the slot the state picks; the empty box for a missing slot. Never null.
[[nodiscard]] tk::ViewPtr buildLifecycleSlot(const QuorlLifecycleSlots& slots,
                                             QuorlAsyncState state);

} // namespace quorl
