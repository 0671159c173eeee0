/*
 * Builds a context menu out of ordinary views and places it in an overlay. showTextSelectionMenu
 * converts the root position to overlay coordinates, then inserts an entry whose builder makes a
 * TextSelectionMenu from captured copies. That view picks colours by platform brightness, stacks
 * one row per item in a panel and leaves the placing to a layout delegate. A tap on a row runs
 * onDismiss and then the item's action; a tap outside the panel runs onDismiss alone. The entry is
 * not removed here: that is left to the holder of the returned pointer.
 */
#include "toolkit/widgets/text_selection_menu.h"

#include "toolkit/painting/decoration.h"
#include "toolkit/rendering/pointer_listener.h"
#include "toolkit/rendering/shifted_boxes.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>

namespace tk {

namespace {

// Only a lower bound: a row's maximum width is infinite, so a longer label widens the panel.
constexpr double kMinWidth = 112;
constexpr double kItemHeight = 32;
constexpr double kFontSize = 14;

// Puts the menu at the anchor, moved back inside the overlay where it would stick out.
class MenuPositionDelegate final : public SingleChildLayoutDelegate {
public:
    explicit MenuPositionDelegate(Offset anchor)
        : m_anchor(anchor)
    {}
    // Loosened so the menu can be smaller than the overlay; at the overlay's full size there would
    // be no room left to place it at the anchor.
    BoxConstraints getConstraintsForChild(const BoxConstraints& constraints) override
    {
        return constraints.loosen();
    }
    // Clamps each axis on its own. In an overlay 400 wide, a menu 150 wide anchored at 300 gets x
    // = min(300, 250) = 250; a menu 450 wide has room -50 and gets x = 0.
    Offset getPositionForChild(Size size, Size childSize) override
    {
        // Negative room (a menu wider than the overlay) puts it at the left or top edge.
        const double x = std::max(0.0, std::min(m_anchor.dx, size.width - childSize.width));
        const double y = std::max(0.0, std::min(m_anchor.dy, size.height - childSize.height));
        return {x, y};
    }
    // The anchor is the only input of this delegate, so an equal anchor needs no new layout. The
    // cast relies on the old delegate being of this class too.
    bool shouldRelayout(const SingleChildLayoutDelegate& old) const override
    {
        return !(static_cast<const MenuPositionDelegate&>(old).m_anchor == m_anchor);
    }

private:
    Offset m_anchor;
};

// One item: a one-line label that tints while the mouse is over it and darker while pressed.
class MenuItemView final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        TextSelectionMenuItem item{};
        std::function<void()> onDismiss{};
        TextStyle style{};
        bool dark = false;
    };
    TK_VIEW_CLASS(MenuItemView)
    explicit MenuItemView(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

// Holds the hover and press flags that choose the row's tint.
class MenuItemState final : public State<MenuItemView> {
public:
    ViewPtr build(BuildContext&) override
    {
        const auto& p = view().props();
        const Color ink = p.dark ? Color(0xFFFFFFFF) : Color(0xFF000000);
        // Pressed is tested first because a mouse press usually happens while hovered as well.
        // With neither flag set the colour stays empty.
        std::optional<Color> tint;
        if (m_pressed)
            tint = ink.withOpacity(0.12);
        else if (m_hovered)
            tint = ink.withOpacity(0.08);
        // The opaque hit test makes the whole row respond, padding included, not just the label.
        // The tap handler holds its own copies of the action and onDismiss, so it reads neither
        // this state nor its view when it runs.
        return make<MouseRegion>(
            {.onEnter = [this](const PointerEvent&) { setHovered(true); },
             .onExit = [this](const PointerEvent&) { setHovered(false); },
             .cursor = MouseCursor::click,
             .child = make<GestureDetector>(
                 {.child = make<Container>(
                      {.alignment = AlignmentGeometry(Alignment::centerLeft()),
                       .padding = EdgeInsetsGeometry(EdgeInsets::symmetric(12, 0)),
                       .color = tint,
                       .constraints =
                           BoxConstraints{kMinWidth, kInfinity, kItemHeight, kItemHeight},
                       .child =
                           make<Text>({.data = p.item.label, .style = p.style, .maxLines = 1})}),
                  .behavior = HitTestBehavior::opaque,
                  .onTapDown = [this](const TapDownDetails&) { setPressed(true); },
                  .onTap =
                      [action = p.item.onPressed, onDismiss = p.onDismiss] {
                          // Dismissed first: the action may rebuild the owner, which drops the
                          // menu.
                          if (onDismiss)
                              onDismiss();
                          if (action)
                              action();
                      },
                  .onTapCancel = [this] { setPressed(false); }})});
    }

private:
    // An unchanged value is skipped, so repeated events cause no rebuild; setPressed does the
    // same.
    void setHovered(bool hovered)
    {
        if (hovered != m_hovered)
            setState([&] { m_hovered = hovered; });
    }
    void setPressed(bool pressed)
    {
        if (pressed != m_pressed)
            setState([&] { m_pressed = pressed; });
    }
    bool m_hovered = false;
    bool m_pressed = false;
};

// Defined down here because make_unique needs the complete MenuItemState.
std::unique_ptr<StateBase> MenuItemView::createState() const
{
    return std::make_unique<MenuItemState>();
}

} // namespace

ViewPtr TextSelectionMenu::build(BuildContext& context) const
{
    const bool dark = MediaQuery::platformBrightnessOf(context) == Brightness::dark;
    const TextStyle style{.color = dark ? Color(0xFFFFFFFF) : Color(0xDE000000),
                          .fontSize = kFontSize};
    std::vector<ViewPtr> items;
    items.reserve(m_props.items.size());
    for (const TextSelectionMenuItem& item : m_props.items)
        items.push_back(make<MenuItemView>(
            {.item = item, .onDismiss = m_props.onDismiss, .style = style, .dark = dark}));
    // IntrinsicWidth sizes the column to its widest row and stretch widens the others to match, so
    // a tint spans the panel. Without IntrinsicWidth, stretch would take all the width the
    // loosened constraints allow. Two items make a panel 4 + 2 * 32 + 4 = 72 high.
    ViewPtr panel = make<Container>(
        {.padding = EdgeInsetsGeometry(EdgeInsets::symmetric(0, 4)),
         .decoration = BoxDecoration::make(
             {.color = dark ? Color(0xFF303030) : Color(0xFFFFFFFF),
              .borderRadius = BorderRadius::circular(4),
              .boxShadow = {BoxShadow{
                  .color = Color(0x40000000), .offset = {0, 2}, .blurRadius = 8}}}),
         .child = make<IntrinsicWidth>(
             {.child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                     .crossAxisAlignment = CrossAxisAlignment::stretch,
                                     .children = std::move(items)})})});
    // The TapRegion wraps the panel and not the positioning layout, which covers more than the
    // panel; otherwise taps beside the menu would not count as outside.
    return make<CustomSingleChildLayout>(
        {.delegate = std::make_shared<MenuPositionDelegate>(m_props.anchor),
         .child = make<TapRegion>({.onTapOutside =
                                       [onDismiss = m_props.onDismiss](const PointerEvent&) {
                                           if (onDismiss)
                                               onDismiss();
                                       },
                                   .child = std::move(panel)})});
}

std::shared_ptr<OverlayEntry> showTextSelectionMenu(BuildContext& context, Offset globalPosition,
                                                    std::vector<TextSelectionMenuItem> items,
                                                    std::function<void()> onDismiss)
{
    OverlayState* overlay = Overlay::maybeOf(context);
    if (items.empty() || !overlay || !overlay->mounted())
        return nullptr;
    // A missing render object, or one that is not a box, gives null here and ends in the null
    // return below, as does a transform that has no inverse (a scale of zero, for example).
    auto* overlayBox = dynamic_cast<RenderBox*>(overlay->context().findRenderObject());
    const std::optional<Matrix4> rootToOverlay =
        overlayBox ? overlayBox->transformToRoot().inverted() : std::nullopt;
    if (!rootToOverlay)
        return nullptr;
    // With an overlay shifted by (100, 50) from the root, a global (130, 90) becomes (30, 40).
    // This is worked out once, so the anchor does not follow later moves of the overlay.
    const Offset anchor = rootToOverlay->transformPoint(globalPosition);
    // The builder can run more than once, so each run copies the items and onDismiss into the new
    // view instead of moving them out of the captures.
    auto entry = std::make_shared<OverlayEntry>(OverlayEntry::Options{
        .builder = [anchor, items = std::move(items),
                    onDismiss = std::move(onDismiss)](BuildContext&) -> ViewPtr {
            return make<TextSelectionMenu>(
                {.anchor = anchor, .items = items, .onDismiss = onDismiss});
        }});
    overlay->insert(entry);
    return entry;
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::TextSelectionMenu)
