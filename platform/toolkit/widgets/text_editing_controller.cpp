/*
 * Sends each later write through setValue: the other setters build a whole candidate value, which
 * is first made consistent and then compared with the stored one. Only a real change is stored and
 * announced, and it is stored first, so listeners already read the new value.
 */
#include "toolkit/widgets/text_editing_controller.h"

#include <algorithm>

namespace tk {

namespace {

// `offset` clamped into [0, length], moved off the middle of a surrogate pair; -1 stays -1.
int clampedOffset(const QString& text, int offset)
{
    if (offset < 0)
        return -1;
    const int length = int(text.size());
    offset = std::min(offset, length);
    // Both neighbours are checked, so a lone low surrogate does not move the offset. In a text of
    // one pair, offset 1 becomes 0, while 2 is the end and stays.
    if (offset > 0 && offset < length && text.at(offset).isLowSurrogate() &&
        text.at(offset - 1).isHighSurrogate())
        --offset;
    return offset;
}

} // namespace

TextEditingController::TextEditingController(QString text)
{
    m_value.text = std::move(text);
}

TextEditingValue TextEditingController::normalized(TextEditingValue value)
{
    value.selectionBase = clampedOffset(value.text, value.selectionBase);
    value.selectionExtent = clampedOffset(value.text, value.selectionExtent);
    // A selection has both ends or none.
    if (value.selectionBase < 0 || value.selectionExtent < 0)
        value.selectionBase = value.selectionExtent = -1;
    value.composingStart = clampedOffset(value.text, value.composingStart);
    value.composingEnd = clampedOffset(value.text, value.composingEnd);
    // A reversed range is dropped here, while a selection may run backwards.
    if (value.composingStart < 0 || value.composingEnd < 0 ||
        value.composingStart > value.composingEnd)
        value.composingStart = value.composingEnd = -1;
    return value;
}

void TextEditingController::setValue(const TextEditingValue& value)
{
    const TextEditingValue next = normalized(value);
    // Compared after clamping, so setting the same offset past the end twice notifies once at
    // most.
    if (next == m_value)
        return;
    m_value = next;
    notifyListeners();
}

void TextEditingController::setText(const QString& text)
{
    setValue(TextEditingValue{.text = text});
}

void TextEditingController::setSelection(int base, int extent)
{
    // Starts from a copy, so the text and the composing range survive.
    TextEditingValue next = m_value;
    next.selectionBase = base;
    next.selectionExtent = extent;
    setValue(next);
}

void TextEditingController::clearComposing()
{
    TextEditingValue next = m_value;
    next.composingStart = next.composingEnd = -1;
    setValue(next);
}

} // namespace tk
