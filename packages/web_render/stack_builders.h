#pragma once

// The web builders of layered children: a Stack lays its children into one grid cell, and a
// Positioned child is taken out of the flow at the offsets it gives.

#include "web_render/builder_declarations.h"

#include <QString>

namespace quorl {

class QuorlElement;

// The CSS "overflow" of a stack: "visible" when its "clipBehavior" is "none", else "hidden".
[[nodiscard]] QString overflowFor(const QuorlElement& element);

QUORL_DECLARE_WEB_MULTI_BUILDER(StackWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(PositionedWebBuilder);

} // namespace quorl
