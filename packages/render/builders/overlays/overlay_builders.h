#pragma once

// The register's entry to the overlay family: dialogs, the popover and the transient surfaces.

#include "render/builder_kinds.h"

namespace quorl {

// The overlay builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makeOverlayBuilder(const QString& name);

} // namespace quorl
