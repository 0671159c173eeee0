#pragma once

// Whether the primary modifier (Control on this platform) is held on the keyboard now, as the
// window's keyboard state knows it. The code editor's own shortcuts ask this.
//
// Engine thread only; needs the engine's toolkit binding.

namespace quorl {

[[nodiscard]] bool isPrimaryModifierPressed();

} // namespace quorl
