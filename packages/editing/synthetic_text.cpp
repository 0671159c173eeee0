/*
 * Edits the focused text field by reading its editing value, building a new one and handing that
 * back whole, and repairs text whose UTF-8 bytes were taken for single characters. Both injections
 * look the field up on each call and do nothing without one.
 */
#include "editing/synthetic_text.h"

#include "fs/files.h"

#include <QByteArray>

#include <algorithm>

namespace quorl {

bool injectText(SyntheticInputTarget& target, const QString& text, bool replace)
{
    FocusedTextField* field = target.focusedTextField();
    if (!field)
        return false;
    const TextEditingValue current = field->editingValue();
    const int typed = int(text.size());
    TextEditingValue next;
    // A negative selection end means the field has no caret. The ends may come reversed or lie
    // past the text, so they are ordered and clamped: typing "X" over the selection 4 to 1 in
    // "hello" gives "hXo" with the caret at 2.
    if (!replace && current.selectionStart >= 0 && current.selectionEnd >= 0) {
        const int length = int(current.text.size());
        const int start =
            std::clamp(std::min(current.selectionStart, current.selectionEnd), 0, length);
        const int end =
            std::clamp(std::max(current.selectionStart, current.selectionEnd), 0, length);
        next.text = current.text.left(start) + text + current.text.mid(end);
        next.selectionStart = next.selectionEnd = start + typed;
    } else {
        next.text = text;
        next.selectionStart = next.selectionEnd = typed;
    }
    field->updateEditingValue(next);
    return true;
}

bool injectSubmit(SyntheticInputTarget& target, TextInputAction action)
{
    FocusedTextField* field = target.focusedTextField();
    if (!field)
        return false;
    field->performAction(action);
    return true;
}

TextInputAction textInputActionNamed(const QString& name)
{
    if (name == u"next")
        return TextInputAction::next;
    if (name == u"previous")
        return TextInputAction::previous;
    if (name == u"go")
        return TextInputAction::go;
    if (name == u"send")
        return TextInputAction::send;
    return TextInputAction::done;
}

QString repairMisencodedText(const QString& text)
{
    if (text.isEmpty())
        return text;
    // A code unit above 255 cannot stand for one byte, and the narrowing to char below would cut
    // it. The units C3 and A9 do fit, and decode together to "é".
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 255; }))
        return text;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(char(c.unicode()));
    return decodeUtf8Strict(bytes).value_or(text);
}

} // namespace quorl
