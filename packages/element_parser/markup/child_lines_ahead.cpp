#include "element_parser/markup/child_lines_ahead.h"

#include "element_parser/markup/tokenizer.h"

#include <bit>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorl {

namespace {

bool isNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isNamePart(char16_t c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

// The offset of the first line feed, carriage return or "^" from `offset` on, or `size`. Eight
// units a step where the processor has SSE2: most lines are read past whole.
qsizetype findBreakOrCaret(const char16_t* units, qsizetype offset, qsizetype size)
{
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi16(short(u'\n'));
    const __m128i carriageReturn = _mm_set1_epi16(short(u'\r'));
    const __m128i caret = _mm_set1_epi16(short(u'^'));
    for (; offset + 8 <= size; offset += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + offset));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(block, lineFeed), _mm_cmpeq_epi16(block, carriageReturn)),
            _mm_cmpeq_epi16(block, caret));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(hits)); mask != 0)
            return offset + std::countr_zero(mask) / 2;
    }
#endif
    for (; offset < size; ++offset) {
        const char16_t c = units[offset];
        if (c == u'\n' || c == u'\r' || c == u'^')
            return offset;
    }
    return size;
}

// Whether the content at `contentStart` opens with a plain name followed by a space or the line's
// end.
bool startsWithPlainName(QStringView text, qsizetype contentStart)
{
    const qsizetype size = text.size();
    if (contentStart >= size || !isNameStart(text[contentStart].unicode()))
        return false;
    qsizetype end = contentStart + 1;
    while (end < size && isNamePart(text[end].unicode()))
        ++end;
    if (end == size)
        return true;
    const char16_t next = text[end].unicode();
    return next == u' ' || next == u'\n' || next == u'\r';
}

} // namespace

ChildLinesAhead::ChildLinesAhead(QStringView text, std::int64_t baseDepth)
    : m_text(text)
    , m_baseDepth(baseDepth)
{}

bool ChildLinesAhead::readLine()
{
    const char16_t* units = m_text.utf16();
    const qsizetype size = m_text.size();
    if (m_nextLine > size)
        return false;
    const qsizetype start = m_nextLine;
    qsizetype content = start;
    while (content < size && units[content] == u' ')
        ++content;
    Line line{content, m_baseDepth + (content - start) / 2, Shape::Other};
    qsizetype end = findBreakOrCaret(units, content, size);
    if (end == content)
        line.shape = Shape::Blank;
    else if (!startsContent(units[content]))
        line.shape = Shape::Unread;
    else if (startsWithPlainName(m_text, content))
        line.shape = Shape::PlainName;
    // The content iterator also ends a line at a carriage return alone or at "^" (outside a
    // quoted value; taken anywhere here): such a line is not read on.
    while (end < size && units[end] != u'\n') {
        if (!(units[end] == u'\r' && end + 1 < size && units[end + 1] == u'\n'))
            line.shape = Shape::Unread;
        end = findBreakOrCaret(units, end + 1, size);
    }
    m_lines[m_read++ % kKeptLines] = line;
    m_nextLine = end + 1;
    return true;
}

const ChildLinesAhead::Line* ChildLinesAhead::readLinesTo(std::size_t index)
{
    while (m_read <= index) {
        if (!readLine())
            return nullptr;
    }
    return &m_lines[index % kKeptLines];
}

std::size_t ChildLinesAhead::plainChildLines(qsizetype contentStart, std::int64_t lineDepth)
{
    // The lines before the one asked about are forgotten as they are passed.
    const Line* line = lineAt(m_first);
    while (line && line->contentStart < contentStart)
        line = lineAt(++m_first);
    const std::size_t at = m_first;
    if (!line || line->contentStart != contentStart || line->shape != Shape::PlainName)
        return 0;

    std::size_t children = 0;
    // The shallowest line since the element's own: a line no deeper than it (and deeper than the
    // element) is the element's direct child; a deeper one belongs to a child.
    std::int64_t shallowest = std::numeric_limits<std::int64_t>::max();
    for (std::size_t next = at + 1; next <= at + kMaxLinesAhead; ++next) {
        const Line* below = lineAt(next);
        if (below && below->shape == Shape::Blank)
            continue;
        if (!below || below->shape == Shape::Unread || below->depth <= lineDepth)
            break;
        if (below->depth > shallowest)
            continue;
        if (below->shape != Shape::PlainName)
            break;
        ++children;
        shallowest = below->depth;
    }
    return children;
}

} // namespace quorl
