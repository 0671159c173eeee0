/*
 * Lays out one child over the whole area of a Stack: popupInside fills the area and the delegate
 * then places the child within it.
 */
#include "code_editor/popup_inside.h"

#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"

#include <algorithm>

namespace quorl {

tk::Offset PopupInsideDelegate::getPositionForChild(tk::Size size, tk::Size childSize)
{
    // A child wider than the area would give a negative limit, and std::clamp needs low <= high.
    // Area 300 and child 120 move an x of 250 to 180.
    const double furthest = std::max(0.0, size.width - childSize.width);
    return {std::clamp(m_origin.dx, 0.0, furthest), m_origin.dy};
}

bool PopupInsideDelegate::shouldRelayout(const tk::SingleChildLayoutDelegate& old) const
{
    const auto* before = dynamic_cast<const PopupInsideDelegate*>(&old);
    return !before || before->m_origin != m_origin;
}

tk::ViewPtr popupInside(tk::Offset origin, tk::ViewPtr child)
{
    return tk::make<tk::Positioned>(
        {.left = 0,
         .top = 0,
         .right = 0,
         .bottom = 0,
         .child = tk::make<tk::CustomSingleChildLayout>(
             {.delegate = std::make_shared<PopupInsideDelegate>(origin),
              .child = std::move(child)})});
}

} // namespace quorl
