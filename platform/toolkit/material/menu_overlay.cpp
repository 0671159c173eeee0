#include "toolkit/material/menu_overlay.h"

#include "toolkit/material/material.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/rendering/shifted_boxes.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/stack_views.h"

#include <algorithm>

namespace tk {

namespace {

// Puts the menu at its position, moved back inside the overlay.
class MenuPlacement final : public SingleChildLayoutDelegate {
public:
    explicit MenuPlacement(Offset position)
        : m_position(position)
    {}
    BoxConstraints getConstraintsForChild(const BoxConstraints& constraints) override
    {
        return constraints.loosen();
    }
    Offset getPositionForChild(Size size, Size child) override
    {
        return {std::clamp(m_position.dx, 0.0, std::max(0.0, size.width - child.width)),
                std::clamp(m_position.dy, 0.0, std::max(0.0, size.height - child.height))};
    }
    bool shouldRelayout(const SingleChildLayoutDelegate& old) const override
    {
        return !(static_cast<const MenuPlacement&>(old).m_position == m_position);
    }

private:
    Offset m_position;
};

} // namespace

Rect rectInOverlay(BuildContext& context, const RenderBox& box)
{
    OverlayState* overlay = Overlay::maybeOf(context);
    auto* overlayBox =
        overlay ? dynamic_cast<RenderBox*>(overlay->context().findRenderObject()) : nullptr;
    if (!overlayBox || !box.hasSize())
        return {};
    const std::optional<Matrix4> rootToOverlay = overlayBox->transformToRoot().inverted();
    if (!rootToOverlay)
        return {};
    const Matrix4 toRoot = box.transformToRoot();
    const Offset topLeft = rootToOverlay->transformPoint(toRoot.transformPoint({0, 0}));
    const Offset bottomRight =
        rootToOverlay->transformPoint(toRoot.transformPoint({box.size().width, box.size().height}));
    return Rect::fromPoints(topLeft, bottomRight);
}

std::shared_ptr<OverlayEntry> showMenuOverlay(BuildContext& context, MenuOverlayOptions options)
{
    OverlayState* overlay = Overlay::maybeOf(context);
    if (!overlay || !overlay->mounted())
        return nullptr;
    auto entry = std::make_shared<OverlayEntry>(
        OverlayEntry::Options{.builder = [options = std::move(options)](BuildContext&) -> ViewPtr {
            ViewPtr column = make<Column>(
                {.mainAxisSize = MainAxisSize::min,
                 .crossAxisAlignment = CrossAxisAlignment::stretch,
                 .children = options.buildItems ? options.buildItems() : options.items});
            // The items scroll when they are taller than the menu may be (its maximum height,
            // and always the overlay's), and the menu is no taller than they are.
            ViewPtr body = make<SingleChildScrollView>(
                {.options = {.primary = false, .shrinkWrap = true}, .child = std::move(column)});
            if (options.maxHeight) {
                body = make<ConstrainedBox>(
                    {.constraints =
                         BoxConstraints{0, kInfinity, 0, std::max(0.0, *options.maxHeight)},
                     .child = std::move(body)});
            }
            ViewPtr sized =
                options.width
                    ? make<SizedBox>(
                          {.width = std::max(0.0, *options.width), .child = std::move(body)})
                    : make<ConstrainedBox>(
                          {.constraints = BoxConstraints{options.minWidth, kInfinity, 0, kInfinity},
                           .child = make<IntrinsicWidth>({.child = std::move(body)})});
            ViewPtr menu = make<Material>({.type = MaterialType::card,
                                           .elevation = 3,
                                           .borderRadius = BorderRadius::circular(4),
                                           .child = std::move(sized)});
            ViewPtr surface = make<Stack>(
                {.fit = StackFit::expand,
                 .children = {make<GestureDetector>({.child = make<SizedBox>({}),
                                                     .behavior = HitTestBehavior::opaque,
                                                     .onTap = options.onDismiss}),
                              make<CustomSingleChildLayout>(
                                  {.delegate = std::make_shared<MenuPlacement>(options.position),
                                   .child = std::move(menu)})}});
            if (!options.takesFocus)
                return surface;
            // The open menu takes the focus, so Escape reaches it and closes it.
            return make<Focus>(
                {.child = std::move(surface),
                 .autofocus = true,
                 .onKeyEvent = [onDismiss = options.onDismiss](FocusNode&, const KeyEvent& event) {
                     if (event.kind != KeyEventKind::down ||
                         event.logical != LogicalKeyboardKey::escape || !onDismiss)
                         return KeyEventResult::ignored;
                     onDismiss();
                     return KeyEventResult::handled;
                 }});
        }});
    overlay->insert(entry);
    return entry;
}

} // namespace tk
