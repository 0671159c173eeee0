#pragma once

// The editor application: `quorl` without a verb. One process runs every editor window, each an
// engine of its own on the engine host; the first window opens with the launch arguments (and
// "--open" or a "quorl:" link picks its project), later ones through the window channel. With
// "--preview" the process is a preview guest instead.

namespace quorl {

[[nodiscard]] int runEditorApplication(int argc, char** argv);

} // namespace quorl
