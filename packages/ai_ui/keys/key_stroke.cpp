/*
 * Converts a key combination between text, key events, display labels and shortcut activators. One
 * static name table links them: parse accepts only key names found in it, fromEvent searches it by
 * logical key, and activator turns the name back into the logical key. The text write gives for a
 * parsed stroke parses back to an equal stroke, so different spellings get one comparable form.
 */
#include "ai_ui/keys/key_stroke.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/keyboard_state.h"
#include "toolkit/services/logical_keys.h"

#include <QStringList>

#include <vector>

namespace quorl {

namespace {

using tk::LogicalKeyboardKey;

std::vector<KeyName> makeKeyNames()
{
    std::vector<KeyName> names;
    // 26 letters, 10 digits, 12 function keys and 13 named keys make 61. The names are lower case
    // because parse lower-cases its input before the lookup.
    names.reserve(61);
    for (char16_t c = u'a'; c <= u'z'; ++c)
        names.push_back({QString(QChar(c)), LogicalKeyboardKey::letter(c)});
    for (char16_t c = u'0'; c <= u'9'; ++c)
        names.push_back({QString(QChar(c)), std::uint64_t(c)});
    for (int n = 1; n <= 12; ++n)
        names.push_back({u"f"_qs + QString::number(n), LogicalKeyboardKey::function(n)});
    names.push_back({u"space"_qs, LogicalKeyboardKey::space});
    names.push_back({u"enter"_qs, LogicalKeyboardKey::enter});
    names.push_back({u"escape"_qs, LogicalKeyboardKey::escape});
    names.push_back({u"tab"_qs, LogicalKeyboardKey::tab});
    names.push_back({u"backspace"_qs, LogicalKeyboardKey::backspace});
    names.push_back({u"delete"_qs, LogicalKeyboardKey::del});
    names.push_back({u"up"_qs, LogicalKeyboardKey::arrowUp});
    names.push_back({u"down"_qs, LogicalKeyboardKey::arrowDown});
    names.push_back({u"left"_qs, LogicalKeyboardKey::arrowLeft});
    names.push_back({u"right"_qs, LogicalKeyboardKey::arrowRight});
    names.push_back({u"slash"_qs, std::uint64_t(u'/')});
    names.push_back({u"comma"_qs, std::uint64_t(u',')});
    names.push_back({u"period"_qs, std::uint64_t(u'.')});
    return names;
}

const KeyName* findKeyName(const QString& name)
{
    for (const KeyName& entry : keyNames()) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

QString keyDisplay(const QString& name)
{
    static const QHash<QString, QString> displays{
        {u"space"_qs, u"Space"_qs}, {u"enter"_qs, u"↩"_qs},     {u"escape"_qs, u"Esc"_qs},
        {u"tab"_qs, u"⇥"_qs},       {u"backspace"_qs, u"⌫"_qs}, {u"delete"_qs, u"⌦"_qs},
        {u"up"_qs, u"↑"_qs},        {u"down"_qs, u"↓"_qs},      {u"left"_qs, u"←"_qs},
        {u"right"_qs, u"→"_qs},     {u"slash"_qs, u"/"_qs},     {u"comma"_qs, u","_qs},
        {u"period"_qs, u"."_qs},
    };
    const auto it = displays.constFind(name);
    // Names without an entry are upper-cased, so "k" shows as "K" and "f5" as "F5".
    return it != displays.constEnd() ? *it : name.toUpper();
}

} // namespace

std::span<const KeyName> keyNames()
{
    static const std::vector<KeyName> names = makeKeyNames();
    return names;
}

HeldKeys HeldKeys::of(const tk::KeyboardState& keyboard)
{
    return {.modifiers = keyboard.modifiers(),
            .leftAlt = keyboard.isLogicalKeyPressed(LogicalKeyboardKey::alt),
            .altGr = keyboard.isLogicalKeyPressed(tk::platformKey(Qt::Key_AltGr))};
}

std::optional<KeyStroke> KeyStroke::parse(const QString& text)
{
    // "Shift+MOD+z" becomes the pieces shift, mod and z, and write() then gives "mod+shift+z".
    // Dropping empty pieces makes "mod++k" read like "mod+k", while "mod + k" fails because " k"
    // keeps its space.
    const QStringList pieces = text.trimmed().toLower().split(u'+', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    KeyStroke stroke;
    // The last piece must be a key, so modifiers alone, such as "mod+shift", give no stroke.
    if (!findKeyName(pieces.last()))
        return std::nullopt;
    stroke.key = pieces.last();
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        if (piece == u"mod")
            stroke.mod = true;
        else if (piece == u"meta" || piece == u"cmd")
            stroke.meta = true;
        else if (piece == u"ctrl" || piece == u"control")
            stroke.ctrl = true;
        else if (piece == u"alt" || piece == u"option")
            stroke.alt = true;
        else if (piece == u"shift")
            stroke.shift = true;
        else
            return std::nullopt;
    }
    return stroke;
}

std::optional<KeyStroke> KeyStroke::fromEvent(const tk::KeyEvent& event, const HeldKeys& held)
{
    const KeyName* name = nullptr;
    for (const KeyName& entry : keyNames()) {
        if (entry.logical == event.logical) {
            name = &entry;
            break;
        }
    }
    if (!name)
        return std::nullopt;
    // A modifier bit set in either the held keys or the event is enough to count.
    const int modifiers = held.modifiers | event.modifiers;
    // The test below drops Control with AltGr, but with the left Alt down as well the stroke goes
    // on and can carry both Control and Alt.
    const bool control = modifiers & tk::kControlModifier;
    // Control with AltGr is how many layouts type a character, not a command.
    if (control && held.altGr && !held.leftAlt)
        return std::nullopt;
    KeyStroke stroke;
    stroke.key = name->name;
    // Control goes to mod so that a captured Ctrl+K is written as "mod+k", the same text as the
    // palette's default in the key map.
    stroke.mod = control;
    stroke.meta = modifiers & tk::kMetaModifier;
    stroke.alt = modifiers & tk::kAltModifier;
    stroke.shift = modifiers & tk::kShiftModifier;
    return stroke;
}

QString KeyStroke::write() const
{
    QStringList parts;
    if (mod)
        parts << u"mod"_qs;
    if (meta)
        parts << u"meta"_qs;
    if (ctrl)
        parts << u"ctrl"_qs;
    if (alt)
        parts << u"alt"_qs;
    if (shift)
        parts << u"shift"_qs;
    parts << key;
    return parts.join(u'+');
}

QString KeyStroke::label() const
{
    QStringList parts;
    // A stroke with both flags set still shows one "Ctrl": "mod+ctrl+k" is labelled "Ctrl+K".
    if (mod || ctrl)
        parts << u"Ctrl"_qs;
    if (meta)
        parts << u"Super"_qs;
    if (alt)
        parts << u"Alt"_qs;
    if (shift)
        parts << u"Shift"_qs;
    parts << keyDisplay(key);
    return parts.join(u'+');
}

tk::SingleActivator KeyStroke::activator() const
{
    const KeyName* name = findKeyName(key);
    // A key name outside the table, such as the empty one of a default-made stroke, gives logical
    // key 0. Both mod and ctrl ask for Control.
    return tk::SingleActivator(name ? name->logical : 0,
                               {.control = ctrl || mod, .shift = shift, .alt = alt, .meta = meta});
}

} // namespace quorl
