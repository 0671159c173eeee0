#pragma once

// What the selection controls (checkbox, radio, switch, slider) share: a box that paints the
// control through a function and is its own repaint boundary (so a hovered or animating control
// repaints only itself), and a wrapper that makes it interactive: focus with Enter and Space
// activation, hover, press, taps and horizontal drags, extra key bindings, and one merged
// semantics node. A disabled control takes no focus and hears nothing.

#include "toolkit/gestures/gesture_details.h"
#include "toolkit/rendering/semantics.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/shortcuts.h"
#include "toolkit/widgets/view.h"

#include <functional>

namespace tk {

class Canvas;

struct ControlPainter {
    // Paints the control into a box of the given size at the origin.
    std::function<void(Canvas&, Size)> paint{};
};

// A leaf of `size` (as wide as allowed when `fillWidth`, within the constraints) painted by
// `painter`.
struct ControlBoxProps {
    Size size{};
    bool fillWidth = false;
    ControlPainter painter{};
};
[[nodiscard]] ViewPtr controlBox(ControlBoxProps props);

struct ControlWrapperProps {
    bool enabled = true;
    FocusNodePtr focusNode{};
    bool autofocus = false;
    SemanticsProperties semantics{};
    // A tap, or Enter or Space while focused.
    std::function<void()> onActivate{};
    std::function<void(const TapDownDetails&)> onTapDown{};
    std::function<void()> onTapEnd{};
    std::function<void(const DragStartDetails&)> onDragStart{};
    std::function<void(const DragUpdateDetails&)> onDragUpdate{};
    std::function<void(const DragEndDetails&)> onDragEnd{};
    std::vector<ShortcutBinding> shortcuts{};
    ActionMap actions{};
    std::function<void(bool)> onHover{};
    std::function<void(bool)> onFocusHighlight{};
    std::function<void(bool)> onPressed{};
    ViewPtr child{};
};
[[nodiscard]] ViewPtr wrapControl(ControlWrapperProps props);

// The square a control takes for its state layer with a density, and with its tap target when
// padded.
[[nodiscard]] double controlExtent(double densityUnits, bool paddedTapTarget);

} // namespace tk
