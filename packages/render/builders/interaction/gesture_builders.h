#pragma once

// The gesture, pointer and route elements: each wraps its child in the toolkit view of the same
// name and hands the document's handlers the event as an argument map.
//
//   GestureDetector, InkWell, InkResponse, Dismissible   built through a builder view, so that a
//       handler without arguments (an action text, an expression, a callback) runs from the
//       element's own place: an action reaches the handlers above the element
//   Listener, MouseRegion   raw pointer events and the mouse entering, moving and leaving
//   AbsorbPointer, IgnorePointer, PopScope, Hero   hit testing, leaving the route, flights
//
// Handlers with arguments take only a callback value (also one a variable holds): an action
// text bound to "onTapDown" does nothing. The argument maps' keys are fixed per event; numbers
// are logical pixels, "local" relative to the element's box, "global" to the window.
//
// Engine thread only.

#include "render/builder_kinds.h"

#include "toolkit/widgets/dismissible.h"

#include <QStringView>

namespace quorl {

#define QUORL_GESTURE_BUILDER(Name, Base)                                                          \
    class Name final : public Base {                                                               \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;  \
    };

QUORL_GESTURE_BUILDER(QuorlGestureDetectorBuilder, QuorlWidgetBuilder)
QUORL_GESTURE_BUILDER(QuorlListenerBuilder, QuorlWidgetBuilder)
QUORL_GESTURE_BUILDER(QuorlMouseRegionBuilder, QuorlWidgetBuilder)
QUORL_GESTURE_BUILDER(QuorlInkWellBuilder, QuorlWidgetBuilder)
QUORL_GESTURE_BUILDER(QuorlInkResponseBuilder, QuorlWidgetBuilder)
QUORL_GESTURE_BUILDER(QuorlAbsorbPointerBuilder, QuorlWidgetBuilder)
QUORL_GESTURE_BUILDER(QuorlIgnorePointerBuilder, QuorlWidgetBuilder)
QUORL_GESTURE_BUILDER(QuorlPopScopeBuilder, QuorlWidgetBuilder)
QUORL_GESTURE_BUILDER(QuorlHeroBuilder, QuorlWidgetBuilder)

#undef QUORL_GESTURE_BUILDER

class QuorlDismissibleBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

// "horizontal", "vertical", "up", "down", "endToStart", "startToEnd", "none"; down for any
// other name.
[[nodiscard]] tk::DismissDirection parseDismissDirection(QStringView text);

// The gesture builder of the element name, or null when the name is none of these.
[[nodiscard]] QuorlElementBuilderRef makeGestureBuilder(const QString& name);

} // namespace quorl
