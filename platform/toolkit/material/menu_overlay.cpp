/*
 * Shows a menu in the nearest overlay and converts a control's box into that overlay's
 * coordinates, so that a caller can choose the position. Opening a menu freezes the options and
 * the opener's theme into an overlay entry, whose builder creates the menu view each time it runs.
 * The view's state stacks a dismissing barrier under the placed menu. For a menu of entries it
 * also keeps one highlight, shared by the mouse and the keys, and both end in the same pick step.
 * Neither picking nor dismissing removes the overlay entry here: the callbacks' owner does that.
 */
#include "toolkit/material/menu_overlay.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/material/material.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/theme_data.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/rendering/shifted_boxes.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/scrollable.h"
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
        // Dropping the minimum lets the menu be smaller than the overlay, while the overlay's size
        // stays its maximum.
        return constraints.loosen();
    }
    Offset getPositionForChild(Size size, Size child) override
    {
        // In an overlay 800 wide, a menu 200 wide asked for at 700 lands at 600, its right edge on
        // the overlay's. The inner max keeps the upper bound from going below zero, since
        // std::clamp requires the bounds in order.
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
    // Goes through root coordinates, because the box need not be a descendant of the overlay's own
    // box. With plain translations, a box at (120, 80) from the root and an overlay at (100, 50)
    // give a top-left of (20, 30).
    OverlayState* overlay = Overlay::maybeOf(context);
    auto* overlayBox =
        overlay ? dynamic_cast<RenderBox*>(overlay->context().findRenderObject()) : nullptr;
    // Both boxes must be there and the measured one laid out; otherwise the result is the empty
    // rectangle, which callers have to expect.
    if (!overlayBox || !box.hasSize())
        return {};
    // A transform that flattens the overlay, such as a scale of zero, has no inverse, so no
    // position in it can be computed.
    const std::optional<Matrix4> rootToOverlay = overlayBox->transformToRoot().inverted();
    if (!rootToOverlay)
        return {};
    const Matrix4 toRoot = box.transformToRoot();
    const Offset topLeft = rootToOverlay->transformPoint(toRoot.transformPoint({0, 0}));
    const Offset bottomRight =
        rootToOverlay->transformPoint(toRoot.transformPoint({box.size().width, box.size().height}));
    return Rect::fromPoints(topLeft, bottomRight);
}

namespace {

// The open menu: its surface over the barrier, and for a menu of entries the highlight and the
// keys. It holds the focus while it is open and gives it back when it goes away.
class MenuOverlayView final : public StatefulView {
public:
    explicit MenuOverlayView(std::shared_ptr<const MenuOverlayOptions> options)
        : StatefulView(nullptr)
        , m_options(std::move(options))
    {}
    TK_VIEW_CLASS(MenuOverlayView)
    const MenuOverlayOptions& options() const { return *m_options; }
    std::unique_ptr<StateBase> createState() const override;

private:
    // Shared with the overlay entry's builder, so every view it creates reads the same unchanging
    // options.
    std::shared_ptr<const MenuOverlayOptions> m_options;
};

class MenuOverlayState final : public State<MenuOverlayView> {
public:
    void initState() override
    {
        const MenuOverlayOptions& o = view().options();
        m_node = std::make_shared<FocusNode>(FocusNode::Options{
            .debugLabel = u"menu"_qs,
            .onKeyEvent = [this](FocusNode&, const KeyEvent& event) { return handleKey(event); },
            .skipTraversal = true});
        // A menu of plain items has no highlight. For entries, the requested one is used only when
        // it exists and is enabled; otherwise the search starts at -1, so that its first candidate
        // is entry 0. If entries 0 and 2 are disabled and 2 is requested, entry 1 is highlighted.
        if (!o.entries.empty()) {
            const std::size_t start = o.initialHighlight.value_or(0);
            m_highlight = start < o.entries.size() && o.entries[start].enabled
                              ? std::optional<std::size_t>(start)
                              : nextEnabled(-1, 1);
        }
        if (o.takesFocus) {
            // Held weakly, since the view that owns this node may go away while the menu is open.
            // It is read before the menu asks for the focus, or the menu would remember itself.
            if (FocusNode* previous = context().binding().focusManager().primaryFocus())
                m_previousFocus = previous->weak_from_this();
            // Explicitly, not by autofocus: the menu takes the keyboard also when a node of the
            // page has the focus.
            postFrame([this] { m_node->requestFocus(); });
        }
    }

    void dispose() override
    {
        // A menu that never took the focus has none to give back.
        if (!view().options().takesFocus)
            return;
        const std::shared_ptr<FocusNode> previous = m_previousFocus.lock();
        // The focus returns only if the menu still has it or its node has already left the tree.
        // If another node took the focus meanwhile, it keeps it.
        if (previous && previous->attached() && (m_node->hasFocus() || !m_node->attached()))
            previous->requestFocus();
    }

    ViewPtr build(BuildContext& context) override
    {
        const MenuOverlayOptions& o = view().options();
        std::vector<ViewPtr> children;
        if (!o.entries.empty()) {
            const ThemeData theme = Theme::of(context);
            // Cleared on every build and refilled as the builders below run, so the slots always
            // match the current number of entries.
            m_entryContexts.assign(o.entries.size(), nullptr);
            for (std::size_t i = 0; i < o.entries.size(); ++i) {
                // The entry's view is made here, with the theme already looked up; the Builder
                // around it serves to obtain a context located at that entry for scrolling.
                children.push_back(make<Builder>(
                    {.builder = [this, i, entry = buildEntry(theme, i)](BuildContext& c) {
                        m_entryContexts[i] = &c;
                        return entry;
                    }}));
            }
        } else {
            children = o.buildItems ? o.buildItems() : o.items;
        }
        ViewPtr column = make<Column>({.mainAxisSize = MainAxisSize::min,
                                       .crossAxisAlignment = CrossAxisAlignment::stretch,
                                       .children = std::move(children)});
        // The items scroll when they are taller than the menu may be (its maximum height, and
        // always the overlay's), and the menu is no taller than they are.
        ViewPtr body = make<SingleChildScrollView>(
            {.options = {.primary = false, .shrinkWrap = true}, .child = std::move(column)});
        if (o.maxHeight) {
            body = make<ConstrainedBox>(
                {.constraints = BoxConstraints{0, kInfinity, 0, std::max(0.0, *o.maxHeight)},
                 .child = std::move(body)});
        }
        // A fixed width is applied as given, with negatives raised to zero. Otherwise the widest
        // item decides, but not below the minimum: with a minimum of 112, a widest item of 90
        // gives 112 and one of 180 gives 180. The intrinsic width also gives the stretched column
        // a definite width to fill.
        ViewPtr sized =
            o.width ? make<SizedBox>({.width = std::max(0.0, *o.width), .child = std::move(body)})
                    : make<ConstrainedBox>(
                          {.constraints = BoxConstraints{o.minWidth, kInfinity, 0, kInfinity},
                           .child = make<IntrinsicWidth>({.child = std::move(body)})});
        ViewPtr menu = make<Material>({.type = MaterialType::card,
                                       .elevation = std::max(0.0, o.elevation),
                                       .color = o.color,
                                       .borderRadius = o.borderRadius,
                                       .clipBehavior = Clip::antiAlias,
                                       .child = std::move(sized)});
        // The barrier comes first, so the menu paints above it and is hit before it. Its child is
        // an empty box, so it needs opaque hit testing to receive taps at all. The expanded fit
        // hands the placement delegate the whole overlay as its space.
        ViewPtr surface =
            make<Stack>({.fit = StackFit::expand,
                         .children = {make<GestureDetector>({.child = make<SizedBox>({}),
                                                             .behavior = HitTestBehavior::opaque,
                                                             .onTap = o.onDismiss}),
                                      make<CustomSingleChildLayout>(
                                          {.delegate = std::make_shared<MenuPlacement>(o.position),
                                           .child = std::move(menu)})}});
        // Without the Focus view the node is not put in the tree, so key events do not reach
        // handleKey.
        if (!o.takesFocus)
            return surface;
        return make<Focus>({.child = std::move(surface), .focusNode = m_node});
    }

    std::optional<std::size_t> highlight() const { return m_highlight; }

private:
    ViewPtr buildEntry(const ThemeData& theme, std::size_t index)
    {
        const MenuOverlayEntry& entry = view().options().entries[index];
        // One entry is highlighted, by the keys or the mouse (which moves the highlight as on the
        // desktop); the keyboard's highlight is the focus colour, the mouse's the hover colour.
        std::optional<Color> fill;
        if (entry.enabled && m_highlight == index)
            fill = theme.colorScheme.onSurface.withOpacity(m_highlightByPointer ? 0.08 : 0.12);
        ViewPtr body = make<Container>(
            {.alignment = AlignmentGeometry(Alignment::centerLeft()),
             .padding = EdgeInsetsGeometry(entry.padding),
             .color = fill,
             .constraints = BoxConstraints{0, kInfinity, entry.height, entry.height},
             .child = entry.child});
        // Returned without mouse region or tap detector, so the pointer can neither highlight nor
        // pick a disabled entry.
        if (!entry.enabled)
            return body;
        return make<MouseRegion>(
            {.onEnter = [this, index](const PointerEvent&) { hover(index); },
             .onExit =
                 [this, index](const PointerEvent&) {
                     // Leaving clears only a highlight the mouse put on this very entry. If the
                     // arrow keys have moved it since, or another entry was entered first, it
                     // stays.
                     if (m_highlightByPointer && m_highlight == index)
                         setState([&] { m_highlight.reset(); });
                 },
             .cursor = MouseCursor::click,
             .child = make<GestureDetector>({.child = std::move(body),
                                             .behavior = HitTestBehavior::opaque,
                                             .onTap = [this, index] { pick(index); }})});
    }

    void hover(std::size_t index)
    {
        // The second test catches the mouse entering the entry the keys had highlighted: the index
        // stays, but the colour changes.
        if (m_highlight != index || !m_highlightByPointer)
            setState([&] {
                m_highlight = index;
                m_highlightByPointer = true;
            });
    }

    // The next enabled entry from `from` in a direction, wrapping around; none when no entry is
    // enabled.
    std::optional<std::size_t> nextEnabled(std::ptrdiff_t from, int step) const
    {
        const auto& entries = view().options().entries;
        const auto n = std::ptrdiff_t(entries.size());
        // Counting to n inclusive comes back to `from` itself last, so a sole enabled entry finds
        // itself. With no entries the loop does not run.
        for (std::ptrdiff_t k = 1; k <= n; ++k) {
            // The extra `+ n` is needed because a C++ remainder keeps the sign of the dividend:
            // from 0 one step back among 4 entries, -1 % 4 is -1, which becomes 3.
            const std::ptrdiff_t i = ((from + step * k) % n + n) % n;
            if (entries[std::size_t(i)].enabled)
                return std::size_t(i);
        }
        return std::nullopt;
    }

    void moveHighlight(std::optional<std::size_t> to)
    {
        // The same entry still goes through when the mouse had highlighted it, to change over to
        // the keyboard's colour.
        if (!to || (to == m_highlight && !m_highlightByPointer))
            return;
        setState([&] {
            m_highlight = to;
            m_highlightByPointer = false;
        });
        // The highlighted entry scrolls into a menu taller than it may be.
        postFrame([this, index = *to] {
            if (index < m_entryContexts.size() && m_entryContexts[index])
                Scrollable::ensureVisible(*m_entryContexts[index]);
        });
    }

    KeyEventResult handleKey(const KeyEvent& event)
    {
        // Events other than key-up go on, so a held arrow keeps moving the highlight. Escape and
        // the picking keys act on the first press only, though their repeats are still consumed.
        if (event.kind == KeyEventKind::up)
            return KeyEventResult::ignored;
        const MenuOverlayOptions& o = view().options();
        const std::uint64_t key = event.logical;
        if (key == LogicalKeyboardKey::escape) {
            if (event.kind == KeyEventKind::down && o.onDismiss)
                guarded(QStringLiteral("a menu's dismissal"), o.onDismiss);
            return KeyEventResult::handled;
        }
        if (o.entries.empty())
            return KeyEventResult::ignored;
        const auto current = m_highlight ? std::ptrdiff_t(*m_highlight) : std::ptrdiff_t(-1);
        if (key == LogicalKeyboardKey::arrowDown) {
            moveHighlight(nextEnabled(current, 1));
        } else if (key == LogicalKeyboardKey::arrowUp) {
            // With no highlight, going up starts from 0 and wraps to the last entry. Starting from
            // -1 among 4 entries would give index 2 and skip the last one.
            moveHighlight(nextEnabled(current < 0 ? 0 : current, -1));
        } else if (key == LogicalKeyboardKey::home) {
            moveHighlight(nextEnabled(-1, 1));
        } else if (key == LogicalKeyboardKey::end) {
            moveHighlight(nextEnabled(0, -1));
        } else if (key == LogicalKeyboardKey::enter || key == LogicalKeyboardKey::numpadEnter ||
                   key == LogicalKeyboardKey::space) {
            if (event.kind == KeyEventKind::down && m_highlight)
                pick(*m_highlight);
        } else if (key != LogicalKeyboardKey::tab) {
            // Tab stays in the open menu; other keys go on.
            return KeyEventResult::ignored;
        }
        return KeyEventResult::handled;
    }

    // Taps and the picking keys meet here. An entry that is disabled or has no callback does
    // nothing, and the menu stays as it is.
    void pick(std::size_t index)
    {
        const auto& entries = view().options().entries;
        if (index >= entries.size() || !entries[index].enabled || !entries[index].onSelected)
            return;
        // Copied: choosing usually closes the menu, which destroys this state.
        const std::function<void()> onSelected = entries[index].onSelected;
        guarded(QStringLiteral("a menu entry"), onSelected);
    }

    FocusNodePtr m_node;
    std::weak_ptr<FocusNode> m_previousFocus;
    // Empty when no entry is enabled, for a menu of plain items, or after the mouse has left the
    // entry it highlighted.
    std::optional<std::size_t> m_highlight;
    // Tells who set the highlight last: it selects the fill's strength and whether leaving the
    // entry clears it.
    bool m_highlightByPointer = false;
    // Where each entry is, to scroll it into view.
    std::vector<BuildContext*> m_entryContexts;
};

std::unique_ptr<StateBase> MenuOverlayView::createState() const
{
    return std::make_unique<MenuOverlayState>();
}

} // namespace

std::shared_ptr<OverlayEntry> showMenuOverlay(BuildContext& context, MenuOverlayOptions options)
{
    OverlayState* overlay = Overlay::maybeOf(context);
    if (!overlay || !overlay->mounted())
        return nullptr;
    auto shared = std::make_shared<const MenuOverlayOptions>(std::move(options));
    // The overlay usually sits above the theme of the screen that opens the menu (a dark studio
    // under a light default); the menu takes the theme of the control that opened it.
    auto theme = std::make_shared<const ThemeData>(Theme::of(context));
    // The builder may run many times, long after this call, so it owns the options and the theme
    // through shared pointers and uses nothing of `context`. The theme is therefore the one at
    // opening time, even if the opener's changes later.
    auto entry = std::make_shared<OverlayEntry>(
        OverlayEntry::Options{.builder = [shared, theme](BuildContext&) -> ViewPtr {
            return make<Theme>({.data = *theme,
                                .child = std::make_shared<const MenuOverlayView>(shared)});
        }});
    overlay->insert(entry);
    return entry;
}

} // namespace tk
