#pragma once

namespace tk {

// Where a drag starts: where the pointer went down, or where the drag was first recognised.
enum class DragStartBehavior { down, start };

} // namespace tk
