#pragma once

// "quorl preview PATH [--size WxH]": shows the live preview panel alone in a desktop window: the
// file runs in a guest process of its own, at the given device size (the window's size without
// one), and renders again whenever the file changes on disk, until the window is closed.

namespace quorl {

// Runs the command (argv[1] is "preview"); makes its own application object, engines and
// window. Returns the process exit code.
[[nodiscard]] int runPreviewCommand(int argc, char** argv);

} // namespace quorl
