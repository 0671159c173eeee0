#pragma once

// Helpers of the input tests: boxes placed at fixed positions, and focusable boxes.

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"

#include <vector>

namespace tk::testing {

inline ViewPtr box(double width, double height, KeyPtr key = {})
{
    return make<SizedBox>({.key = std::move(key), .width = width, .height = height});
}

// A box that pointers hit (a coloured one; an empty box is not hit).
inline ViewPtr solid(double width, double height)
{
    return make<SizedBox>({.width = width,
                           .height = height,
                           .child = make<ColoredBox>({.color = Color(0xFF2E7D32)})});
}

// A stack filling the view with children placed by `at`.
inline ViewPtr layers(std::vector<ViewPtr> children)
{
    return make<Stack>({.fit = StackFit::expand, .children = std::move(children)});
}

inline ViewPtr at(double left, double top, ViewPtr child)
{
    return make<Positioned>({.left = left, .top = top, .child = std::move(child)});
}

// A 20 x 20 box with a focus node.
inline ViewPtr focusable(const FocusNodePtr& node, double side = 20)
{
    return make<Focus>({.child = box(side, side), .focusNode = node});
}

inline FocusNodePtr node(QString label)
{
    return std::make_shared<FocusNode>(FocusNode::Options{.debugLabel = std::move(label)});
}

} // namespace tk::testing
