#pragma once

// The scroll observers, which publish measurements into document variables and draw nothing but
// their child:
//
//   InView      how much of the child is inside the nearest enclosing scroll view (else the
//               window): "amount" (0 to 1) and "visible" (amount above the threshold; for a
//               child larger than the viewport, above 90 % of what it could cover)
//   ScrollData  how far a scroll view has scrolled: "progress" (0 to 1) and "offset" (pixels).
//               It watches the enclosing scroll view, else the one scroll view below that asks
//               for the primary controller it offers (a CustomScrollView always does)
//
// Both measure after layout and at every scroll, and write with the frame-safe write: values
// written during a frame reach the listeners after it. Their outputs must be variables.
//
// Engine thread only.

#include "render/builder_kinds.h"

namespace quorl {

class QuorlInViewBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlScrollDataBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

// The observer builder of the element name, or null when the name is neither.
[[nodiscard]] QuorlElementBuilderRef makeScrollObserverBuilder(const QString& name);

} // namespace quorl
