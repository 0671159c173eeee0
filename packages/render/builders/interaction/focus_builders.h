#pragma once

// The focus and keyboard elements:
//
//   Focus, FocusScope                 take focus ("Focus" writes "isFocused" as it changes)
//   FocusTraversalGroup, ...Order     the order of keyboard traversal; no view without a child
//   FocusableActionDetector           focus, hover and activation keys for a custom control;
//                                     "isFocused" follows the focus highlight, "isHovered" the
//                                     hover highlight
//   CallbackShortcuts                 every parameter key is a key combination ("ctrl+shift+s",
//                                     quoted when it needs to be) bound to a callback value
//   Actions                           every parameter is an action name bound to a callback value,
//                                     reached by the expression function action(...) and by the
//                                     action intents of views below
//
// Outputs are notifying writes to plain variables. Engine thread only.

#include "render/builder_kinds.h"

namespace quorl {

#define QUORL_FOCUS_BUILDER(Name)                                                                  \
    class Name final : public QuorlWidgetBuilder {                                                 \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;  \
    };

QUORL_FOCUS_BUILDER(QuorlFocusBuilder)
QUORL_FOCUS_BUILDER(QuorlFocusScopeBuilder)
QUORL_FOCUS_BUILDER(QuorlFocusTraversalGroupBuilder)
QUORL_FOCUS_BUILDER(QuorlFocusTraversalOrderBuilder)
QUORL_FOCUS_BUILDER(QuorlFocusableActionDetectorBuilder)
QUORL_FOCUS_BUILDER(QuorlCallbackShortcutsBuilder)
QUORL_FOCUS_BUILDER(QuorlActionsBuilder)

#undef QUORL_FOCUS_BUILDER

// A parameter key without the quotes around it: a key that begins with a double or a single
// quote loses its first and last character (a lone quote becomes nothing).
[[nodiscard]] QString quorlUnquotedParamKey(const QString& key);

// The focus builder of the element name, or null when the name is none of these.
[[nodiscard]] QuorlElementBuilderRef makeFocusBuilder(const QString& name);

} // namespace quorl
