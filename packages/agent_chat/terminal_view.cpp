/*
 * Draws a terminal model's rows as monospace text and turns key events into what the model sends
 * to the program. Layout sets the size: the builder inside build fits the model to its box first
 * and reads the rows after, so the text drawn is that of the new size. Keys arrive through the
 * Focus node at keyOf, which takes the paste chord itself and passes the rest to
 * sendKeyToTerminal. The closures hold a raw pointer to the model, so the model has to outlive the
 * mounted view. Nothing here listens for the model's changes, so rebuilding after new output is up
 * to the owner.
 */
#include "agent_chat/terminal_view.h"

#include "agent_chat/chat_style.h"
#include "agent_chat/terminal_model.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/layout_builder.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <cmath>
#include <utility>

namespace quorl {

// Tries the named keys first, then Ctrl+letter, then printable text; the first match sends and
// ends the search. False means nothing was sent, so the caller can leave the key to other
// handlers.
bool sendKeyToTerminal(ChatTerminalModel& model, std::uint64_t logical, const QString& character,
                       int modifiers)
{
    using K = tk::LogicalKeyboardKey;
    const bool ctrl = modifiers & tk::kControlModifier;
    const bool shift = modifiers & tk::kShiftModifier;
    const bool alt = modifiers & tk::kAltModifier;
    struct Named {
        std::uint64_t logical;
        ChatTerminalModel::Key key;
    };
    static const Named named[] = {
        {K::enter, ChatTerminalModel::Key::enter},
        {K::numpadEnter, ChatTerminalModel::Key::enter},
        {K::tab, ChatTerminalModel::Key::tab},
        {K::backspace, ChatTerminalModel::Key::backspace},
        {K::escape, ChatTerminalModel::Key::escape},
        {K::arrowUp, ChatTerminalModel::Key::up},
        {K::arrowDown, ChatTerminalModel::Key::down},
        {K::arrowLeft, ChatTerminalModel::Key::left},
        {K::arrowRight, ChatTerminalModel::Key::right},
        {K::home, ChatTerminalModel::Key::home},
        {K::end, ChatTerminalModel::Key::end},
        {K::pageUp, ChatTerminalModel::Key::pageUp},
        {K::pageDown, ChatTerminalModel::Key::pageDown},
        {K::del, ChatTerminalModel::Key::del},
    };
    // The table may map several logical keys to one terminal key: the numpad's Enter and the main
    // Enter both go out as Key::enter.
    for (const Named& entry : named) {
        if (entry.logical == logical) {
            model.sendKey(entry.key, ctrl, shift, alt);
            return true;
        }
    }
    // Ctrl+letter: its control code (libvterm maps the letter with the modifier).
    if (ctrl && logical < 0x80 && QChar(char16_t(logical)).isLetter()) {
        // Lowercased so that a logical key of 'C' (0x43) and one of 'c' (0x63) send the same code.
        // The 0x80 bound is checked before the cast to 16 bits, which could otherwise cut a large
        // key id down to something that looks like a letter.
        model.sendText(QString(QChar(char16_t(logical)).toLower()), true, alt);
        return true;
    }
    // Only the first character is tested. Control characters such as a carriage return are not
    // printable, so they fall through and the key is reported as not taken.
    if (!character.isEmpty() && character.front().isPrint()) {
        model.sendText(character, false, alt);
        return true;
    }
    return false;
}

namespace {

// The cell size has to agree with the text style in screenOf: the box is divided by these numbers,
// so a font changed there alone would make the program draw more or fewer cells than really fit.
constexpr double kCellWidth = 7.23;
constexpr double kLineHeight = 15.0;
constexpr double kInset = 8.0;

} // namespace

tk::ViewPtr ChatTerminalView::build(tk::BuildContext&) const
{
    // Copied out of the props so that the closures below do not capture this view object.
    ChatTerminalModel* model = m_props.model;
    const std::function<QString()> clipboard = m_props.clipboardText;
    return tk::make<tk::Focus>({
        .key = tk::valueKey(Value(u"chat-terminal"_qs)),
        .child = tk::make<tk::LayoutBuilder>(
            {.builder =
                 [model](tk::BuildContext&, const tk::BoxConstraints& box) {
                     // The rows and columns that fit, as the program should draw them.
                     if (model && std::isfinite(box.maxWidth) && std::isfinite(box.maxHeight)) {
                         // A box 740 wide and 376 high gives int(724 / 7.23) = 100 columns and
                         // int(360 / 15) = 24 rows. A box smaller than its insets would give zero
                         // or less, hence the floor of 1; an unbounded box leaves the model's size
                         // as it is.
                         const int columns =
                             std::max(1, int((box.maxWidth - 2 * kInset) / kCellWidth));
                         const int rows =
                             std::max(1, int((box.maxHeight - 2 * kInset) / kLineHeight));
                         // An unchanged size skips the resize, so an ordinary relayout does not
                         // report a size change to the program.
                         if (columns != model->columns() || rows != model->rows()) {
                             // Laying out: the screen being built is the new one already.
                             const std::function<void()> changed =
                                 std::exchange(model->onChanged, nullptr);
                             model->resize(columns, rows);
                             // Restored at once, so output that arrives after this layout is
                             // announced again.
                             model->onChanged = changed;
                         }
                     }
                     return screenOf(model);
                 }}),
        .focusNode = m_props.focusNode,
        .autofocus = m_props.autofocus,
        .onKeyEvent =
            [model, clipboard](tk::FocusNode&, const tk::KeyEvent& event) {
                return keyOf(model, clipboard, event);
            },
        .debugLabel = u"chat terminal"_qs,
    });
}

tk::ViewPtr ChatTerminalView::screenOf(ChatTerminalModel* model)
{
    // Without a model the result is just the padded background. Each row's height factor is 15 /
    // 12 = 1.25 of the font size, which makes a drawn row as tall as the one the builder counted
    // with.
    std::vector<tk::ViewPtr> lines;
    if (model)
        for (const QString& line : model->screenLines())
            lines.push_back(
                tk::make<tk::Text>({.data = line,
                                    .style = tk::TextStyle{.color = chatColors().textPrimary,
                                                           .fontFamily = u"DejaVu Sans Mono"_qs,
                                                           .fontSize = 12.0,
                                                           .height = kLineHeight / 12.0},
                                    .softWrap = false,
                                    .maxLines = 1}));
    // Rows do not wrap, and the one-cell minimum can exceed a tiny box, so whatever sticks out is
    // cut here.
    return tk::make<tk::ClipRect>(
        {.child = tk::make<tk::Container>({
             .padding = tk::EdgeInsetsGeometry(tk::EdgeInsets::all(kInset)),
             .color = chatColors().backgroundPage,
             .child = tk::make<tk::Column>({.crossAxisAlignment = tk::CrossAxisAlignment::start,
                                            .children = std::move(lines)}),
         })});
}

tk::KeyEventResult ChatTerminalView::keyOf(ChatTerminalModel* model,
                                           const std::function<QString()>& clipboard,
                                           const tk::KeyEvent& event)
{
    // Releases are dropped, otherwise each press would reach the program twice.
    if (!model || event.kind == tk::KeyEventKind::up)
        return tk::KeyEventResult::ignored;
    const bool ctrl = event.modifiers & tk::kControlModifier;
    const bool shift = event.modifiers & tk::kShiftModifier;
    // Has to come before sendKeyToTerminal, which looks at Ctrl and the letter only and would send
    // Ctrl+V's control code. Either case of the letter counts, since Shift is held.
    if (ctrl && shift &&
        (event.logical == std::uint64_t(u'v') || event.logical == std::uint64_t(u'V'))) {
        // Without a clipboard reader nothing is pasted, yet the chord still counts as handled and
        // goes no further.
        if (clipboard)
            model->paste(clipboard());
        return tk::KeyEventResult::handled;
    }
    return sendKeyToTerminal(*model, event.logical, event.character, event.modifiers)
               ? tk::KeyEventResult::handled
               : tk::KeyEventResult::ignored;
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::ChatTerminalView)
