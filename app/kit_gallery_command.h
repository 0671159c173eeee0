#pragma once

namespace quorl {

// "quorl kit": the editor kit's controls in a window, each working on a value of its own, until
// the window is closed.
int runKitGalleryCommand(int argc, char** argv);

} // namespace quorl
