#pragma once

// The button elements: "ElevatedButton", "FilledButton", "OutlinedButton", "TextButton",
// "IconButton", "FloatingActionButton" and "CupertinoButton". Every handler is a handler without
// arguments (a callback, an action text, or an expression that yields one), run from the button's
// own place, so an action text reaches the nearest actions handler above the button. A button
// without an "onPressed" handler is disabled. The four text buttons also report the pointer
// entering ("onHover") and leaving ("onExit"). "CupertinoButton" takes its style from "variant":
// "filled", "tinted", or plain for anything else.

#include "render/builder_kinds.h"

namespace quorl {

#define QUORL_BUTTON_BUILDER(Name)                                                                 \
    class Name final : public QuorlWidgetBuilder {                                                 \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;  \
    };

QUORL_BUTTON_BUILDER(QuorlElevatedButtonBuilder)
QUORL_BUTTON_BUILDER(QuorlFilledButtonBuilder)
QUORL_BUTTON_BUILDER(QuorlOutlinedButtonBuilder)
QUORL_BUTTON_BUILDER(QuorlTextButtonBuilder)
QUORL_BUTTON_BUILDER(QuorlIconButtonBuilder)
QUORL_BUTTON_BUILDER(QuorlFloatingActionButtonBuilder)
QUORL_BUTTON_BUILDER(QuorlCupertinoButtonBuilder)

#undef QUORL_BUTTON_BUILDER

// The button builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makeButtonBuilder(const QString& name);

} // namespace quorl
