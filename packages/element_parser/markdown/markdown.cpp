/*
 * Turns Markdown text into a flat list of blocks in two layers: BlockParser picks a block kind
 * line by line, and SpanScanner cuts the text of a block into styled spans. parseMarkdown unifies
 * the line ends, splits the text and runs BlockParser, whose m_index is shared by the main loop
 * and the takers that swallow several lines. Text that may still grow waits in m_pending or
 * m_continuation, so flush() has to run before another block is appended, or the document order
 * breaks. markdownPlainLine runs the same parse and keeps just the span texts.
 */
#include "element_parser/markdown/markdown.h"

#include "base/number_text.h"

#include <functional>

namespace quorl {

// ---- Characters, as script-language regular expressions see them ----

namespace {

// `\s`: white space and line terminators, Unicode's spaces included.
bool isSpace(QChar c)
{
    // Not the same set as QChar::isSpace: U+FEFF counts here and U+0085 does not, so swapping one
    // for the other would change which lines are blank.
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0xA0 || u == 0x1680 ||
           (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F ||
           u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

// `\w`: ASCII letters, digits and the underscore only.
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// What `.` does not match.
bool isLineTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029;
}

// Lines are split at "\n" alone, so a lone "\r", U+2028 or U+2029 can still sit inside one.
// Matchers whose pattern ends in `(.*)$` must then refuse the line: "# a\rb" becomes a paragraph,
// not a heading.
bool hasLineTerminator(QStringView text)
{
    for (QChar c : text) {
        if (isLineTerminator(c))
            return true;
    }
    return false;
}

// Gives the first index from i on that holds no space, or line.size() when the rest is blank. i
// may equal the size, so callers can pass the position just after a marker that ends the line.
qsizetype skipSpaces(QStringView line, qsizetype i)
{
    while (i < line.size() && isSpace(line[i]))
        ++i;
    return i;
}

bool isBlank(QStringView line)
{
    return skipSpaces(line, 0) == line.size();
}

// The result is a view into the caller's text, so that text has to outlive it. For text made of
// spaces alone the first loop meets `end` and the second does nothing, which leaves an empty view.
QStringView trimmed(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text[start]))
        ++start;
    while (end > start && isSpace(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

// `[\p{L}\p{N}]` on the code point that ends just before `i` / starts at `i`.
bool isLetterOrNumberBefore(QStringView text, qsizetype i)
{
    if (i <= 0)
        return false;
    char32_t cp = text[i - 1].unicode();
    // Letters outside the basic plane take two code units; without joining them, half a pair would
    // be tested and would not count as a letter.
    if (QChar::isLowSurrogate(cp) && i >= 2 && text[i - 2].isHighSurrogate())
        cp = QChar::surrogateToUcs4(text[i - 2], text[i - 1]);
    return QChar::isLetterOrNumber(cp);
}

bool isLetterOrNumberAt(QStringView text, qsizetype i)
{
    if (i >= text.size())
        return false;
    char32_t cp = text[i].unicode();
    if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
    return QChar::isLetterOrNumber(cp);
}

// ---- Line patterns ----
// Each matcher reads the line once, left to right, and accepts exactly what the corresponding
// regular expression accepts; none can backtrack, so a long line costs linear time.

struct Fence {
    // Set only when a word touches the backticks: "```js" has the language js, while "``` js" has
    // none and carries js as a flag.
    std::optional<QString> language;
    QStringList flags;
};

// ^\s*```(\w*)((?:[ \t]+\w+)*)\s*$
std::optional<Fence> matchFence(QStringView line)
{
    qsizetype i = skipSpaces(line, 0);
    if (!line.sliced(i).startsWith(u"```"))
        return std::nullopt;
    i += 3;
    const qsizetype langStart = i;
    while (i < line.size() && isWordChar(line[i]))
        ++i;
    Fence fence;
    if (i > langStart)
        fence.language = line.sliced(langStart, i - langStart).toString();
    // Each round takes blanks plus one word and moves i only when both are there. Trailing blanks
    // are thus left for the final skipSpaces, and for "```json live" the loop yields the single
    // flag "live".
    while (true) {
        qsizetype j = i;
        while (j < line.size() && (line[j] == u' ' || line[j] == u'\t'))
            ++j;
        const qsizetype wordStart = j;
        while (j < line.size() && isWordChar(line[j]))
            ++j;
        if (wordStart == i || j == wordStart)
            break;
        const QString word = line.sliced(wordStart, j - wordStart).toString();
        if (!fence.flags.contains(word))
            fence.flags.append(word);
        i = j;
    }
    // Whatever is neither a word nor a space makes the whole line ordinary text: in "```my-lang"
    // the scan stops at "-".
    if (skipSpaces(line, i) != line.size())
        return std::nullopt;
    return fence;
}

// ^\s*```\s*$
bool matchFenceEnd(QStringView line)
{
    const qsizetype i = skipSpaces(line, 0);
    // i + 3 stays within the line because startsWith has already succeeded. A fence with a
    // language does not close a block, so "```js" inside one is code.
    return line.sliced(i).startsWith(u"```") && skipSpaces(line, i + 3) == line.size();
}

// ^\s*([-*_])(\s*\1){2,}\s*$
bool matchRule(QStringView line)
{
    qsizetype i = skipSpaces(line, 0);
    if (i >= line.size() || !(line[i] == u'-' || line[i] == u'*' || line[i] == u'_'))
        return false;
    const QChar mark = line[i++];
    // Counts the marks after the first one, so three marks in all are needed: "- - -" reaches 2
    // and passes, "--" reaches 1 and fails.
    int repeats = 0;
    while (true) {
        i = skipSpaces(line, i);
        if (i < line.size() && line[i] == mark) {
            ++repeats;
            ++i;
            continue;
        }
        return i == line.size() && repeats >= 2;
    }
}

// One divider cell `:?-{1,}:?\s*` from i; the position after it, or -1.
qsizetype matchDividerCell(QStringView line, qsizetype i)
{
    if (i < line.size() && line[i] == u':')
        ++i;
    const qsizetype dashes = i;
    while (i < line.size() && line[i] == u'-')
        ++i;
    // At least one dash is required: ":-:" passes, "::" does not. Spaces before the cell are the
    // caller's business, those after it are skipped here.
    if (i == dashes)
        return -1;
    if (i < line.size() && line[i] == u':')
        ++i;
    return skipSpaces(line, i);
}

// ^\s*\|?\s*:?-{1,}:?\s*(\|\s*:?-{1,}:?\s*)*\|?\s*$
bool matchTableDivider(QStringView line)
{
    // Both outer pipes are optional, so a bare "---" passes as a divider of one cell. It is
    // takeLine that asks for a pipe, in the line above the divider.
    qsizetype i = skipSpaces(line, 0);
    if (i < line.size() && line[i] == u'|')
        i = skipSpaces(line, i + 1);
    i = matchDividerCell(line, i);
    if (i < 0)
        return false;
    while (i < line.size() && line[i] == u'|') {
        const qsizetype next = matchDividerCell(line, skipSpaces(line, i + 1));
        if (next < 0)
            break; // this "|" can only be the optional trailing one
        i = next;
    }
    if (i < line.size() && line[i] == u'|')
        ++i;
    return skipSpaces(line, i) == line.size();
}

struct Heading {
    int level;
    QStringView text;
};

// ^(#{1,6})\s+(.*)$
std::optional<Heading> matchHeading(QStringView line)
{
    qsizetype hashes = 0;
    while (hashes < line.size() && line[hashes] == u'#')
        ++hashes;
    // A space must follow the hashes, so "#" alone is text, while "## " is a level 2 heading with
    // no spans.
    if (hashes < 1 || hashes > 6 || hashes >= line.size() || !isSpace(line[hashes]))
        return std::nullopt;
    const QStringView rest = line.sliced(skipSpaces(line, hashes));
    if (hasLineTerminator(rest))
        return std::nullopt;
    return Heading{int(hashes), rest};
}

// ^>\s?(.*)$ ; the text after the marker.
std::optional<QStringView> matchQuote(QStringView line)
{
    // The marker has to be the first character; an indented ">" does not start a quote.
    if (line.isEmpty() || line[0] != u'>')
        return std::nullopt;
    QStringView rest = line.sliced(1);
    if (!rest.isEmpty() && isSpace(rest[0]))
        rest = rest.sliced(1);
    if (hasLineTerminator(rest))
        return std::nullopt;
    return rest;
}

// The views point into the matched line and are valid only as long as it is. indent counts
// characters, so a tab weighs as much as a space.
struct ListLine {
    qsizetype indent;
    QStringView digits; // empty for a bullet
    QStringView text;
};

// ^(\s*)[-*+]\s+(.*)$
std::optional<ListLine> matchBullet(QStringView line)
{
    const qsizetype indent = skipSpaces(line, 0);
    if (indent >= line.size() ||
        !(line[indent] == u'-' || line[indent] == u'*' || line[indent] == u'+'))
        return std::nullopt;
    const qsizetype afterMark = indent + 1;
    // Without this space "-5" or "*word*" would turn into a list item.
    if (afterMark >= line.size() || !isSpace(line[afterMark]))
        return std::nullopt;
    const QStringView rest = line.sliced(skipSpaces(line, afterMark));
    if (hasLineTerminator(rest))
        return std::nullopt;
    return ListLine{indent, {}, rest};
}

// ^(\s*)(\d+)[.)]\s+(.*)$
std::optional<ListLine> matchNumbered(QStringView line)
{
    const qsizetype indent = skipSpaces(line, 0);
    qsizetype i = indent;
    while (i < line.size() && isDigit(line[i]))
        ++i;
    // i == indent means that no digit was read. For "3) x" digits is "3" and text is "x".
    if (i == indent || i >= line.size() || !(line[i] == u'.' || line[i] == u')'))
        return std::nullopt;
    const QStringView digits = line.sliced(indent, i - indent);
    ++i;
    if (i >= line.size() || !isSpace(line[i]))
        return std::nullopt;
    const QStringView rest = line.sliced(skipSpaces(line, i));
    if (hasLineTerminator(rest))
        return std::nullopt;
    return ListLine{indent, digits, rest};
}

struct Task {
    bool checked;
    QStringView text;
};

// ^\[([ xX])\]\s+(.*)$
std::optional<Task> matchTask(QStringView text)
{
    // Four characters are the shortest match, and checking that first is what lets text[3] be read
    // below. "[x]" with nothing after it stays plain text.
    if (text.size() < 4 || text[0] != u'[' || text[2] != u']')
        return std::nullopt;
    const QChar mark = text[1];
    if (!(mark == u' ' || mark == u'x' || mark == u'X') || !isSpace(text[3]))
        return std::nullopt;
    const QStringView rest = text.sliced(skipSpaces(text, 3));
    if (hasLineTerminator(rest))
        return std::nullopt;
    return Task{mark != u' ', rest};
}

// ---- Tables ----

QStringList tableCells(QStringView line)
{
    QStringList cells;
    QString current;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // Only a backslash right before a pipe is dropped, so "a \\| b" is one cell reading "a |
        // b"; other backslashes are kept.
        if (c == u'\\' && i + 1 < line.size() && line[i + 1] == u'|') {
            current += u'|';
            ++i;
        } else if (c == u'|') {
            cells.append(trimmed(current).toString());
            current.clear();
        } else {
            current += c;
        }
    }
    cells.append(trimmed(current).toString());
    // "| a | b |" splits into "", "a", "b", "", and the outer pipes account for the two empty
    // ends. One empty cell goes at each end, and the size checks guarantee that at least one cell
    // remains, even for a lone "|".
    if (cells.size() >= 2 && cells.first().isEmpty())
        cells.removeFirst();
    if (cells.size() >= 2 && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

// ":-:" gives center and "--:" gives end; ":--" and "---" both come out as start.
MdAlign alignOf(QStringView cell)
{
    const QStringView c = trimmed(cell);
    const bool starts = c.startsWith(u':');
    const bool ends = c.endsWith(u':');
    if (starts && ends)
        return MdAlign::center;
    if (ends)
        return MdAlign::end;
    return MdAlign::start;
}

// ---- Blocks ----

class BlockParser {
public:
    explicit BlockParser(const QStringList& lines)
        : m_lines(lines)
    {}

    QList<MdBlock> run()
    {
        // m_index is a member so that takeCodeBlock and takeTable can advance it. They must leave
        // it on the last line they used, since this loop adds one afterwards.
        for (m_index = 0; m_index < m_lines.size(); ++m_index)
            takeLine(m_lines[m_index]);
        // The last paragraph may have no blank line after it and would otherwise be lost.
        flush();
        // The result is moved out, so a parser is good for one run.
        return std::move(m_blocks);
    }

private:
    // The last list item or quote, which a following text line may extend.
    struct Continuation {
        QString text;
        // Builds the block again from its whole raw text. Appending the spans of a new line would
        // not do, as a mark can open on one line and close on the next: "- **a" followed by "b**"
        // is one bold "a b".
        std::function<MdBlock(const QString&)> rebuild;
    };

    void takeLine(QStringView line)
    {
        if (const std::optional<Fence> fence = matchFence(line))
            return takeCodeBlock(*fence);
        if (isBlank(line))
            return flush();
        // Has to come before the bullet test, which would take "- - -" for a list item.
        if (matchRule(line)) {
            flush();
            m_blocks.append(MdRule{});
            return;
        }
        // Tested before headings, quotes and lists, so "- a | b" above a "---" line is a table
        // header. The bounds check comes first because the last line has no successor.
        if (line.contains(u'|') && m_index + 1 < m_lines.size() &&
            matchTableDivider(m_lines[m_index + 1]))
            return takeTable(line);
        if (const std::optional<Heading> heading = matchHeading(line)) {
            flush();
            m_blocks.append(MdHeading{heading->level, parseMarkdownSpans(heading->text)});
            return;
        }
        if (const std::optional<QStringView> quote = matchQuote(line))
            return takeQuote(*quote);
        if (const std::optional<ListLine> bullet = matchBullet(line))
            return takeBullet(*bullet);
        if (const std::optional<ListLine> numbered = matchNumbered(line))
            return takeNumbered(*numbered);
        takeText(line);
    }

    void takeCodeBlock(const Fence& fence)
    {
        // Closes what came before, so that an open paragraph lands ahead of the code. No
        // continuation is opened here, hence text after the closing fence starts a new paragraph.
        flush();
        QStringList code;
        ++m_index;
        // Lines are copied unread until a closing fence, so blank lines and "#" inside the code
        // have no meaning. An unclosed fence takes everything up to the end of the text.
        while (m_index < m_lines.size() && !matchFenceEnd(m_lines[m_index]))
            code.append(m_lines[m_index++]);
        // m_index rests on the closing fence (consumed by the loop's step) or past the end.
        m_blocks.append(MdCodeBlock{code.join(u'\n'), fence.language, fence.flags});
    }

    void takeTable(QStringView headerLine)
    {
        const QStringList headerTexts = tableCells(headerLine);
        QList<MdAlign> aligns;
        for (const QString& cell : tableCells(m_lines[m_index + 1]))
            aligns.append(alignOf(cell));
        m_index += 2;
        QList<QList<MdSpans>> rows;
        // The pipe alone decides: a line holding one is a row, even if it looks like a heading,
        // and the first line without one ends the table.
        while (m_index < m_lines.size() && m_lines[m_index].contains(u'|')) {
            const QStringList cells = tableCells(m_lines[m_index]);
            QList<MdSpans> row;
            // Runs over the header's cells, not the row's: extra cells are dropped and missing
            // ones become empty span lists, which keeps every row as wide as the header.
            for (qsizetype k = 0; k < headerTexts.size(); ++k)
                row.append(
                    parseMarkdownSpans(k < cells.size() ? QStringView(cells[k]) : QStringView()));
            rows.append(row);
            ++m_index;
        }
        --m_index; // the loop's step moves on to the line that ended the table
        flush();
        MdTable table;
        for (const QString& text : headerTexts)
            table.header.append(parseMarkdownSpans(text));
        table.rows = std::move(rows);
        // The divider may have more or fewer cells than the header. Surplus aligns are cut here
        // and gaps filled below: "a | b" over "---" has one align and gets a second start.
        aligns.resize(std::min(aligns.size(), headerTexts.size()));
        while (aligns.size() < headerTexts.size())
            aligns.append(MdAlign::start);
        table.aligns = std::move(aligns);
        m_blocks.append(std::move(table));
    }

    void takeQuote(QStringView text)
    {
        // A ">" with nothing after it ends the quote, so a further "> b" opens a second one.
        if (isBlank(text))
            return flush();
        // The kind has to be checked as well, because a list item also leaves a continuation open:
        // "> b" after "- a" must become a new quote, not part of the item.
        const bool continues = !m_blocks.isEmpty() &&
                               std::holds_alternative<MdQuote>(m_blocks.last()) && m_continuation &&
                               m_pending.isEmpty();
        if (continues) {
            // The trimmed view points into a temporary string, so toString() must copy it within
            // the same statement.
            m_continuation->text =
                trimmed(QString(m_continuation->text + u' ' + trimmed(text))).toString();
            m_blocks.last() = m_continuation->rebuild(m_continuation->text);
            return;
        }
        flush();
        openContinuation(text.toString(), [](const QString& t) -> MdBlock {
            return MdQuote{parseMarkdownSpans(t)};
        });
    }

    void takeBullet(const ListLine& line)
    {
        flush();
        // Two characters of indent make one level, rounded down: 0 or 1 gives depth 0, 2 or 3
        // gives 1, 4 gives 2. Earlier items play no part.
        const int depth = int(line.indent / 2);
        std::optional<bool> checked;
        QStringView text = line.text;
        if (const std::optional<Task> task = matchTask(text)) {
            checked = task->checked;
            text = task->text;
        }
        // The captures are copies because the function is kept and called again after this method
        // has returned. The task box is read once, from the opening line.
        openContinuation(text.toString(), [checked, depth](const QString& t) -> MdBlock {
            return MdListItem{parseMarkdownSpans(t), std::nullopt, checked, depth};
        });
    }

    void takeNumbered(const ListLine& line)
    {
        flush();
        const int depth = int(line.indent / 2);
        // Digits too large for 64 bits yield no value, and the item is then numbered 1.
        const std::int64_t ordinal = parseInteger(line.digits).value_or(1);
        openContinuation(line.text.toString(), [ordinal, depth](const QString& t) -> MdBlock {
            return MdListItem{parseMarkdownSpans(t), ordinal, std::nullopt, depth};
        });
    }

    void takeText(QStringView line)
    {
        // With an item or quote open, plain text joins it even without a marker or indent;
        // otherwise the line waits for flush() to make a paragraph of it.
        if (!m_continuation || !m_pending.isEmpty()) {
            m_pending.append(trimmed(line).toString());
            return;
        }
        m_continuation->text = m_continuation->text + u' ' + trimmed(line);
        m_blocks.last() = m_continuation->rebuild(m_continuation->text);
    }

    // Call flush() first. The block enters m_blocks at once, and its raw text is kept so that
    // later lines can replace that last entry.
    void openContinuation(QString text, std::function<MdBlock(const QString&)> rebuild)
    {
        m_blocks.append(rebuild(text));
        m_continuation = Continuation{std::move(text), std::move(rebuild)};
    }

    // Ends whatever is open. Waiting text lines become one paragraph; an item or quote is already
    // in m_blocks and merely stops growing. With nothing open this has no effect.
    void flush()
    {
        if (!m_pending.isEmpty()) {
            const QString joined = m_pending.join(u' ');
            m_blocks.append(MdParagraph{parseMarkdownSpans(trimmed(joined))});
            m_pending.clear();
        }
        m_continuation.reset();
    }

    // A reference, not a copy: the list must outlive the parser.
    const QStringList& m_lines;
    qsizetype m_index = 0;
    QList<MdBlock> m_blocks;
    QStringList m_pending;
    // While this is set, m_pending is empty and m_blocks.last() is the block it rebuilds. takeText
    // and takeQuote overwrite that entry, so no block may be appended without flush() before it.
    std::optional<Continuation> m_continuation;
};

// ---- Spans ----

class SpanScanner {
public:
    explicit SpanScanner(QStringView text)
        : m_text(text)
    {}

    MdSpans run()
    {
        qsizetype i = 0;
        // step() returns an index beyond i in each branch, which is what ends this loop.
        while (i < m_text.size())
            i = step(i);
        // Marks left open are not undone: "**open" comes out as a bold "open".
        emitBuffer();
        return std::move(m_spans);
    }

private:
    // Only these characters can start a span of their own.
    static bool mayOpenSpan(QChar c)
    {
        return c == u'`' || c == u'[' || c == u'*' || c == u'_';
    }

    qsizetype step(qsizetype i)
    {
        const QChar c = m_text[i];
        if (!mayOpenSpan(c)) {
            // Plain text up to the next character that may open a span joins the pending run
            // at once.
            qsizetype end = i + 1;
            while (end < m_text.size() && !mayOpenSpan(m_text[end]))
                ++end;
            if (m_plainFrom < 0)
                m_plainFrom = i;
            m_plainTo = end;
            return end;
        }
        if (c == u'`') {
            // A backtick without a partner falls through to plain text. Inside a pair nothing is
            // interpreted, so "`a*b`" keeps its star.
            const qsizetype close = nextIndexOf(u'`', i + 1, m_nextBacktick);
            if (close >= 0) {
                emitBuffer();
                m_spans.append(MdSpan{m_text.sliced(i + 1, close - i - 1).toString(), false, false,
                                      true, std::nullopt});
                return close + 1;
            }
        }
        if (c == u'[') {
            if (const qsizetype end = matchLink(i); end >= 0)
                return end;
        }
        // Has to precede the single star, which would otherwise toggle italic twice.
        if (c == u'*' && i + 1 < m_text.size() && m_text[i + 1] == u'*') {
            // Emit before toggling, because emitBuffer() stamps the run with the flags as they
            // stand: in "2*3*4" the "2" must go out before italic is switched on.
            emitBuffer();
            m_bold = !m_bold;
            return i + 2;
        }
        if (c == u'*' || (c == u'_' && isItalicUnderscore(i))) {
            emitBuffer();
            m_italic = !m_italic;
            return i + 1;
        }
        // Plain text: the pending run, which always ends here, grows by one character.
        if (m_plainFrom < 0)
            m_plainFrom = i;
        m_plainTo = i + 1;
        return i + 1;
    }

    bool isItalicUnderscore(qsizetype i) const
    {
        // Of two underscores in a row the first is always text. In "__x" the second then opens
        // italic, giving "_" and an italic "x".
        if (i + 1 < m_text.size() && m_text[i + 1] == u'_')
            return false;
        // An underscore between letters or digits belongs to the word, as in snake_case.
        const bool intraword =
            isLetterOrNumberBefore(m_text, i) && isLetterOrNumberAt(m_text, i + 1);
        return !intraword;
    }

    // ^\[([^\]]*)\]\(([^)\s]*)\) at i; the position after the match, or -1.
    qsizetype matchLink(qsizetype i)
    {
        const qsizetype close = nextIndexOf(u']', i + 1, m_nextCloseBracket);
        if (close < 0 || close + 1 >= m_text.size() || m_text[close + 1] != u'(')
            return -1;
        // The target runs up to the first ")" and may hold no space, so "[a](b c)" is no link. In
        // "[site](/x)" close is 5, j goes from 7 to 9, the target is "/x" and scanning resumes at
        // 10.
        qsizetype j = close + 2;
        while (j < m_text.size() && m_text[j] != u')' && !isSpace(m_text[j]))
            ++j;
        if (j >= m_text.size() || m_text[j] != u')')
            return -1;
        // Done only once the whole pattern has matched; a failed attempt must leave the pending
        // run untouched. The label is stored raw, so marks inside it stay visible.
        emitBuffer();
        m_spans.append(MdSpan{m_text.sliced(i + 1, close - i - 1).toString(), m_bold, m_italic,
                              false, m_text.sliced(close + 2, j - close - 2).toString()});
        return j + 1;
    }

    // The next index of `c` at or after `from`, remembering the answer so that repeated searches
    // over the same stretch cost nothing: `cache` holds the last found index, or the text's size
    // when there was none.
    qsizetype nextIndexOf(QChar c, qsizetype from, qsizetype& cache) const
    {
        // Correct only because the scan moves forward and each character has a cache of its own. A
        // hit at or past `from` is still the nearest, and the text's size is never below `from`,
        // so a failed search is not repeated.
        if (cache < from) {
            cache = m_text.indexOf(c, from);
            if (cache < 0)
                cache = m_text.size();
        }
        return cache < m_text.size() ? cache : -1;
    }

    // Call this before changing a flag or appending another span. With no run pending it adds
    // nothing, so adjacent marks leave no empty spans.
    void emitBuffer()
    {
        if (m_plainFrom < 0)
            return;
        m_spans.append(MdSpan{m_text.sliced(m_plainFrom, m_plainTo - m_plainFrom).toString(),
                              m_bold, m_italic, false, std::nullopt});
        m_plainFrom = -1;
    }

    // A view only: the text must live until run() returns, by which time the spans hold their own
    // copies.
    QStringView m_text;
    MdSpans m_spans;
    // The plain text since the last span: every step that is not plain text emits it first, so
    // it is one stretch of the text, [m_plainFrom, m_plainTo); none while m_plainFrom is -1.
    qsizetype m_plainFrom = -1;
    qsizetype m_plainTo = -1;
    bool m_bold = false;
    bool m_italic = false;
    qsizetype m_nextBacktick = -1;
    qsizetype m_nextCloseBracket = -1;
};

} // namespace

QString MdSpan::toString() const
{
    QString out = QStringLiteral("MdSpan(\"") + text + u'"';
    if (bold)
        out += QStringLiteral(" b");
    if (italic)
        out += QStringLiteral(" i");
    if (code)
        out += QStringLiteral(" c");
    // Tests for presence, not content: "[empty]()" has an empty target and still prints the arrow.
    if (href)
        out += QStringLiteral(" →") + *href;
    out += u')';
    return out;
}

QString toString(MdAlign align)
{
    switch (align) {
    case MdAlign::start:
        return QStringLiteral("MdAlign.start");
    case MdAlign::center:
        return QStringLiteral("MdAlign.center");
    case MdAlign::end:
        return QStringLiteral("MdAlign.end");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QList<MdBlock> parseMarkdown(const QString& text)
{
    QString normalized = text;
    // A "\r" on its own is not a line break and stays in its line.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // split() keeps empty parts, and these are the blank lines that separate paragraphs. Empty
    // text gives one blank line and so no blocks.
    const QStringList lines = normalized.split(u'\n');
    return BlockParser(lines).run();
}

MdSpans parseMarkdownSpans(QStringView text)
{
    // Each call starts with bold and italic off, so a mark left open in one block or table cell
    // does not reach the next.
    return SpanScanner(text).run();
}

namespace {

// Spans are glued without a gap, since a style can change within a word. The space at the end
// keeps neighbouring blocks and cells apart.
void appendSpans(QString& out, const MdSpans& spans)
{
    for (const MdSpan& span : spans)
        out += span.text;
    out += u' ';
}

} // namespace

QString markdownPlainLine(const QString& text)
{
    QString out;
    for (const MdBlock& block : parseMarkdown(text)) {
        std::visit(
            [&out](const auto& b) {
                using Block = std::decay_t<decltype(b)>;
                if constexpr (std::is_same_v<Block, MdTable>) {
                    for (const MdSpans& cell : b.header)
                        appendSpans(out, cell);
                    for (const QList<MdSpans>& row : b.rows)
                        for (const MdSpans& cell : row)
                            appendSpans(out, cell);
                } else if constexpr (requires { b.spans; }) {
                    // Chosen by the presence of a `spans` member. Code blocks and rules have none
                    // and add nothing; a table has none either and needs its own branch above.
                    appendSpans(out, b.spans);
                }
            },
            block);
    }
    // Removes the trailing space and folds runs of white space into one, those inside the text
    // included.
    return out.simplified();
}

} // namespace quorl
