#pragma once

// The web builders of buttons: the Material family (a "button.rbtn" with the label type role and
// its action wired as an inline onclick or a click binding), the plain "Button", and the
// Cupertino buttons and actions (a "div.rtap").

#include "web_render/builder_declarations.h"

namespace quorl {

QUORL_DECLARE_WEB_WIDGET_BUILDER(ElevatedButtonWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(FilledButtonWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(TextButtonWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(OutlinedButtonWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(IconButtonWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(FloatingActionButtonWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(ButtonWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(CupertinoButtonWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(CupertinoActionWebBuilder);

// A button or label may hold only phrasing content: the "div"s of its content (flex rows and
// boxes) become "span"s with the same styles. Pinned tags are left alone.
void phrasingContent(WebNode& node);

} // namespace quorl
