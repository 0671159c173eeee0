#pragma once

// "quorl view PAGE.quorl [--size WIDTHxHEIGHT]": shows a markup page of a project in a desktop
// window (under the desktop, or an X server such as Xvfb) until the window is closed. Project
// images load from the project folder; the page's images and data are warmed before its first
// frame. Errors of the page are reported on standard error.

namespace quorl {

// Runs the command (argv[1] is "view"); creates its own application object, engine and window.
// Returns the process exit code.
[[nodiscard]] int runViewCommand(int argc, char** argv);

} // namespace quorl
