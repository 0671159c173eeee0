/*
 * Turns the CLI's raw output into a grid of characters that can be read back as rows. write()
 * walks the text once: a plain code unit goes through put() to the cursor's cell, while an ESC
 * goes through escape(), which hands CSI sequences to csi() for cursor moves and erasures. The
 * rows form a ring in which m_top names the storage row shown first, so cells are reached through
 * row(). A sequence cut off at the end of a chunk waits in m_pending for the next write.
 * stripAnsi() stands apart: it cleans a chunk with regular expressions and uses no grid.
 */
#include "agent_cli/terminal_screen.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

namespace {

constexpr char16_t esc = 27;

int clamp(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

// The first two parameters of a CSI sequence (each part between ";" read as a whole number, 0
// when it is not one, capped); the rest are read by no final this screen knows.
struct CsiParameters {
    int values[2] = {0, 0};
    int count = 0;
};

} // namespace

TerminalScreen::TerminalScreen()
{
    resize(defaultRows, defaultColumns), reset();
}

void TerminalScreen::reset()
{
    m_grid.assign(std::size_t(m_rows) * std::size_t(m_columns), QChar(u' '));
    m_top = 0;
    m_cursorRow = 0;
    m_cursorColumn = 0;
    m_pending.clear();
}

void TerminalScreen::resize(int rows, int columns)
{
    // At least one cell: physical() takes a remainder by m_rows, and the last row and column must
    // not be negative.
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    // The grid is empty only during construction, when the sizes already match the defaults but
    // the cells still have to be allocated.
    if (rows == m_rows && columns == m_columns && !m_grid.empty())
        return;
    m_rows = rows;
    m_columns = columns;
    reset();
}

QStringList TerminalScreen::lines() const
{
    QStringList result;
    result.reserve(m_rows);
    for (int index = 0; index < m_rows; ++index) {
        const QChar* cells = row(index);
        int length = m_columns;
        while (length > 0 && cells[length - 1] == u' ')
            --length;
        result.append(QString(cells, length));
    }
    return result;
}

void TerminalScreen::write(const QString& input)
{
    QString joined;
    QStringView text(input);
    if (!m_pending.isEmpty()) {
        // text is only a view, so joined has to outlive the loop.
        joined = m_pending + input;
        m_pending.clear();
        text = joined;
    }
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at < size) {
        // Printable runs are the common case.
        const QChar unit = text[at];
        if (unit.unicode() != esc) {
            put(unit);
            ++at;
            continue;
        }
        const qsizetype taken = escape(text, at);
        if (taken == 0) {
            // The unfinished sequence is kept from its ESC on and parsed again from the start with
            // the next write. Past maxPending it is dropped, so a sequence that never ends cannot
            // grow the buffer without limit.
            if (size - at <= maxPending)
                m_pending = text.mid(at).toString();
            return;
        }
        at += taken;
    }
}

qsizetype TerminalScreen::escape(QStringView text, qsizetype at)
{
    const qsizetype size = text.size();
    if (at + 1 >= size)
        return 0;
    const QChar kind = text[at + 1];
    if (kind == u'[') {
        CsiParameters parameters;
        int part = 0;
        bool partIsNumber = false;
        bool partHasText = false;
        const auto endPart = [&] {
            // A part that is not a plain number still takes its place, with the value 0: "4:3"
            // reads as 0.
            if (part < 2)
                parameters.values[part] = partIsNumber ? parameters.values[part] : 0;
            ++part;
            partIsNumber = false;
            partHasText = false;
        };
        qsizetype index = at + 2;
        bool any = false;
        for (; index < size; ++index) {
            const char16_t c = text[index].unicode();
            // The first code unit outside 32 to 63 is the final one: in ESC[12;5H that is H, with
            // the values 12 and 5.
            if (c < 32 || c > 63)
                break;
            if (c == u'?')
                continue;
            any = true;
            if (c == u';') {
                endPart();
                continue;
            }
            const bool digit = c >= u'0' && c <= u'9';
            if (part < 2) {
                int& value = parameters.values[part];
                if (digit && (!partHasText || partIsNumber))
                    value = std::min(value * 10 + (c - u'0'), maxParameter);
                partIsNumber = digit && (!partHasText || partIsNumber);
            }
            partHasText = true;
        }
        if (index >= size)
            return 0;
        // ESC[H has no parameters at all, while ESC[;H has two, both 0.
        if (any)
            endPart();
        parameters.count = part;
        csi(parameters.values, parameters.count, text[index]);
        return index - at + 1;
    }
    if (kind == u']') {
        for (qsizetype index = at + 2; index < size; ++index) {
            if (text[index].unicode() == 7)
                return index - at + 1;
            if (text[index].unicode() == esc && index + 1 < size && text[index + 1] == u'\\')
                return index - at + 2;
        }
        return 0;
    }
    if (kind == u'c') {
        reset();
        return 2;
    }
    // These sequences are three units long. Without waiting for the third, it would be printed as
    // text.
    if (kind == u'(' || kind == u')' || kind == u'*' || kind == u'+')
        return at + 2 < size ? 3 : 0;
    return 2;
}

void TerminalScreen::csi(const int* values, int count, QChar final)
{
    const auto parameter = [&](int index, int missing) {
        return index < count ? values[index] : missing;
    };
    const int first = parameter(0, 0);
    // A missing or zero count means 1: ESC[A and ESC[0A both go up one row.
    const int n = first == 0 ? 1 : first;
    const int lastRow = m_rows - 1;
    const int lastColumn = m_columns - 1;
    switch (final.unicode()) {
    case u'H':
    case u'f':
        // Positions count from 1: ESC[5;10H goes to row 4, column 9.
        m_cursorRow = clamp(parameter(0, 1) - 1, 0, lastRow);
        m_cursorColumn = clamp(parameter(1, 1) - 1, 0, lastColumn);
        break;
    case u'A':
        m_cursorRow = clamp(m_cursorRow - n, 0, lastRow);
        break;
    case u'B':
        m_cursorRow = clamp(m_cursorRow + n, 0, lastRow);
        break;
    case u'C':
        m_cursorColumn = clamp(m_cursorColumn + n, 0, lastColumn);
        break;
    case u'D':
        m_cursorColumn = clamp(m_cursorColumn - n, 0, lastColumn);
        break;
    case u'G':
        m_cursorColumn = clamp(n - 1, 0, lastColumn);
        break;
    case u'd':
        m_cursorRow = clamp(n - 1, 0, lastRow);
        break;
    case u'J':
        // Erasures take first instead of n, because 0 is a mode of its own.
        eraseInDisplay(first);
        break;
    case u'K':
        eraseInLine(first);
        break;
    default:
        // Colours, attributes, modes, scroll regions, insert and delete: nothing to read.
        break;
    }
}

void TerminalScreen::put(QChar unit)
{
    switch (unit.unicode()) {
    case 8:
        m_cursorColumn = std::max(m_cursorColumn - 1, 0);
        return;
    case 9:
        // From column 3 the next stop is (3 / 8 + 1) * 8 = 8, from column 8 it is 16.
        m_cursorColumn = std::min((m_cursorColumn / 8 + 1) * 8, m_columns - 1);
        return;
    case 10:
        newLine();
        return;
    case 13:
        m_cursorColumn = 0;
        return;
    default:
        break;
    }
    if (unit.unicode() < 32)
        return;
    // After a full row the cursor rests one past the last column. The wrap waits for the next
    // printable unit, so a full row followed by a line break moves down once, not twice.
    if (m_cursorColumn >= m_columns) {
        m_cursorColumn = 0;
        newLine();
    }
    row(m_cursorRow)[m_cursorColumn] = unit;
    ++m_cursorColumn;
}

void TerminalScreen::newLine()
{
    if (m_cursorRow < m_rows - 1) {
        ++m_cursorRow;
        return;
    }
    // The top row scrolls off: its storage becomes the new blank bottom row.
    m_top = (m_top + 1) % m_rows;
    // Needs the moved m_top: before that, this index still names the old bottom row.
    blankRow(m_rows - 1);
}

void TerminalScreen::blankRow(int index)
{
    std::fill_n(row(index), m_columns, QChar(u' '));
}

void TerminalScreen::eraseInLine(int mode)
{
    QChar* cells = row(m_cursorRow);
    // After a full row the column equals m_columns: mode 0 then erases nothing and mode 1 the
    // whole row.
    const int column = std::min(m_cursorColumn, m_columns);
    switch (mode) {
    case 0:
        std::fill(cells + column, cells + m_columns, QChar(u' '));
        break;
    case 1:
        std::fill(cells, cells + std::min(column + 1, m_columns), QChar(u' '));
        break;
    case 2:
        blankRow(m_cursorRow);
        break;
    default:
        break;
    }
}

void TerminalScreen::eraseInDisplay(int mode)
{
    switch (mode) {
    case 0:
        eraseInLine(0);
        for (int index = m_cursorRow + 1; index < m_rows; ++index)
            blankRow(index);
        break;
    case 1:
        for (int index = 0; index < m_cursorRow; ++index)
            blankRow(index);
        eraseInLine(1);
        break;
    case 2:
    case 3:
        for (int index = 0; index < m_rows; ++index)
            blankRow(index);
        break;
    default:
        break;
    }
}

QString stripAnsi(const QString& input)
{
    static const QRegularExpression cursorForward(QStringLiteral("\\x1b\\[(\\d*)C"));
    static const QRegularExpression sequences(QStringLiteral(
        "\\x1b\\[[0-?]*[ -/]*[@-~]|\\x1b\\][^\\x07\\x1b]*(?:\\x07|\\x1b\\\\)|\\x1b[()][AB012]|"
        "\\x1b=|\\x1b>|\\r"));
    if (!input.contains(QChar(esc)) && !input.contains(u'\r'))
        return input;
    QString spaced;
    spaced.reserve(input.size());
    qsizetype last = 0;
    // Cursor-forward goes first, since the second pattern would delete it too and join the words
    // around it: "a", ESC[3C, "b" has to become "a", three spaces, "b".
    QRegularExpressionMatchIterator forward = cursorForward.globalMatch(input);
    while (forward.hasNext()) {
        const QRegularExpressionMatch match = forward.next();
        spaced += input.mid(last, match.capturedStart() - last);
        const QStringView digits = match.capturedView(1);
        int count = 1;
        if (!digits.isEmpty()) {
            count = 0;
            for (QChar c : digits)
                count = std::min(count * 10 + (c.unicode() - u'0'), TerminalScreen::maxParameter);
        }
        spaced += QString(count, QChar(u' '));
        last = match.capturedEnd();
    }
    spaced += input.mid(last);
    spaced.remove(sequences);
    return spaced;
}

} // namespace quorl
