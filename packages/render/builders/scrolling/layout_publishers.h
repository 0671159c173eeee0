#pragma once

// The layout publishers: LayoutBuilder, SliverLayoutBuilder and OrientationBuilder wrap their one
// child and, at each layout, write facts of the space the child gets into the variables their
// parameters name ("maxWidth:@w"):
//
//   LayoutBuilder        "minWidth", "maxWidth", "minHeight", "maxHeight" of the box constraints
//                        (an unbounded maximum is infinity)
//   SliverLayoutBuilder  "crossAxisExtent", "viewportMainAxisExtent", "scrollOffset"
//   OrientationBuilder   "orientation": "landscape" when wider than high, else "portrait"
//
// Layout may not ask for a rebuild, so the values are written silently, and only when the
// constraints (compared whole) or the orientation changed; from the second layout on, the
// targets' listeners are told after the frame. A document that sizes itself from its own
// publisher therefore settles instead of rebuilding in a loop. A target that is no variable (a
// literal, an absent parameter) is ignored; a member path is notified but never written.
//
// Engine thread only.

#include "render/builder_kinds.h"

namespace quorl {

class QuorlLayoutBuilderBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlSliverLayoutBuilderBuilder final : public QuorlWidgetBuilder, public QuorlSliverMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

class QuorlOrientationBuilderBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

// The publisher builder of the element name, or null when the name is none of the three.
[[nodiscard]] QuorlElementBuilderRef makeLayoutPublisherBuilder(const QString& name);

} // namespace quorl
