#pragma once

// A small model of a character terminal, enough to read the agent CLI's full-screen redraws as
// text: cursor moves, erasures, line feeds and scrolling; colours, attributes and modes are
// ignored. There is no scroll-back, no alternate screen, no scroll region, no tab stops other
// than every 8 columns and no character widths: every UTF-16 code unit takes one cell.
//
// Owned by the screen reader of one CLI session; used on its thread.

#include <QString>
#include <QStringList>

#include <vector>

namespace quorl {

class TerminalScreen {
public:
    static constexpr int defaultRows = 50;
    static constexpr int defaultColumns = 400;
    // A numeric escape parameter above this reads as this.
    static constexpr int maxParameter = 9999;
    // An unfinished escape sequence longer than this is dropped instead of carried on.
    static constexpr qsizetype maxPending = 64 * 1024;

    TerminalScreen();

    // Applies decoded output text; a split escape sequence at the end is carried to the next
    // write.
    void write(const QString& text);
    // One text per row, top to bottom, trailing spaces removed; always rows() entries.
    [[nodiscard]] QStringList lines() const;
    void reset();
    // A new blank grid when the size changes; the old content is dropped.
    void resize(int rows, int columns);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    int cursorRow() const { return m_cursorRow; }
    int cursorColumn() const { return m_cursorColumn; }

private:
    // Handles the escape sequence at text[at] (an ESC); answers how many code units it took, or
    // 0 when it is incomplete.
    qsizetype escape(QStringView text, qsizetype at);
    // The first two parameters, how many there were, and the final character.
    void csi(const int* values, int count, QChar final);
    void put(QChar unit);
    void newLine();
    void eraseInLine(int mode);
    void eraseInDisplay(int mode);
    void blankRow(int row);
    QChar* row(int index) { return m_grid.data() + qsizetype(physical(index)) * m_columns; }
    const QChar* row(int index) const
    {
        return m_grid.data() + qsizetype(physical(index)) * m_columns;
    }

    int m_rows = defaultRows;
    int m_columns = defaultColumns;
    std::vector<QChar> m_grid;
    // The first row of the grid storage: scrolling moves it instead of the cells.
    int m_top = 0;
    int m_cursorRow = 0;
    int m_cursorColumn = 0;
    QString m_pending;

    int physical(int row) const { return (m_top + row) % m_rows; }
};

// The printed text of a chunk without escape sequences; cursor-forward sequences become spaces
// and carriage returns go, line feeds stay.
[[nodiscard]] QString stripAnsi(const QString& text);

} // namespace quorl
