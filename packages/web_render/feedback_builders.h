#pragma once

// The web builders of feedback that stands on its own: progress indicators, the static search
// bar and the corner banner ribbon.

#include "web_render/builder_declarations.h"

namespace quorl {

QUORL_DECLARE_WEB_WIDGET_BUILDER(LinearProgressIndicatorWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(CircularProgressIndicatorWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(SearchBarWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(BannerWebBuilder);

} // namespace quorl
