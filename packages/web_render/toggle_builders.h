#pragma once

// The drawn value controls: the shells of the "rctl" family that the shared control rules of the
// page draw (the value controls themselves are WebControlBuilder, web_builder.h), and the purely
// visual Cupertino slider and activity indicator.

#include "web_render/builder_declarations.h"

namespace quorl {

QUORL_DECLARE_WEB_WIDGET_BUILDER(CupertinoSliderWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(CupertinoActivityIndicatorWebBuilder);

} // namespace quorl
