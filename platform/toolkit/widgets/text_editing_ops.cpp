/*
 * Implements caret movement, deletion and replacement as pure functions: each takes a
 * TextEditingValue and returns a new one, leaving storage and notification to the caller. Offsets
 * count UTF-16 units. Editing functions first read the selection through selectionOf, find a
 * target offset with step, and build the result with withSelection or replaceSelection. Deleting
 * is replacing with nothing, so both place the caret by the same rule.
 */
#include "toolkit/widgets/text_editing_ops.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace tk {

namespace {

// base is where the selection began and extent is the end that moves, so base may be the larger;
// start() and end() give them in text order.
struct Selection {
    int base;
    int extent;
    int start() const { return std::min(base, extent); }
    int end() const { return std::max(base, extent); }
    bool collapsed() const { return base == extent; }
};

// Without a selection the caret counts as standing at the end of the text, so typing appends.
Selection selectionOf(const TextEditingValue& value)
{
    if (!value.hasSelection()) {
        const int end = int(value.text.size());
        return {end, end};
    }
    return {value.selectionBase, value.selectionExtent};
}

// Stores the offsets as given, without clamping, and keeps the composing range.
TextEditingValue withSelection(const TextEditingValue& value, int base, int extent)
{
    TextEditingValue next = value;
    next.selectionBase = base;
    next.selectionExtent = extent;
    return next;
}

// Surrogates count as word characters, so a word scan never stops between the halves of a pair.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.isMark() || c.isSurrogate();
}

int previousLineStart(const QString& text, int offset)
{
    // The search starts before the offset, so a caret at a line start stays there: in "ab\ncd"
    // both 5 and 3 give 3. Offset 0 is excluded because lastIndexOf reads -1 as the last
    // character.
    const int newline = offset > 0 ? int(text.lastIndexOf(u'\n', offset - 1)) : -1;
    return newline + 1;
}

// Stops before the newline: in "ab\ncd" offset 0 gives 2, and 2 stays 2.
int nextLineEnd(const QString& text, int offset)
{
    const int newline = int(text.indexOf(u'\n', offset));
    return newline < 0 ? int(text.size()) : newline;
}

int step(const QString& text, int offset, TextMoveDirection direction, TextMoveUnit unit)
{
    const bool back = direction == TextMoveDirection::backward;
    switch (unit) {
    case TextMoveUnit::grapheme:
        return back ? previousGraphemeBoundary(text, offset) : nextGraphemeBoundary(text, offset);
    case TextMoveUnit::word:
        return back ? previousWordStart(text, offset) : nextWordEnd(text, offset);
    case TextMoveUnit::line:
        return back ? previousLineStart(text, offset) : nextLineEnd(text, offset);
    }
    return offset;
}

} // namespace

int previousGraphemeBoundary(const QString& text, int offset)
{
    if (offset <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(std::min(offset, int(text.size())));
    const qsizetype previous = finder.toPreviousBoundary();
    // The finder answers -1 when there is no boundary left, which here means the start of the
    // text.
    return previous < 0 ? 0 : int(previous);
}

int nextGraphemeBoundary(const QString& text, int offset)
{
    const int length = int(text.size());
    if (offset >= length)
        return length;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(std::max(offset, 0));
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? length : int(next);
}

int previousWordStart(const QString& text, int offset)
{
    int i = std::clamp(offset, 0, int(text.size()));
    // Gaps are skipped before the word: in "foo, bar" offset 5 goes back over the space and the
    // comma to 3, then over "foo" to 0.
    while (i > 0 && !isWordChar(text.at(i - 1)))
        --i;
    while (i > 0 && isWordChar(text.at(i - 1)))
        --i;
    return i;
}

int nextWordEnd(const QString& text, int offset)
{
    const int length = int(text.size());
    int i = std::clamp(offset, 0, length);
    // The mirror image: in "foo, bar" offset 3 skips to 5 and ends at 8.
    while (i < length && !isWordChar(text.at(i)))
        ++i;
    while (i < length && isWordChar(text.at(i)))
        ++i;
    return i;
}

std::pair<int, int> wordAround(const QString& text, int offset)
{
    const int length = int(text.size());
    if (length == 0)
        return {0, 0};
    int at = std::clamp(offset, 0, length);
    // At the end of a word, the word before.
    if (at == length || (!isWordChar(text.at(at)) && at > 0 && isWordChar(text.at(at - 1))))
        at = std::max(0, at - 1);
    // The run holds characters of one kind, so a point inside a gap selects the gap. Newlines end
    // it on both sides.
    const bool word = isWordChar(text.at(at));
    int start = at;
    int end = at;
    while (start > 0 && isWordChar(text.at(start - 1)) == word && text.at(start - 1) != u'\n')
        --start;
    while (end < length && isWordChar(text.at(end)) == word && text.at(end) != u'\n')
        ++end;
    // The run is empty when `at` is a newline with nothing to select before it; the newline itself
    // is then taken.
    if (end == start)
        end = nextGraphemeBoundary(text, start);
    return {start, end};
}

int graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0 and visits the end of each grapheme, the end of the text included, so
    // the steps equal the graphemes: "e" with a combining accent counts as one.
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString leadingGraphemes(const QString& text, int count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer graphemes than asked for, so all of it fits.
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

QString withoutLoneSurrogates(const QString& text)
{
    QString result = text;
    const int length = int(result.size());
    for (int i = 0; i < length; ++i) {
        const QChar c = result.at(i);
        if (c.isHighSurrogate() && i + 1 < length && result.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // One unit replaces one unit, so the length and all offsets into the text stay valid.
        if (c.isSurrogate())
            result[i] = QChar(QChar::ReplacementCharacter);
    }
    return result;
}

TextEditingValue moveCaret(const TextEditingValue& value, TextMoveDirection direction,
                           TextMoveUnit unit, bool extend)
{
    const Selection s = selectionOf(value);
    const bool back = direction == TextMoveDirection::backward;
    // Only the extent moves, so the selection can shrink, pass its base and grow on the other
    // side.
    if (extend)
        return withSelection(value, s.base, step(value.text, s.extent, direction, unit));
    // A selection collapses to its edge first; a word move goes on from there.
    if (!s.collapsed() && unit == TextMoveUnit::grapheme) {
        // With 2 to 5 selected, a step back puts the caret at 2 and a step forward at 5, without
        // moving further.
        const int edge = back ? s.start() : s.end();
        return withSelection(value, edge, edge);
    }
    const int from = s.collapsed() ? s.extent : (back ? s.start() : s.end());
    const int to = step(value.text, from, direction, unit);
    return withSelection(value, to, to);
}

TextEditingValue moveToLineEdge(const TextEditingValue& value, TextMoveDirection direction,
                                bool extend)
{
    const Selection s = selectionOf(value);
    // Starts from the extent even when a range is selected, so the line the moving end is on
    // decides.
    const int to = step(value.text, s.extent, direction, TextMoveUnit::line);
    return withSelection(value, extend ? s.base : to, to);
}

TextEditingValue selectAll(const TextEditingValue& value)
{
    return withSelection(value, 0, int(value.text.size()));
}

TextEditingValue deleteText(const TextEditingValue& value, TextMoveDirection direction,
                            TextMoveUnit unit)
{
    Selection s = selectionOf(value);
    // A bare caret first grows into the range one step covers: in "foo bar" a word back from 7
    // gives 4 to 7 and leaves "foo ". At the edge of the text the step goes nowhere and nothing is
    // removed.
    if (s.collapsed()) {
        const int other = step(value.text, s.extent, direction, unit);
        s = {std::min(other, s.extent), std::max(other, s.extent)};
    }
    return replaceSelection(withSelection(value, s.start(), s.end()), QString());
}

TextEditingValue replaceSelection(const TextEditingValue& value, const QString& inserted)
{
    const Selection s = selectionOf(value);
    // Built afresh and not copied, because the old composing offsets would not fit the new text.
    // Replacing 1 to 3 of "abcd" with "X" gives "aXd" and a caret at 2.
    TextEditingValue next;
    next.text = value.text.left(s.start()) + inserted + value.text.mid(s.end());
    next.selectionBase = next.selectionExtent = s.start() + int(inserted.size());
    return next;
}

QString selectedText(const TextEditingValue& value)
{
    const Selection s = selectionOf(value);
    return value.text.mid(s.start(), s.end() - s.start());
}

QString fitToLength(const TextEditingValue& value, const QString& inserted, int maxLength)
{
    const Selection s = selectionOf(value);
    // The selected text is about to go, so it does not count. With "ell" of "hello" selected and a
    // limit of 5, "ho" is kept, and 3 graphemes of the insertion fit.
    const QString kept = value.text.left(s.start()) + value.text.mid(s.end());
    const int room = maxLength - graphemeCount(kept);
    // Also covers a text that is already over the limit, where the room is negative.
    if (room <= 0)
        return {};
    return leadingGraphemes(inserted, room);
}

} // namespace tk
