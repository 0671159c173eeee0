#pragma once

// "quorl render PAGE.quorl OUT.png [--size WIDTHxHEIGHT]": renders a markup page through the
// renderer without a window and writes it as a PNG image. Elements whose builders are not built
// yet show as labelled placeholder boxes; unknown elements and failing builds show the error view
// and are reported on standard error.

namespace quorl {

// Runs the command (argv[1] is "render"); creates its own application object and engine. Returns
// the process exit code.
[[nodiscard]] int runRenderCommand(int argc, char** argv);

} // namespace quorl
