#pragma once

// The preview guest's surface when the editor shows it as a texture: the guest engine's frames go
// into the shared-memory segment of the guest engine plug-in, and the editor's size, visibility
// and input come back through it. Used by a guest process started with "--bridge-fd=N" and by an
// in-process guest engine.
//
// Engine thread only.

#include "preview/preview_guest.h"

#include "engine/engine_context.h"

#include <memory>

namespace quorl {

// Whether the preview engine `engine` shows its frames through the shared surface.
[[nodiscard]] bool previewUsesSharedSurface(EngineId engine);

// The surface for the current guest engine (call on its thread while it is current).
[[nodiscard]] std::unique_ptr<PreviewSurface> makeSharedFrameSurface(EngineContext& engine);

} // namespace quorl
