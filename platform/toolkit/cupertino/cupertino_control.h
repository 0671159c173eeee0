#pragma once

// What the Cupertino controls (switch, slider, activity indicator, picker overlays) share: a
// leaf box painted by a function that is its own repaint boundary, so an animating control
// repaints only itself, and a wrapper that makes a control interactive: focus with Enter and
// Space activation, taps, horizontal drags, extra key bindings, a click cursor and one merged
// semantics node. A disabled control takes no focus and hears nothing.

#include "toolkit/gestures/gesture_details.h"
#include "toolkit/rendering/semantics.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/shortcuts.h"
#include "toolkit/widgets/view.h"

#include <functional>

namespace tk {

class Canvas;

// A leaf of `size` (as wide as allowed when `fillWidth`, within the constraints) painted by
// `paint` into a box of its size at the origin.
struct CupertinoPaintBoxProps {
    Size size{};
    bool fillWidth = false;
    std::function<void(Canvas&, Size)> paint{};
};
[[nodiscard]] ViewPtr cupertinoPaintBox(CupertinoPaintBoxProps props);

struct CupertinoControlProps {
    bool enabled = true;
    FocusNodePtr focusNode{};
    bool autofocus = false;
    SemanticsProperties semantics{};
    // A tap, or Enter or Space while focused.
    std::function<void()> onActivate{};
    std::function<void(const TapDownDetails&)> onTapDown{};
    // A press that did not become a tap.
    std::function<void()> onTapCancel{};
    // Whether the focus is shown on the control (it has the focus after keyboard input).
    std::function<void(bool)> onShowFocusHighlight{};
    std::function<void(const DragStartDetails&)> onDragStart{};
    std::function<void(const DragUpdateDetails&)> onDragUpdate{};
    std::function<void(const DragEndDetails&)> onDragEnd{};
    std::vector<ShortcutBinding> shortcuts{};
    ActionMap actions{};
    ViewPtr child{};
};
[[nodiscard]] ViewPtr wrapCupertinoControl(CupertinoControlProps props);

} // namespace tk
