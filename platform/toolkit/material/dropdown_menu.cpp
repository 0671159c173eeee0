/*
 * Joins a text field to a menu of entries shown below it. The field keeps the keyboard while the
 * menu is open, so typing and keys arrive here, change the query or the highlight, and the menu is
 * then told to rebuild its rows from that state. Enter or a tap on a row commits an entry: the
 * selection is stored, the menu closed, the label written into the field and the value reported,
 * in that order. The selection lives here and follows the props only when their initial selection
 * changes.
 */
#include "toolkit/material/dropdown_menu.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/material/menu_overlay.h"
#include "toolkit/material/text_field.h"
#include "toolkit/material/theme.h"
#include "toolkit/material/theme_data.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/pointer_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_views.h"

namespace tk {

namespace {

// Room beside an entry's label in the field: its content padding and the arrow.
constexpr double kLabelStartPadding = 16;
// A label 100 wide thus asks for a field 16 + 100 + 64 = 180 wide.
constexpr double kLabelEndPadding = 16 + 48;
constexpr double kArrowSize = 24;

class DropdownMenuState final : public State<DropdownMenu> {
public:
    void initState() override
    {
        m_focus = std::make_shared<FocusNode>();
        m_focus->setOnKeyEvent(
            [this](FocusNode&, const KeyEvent& event) { return handleKey(event); });
        selectInitial();
    }

    void didUpdateView(const View& oldView) override
    {
        const auto& old = static_cast<const DropdownMenu&>(oldView).props();
        // Only a changed initial selection resets the field; other rebuilds by the parent keep
        // what the user has chosen or typed.
        if (old.initialSelection != view().props().initialSelection)
            selectInitial();
        // A disabled field can't keep its menu. Otherwise an open menu is rebuilt, since its rows
        // come from the props that have just changed.
        if (!view().props().enabled)
            close();
        else if (m_menu)
            m_menu->markNeedsBuild();
    }

    void dispose() override
    {
        close();
        // The node is shared with the field and could outlive this state, which the handler
        // captures.
        m_focus->setOnKeyEvent({});
    }

    ViewPtr build(BuildContext& context) override
    {
        const auto& p = view().props();
        const ThemeData theme = Theme::of(context);
        // The arrow's direction depends on m_menu, which is why open() and close() call setState.
        ViewPtr arrow =
            make<Icon>({.icon = IconData::material(m_menu ? QStringLiteral("arrow_drop_up")
                                                          : QStringLiteral("arrow_drop_down")),
                        .size = kArrowSize});
        if (p.enabled) {
            arrow = make<MouseRegion>(
                {.cursor = MouseCursor::click,
                 .child = make<GestureDetector>({.child = std::move(arrow),
                                                 .behavior = HitTestBehavior::opaque,
                                                 .onTap = [this] { toggle(); }})});
        }
        InputDecoration decoration;
        decoration.label = p.label;
        decoration.hintText = p.hintText;
        decoration.suffixIcon = std::move(arrow);
        decoration.border = InputBorder::outline();
        decoration.enabled = p.enabled;
        EditableText::Props editable;
        // The field gets a plain pointer to a member of this state, so the controller has to stay
        // in place as long as the field uses it.
        editable.controller = &m_controller;
        editable.focusNode = m_focus;
        if (p.textStyle)
            editable.style = *p.textStyle;
        editable.onChanged = [this](const QString& text) { typed(text); };
        // A tap on the text only opens the menu, while a tap on the arrow toggles it.
        editable.onTap = [this] { open(); };
        ViewPtr field = make<TextField>(
            {.editable = std::move(editable), .decoration = decoration, .enabled = p.enabled});
        // A given width makes the guides needless; a negative one is raised to 0.
        if (p.width)
            return make<SizedBox>({.width = std::max(0.0, *p.width), .child = std::move(field)});
        return make<IntrinsicWidth>(
            {.child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                    .crossAxisAlignment = CrossAxisAlignment::stretch,
                                    .children = widthGuides(theme, std::move(field))})});
    }

private:
    // The field, then every label laid out unseen at no height: the column is as wide as the
    // widest of them.
    std::vector<ViewPtr> widthGuides(const ThemeData& theme, ViewPtr field) const
    {
        const auto& p = view().props();
        const TextStyle style = theme.textTheme.bodyLarge.merge(p.textStyle.value_or(TextStyle{}));
        std::vector<ViewPtr> children{std::move(field)};
        // Goes over all entries rather than the listed ones, so the field doesn't change its width
        // while a query filters the menu.
        for (const DropdownMenuEntry& entry : p.entries) {
            ViewPtr label =
                make<Text>({.data = entry.label, .style = style, .softWrap = false, .maxLines = 1});
            label = make<Padding>(
                {.padding = EdgeInsets::only(kLabelStartPadding, 0, kLabelEndPadding, 0),
                 .child = std::move(label)});
            label = make<IgnorePointer>(
                {.child = make<Opacity>({.opacity = 0, .child = std::move(label)})});
            // Zero height keeps the label from making the field taller, while its width still
            // counts in the column.
            children.push_back(make<SizedBox>({.height = 0, .child = std::move(label)}));
        }
        return children;
    }

    void selectInitial()
    {
        const auto& p = view().props();
        // Cleared first, so an initial selection that is absent or matches no entry leaves the
        // field empty. Among entries with equal values the first is taken.
        m_selected.reset();
        if (p.initialSelection) {
            for (std::size_t i = 0; i < p.entries.size(); ++i) {
                if (p.entries[i].value == *p.initialSelection) {
                    m_selected = i;
                    break;
                }
            }
        }
        showSelectedLabel();
    }

    void showSelectedLabel()
    {
        const auto& entries = view().props().entries;
        // The text is now a label, not a query. If the old query stayed, a filtering menu would
        // open with only its matches.
        m_query.clear();
        // The range check covers an entry list that has become shorter since the selection was
        // made; the field is then left empty.
        m_controller.setText(m_selected && *m_selected < entries.size() ? entries[*m_selected].label
                                                                        : QString());
        // Equal ends make an empty selection, which puts the caret after the label.
        m_controller.setSelection(int(m_controller.text().size()), int(m_controller.text().size()));
    }

    // The entries listed now: all of them, or with filtering those whose label holds the query.
    std::vector<std::size_t> listed() const
    {
        const auto& p = view().props();
        // Holds positions in the props' entries, not rows of the menu: for Red, Green, Grey and
        // the query "gr" the result is 1, 2.
        std::vector<std::size_t> indexes;
        for (std::size_t i = 0; i < p.entries.size(); ++i) {
            if (!p.enableFilter || matches(p.entries[i], m_query))
                indexes.push_back(i);
        }
        return indexes;
    }

    static bool matches(const DropdownMenuEntry& entry, const QString& query)
    {
        // An empty query is contained in any label, so a filtering menu lists everything until
        // something is typed.
        return entry.label.contains(query, Qt::CaseInsensitive);
    }

    void typed(const QString& text)
    {
        m_query = text;
        // The old highlight belonged to the previous text. Without search or without a match none
        // replaces it, and Enter then won't choose an entry.
        m_highlight.reset();
        if (view().props().enableSearch && !text.isEmpty()) {
            // Disabled entries are passed over: typing "gr" with Red, a disabled Green and Grey
            // highlights Grey. Without filtering, listed() returns all entries, so the label has
            // to be tested here too.
            for (std::size_t i : listed()) {
                if (view().props().entries[i].enabled && matches(view().props().entries[i], text)) {
                    m_highlight = i;
                    break;
                }
            }
        }
        // Comes after the query and highlight are set, as the menu's rows are built from both.
        if (!m_menu)
            open();
        else
            m_menu->markNeedsBuild();
    }

    KeyEventResult handleKey(const KeyEvent& event)
    {
        // Releases are ignored, or one press would move the highlight twice.
        if (event.kind == KeyEventKind::up)
            return KeyEventResult::ignored;
        const std::uint64_t key = event.logical;
        if (key == LogicalKeyboardKey::arrowDown || key == LogicalKeyboardKey::arrowUp) {
            // The key that opens the menu also moves the highlight: with entry 1 selected, Down
            // opens the menu with the next enabled entry after it highlighted.
            if (!m_menu)
                open();
            moveHighlight(key == LogicalKeyboardKey::arrowDown ? 1 : -1);
            return KeyEventResult::handled;
        }
        // With no menu up, Escape is left for others to handle.
        if (key == LogicalKeyboardKey::escape && m_menu) {
            close();
            return KeyEventResult::handled;
        }
        if (key == LogicalKeyboardKey::enter || key == LogicalKeyboardKey::numpadEnter) {
            submit();
            return KeyEventResult::handled;
        }
        return KeyEventResult::ignored;
    }

    // The next enabled listed entry in `step`'s direction, wrapping around.
    void moveHighlight(int step)
    {
        const std::vector<std::size_t> shown = listed();
        const auto& entries = view().props().entries;
        if (shown.empty())
            return;
        const int count = int(shown.size());
        // The row to start from; it stays -1 when there is neither highlight nor selection, or
        // when the query has filtered that entry out.
        int at = -1;
        const std::optional<std::size_t> from = m_highlight ? m_highlight : m_selected;
        for (int i = 0; i < count && from; ++i) {
            if (shown[i] == *from)
                at = i;
        }
        // At most one full round, so a list of disabled entries ends the loop and leaves the
        // highlight alone.
        for (int tried = 0; tried < count; ++tried) {
            // With no starting row, Down begins at the first and Up at the last. Adding count
            // keeps the left side of % from going negative: from row 0 of 3, Up gives (0 - 1 + 3)
            // % 3 = 2.
            at = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
            if (entries[shown[at]].enabled) {
                m_highlight = shown[at];
                break;
            }
        }
        if (m_menu)
            m_menu->markNeedsBuild();
    }

    void submit()
    {
        // A highlight wins over the text, even if the field is empty or holds only part of the
        // label.
        if (m_highlight) {
            choose(*m_highlight);
            return;
        }
        // Enter in an emptied field clears the selection and reports no value, even if nothing was
        // selected before.
        if (m_controller.text().isEmpty()) {
            close();
            m_selected.reset();
            report(std::nullopt);
            return;
        }
        // Text that names no entry: the selection stays and shows again.
        close();
        showSelectedLabel();
    }

    void choose(std::size_t index)
    {
        const auto& entries = view().props().entries;
        // A row's tap handler carries only an index, so it is checked against the present entries.
        if (index >= entries.size() || !entries[index].enabled)
            return;
        m_selected = index;
        close();
        showSelectedLabel();
        // Reported last, so the callback runs with the selection, menu and text already settled.
        report(entries[index].value);
    }

    void report(const std::optional<quorl::Value>& value)
    {
        if (const auto& onSelected = view().props().onSelected)
            guarded(QStringLiteral("a dropdown menu's onSelected"), [&] { onSelected(value); });
    }

    void toggle()
    {
        if (m_menu)
            close();
        else
            open();
    }

    void open()
    {
        const auto& p = view().props();
        // Does nothing when a menu is up, so taps can call it freely without stacking a second
        // one.
        if (m_menu || !p.enabled)
            return;
        auto* box = dynamic_cast<RenderBox*>(context().findRenderObject());
        if (!box)
            return;
        // Measured once per opening, in the overlay's coordinates. A field at left 20, top 100,
        // 200 wide and 56 high gets a menu at 20, 156 with the same width.
        const Rect field = rectInOverlay(context(), *box);
        m_menu = showMenuOverlay(context(), {.position = {field.left, field.bottom},
                                             .width = field.width(),
                                             .maxHeight = p.menuHeight,
                                             .takesFocus = false,
                                             .buildItems = [this] { return menuItems(); },
                                             .onDismiss = [this] { close(); }});
        // Opening by the arrow may happen while the field has no focus; without this the keys
        // would not reach handleKey.
        m_focus->requestFocus();
        if (m_menu)
            setState();
    }

    std::vector<ViewPtr> menuItems()
    {
        const auto& p = view().props();
        const ThemeData theme = Theme::of(context());
        const TextStyle style = theme.textTheme.bodyLarge.merge(p.textStyle.value_or(TextStyle{}));
        std::vector<ViewPtr> items;
        // Runs at each rebuild of the menu, so the rows follow the query and highlight of that
        // moment.
        for (std::size_t i : listed()) {
            const DropdownMenuEntry& entry = p.entries[i];
            // An absent highlight equals no index, so no row is then marked.
            const bool highlighted = m_highlight == i;
            const Color colour = entry.enabled ? theme.colorScheme.onSurface
                                               : theme.colorScheme.onSurface.withOpacity(0.38);
            ViewPtr body = make<Container>(
                {.alignment = AlignmentGeometry(Alignment::centerLeft()),
                 .padding = EdgeInsetsGeometry(EdgeInsets::symmetric(12, 0)),
                 .color = highlighted
                              ? std::optional<Color>(theme.colorScheme.onSurface.withOpacity(0.12))
                              : std::nullopt,
                 .constraints = BoxConstraints{0, kInfinity, DropdownMenu::kEntryHeight,
                                               DropdownMenu::kEntryHeight},
                 .child = make<Text>({.data = entry.label,
                                      .style = style.merge(TextStyle{.color = colour}),
                                      .maxLines = 1})});
            // The handler captures the entry's own index, not its row, so it stays right when
            // filtering leaves gaps. Disabled entries get no handler and no click cursor.
            if (entry.enabled) {
                body = make<MouseRegion>(
                    {.cursor = MouseCursor::click,
                     .child = make<GestureDetector>({.child = std::move(body),
                                                     .behavior = HitTestBehavior::opaque,
                                                     .onTap = [this, i] { choose(i); }})});
            }
            items.push_back(std::move(body));
        }
        return items;
    }

    void close()
    {
        // Done even with no menu up, so a highlight left from earlier can't be chosen by a later
        // Enter.
        m_highlight.reset();
        if (!m_menu)
            return;
        m_menu->remove();
        m_menu.reset();
        if (mounted())
            setState();
    }

    TextEditingController m_controller;
    FocusNodePtr m_focus;
    // This and the highlight are indexes into the props' entries, so filtering the list doesn't
    // shift them.
    std::optional<std::size_t> m_selected;
    std::optional<std::size_t> m_highlight;
    // What the user has typed since a label was last written into the field; listed() filters by
    // it.
    QString m_query;
    OverlayEntryPtr m_menu;
};

} // namespace

std::unique_ptr<StateBase> DropdownMenu::createState() const
{
    return std::make_unique<DropdownMenuState>();
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::DropdownMenu)
