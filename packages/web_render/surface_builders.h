#pragma once

// The web builders of surfaces around one child: the container box, cards, dividers, dialogs,
// placeholders, ink wells, opacity, visibility and theme scopes.

#include "web_render/builder_declarations.h"

namespace quorl {

QUORL_DECLARE_WEB_WIDGET_BUILDER(ContainerWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(CardWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(DividerWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(DialogWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(PlaceholderWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(InkWellWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(OpacityWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(FadeTransitionWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(VisibilityWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(ThemeWebBuilder);

} // namespace quorl
