#pragma once

// "quorl edit [--no-preview] FILE...": opens the files in tabs of the code editor in a desktop
// window (under the desktop, or an X server such as Xvfb) until the window is closed, with the
// active tab's live preview right of the code unless --no-preview says otherwise. Edits are saved
// one second after the last change, with Ctrl+S, and before the process ends: when the window
// closes and on SIGINT or SIGTERM alike. The files' project folder is watched: another program's
// change reloads a clean buffer and is asked about over unsaved edits; a deleted file is said.

namespace quorl {

// Runs the command (argv[1] is "edit"); creates its own application object, engine and window.
// Returns the process exit code.
[[nodiscard]] int runEditCommand(int argc, char** argv);

} // namespace quorl
