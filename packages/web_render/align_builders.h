#pragma once

// The web builders that place or inset one child: Align, Center, Padding and the safe areas.

#include "web_render/builder_declarations.h"

#include <QString>

namespace quorl {

class QuorlElement;

// The CSS "padding" of a safe area: per side (top, right, bottom, left) the device's safe-area
// inset, at least the side's minimum, or the minimum alone (else "0px") for a side switched off.
[[nodiscard]] QString safeAreaPadding(const QuorlElement& element);

QUORL_DECLARE_WEB_WIDGET_BUILDER(AlignWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(CenterWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(PaddingWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(SafeAreaWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(SliverSafeAreaWebBuilder);

} // namespace quorl
