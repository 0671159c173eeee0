/*
 * Builds a row of the chosen item and an arrow from the props and, on a tap or a key, lays a menu
 * of the items over it. No selection is kept here: the shown item is looked up from the props'
 * value in each build and again on opening, so a choice appears on the button only once the owner
 * passes the new value back. An open menu is held as an overlay entry, and choosing, dismissing,
 * reopening and disposal all go through the same closing step.
 */
#include "toolkit/material/dropdown_button.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/material/menu_overlay.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/theme_data.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/text_views.h"

namespace tk {

namespace {

class DropdownButtonState final : public State<DropdownButton> {
public:
    void initState() override
    {
        m_node = std::make_shared<FocusNode>(FocusNode::Options{
            .debugLabel = u"dropdown"_qs,
            .onKeyEvent = [this](FocusNode&, const KeyEvent& event) { return handleKey(event); }});
    }
    // The menu's callbacks capture this state, so an open menu has to go before the state does.
    void dispose() override { close(); }

    ViewPtr build(BuildContext& context) override
    {
        const auto& p = view().props();
        const ThemeData theme = Theme::of(context);
        const std::optional<std::size_t> selected = selectedIndex();
        // With no matching item the hint stands in; with no hint either, an empty box does further
        // down, so the row gets no null child.
        ViewPtr shown = selected ? p.items[*selected].child : p.hint;
        // A callback alone is not enough: with no items there is nothing to open, so the button
        // counts as disabled.
        const bool enabled = p.onChanged && !p.items.empty();
        const Color color =
            enabled ? theme.colorScheme.onSurface : theme.colorScheme.onSurface.withOpacity(0.38);
        const TextStyle text = itemStyle(theme, color);
        const std::optional<Color> arrowColor = enabled ? p.iconEnabledColor : p.iconDisabledColor;
        // The arrow is a text glyph at two thirds of the icon size, 16 for the default 24. Its
        // colour falls back to that of the merged text style, so a colour set in the style reaches
        // the arrow too.
        ViewPtr arrow =
            make<Text>({.data = QStringLiteral(" \u25BE"),
                        .style = TextStyle{.color = arrowColor.value_or(text.color.value_or(color)),
                                           .fontSize = p.iconSize * 2 / 3}});
        if (!shown)
            shown = make<SizedBox>({});
        if (p.isExpanded)
            shown = make<Expanded>({.child = std::move(shown)});
        ViewPtr row = make<DefaultTextStyle>(
            {.style = text,
             .child = make<SizedBox>(
                 {.height = p.itemHeight,
                  .child = make<Row>(
                      {.mainAxisSize = p.isExpanded ? MainAxisSize::max : MainAxisSize::min,
                       .crossAxisAlignment = CrossAxisAlignment::center,
                       .children = {std::move(shown), std::move(arrow)}})})});
        // A disabled button ends here, with no focus node, cursor or tap handling around the row.
        if (!enabled)
            return row;
        // Read during the build, so a change of focus shows only after a rebuild; onFocusChange
        // below calls setState for that reason.
        const bool highlighted =
            m_node->hasFocus() &&
            context.binding().focusManager().highlightMode() == FocusHighlightMode::traditional;
        if (highlighted) {
            row = make<DecoratedBox>(
                {.decoration = BoxDecoration::make(
                     {.color = theme.focusColor,
                      .borderRadius = p.borderRadius.value_or(BorderRadius::circular(4))}),
                 .child = std::move(row)});
        }
        return make<Focus>({.child = make<MouseRegion>({.cursor = MouseCursor::click,
                                                        .child = make<GestureDetector>(
                                                            {.child = std::move(row),
                                                             .behavior = HitTestBehavior::opaque,
                                                             .onTap = [this] { open(); }})}),
                            .focusNode = m_node,
                            .autofocus = p.autofocus,
                            .onFocusChange = [this](bool) { setState(); }});
    }

private:
    KeyEventResult handleKey(const KeyEvent& event)
    {
        if (event.kind != KeyEventKind::down)
            return KeyEventResult::ignored;
        // Masking drops other modifier bits, which would defeat the exact comparisons below. Enter
        // and Space need none of these four held and Down needs Alt alone, so Ctrl+Enter and
        // Alt+Shift+Down open nothing.
        const int held =
            event.modifiers & (kControlModifier | kShiftModifier | kAltModifier | kMetaModifier);
        const std::uint64_t key = event.logical;
        const bool opens = (held == 0 && (key == LogicalKeyboardKey::enter ||
                                          key == LogicalKeyboardKey::numpadEnter ||
                                          key == LogicalKeyboardKey::space)) ||
                           (held == kAltModifier && key == LogicalKeyboardKey::arrowDown);
        // With the menu already up the key is passed on, since open() would remove the menu and
        // show a new one.
        if (!opens || m_menu)
            return KeyEventResult::ignored;
        open();
        return KeyEventResult::handled;
    }

    TextStyle itemStyle(const ThemeData& theme, Color color) const
    {
        // Later merges win: the props' style goes over the theme's text and over the given colour,
        // so a colour in that style replaces the enabled or faded one.
        const TextStyle base = theme.textTheme.bodyLarge.merge(TextStyle{.color = color});
        return view().props().style ? base.merge(*view().props().style) : base;
    }

    // The first item with the value; a value several items hold is reported once.
    std::optional<std::size_t> selectedIndex()
    {
        const auto& p = view().props();
        if (!p.value)
            return std::nullopt;
        std::optional<std::size_t> first;
        int matches = 0;
        // Runs on past the first match to count the others for the report: for items a, b, b and
        // the value b, the result is 1 and the count 2.
        for (std::size_t i = 0; i < p.items.size(); ++i) {
            if (p.items[i].value == *p.value) {
                if (!first)
                    first = i;
                ++matches;
            }
        }
        // The lookup runs in each build, so without this flag the same issue would be reported
        // again and again.
        if (matches > 1 && !m_reportedDuplicate) {
            m_reportedDuplicate = true;
            reportIssue(IssueKind::Input,
                        QStringLiteral("The dropdown value matches %1 items; the first is shown")
                            .arg(matches));
        }
        return first;
    }

    void open()
    {
        // Removes a menu that is still up before m_menu is overwritten below.
        close();
        auto* box = dynamic_cast<RenderBox*>(context().findRenderObject());
        if (!box)
            return;
        const auto& p = view().props();
        const Rect button = rectInOverlay(context(), *box);
        // The row to lay over the button: with row 2 selected, rows 48 high and the button's top
        // at 300, the menu starts at 300 - 2 * 48 = 204. With nothing selected, row 0 is used and
        // the menu starts at the button's own top.
        const std::size_t selected = selectedIndex().value_or(0);
        const ThemeData theme = Theme::of(context());
        // The entries are built once per opening; new props given while the menu is up change the
        // button but not these rows.
        std::vector<MenuOverlayEntry> entries;
        for (const DropdownMenuItem& item : p.items) {
            ViewPtr child = make<DefaultTextStyle>(
                {.style = itemStyle(theme, theme.colorScheme.onSurface), .child = item.child});
            MenuOverlayEntry entry{.child = std::move(child),
                                   .enabled = item.enabled,
                                   .height = p.itemHeight,
                                   .padding = EdgeInsets::symmetric(kItemPadding, 0)};
            if (item.enabled)
                entry.onSelected = [this, value = item.value] { choose(value); };
            entries.push_back(std::move(entry));
        }
        // The items' text lines up with the button's: the menu starts its padding further left.
        m_menu = showMenuOverlay(
            context(),
            {.position = {button.left - kItemPadding, button.top - double(selected) * p.itemHeight},
             .minWidth = button.width() + 2 * kItemPadding,
             .entries = std::move(entries),
             .initialHighlight = selected,
             .elevation = double(p.elevation),
             .color = p.dropdownColor.value_or(theme.canvasColor),
             .borderRadius = p.borderRadius.value_or(BorderRadius::circular(4)),
             .onDismiss = [this] { close(); }});
    }

    void choose(const quorl::Value& value)
    {
        close();
        // Taken from the props at the time of the choice, not of the opening, so a callback
        // replaced or removed meanwhile is respected.
        if (const auto& onChanged = view().props().onChanged)
            guarded(QStringLiteral("a dropdown's onChanged"), [&] { onChanged(value); });
    }

    // Harmless when no menu is up, so callers needn't check. No setState is needed, as the button
    // looks the same with its menu open or closed.
    void close()
    {
        if (m_menu)
            m_menu->remove();
        m_menu.reset();
    }

    // Serves both as the entries' padding and as the menu's shift to the left; the texts line up
    // only while the two are equal.
    static constexpr double kItemPadding = 16;

    FocusNodePtr m_node;
    // Set only while the menu is up; handleKey relies on this.
    OverlayEntryPtr m_menu;
    bool m_reportedDuplicate = false;
};

} // namespace

std::unique_ptr<StateBase> DropdownButton::createState() const
{
    return std::make_unique<DropdownButtonState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::DropdownButton)
