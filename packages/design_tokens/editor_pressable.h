#pragma once

// A tappable area of the editor's own native screens that the keyboard reaches as well as the
// pointer: Tab focuses it (a ring in the focus colour is drawn over it), Enter and Space press it,
// and the pointer shows the click cursor and a hover tint. It stands where a bare gesture detector would
// leave a control to the mouse alone. Without `onTap` it is shown disabled: neither focused nor
// pressed.
//
// Views; used on the engine's thread.

#include "toolkit/widgets/view.h"

#include <functional>

namespace quorl {

struct EditorPressableProps {
    tk::KeyPtr key{};
    tk::ViewPtr child{};
    std::function<void()> onTap{};
    // The corners of the focus and hover tint, matching the control's own shape.
    double radius = 4;
    // Takes the focus when it is shown and nothing else in its scope has it (a dialog's
    // default choice).
    bool autofocus = false;
};

tk::ViewPtr editorPressable(EditorPressableProps props);

} // namespace quorl
