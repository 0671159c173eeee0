/*
 * Shows a paragraph whose text can be selected by pointer, keyboard or intent, then copied.
 * Presses, drags, keys, the select-all action and the menu's select-all item end in select(),
 * which stores the range, rebuilds and reports it; build() then passes the range to a render
 * object that paints it around the paragraph. Pointer positions become text offsets by asking the
 * laid out paragraph. Focus ties the rest together: a press asks for it, losing it closes the
 * menu, and m_pressAsked lets the focus callback tell a press from the keyboard.
 */
#include "toolkit/widgets/selectable_text.h"

#include "toolkit/painting/borders.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/rendering/paragraph_box.h"
#include "toolkit/rendering/single_child_box.h"
#include "toolkit/rendering/text_selection_painting.h"
#include "toolkit/services/clipboard.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/keyboard_state.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/actions.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/localizations.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/text_editing_ops.h"
#include "toolkit/widgets/text_selection_menu.h"
#include "toolkit/widgets/text_views.h"

#include <algorithm>

namespace tk {

namespace {

constexpr Color kDefaultSelectionColor = Color(0x663399FF);

// The first paragraph at or below the render object, following first children.
RenderParagraph* firstParagraph(RenderObject* object)
{
    while (object) {
        if (auto* paragraph = dynamic_cast<RenderParagraph*>(object))
            return paragraph;
        RenderObject* first = nullptr;
        object->visitChildren([&first](RenderObject& child) {
            if (!first)
                first = &child;
        });
        object = first;
    }
    return nullptr;
}

// Paints the selection's boxes behind its paragraph child and the caret in front of it.
class RenderSelectionHighlight final : public RenderProxyBox {
public:
    // Holds what paint() draws from besides the paragraph. The defaulted comparison decides
    // whether setLook() repaints, so a field added here joins that test by itself.
    struct Look {
        TextSelectionRange selection{};
        Color selectionColor = kDefaultSelectionColor;
        bool showCursor = false;
        double cursorWidth = 2.0;
        std::optional<double> cursorRadius{};
        Color cursorColor = Color(0xFF000000);
        friend bool operator==(const Look&, const Look&) = default;
    };

    void setLook(const Look& look)
    {
        if (look == m_look)
            return;
        m_look = look;
        markNeedsPaint();
    }

    void paint(PaintingContext& context, Offset offset) override
    {
        // Only a direct RenderParagraph child gets the selection and caret; with a wrapper in
        // between, the child would be painted plainly. That is why build() puts the focus
        // background outside this object.
        auto* paragraph = dynamic_cast<RenderParagraph*>(child());
        if (!paragraph) {
            RenderProxyBox::paint(context, offset);
            return;
        }
        Paragraph& laidOut = paragraph->paragraph();
        paintSelection(context.canvas(), laidOut, m_look.selection.start(), m_look.selection.end(),
                       offset, {.color = m_look.selectionColor});
        context.paintChild(*paragraph, offset);
        if (m_look.showCursor) {
            // The caret marks the moving end, which can be the lower one: a selection dragged from
            // 7 back to 3 covers 3 to 7 and has its caret at 3.
            paintCaret(context.canvas(), laidOut, m_look.selection.extent, offset,
                       {.width = m_look.cursorWidth,
                        .radius = m_look.cursorRadius,
                        .color = m_look.cursorColor});
        }
    }
    QString typeName() const override { return QStringLiteral("RenderSelectionHighlight"); }

private:
    Look m_look;
};

class SelectionHighlight final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        RenderSelectionHighlight::Look look{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(SelectionHighlight)
};

TK_DEFINE_VIEW_FACTORY(SelectionHighlight)

std::unique_ptr<RenderObject> SelectionHighlight::createRenderObject(BuildContext& context) const
{
    return createConfigured<RenderSelectionHighlight>(*this, context);
}

void SelectionHighlight::updateRenderObject(BuildContext&, RenderObject& object) const
{
    renderObjectAs<RenderSelectionHighlight>(object).setLook(m_props.look);
}

// An action for a text intent that runs `run` while `enabled` holds.
template <class I>
ActionBinding textSelectionAction(std::function<void()> run, std::function<bool()> enabled)
{
    return {std::type_index(typeid(I)),
            std::make_shared<CallbackAction>(
                [run = std::move(run)](const Intent&) -> std::optional<quorl::Value> {
                    run();
                    return std::nullopt;
                },
                std::move(enabled))};
}

class SelectableTextState final : public State<SelectableText> {
public:
    // The menu lives in an overlay outside this view, and its callbacks capture this state, so it
    // must not outlast it.
    void dispose() override { hideMenu(); }

    ViewPtr build(BuildContext& context) override
    {
        const auto& props = view().props();
        // The inherited colour is looked up only if the view has none, so a text with its own
        // colour takes on no dependency on the ancestor here.
        const std::optional<Color> focusColor =
            props.focusColor ? props.focusColor : SelectableTextFocusColor::of(context);
        RenderSelectionHighlight::Look look{
            .selection = m_selection,
            .selectionColor = props.selectionColor.value_or(kDefaultSelectionColor),
            .showCursor = props.showCursor,
            .cursorWidth = props.cursorWidth,
            .cursorRadius = props.cursorRadius,
            .cursorColor = props.cursorColor.value_or(Color(0xFF000000))};
        ViewPtr text = make<Text>({.span = props.text,
                                   .style = props.style,
                                   .textAlign = props.textAlign,
                                   .textScaler = props.textScaler,
                                   .maxLines = props.maxLines});
        ViewPtr highlighted = make<SelectionHighlight>({.look = look, .child = std::move(text)});
        if (focusColor && m_keyboardFocus)
            highlighted = make<DecoratedBox>(
                {.decoration = BoxDecoration::make({.color = *focusColor,
                                                    .borderRadius = BorderRadius::circular(4)}),
                 .child = std::move(highlighted)});
        ViewPtr gestures = make<GestureDetector>(
            {.child = std::move(highlighted),
             .onSecondaryTapUp = [this](const TapUpDetails& d) { showMenuAt(d.globalPosition); },
             .onLongPressStart =
                 [this](const LongPressStartDetails& d) { showMenuAt(d.globalPosition); },
             .onPanUpdate =
                 [this](const DragUpdateDetails& d) {
                     // The base stays where the press put it and the extent follows the pointer:
                     // pressing at 4 and dragging to 9, then back to 2, gives 4 to 9, then 4 to 2.
                     select(m_selection.base, offsetAt(d.localPosition));
                 }});
        // Each press once, before the gestures decide: it places the caret, extends the
        // selection with Shift, or selects a word when it is the second of a double click.
        PointerCallbacks pointer;
        pointer.onPointerDown = [this](const PointerEvent& event) { pointerDown(event); };
        gestures = make<Listener>({.callbacks = std::move(pointer),
                                   .behavior = HitTestBehavior::translucent,
                                   .child = std::move(gestures)});
        ViewPtr focus = make<Focus>(
            {.child = std::move(gestures),
             .focusNode = m_focusNode,
             .onFocusChange =
                 [this](bool focused) {
                     if (!focused)
                         hideMenu();
                     // A press asked for the focus just before; anything else is the keyboard.
                     const bool byKeyboard = focused && !std::exchange(m_pressAsked, false);
                     // The && skips the exchange when focus is lost, so m_pressAsked is used up by
                     // a gain alone. On a loss byKeyboard is false, which also takes the focus
                     // background away.
                     if (byKeyboard != m_keyboardFocus)
                         setState([&] { m_keyboardFocus = byKeyboard; });
                 },
             .onKeyEvent = [this](FocusNode&, const KeyEvent& event) { return handleKey(event); }});
        // With nothing selected, copying stays free for the shortcuts around the text.
        return make<Actions>(
            {.actions = {textSelectionAction<CopySelectionTextIntent>(
                             [this] { copySelection(); },
                             [this] { return !m_selection.isCollapsed(); }),
                         textSelectionAction<SelectAllTextIntent>(
                             [this] { select(0, textLength()); }, [] { return true; })},
             .child = std::move(focus)});
    }

private:
    int textLength() const { return int(view().props().text.toPlainText().size()); }

    int offsetAt(Offset position) const
    {
        RenderParagraph* paragraph = firstParagraph(context().findRenderObject());
        if (!paragraph)
            return 0;
        // The position goes to the paragraph unconverted, so the views between the pointer
        // callbacks and the paragraph must not shift it. The clamp keeps the result inside the
        // current text.
        return std::clamp(paragraph->paragraph().positionForOffset(position).offset, 0,
                          textLength());
    }

    // A press of the primary button: focus, and a collapsed selection under the pointer, the
    // selection extended to it with Shift, or the word under it on a double click.
    void pointerDown(const PointerEvent& event)
    {
        // Other buttons leave the selection alone, so a right click on selected text still finds
        // it there for the menu's copy item.
        if (!(event.buttons & kPrimaryButton))
            return;
        // A press on a text that already has focus causes no focus change, so the keyboard sign
        // has to be dropped here.
        if (m_keyboardFocus)
            setState([&] { m_keyboardFocus = false; });
        // Set only when a focus change is to follow. Raised while focus is already held, it would
        // stay set and make a later Tab onto the text pass for a press.
        m_pressAsked = !m_focusNode->hasFocus();
        m_focusNode->requestFocus();
        const int offset = offsetAt(event.localPosition);
        // Both limits are exclusive: presses 350 ms and 3 units apart make a double click, while
        // 400 ms or 4 units apart do not.
        const bool again = m_lastClick &&
                           event.timeStamp.microseconds - m_lastClick->time.microseconds <
                               kDoubleClickTime.microseconds &&
                           (event.localPosition - m_lastClick->position).distance() < kClickSlop;
        // Forgetting the pair's first press makes a third quick one start over: of presses at 0,
        // 200 and 400 ms in one spot, the second selects a word and the third places the caret.
        m_lastClick = again ? std::nullopt
                            : std::optional<Click>(Click{event.timeStamp, event.localPosition});
        if (again) {
            const auto [start, end] = wordAround(view().props().text.toPlainText(), offset);
            select(start, end);
            return;
        }
        const int held = event.modifiers | context().binding().keyboard().modifiers();
        // From a selection of 3 to 6, a press at 10 gives 3 to 10 with Shift and a caret at 10
        // without.
        select((held & kShiftModifier) ? m_selection.base : offset, offset);
    }

    KeyEventResult handleKey(const KeyEvent& event)
    {
        if (event.kind == KeyEventKind::up)
            return KeyEventResult::ignored;
        const bool shift = (event.modifiers & kShiftModifier) != 0;
        const int length = textLength();
        std::optional<int> to;
        if (event.logical == LogicalKeyboardKey::arrowLeft)
            to = std::max(0, m_selection.extent - 1);
        else if (event.logical == LogicalKeyboardKey::arrowRight)
            to = std::min(length, m_selection.extent + 1);
        else if (event.logical == LogicalKeyboardKey::home)
            to = 0;
        else if (event.logical == LogicalKeyboardKey::end)
            to = length;
        if (to) {
            // Without Shift the base joins the extent. With 3 to 8 selected in a longer text,
            // Right gives a caret at 9 and Shift with Right gives 3 to 9. The key counts as
            // handled even at the text's edge, where the range may not change.
            select(shift ? m_selection.base : *to, *to);
            return KeyEventResult::handled;
        }
        if (m_menu && event.logical == LogicalKeyboardKey::escape) {
            hideMenu();
            return KeyEventResult::handled;
        }
        return KeyEventResult::ignored;
    }

    // Puts the selected text on the clipboard; an empty selection leaves the clipboard alone.
    void copySelection()
    {
        if (m_selection.isCollapsed())
            return;
        Clipboard* clipboard = context().binding().clipboard();
        if (!clipboard)
            return;
        const QString text = view().props().text.toPlainText();
        // The selection is kept when the view gets a new text, so it may reach past the end. With
        // 5 to 12 stored and 8 units of text, this copies 5 to 8. Using start as the lower bound
        // for end keeps the length from going negative.
        const int start = std::clamp(m_selection.start(), 0, int(text.size()));
        const int end = std::clamp(m_selection.end(), start, int(text.size()));
        clipboard->setText(text.mid(start, end - start));
    }

    // The menu items that apply to the current selection.
    std::vector<TextSelectionMenuItem> menuItems()
    {
        // Read without depending: the labels are fixed when the menu opens.
        const Localizations* localizations = context().find<Localizations>();
        const ToolkitStrings& strings =
            ToolkitStrings::forLocale(localizations ? localizations->locale() : Locale{});
        std::vector<TextSelectionMenuItem> items;
        if (!m_selection.isCollapsed())
            items.push_back({strings.copyButtonLabel, [this] { copySelection(); }});
        const int length = textLength();
        // Compares the ordered ends, so a full selection made backwards also hides the item, and
        // an empty text gets none.
        if (length > 0 && !(m_selection.start() == 0 && m_selection.end() == length))
            items.push_back({strings.selectAllButtonLabel, [this] { select(0, textLength()); }});
        return items;
    }

    // Opens the selection menu at `globalPosition` (root coordinates) in the nearest overlay,
    // replacing one already open. Nothing opens when no item applies or there is no overlay.
    void showMenuAt(Offset globalPosition)
    {
        // Closing first matters because m_menu holds one entry: assigning over it would drop the
        // handle without remove() being called.
        hideMenu();
        // Marks the coming focus as a press's, so that a right click or long press brings no focus
        // background.
        m_pressAsked = !m_focusNode->hasFocus();
        m_focusNode->requestFocus();
        m_menu =
            showTextSelectionMenu(context(), globalPosition, menuItems(), [this] { hideMenu(); });
    }

    void hideMenu()
    {
        if (m_menu)
            m_menu->remove();
        m_menu.reset();
    }

    void select(int base, int extent)
    {
        const TextSelectionRange next{base, extent};
        // Without this test, drag moves inside one character would rebuild and report an unchanged
        // range.
        if (next == m_selection)
            return;
        setState([&] { m_selection = next; });
        if (view().props().onSelectionChanged)
            view().props().onSelectionChanged(m_selection);
    }

    struct Click {
        quorl::Duration time;
        Offset position;
    };
    static constexpr quorl::Duration kDoubleClickTime = quorl::Duration::fromMilliseconds(400);
    static constexpr double kClickSlop = 4;

    // Changed in select() alone, so a change is reported through onSelectionChanged whenever one
    // is given.
    TextSelectionRange m_selection;
    FocusNodePtr m_focusNode = std::make_shared<FocusNode>();
    // A press asked for the focus, which applies later; and whether the focus held came by key.
    bool m_pressAsked = false;
    bool m_keyboardFocus = false;
    // The last press that was not the second of a double click.
    std::optional<Click> m_lastClick;
    // The open selection menu, if any.
    OverlayEntryPtr m_menu;
};

} // namespace

std::unique_ptr<StateBase> SelectableText::createState() const
{
    return std::make_unique<SelectableTextState>();
}

std::optional<Color> SelectableTextFocusColor::of(BuildContext& context)
{
    // dependOn() also registers the caller, so it rebuilds when updateShouldNotify() reports a
    // different colour.
    if (const SelectableTextFocusColor* found = context.dependOn<SelectableTextFocusColor>())
        return found->m_props.color;
    return std::nullopt;
}

bool SelectableTextFocusColor::updateShouldNotify(const InheritedView& oldView) const
{
    return static_cast<const SelectableTextFocusColor&>(oldView).m_props.color != m_props.color;
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::SelectableText)
TK_DEFINE_VIEW_FACTORY(tk::SelectableTextFocusColor)
