/*
 * Answers questions about positions in a text without changing it: where characters and words
 * begin and end, which bracket matches another, and which indentation rails cross a line. Columns
 * and offsets count UTF-16 code units. The character functions ask an ICU iterator and fall back
 * to code points when there is none; the word functions use them to step over anything that is
 * neither word nor space. The one shared state is that iterator, one per thread, which each lookup
 * points at its own text before use.
 */
#include "code_editor/editor_document_text_utils.h"

#include "code_editor/document_lines.h"

#include <unicode/ubrk.h>

#include <algorithm>

namespace quorl {

namespace {

// Accepts U+0020 alone. A tab is thus neither space nor word character to the word jumps, which
// step over it as a single character, while isBlank() and wordRangeAt() go by QChar::isSpace().
bool isSpace(QChar c)
{
    return c == u' ';
}

// Leading space characters divided by two.
int indentLevel(const QString& line)
{
    int spaces = 0;
    while (spaces < line.size() && line[spaces] == u' ')
        ++spaces;
    return spaces / 2;
}

bool isBlank(const QString& line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

// The null QChar returned for other characters doubles as the "not a bracket" test in
// findMatchingBracket().
QChar partnerOf(QChar bracket)
{
    switch (bracket.unicode()) {
    case u'(':
        return u')';
    case u')':
        return u'(';
    case u'[':
        return u']';
    case u']':
        return u'[';
    case u'{':
        return u'}';
    case u'}':
        return u'{';
    default:
        return QChar();
    }
}

bool isOpener(QChar c)
{
    return c == u'(' || c == u'[' || c == u'{';
}

} // namespace

// ---- Characters

namespace {

// ICU's character break iterator: extended grapheme clusters of the Unicode version ICU carries.
// One per thread, pointed at each text in turn (QString is UTF-16, as ICU wants it).
class GraphemeIterator {
public:
    GraphemeIterator()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status))
            m_iterator = nullptr;
    }
    ~GraphemeIterator()
    {
        if (m_iterator)
            ubrk_close(m_iterator);
    }
    GraphemeIterator(const GraphemeIterator&) = delete;
    GraphemeIterator& operator=(const GraphemeIterator&) = delete;

    // The iterator over `text`, or null when ICU could not make one.
    UBreakIterator* over(const QString& text)
    {
        if (!m_iterator)
            return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        // ICU keeps a pointer to the text and does not copy it, so the string must stay alive and
        // unchanged until the caller has finished with the iterator.
        ubrk_setText(m_iterator, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()),
                     &status);
        return U_SUCCESS(status) ? m_iterator : nullptr;
    }

private:
    UBreakIterator* m_iterator = nullptr;
};

UBreakIterator* graphemesOf(const QString& text)
{
    thread_local GraphemeIterator iterator;
    return iterator.over(text);
}

} // namespace

int nextCharacterBoundary(const QString& text, int offset)
{
    if (offset >= text.size())
        return int(text.size());
    offset = std::max(offset, 0);
    UBreakIterator* graphemes = graphemesOf(text);
    // Without ICU a step is one code point: two units for a surrogate pair, otherwise one.
    if (!graphemes)
        return offset + (text[offset].isHighSurrogate() && offset + 1 < text.size() ? 2 : 1);
    // The answer lies strictly after offset. For an e with a combining accent followed by x,
    // offset 0 gives 2, so the accent is not split off.
    const int32_t next = ubrk_following(graphemes, offset);
    return next == UBRK_DONE ? int(text.size()) : int(next);
}

namespace {

// The last boundary at or before `offset` (0 < offset < length). ICU moves an offset inside a
// surrogate pair back before it answers, so the scan goes forward from a boundary that lies safely
// before.
int boundaryAtOrBefore(UBreakIterator* graphemes, int offset)
{
    // ubrk_preceding() answers strictly before offset, so the loop climbs back up. For "abc" and
    // offset 2 it starts at 1, steps to 2 and stops there because the next boundary is 3.
    int32_t boundary = ubrk_preceding(graphemes, offset);
    if (boundary == UBRK_DONE)
        boundary = 0;
    for (;;) {
        const int32_t next = ubrk_following(graphemes, boundary);
        if (next == UBRK_DONE || next > offset)
            return int(boundary);
        boundary = next;
    }
}

} // namespace

int previousCharacterBoundary(const QString& text, int offset)
{
    if (offset <= 1)
        return 0;
    offset = std::min(offset, int(text.size()));
    UBreakIterator* graphemes = graphemesOf(text);
    // Without ICU, code points stand in for characters.
    if (!graphemes)
        return offset - (text[offset - 1].isLowSurrogate() && offset > 1 ? 2 : 1);
    // The last boundary at or before offset - 1 is the last one strictly before offset.
    return boundaryAtOrBefore(graphemes, offset - 1);
}

// An offset inside a character goes back to its start: for an e, a combining accent and x, offset
// 1 gives 0, while 2 stays.
int clampToCharacterBoundary(const QString& text, int offset)
{
    if (offset < 1)
        return 0;
    if (offset >= text.size())
        return int(text.size());
    UBreakIterator* graphemes = graphemesOf(text);
    if (!graphemes)
        return text[offset].isLowSurrogate() ? offset - 1 : offset;
    return boundaryAtOrBefore(graphemes, offset);
}

// ASCII only, plus four signs. An accented letter does not count here, although typeCharacter()
// treats it as part of a word.
bool isWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'$' || u == u'@' || u == u'#';
}

// ---- Words

DocPosition wordBoundaryRight(const DocumentLines& lines, DocPosition position)
{
    const QString& line = lines.at(position.line);
    const int length = int(line.size());
    if (position.column >= length) {
        if (position.line + 1 < lines.size())
            return {position.line + 1, 0};
        return position;
    }
    // Passes the rest of the word and then the spaces behind it, so "foo  bar" from column 0 gives
    // 5, the start of the next word.
    int column = std::max(position.column, 0);
    while (column < length && isWordCharacter(line[column]))
        ++column;
    while (column < length && isSpace(line[column]))
        ++column;
    // Neither loop moved, so something like punctuation stands here; stepping over one whole
    // character keeps the jump from standing still.
    if (column == position.column)
        column = nextCharacterBoundary(line, column);
    return {position.line, column};
}

DocPosition wordBoundaryLeft(const DocumentLines& lines, DocPosition position)
{
    if (position.column <= 0) {
        if (position.line > 0)
            return {position.line - 1, int(lines.at(position.line - 1).size())};
        return position;
    }
    const QString& line = lines.at(position.line);
    const int start = std::min(position.column, int(line.size()));
    int column = start;
    // Spaces go first and the word second, the reverse of the jump to the right: "foo  bar" from
    // column 5 gives 0.
    while (column > 0 && isSpace(line[column - 1]))
        --column;
    while (column > 0 && isWordCharacter(line[column - 1]))
        --column;
    if (column == start)
        column = previousCharacterBoundary(line, start);
    return {position.line, column};
}

QString wordAt(const DocumentLines& lines, DocPosition position)
{
    const QString& line = lines.at(position.line);
    if (line.isEmpty())
        return {};
    int column = std::clamp(position.column, 0, int(line.size()));
    // A position just behind a word still belongs to it: column 3 of "foo bar" gives "foo".
    if (column >= line.size() || !isWordCharacter(line[column])) {
        if (column == 0 || !isWordCharacter(line[column - 1]))
            return {};
        --column;
    }
    int start = column;
    while (start > 0 && isWordCharacter(line[start - 1]))
        --start;
    int end = column;
    while (end < line.size() && isWordCharacter(line[end]))
        ++end;
    return line.mid(start, end - start);
}

std::pair<DocPosition, DocPosition> wordRangeAt(const DocumentLines& lines, DocPosition position)
{
    const QString& line = lines.at(position.line);
    const int column = std::clamp(position.column, 0, int(line.size()));
    const auto range = [&](int start, int end) {
        return std::pair{DocPosition{position.line, start}, DocPosition{position.line, end}};
    };
    if (line.isEmpty())
        return range(0, 0);
    int at = column;
    // A word ending at the position is preferred to whitespace or punctuation standing there. In
    // "a + b" column 1 gives the range 0 to 1, and column 2 gives the plus sign, 2 to 3.
    if (at >= line.size() || !isWordCharacter(line[at])) {
        if (at > 0 && isWordCharacter(line[at - 1]))
            --at;
    }
    if (at < line.size() && isWordCharacter(line[at])) {
        int start = at;
        while (start > 0 && isWordCharacter(line[start - 1]))
            --start;
        int end = at;
        while (end < line.size() && isWordCharacter(line[end]))
            ++end;
        return range(start, end);
    }
    if (at >= line.size())
        return range(column, column);
    if (line[at].isSpace()) {
        int start = at;
        while (start > 0 && line[start - 1].isSpace())
            --start;
        int end = at;
        while (end < line.size() && line[end].isSpace())
            ++end;
        return range(start, end);
    }
    return range(at, nextCharacterBoundary(line, at));
}

// ---- Brackets

std::optional<DocPosition> findMatchingBracket(const DocumentLines& lines, DocPosition position)
{
    const QString& line = lines.at(position.line);
    int column = position.column;
    // The bracket at the position is tried first, then the one to its left, so a caret on either
    // side of a bracket can find its partner.
    if (column < 0 || column >= line.size() || partnerOf(line[column]).isNull()) {
        column -= 1;
        if (column < 0 || column >= line.size() || partnerOf(line[column]).isNull())
            return std::nullopt;
    }
    const QChar bracket = line[column];
    const QChar partner = partnerOf(bracket);
    int depth = 0;
    // The scan begins on the bracket itself, which raises depth to 1: "(a(b))" from column 0 runs
    // through 1, 2, 1, 0 and stops at column 5. Other kinds of bracket are ignored, and those
    // inside strings or comments count like the rest.
    if (isOpener(bracket)) {
        for (int l = position.line; l < lines.size(); ++l) {
            const QString& text = lines.at(l);
            for (int c = l == position.line ? column : 0; c < text.size(); ++c) {
                if (text[c] == bracket)
                    ++depth;
                else if (text[c] == partner && --depth == 0)
                    return DocPosition{l, c};
            }
        }
    } else {
        for (int l = position.line; l >= 0; --l) {
            const QString& text = lines.at(l);
            for (int c = l == position.line ? column : int(text.size()) - 1; c >= 0; --c) {
                if (text[c] == bracket)
                    ++depth;
                else if (text[c] == partner && --depth == 0)
                    return DocPosition{l, c};
            }
        }
    }
    return std::nullopt;
}

// ---- Indentation guide rails

std::vector<std::vector<IndentRail>> indentGuideRails(const DocumentLines& lines)
{
    const int count = lines.size();
    std::vector<std::vector<IndentRail>> rails(static_cast<std::size_t>(count));
    std::vector<int> level(static_cast<std::size_t>(count), 0);
    std::vector<int> parent(std::size_t(count), -1);
    std::vector<int> children(std::size_t(count), 0);
    std::vector<bool> blank(std::size_t(count), false);

    // Holds the line's open ancestors with rising levels. After the popping its top is the nearest
    // earlier line with less indentation, the parent; blank lines take no part.
    std::vector<int> stack;
    for (int j = 0; j < count; ++j) {
        const QString& line = lines.at(j);
        blank[j] = isBlank(line);
        if (blank[j])
            continue;
        level[j] = indentLevel(line);
        while (!stack.empty() && level[stack.back()] >= level[j])
            stack.pop_back();
        if (!stack.empty()) {
            parent[j] = stack.back();
            ++children[stack.back()];
        }
        stack.push_back(j);
    }

    for (int j = 0; j < count; ++j) {
        if (blank[j] || parent[j] < 0)
            continue;
        for (int b = parent[parent[j]]; b >= 0; b = parent[b]) {
            if (children[b] > 1)
                rails[j].push_back({level[b] + 1, b});
        }
    }

    int above = -1;
    for (int j = 0; j < count; ++j) {
        if (!blank[j]) {
            above = j;
            continue;
        }
        if (above < 0)
            continue;
        int below = j + 1;
        while (below < count && blank[below])
            ++below;
        // Just blank lines are left, and a gap takes a rail only when the lines above and below it
        // both have it.
        if (below >= count)
            break;
        for (const IndentRail& rail : rails[above]) {
            const auto& next = rails[below];
            if (std::find(next.begin(), next.end(), rail) != next.end())
                rails[j].push_back(rail);
        }
    }
    return rails;
}

} // namespace quorl
