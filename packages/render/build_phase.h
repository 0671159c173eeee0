#pragma once

// Whether the toolkit is building, laying out or painting views now: in a frame's
// persistent-callbacks phase, or inside a build scope outside a frame (a root view being mounted).
// Changes caused then must wait until after the frame.

namespace tk {
class Binding;
}

namespace quorl {

[[nodiscard]] bool viewsAreBeingBuilt(const tk::Binding& binding);

} // namespace quorl
