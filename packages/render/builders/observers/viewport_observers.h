#pragma once

// The viewport and pointer observers, which publish facts into document variables and show
// their child unchanged (the empty box when there is none):
//
//   ViewportData   the window's size, orientation, form factor ("phone" under 600 on the shorter
//                  side, "tablet" under 900, else "desktop"), insets and text scale; written
//                  silently while it builds, the changed outputs notified after the frame
//   Hovered        "hovered": true when the mouse enters the child, false when it leaves
//   PointerData    "x", "y": the hovering mouse's offset from the centre of the child (0 after
//                  it left; no change while a button is held)
//
// Engine thread only.

#include "render/builder_kinds.h"

#include "toolkit/widgets/media_query.h"

#include "base/value.h"

#include <QString>

#include <utility>
#include <vector>

namespace quorl {

class QuorlViewportDataBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlHoveredBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlPointerDataBuilder final : public QuorlWidgetBuilder, public QuorlNonVisualMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

// The eleven values ViewportData publishes, by output name, in publication order.
[[nodiscard]] std::vector<std::pair<QString, Value>>
quorlViewportValues(const tk::MediaQueryData& media);

// The observer builder of the element name, or null when the name is none of these.
[[nodiscard]] QuorlElementBuilderRef makeViewportObserverBuilder(const QString& name);

} // namespace quorl
