#pragma once

// Views that decide how pointers reach their subtree: MouseRegion (enter, hover, exit and the
// cursor), AbsorbPointer and IgnorePointer, and TapRegion (taps outside a group of regions).
// Listener, the raw pointer view, is with the effect views.

#include "toolkit/gestures/mouse_cursor.h"
#include "toolkit/rendering/mouse_region_box.h"
#include "toolkit/rendering/tap_region_box.h"
#include "toolkit/widgets/layout_views.h"

#include <optional>

namespace tk {

class MouseRegion final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        std::function<void(const PointerEvent&)> onEnter{};
        std::function<void(const PointerEvent&)> onHover{};
        std::function<void(const PointerEvent&)> onExit{};
        // `defer` keeps the cursor of the region below.
        MouseCursor cursor = MouseCursor::defer;
        // An opaque region hides the regions behind it from the mouse.
        bool opaque = true;
        std::optional<HitTestBehavior> hitTestBehavior{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(MouseRegion)
};

class AbsorbPointer final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        bool absorbing = true;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(AbsorbPointer)
};

class IgnorePointer final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        bool ignoring = true;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(IgnorePointer)
};

// The tap group of editable text fields: a region in it is not outside a focused field.
inline constexpr std::uintptr_t kEditableTextTapGroup = 0xED17;

// Hears pointer downs outside it (and outside every other region of its group) and inside it.
// A group is any non-zero number shared by the regions, typically the address of an object the
// owner keeps for that purpose.
class TapRegion final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        bool enabled = true;
        std::function<void(const PointerEvent&)> onTapOutside{};
        std::function<void(const PointerEvent&)> onTapInside{};
        std::uintptr_t groupId = 0;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(TapRegion)
};

// A tap region in the editable text group: taps inside it do not count as outside a text field.
[[nodiscard]] ViewPtr
textFieldTapRegion(ViewPtr child, std::function<void(const PointerEvent&)> onTapOutside = {});

} // namespace tk
