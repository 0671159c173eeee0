/*
 * Stacks children in one pass, each placed at the sum of the heights before it, then fits the
 * total to the incoming constraints.
 */
#include "toolkit/testing/boxes/test_column_box.h"

#include <algorithm>

namespace tk::testing {

void TestColumnBox::performLayout()
{
    double y = 0;
    double width = 0;
    for (RenderBox* child : children()) {
        child->layout(constraints().loosen(), ParentUsesSize::Yes);
        setChildOffset(*child, {0, y});
        y += child->size().height;
        width = std::max(width, child->size().width);
    }
    setSize(constraints().constrain({width, y}));
}

} // namespace tk::testing
