#pragma once

// The web builders of painted boxes around one child: clips, decorations, fills, avatars and the
// surfaces of material design (material, bottom sheet, drawer, bottom app bar).

#include "web_render/builder_declarations.h"

namespace quorl {

QUORL_DECLARE_WEB_WIDGET_BUILDER(ClipRRectWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(DecoratedBoxWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(ColoredBoxWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(CircleAvatarWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(MaterialWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(BottomSheetWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(DrawerWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(BottomAppBarWebBuilder);

} // namespace quorl
