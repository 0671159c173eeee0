#pragma once

// Helpers of the layout tests: keyed boxes and where they end up.

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"

#include "base/value.h"

namespace tk::testing {

// A SizedBox keyed by `id`.
inline ViewPtr keyedBox(int id, std::optional<double> width, std::optional<double> height)
{
    return make<SizedBox>({.key = valueKey(quorl::Value(id)), .width = width, .height = height});
}

// The global rect of the view keyed by `id`.
inline Rect rectOfKey(const ViewTester& t, int id)
{
    return t.globalRect(Finder::byKey(quorl::Value(id)));
}

// The child at the top left of the view, with loose constraints.
inline ViewPtr atTopLeft(ViewPtr child)
{
    return make<Align>({.alignment = Alignment::topLeft(), .child = std::move(child)});
}

} // namespace tk::testing
