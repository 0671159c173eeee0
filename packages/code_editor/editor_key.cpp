#include "code_editor/editor_key.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"

namespace quorl {

namespace {

EditorKeyCode codeOf(std::uint64_t logical)
{
    using K = tk::LogicalKeyboardKey;
    switch (logical) {
    case K::arrowLeft:
        return EditorKeyCode::left;
    case K::arrowRight:
        return EditorKeyCode::right;
    case K::arrowUp:
        return EditorKeyCode::up;
    case K::arrowDown:
        return EditorKeyCode::down;
    case K::home:
        return EditorKeyCode::home;
    case K::end:
        return EditorKeyCode::end;
    case K::pageUp:
        return EditorKeyCode::pageUp;
    case K::pageDown:
        return EditorKeyCode::pageDown;
    case K::enter:
    case K::numpadEnter:
        return EditorKeyCode::enter;
    case K::backspace:
        return EditorKeyCode::backspace;
    case K::del:
        return EditorKeyCode::del;
    case K::tab:
        return EditorKeyCode::tab;
    case K::escape:
        return EditorKeyCode::escape;
    case K::space:
        return EditorKeyCode::space;
    default:
        break;
    }
    if (logical >= u'a' && logical <= u'z')
        return EditorKeyCode::letter;
    if (logical >= u'A' && logical <= u'Z')
        return EditorKeyCode::letter;
    return EditorKeyCode::other;
}

// The symbol of a shortcut: with Control held, X11 types a control code (Ctrl+/ types U+001F)
// or nothing, while the logical key of a printable key is the symbol itself, as the layout in
// force makes it (Shift+7 of a German layout is "/"). Keys without Control keep their text:
// what they type comes from it, or from the input method, and never from the key's name.
QString symbolOf(const tk::KeyEvent& event)
{
    if ((event.modifiers & tk::kControlModifier) == 0)
        return event.character;
    const bool textIsSymbol =
        !event.character.isEmpty() && event.character.front().unicode() >= 0x20 &&
        event.character.front().unicode() != 0x7F;
    if (textIsSymbol || event.logical <= 0x20 || event.logical >= 0x7F)
        return event.character;
    return QString(QChar(char16_t(event.logical))).toLower();
}

} // namespace

bool editorKeyFromEvent(const tk::KeyEvent& event, EditorKey& key)
{
    if (event.kind == tk::KeyEventKind::up)
        return false;
    key = {};
    key.code = codeOf(event.logical);
    if (key.code == EditorKeyCode::letter)
        key.letter = QChar(char16_t(event.logical)).toLower().unicode();
    key.character = symbolOf(event);
    key.shift = (event.modifiers & tk::kShiftModifier) != 0;
    key.control = (event.modifiers & tk::kControlModifier) != 0;
    key.alt = (event.modifiers & tk::kAltModifier) != 0;
    key.repeat = event.kind == tk::KeyEventKind::repeat;
    return true;
}

} // namespace quorl
