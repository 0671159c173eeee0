#pragma once

// A focus scope for a studio screen that asks for the keyboard when it shows (its own autofocus
// would lose to the shell's focus without one) but does not keep the keyboard in: Tab from its
// last control, and Shift+Tab from its first, go on to the sidebar and top bar around it, as
// traversal would without the scope.
//
// Engine thread only, inside a build.

#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/view.h"

namespace tk {
struct KeyEvent;
}

namespace quorl {

[[nodiscard]] tk::ViewPtr screenFocusScope(tk::FocusScopeNodePtr node, tk::ViewPtr child);

// What the scope does with a key: moves the focus out past its ends for Tab and Shift+Tab.
[[nodiscard]] tk::KeyEventResult leaveScopeAtItsEnds(tk::FocusScopeNode& scope,
                                                     const tk::KeyEvent& event);

} // namespace quorl
