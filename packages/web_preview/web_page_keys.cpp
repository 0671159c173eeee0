/*
 * Turns a toolkit key event into the parameter map of one DevTools key message. cdpKeyEventParams
 * first looks the logical key up among the named keys, then tries to read it as a character, and
 * gives nothing when both fail. Both lookups yield the same DomKey, so the last step need not know
 * which one matched; it picks the message type from the event kind, the modifiers and whether the
 * key has text. Nothing here keeps state between events.
 */
#include "web_preview/web_page_keys.h"

#include "base/value_map.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"

#include <array>

namespace quorl {
namespace {

using Keys = tk::LogicalKeyboardKey;

// A key as DOM events name it: `key`, `code`, the Windows key code Chromium's editing reads, and
// the text it types (Enter types a carriage return, as a real keyboard's does).
struct DomKey {
    QString key;
    QString code;
    int keyCode = 0;
    QString text;
};

// One table row of a DomKey, held as literal pointers so that the table can be constexpr; the
// QStrings are made only for the row that matches.
struct NamedKey {
    std::uint64_t logical;
    const char16_t* key;
    const char16_t* code;
    int keyCode;
    const char16_t* text;
};

constexpr std::array kNamedKeys{
    NamedKey{Keys::enter, u"Enter", u"Enter", 13, u"\r"},
    NamedKey{Keys::numpadEnter, u"Enter", u"NumpadEnter", 13, u"\r"},
    NamedKey{Keys::tab, u"Tab", u"Tab", 9, u""},
    NamedKey{Keys::escape, u"Escape", u"Escape", 27, u""},
    NamedKey{Keys::backspace, u"Backspace", u"Backspace", 8, u""},
    NamedKey{Keys::del, u"Delete", u"Delete", 46, u""},
    NamedKey{Keys::insert, u"Insert", u"Insert", 45, u""},
    NamedKey{Keys::arrowLeft, u"ArrowLeft", u"ArrowLeft", 37, u""},
    NamedKey{Keys::arrowUp, u"ArrowUp", u"ArrowUp", 38, u""},
    NamedKey{Keys::arrowRight, u"ArrowRight", u"ArrowRight", 39, u""},
    NamedKey{Keys::arrowDown, u"ArrowDown", u"ArrowDown", 40, u""},
    NamedKey{Keys::home, u"Home", u"Home", 36, u""},
    NamedKey{Keys::end, u"End", u"End", 35, u""},
    NamedKey{Keys::pageUp, u"PageUp", u"PageUp", 33, u""},
    NamedKey{Keys::pageDown, u"PageDown", u"PageDown", 34, u""},
    NamedKey{Keys::shift, u"Shift", u"ShiftLeft", 16, u""},
    NamedKey{Keys::control, u"Control", u"ControlLeft", 17, u""},
    NamedKey{Keys::alt, u"Alt", u"AltLeft", 18, u""},
    NamedKey{Keys::meta, u"Meta", u"MetaLeft", 91, u""},
};

std::optional<DomKey> namedKey(std::uint64_t logical)
{
    for (const NamedKey& named : kNamedKeys)
        if (named.logical == logical)
            return DomKey{QString::fromUtf16(named.key), QString::fromUtf16(named.code),
                          named.keyCode, QString::fromUtf16(named.text)};
    // F1 to F12 follow on from one base: F1 has key code 112 and F12 has 123. They carry no text.
    for (int n = 1; n <= 12; ++n)
        if (logical == Keys::function(n))
            return DomKey{u"F"_qs + QString::number(n), u"F"_qs + QString::number(n), 111 + n, {}};
    return std::nullopt;
}

// A key that types a character: letters and digits carry the code and key code of their key;
// other characters only their text, which is what a page reads of them.
std::optional<DomKey> characterKey(const tk::KeyEvent& event)
{
    const std::uint64_t logical = event.logical;
    // Keys from the platform plane upwards stand for no character, so their value must not reach
    // the conversion below.
    if (logical >= tk::kPlatformKeyPlane)
        return std::nullopt;
    QString text = event.character;
    // Without a usable character the logical value itself is read as UTF-16: if Ctrl+A arrives
    // with character U+0001, logical 0x61 still gives "a". Values below 0x20 or above 0xFFFF give
    // no text.
    if (text.isEmpty() || text.front().isNull() || text.front().category() == QChar::Other_Control)
        text = logical >= 0x20 && logical <= 0xFFFF ? QString(QChar(char16_t(logical))) : QString();
    if (text.isEmpty())
        return std::nullopt;
    DomKey key{.key = text, .code = {}, .keyCode = 0, .text = text};
    if (logical >= u'a' && logical <= u'z') {
        // The key code is that of the upper-case letter: "a" gives KeyA and 65, with or without
        // Shift.
        const QChar upper = QChar(char16_t(logical)).toUpper();
        key.code = u"Key"_qs + upper;
        key.keyCode = upper.unicode();
        if (event.modifiers & tk::kShiftModifier)
            key.key = key.text = QString(upper);
    } else if (logical >= u'0' && logical <= u'9') {
        key.code = u"Digit"_qs + QChar(char16_t(logical));
        key.keyCode = int(logical);
    } else if (logical == u' ') {
        key.code = u"Space"_qs;
        key.keyCode = 32;
    }
    return key;
}

int cdpModifiers(int modifiers)
{
    // DevTools numbers its modifier bits Alt 1, Control 2, Meta 4, Shift 8, so Ctrl+Shift gives
    // 10.
    return ((modifiers & tk::kAltModifier) ? 1 : 0) | ((modifiers & tk::kControlModifier) ? 2 : 0) |
           ((modifiers & tk::kMetaModifier) ? 4 : 0) | ((modifiers & tk::kShiftModifier) ? 8 : 0);
}

} // namespace

std::optional<Value> cdpKeyEventParams(const tk::KeyEvent& event)
{
    // Named keys win, so that their fixed code and text hold whatever character the event carries.
    std::optional<DomKey> key = namedKey(event.logical);
    if (!key)
        key = characterKey(event);
    if (!key)
        return std::nullopt;
    // A shortcut types nothing: Ctrl+A selects, it does not insert an "a".
    const bool shortcut =
        event.modifiers & (tk::kControlModifier | tk::kAltModifier | tk::kMetaModifier);
    const bool types = !key->text.isEmpty() && !shortcut;
    const bool up = event.kind == tk::KeyEventKind::up;
    auto params = std::make_shared<ValueMap>();
    // An auto-repeat counts as another press here and differs from the first one in autoRepeat
    // alone.
    params->insert(u"type"_qs, up ? u"keyUp"_qs : types ? u"keyDown"_qs : u"rawKeyDown"_qs);
    params->insert(u"modifiers"_qs, cdpModifiers(event.modifiers));
    params->insert(u"key"_qs, key->key);
    params->insert(u"code"_qs, key->code);
    params->insert(u"windowsVirtualKeyCode"_qs, key->keyCode);
    params->insert(u"nativeVirtualKeyCode"_qs, key->keyCode);
    params->insert(u"autoRepeat"_qs, event.kind == tk::KeyEventKind::repeat);
    params->insert(u"isKeypad"_qs, key->code == u"NumpadEnter");
    if (types && !up) {
        params->insert(u"text"_qs, key->text);
        params->insert(u"unmodifiedText"_qs, key->text);
    }
    return Value(std::move(params));
}

} // namespace quorl
