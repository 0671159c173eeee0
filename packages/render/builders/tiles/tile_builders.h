#pragma once

// The builders of the list rows, the expansion tile, the data table and the stepper, by element
// name.

#include "render/builder_kinds.h"

#include <QString>

namespace quorl {

// The tile builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makeTileBuilder(const QString& name);

} // namespace quorl
