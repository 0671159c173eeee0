#pragma once

// The web builders that hide a child or change how pointers treat it: Offstage, MouseRegion and
// IgnorePointer.

#include "web_render/builder_declarations.h"

namespace quorl {

class QuorlElement;

// Off stage unless "offstage" is false: the child is dropped for a hidden empty box.
QUORL_DECLARE_WEB_WIDGET_BUILDER(OffstageWebBuilder);
// Sets the CSS cursor of the named pointer cursor on the child; nothing else reaches the page.
QUORL_DECLARE_WEB_WIDGET_BUILDER(MouseRegionWebBuilder);
// Lets pointers through the child. A reactive "ignoring" always gets the wrapper, even while it
// is false, so that the compiler can bind its "pointer-events".
QUORL_DECLARE_WEB_WIDGET_BUILDER(IgnorePointerWebBuilder);

// Whether IgnorePointer's "ignoring" follows a variable (directly or through a reactive
// expression).
[[nodiscard]] bool ignoringIsReactive(const QuorlElement& element);

// The CSS cursor of a pointer cursor name; a name without an entry is taken as a CSS cursor.
[[nodiscard]] QString cssCursor(const QString& name);

} // namespace quorl
