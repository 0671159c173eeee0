#pragma once

// Reading ahead for the direct children of a line's element, so that the parser can make an
// element that will hold several children a multi element at once, instead of a one-child
// element that is replaced by a multi element (its content moved over) at its second child.
//
// Only the common shape of lines is read: lines ended by line feeds (a carriage return just before
// one is part of the break), indented by spaces, and, where a direct child could stand, a plain
// name ("Row", "Text") followed by a space or the line's end. Blank lines are passed over. Any
// other line where a child could stand (a key, an object parameter, a macro, a comment) ends the
// reading: what it does to the lines below it depends on more than its first characters; so does
// a line that holds a carriage return alone or the packed form's "^", which the content iterator
// may take for a line break. Deeper lines (children of children) are read for their indentation
// only. The answer is a hint, which the parser checks against what it attaches.

#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorl {

class ChildLinesAhead {
public:
    // Lines read ahead for one element at most, so that reading costs a bounded amount per
    // element whatever the size of its children.
    static constexpr std::size_t kMaxLinesAhead = 64;

    // Depths count as the content iterator counts them: `baseDepth` plus half the leading spaces.
    ChildLinesAhead(QStringView text, std::int64_t baseDepth);

    // The number of plain direct child lines of an element written at `lineDepth` on the line
    // whose content starts at `contentStart`, counted until the element's block ends, a line of
    // another shape stands where a child could, or kMaxLinesAhead lines were read; 0 when that
    // line opens with anything but a plain name. Lines are asked about in their order: the
    // lines before the one asked about are forgotten.
    std::size_t plainChildLines(qsizetype contentStart, std::int64_t lineDepth);

private:
    enum class Shape : std::uint8_t {
        Blank,
        PlainName, // a plain name and a space or the line's end
        Other,     // content indented by spaces
        Unread,    // read otherwise by the content iterator: starts with "/" or a digit, or
                   // holds a carriage return alone or "^"
    };
    struct Line {
        qsizetype contentStart;
        std::int64_t depth;
        Shape shape;
    };

    // Lines kept: more than one element's reading ahead needs, a power of two.
    static constexpr std::size_t kKeptLines = 128;
    static_assert(kKeptLines > kMaxLinesAhead + 1);

    // Reads the next line of the text into m_lines; false at the text's end.
    bool readLine();
    // The line numbered `index` (counted from the text's first), reading lines as far as needed;
    // null past the text's end. Only lines from m_first on and less than kKeptLines past it are
    // kept.
    const Line* lineAt(std::size_t index)
    {
        return index < m_read ? &m_lines[index % kKeptLines] : readLinesTo(index);
    }
    const Line* readLinesTo(std::size_t index);

    QStringView m_text;
    std::int64_t m_baseDepth;
    std::array<Line, kKeptLines> m_lines;
    // The lines read so far, and the first one not forgotten.
    std::size_t m_read = 0;
    std::size_t m_first = 0;
    // Where the next line to read starts.
    qsizetype m_nextLine = 0;
};

} // namespace quorl
