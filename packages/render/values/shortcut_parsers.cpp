/*
 * Turns shortcut text into a toolkit activator by lower-casing it, cutting it at the plus signs
 * and resolving the last piece to a logical key before any modifier is looked at. Key names go
 * through one chain of comparisons that can also be called alone, in which case nothing folds the
 * letter case first.
 */
#include "render/values/shortcut_parsers.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/shortcuts.h"

#include <QString>
#include <QStringList>

namespace quorl {

std::optional<tk::SingleActivator> QuorlValueParser::parseShortcut(QStringView text)
{
    // The pieces are views into this string, so it has to outlive them.
    const QString lower = text.toString().toLower();
    const QList<QStringView> pieces = QStringView(lower).split(u'+');
    // Splitting gives at least one piece even for empty text, so back() is valid; "ctrl+" ends in
    // an empty piece and names no key.
    const std::optional<std::uint64_t> key = parseLogicalKey(pieces.back());
    if (!key)
        return std::nullopt;
    tk::SingleActivator::Modifiers modifiers;
    for (qsizetype index = 0; index + 1 < pieces.size(); ++index) {
        const QStringView word = pieces[index];
        if (word == u"ctrl" || word == u"control")
            modifiers.control = true;
        else if (word == u"shift")
            modifiers.shift = true;
        else if (word == u"alt" || word == u"option")
            modifiers.alt = true;
        else if (word == u"meta" || word == u"cmd")
            modifiers.meta = true;
    }
    return tk::SingleActivator(*key, modifiers);
}

std::optional<std::uint64_t> QuorlValueParser::parseLogicalKey(QStringView text)
{
    using tk::LogicalKeyboardKey;
    if (text.size() == 1 && text[0] >= u'a' && text[0] <= u'z')
        return LogicalKeyboardKey::letter(text[0].unicode());
    if (text == u"backspace")
        return LogicalKeyboardKey::backspace;
    if (text == u"escape" || text == u"esc")
        return LogicalKeyboardKey::escape;
    if (text == u"tab")
        return LogicalKeyboardKey::tab;
    if (text == u"enter")
        return LogicalKeyboardKey::enter;
    if (text == u"space")
        return LogicalKeyboardKey::space;
    if (text == u"up")
        return LogicalKeyboardKey::arrowUp;
    if (text == u"down")
        return LogicalKeyboardKey::arrowDown;
    if (text == u"left")
        return LogicalKeyboardKey::arrowLeft;
    if (text == u"right")
        return LogicalKeyboardKey::arrowRight;
    // A lone "f" was already taken as a letter. "f12" gives 12, while "f0" and "f01" stop here and
    // "f13" fails the range below.
    if (text.size() >= 2 && text.size() <= 3 && text[0] == u'f' && text[1] != u'0') {
        bool digitsOnly = true;
        for (QChar c : text.mid(1))
            digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
        const int number = digitsOnly ? text.mid(1).toInt() : 0;
        if (number >= 1 && number <= 12)
            return LogicalKeyboardKey::function(number);
    }
    return std::nullopt;
}

} // namespace quorl
