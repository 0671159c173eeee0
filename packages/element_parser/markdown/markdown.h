#pragma once

// The system's own small Markdown reader: a line-based grammar that turns text into a flat list of
// blocks (paragraphs, headings, list items, quotes, fenced code, rules, tables) carrying inline
// spans (plain, bold, italic, code, link). What it does not recognise stays plain text. The native
// Markdown element and the web compiler's Markdown builder both draw from this output.
//
// Pure functions, no state; linear in the length of the input.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

namespace quorl {

// A run of inline text with its style. A code span is never bold or italic.
struct MdSpan {
    QString text;
    bool bold = false;
    bool italic = false;
    bool code = false;
    std::optional<QString> href; // set for a link

    // MdSpan("text" b i c →href), the markers present only when set.
    QString toString() const;
    friend bool operator==(const MdSpan&, const MdSpan&) = default;
};

} // namespace quorl

// Spans move by their bytes (QString and an optional QString do): a growing span list is moved
// with realloc instead of element by element, which keeps a line of many short spans linear.
Q_DECLARE_TYPEINFO(quorl::MdSpan, Q_RELOCATABLE_TYPE);

namespace quorl {

using MdSpans = QList<MdSpan>;

enum class MdAlign { start, center, end };

// "MdAlign.start", "MdAlign.center", "MdAlign.end".
QString toString(MdAlign align);

struct MdParagraph {
    MdSpans spans;
};

struct MdHeading {
    int level = 1; // 1-6, the number of "#"
    MdSpans spans;
};

struct MdListItem {
    MdSpans spans;
    std::optional<std::int64_t> ordinal; // numbered items only
    std::optional<bool> checked;         // task items only
    int depth = 0;                       // nesting level, 0 when unindented
};

struct MdQuote {
    MdSpans spans;
};

struct MdCodeBlock {
    QString code; // the lines between the fences, joined with "\n", verbatim
    std::optional<QString> language;
    QStringList flags; // further words of the opening fence, in order, without duplicates
};

struct MdRule {};

struct MdTable {
    QList<MdSpans> header;
    QList<QList<MdSpans>> rows; // each row has exactly as many cells as the header
    QList<MdAlign> aligns;      // exactly one per header cell
};

using MdBlock =
    std::variant<MdParagraph, MdHeading, MdListItem, MdQuote, MdCodeBlock, MdRule, MdTable>;

// The blocks of a Markdown text in document order; never fails.
[[nodiscard]] QList<MdBlock> parseMarkdown(const QString& text);

// The inline spans of one text; never fails.
[[nodiscard]] MdSpans parseMarkdownSpans(QStringView text);

// The words a reader sees of a Markdown text, on one line: the text of its paragraphs, headings,
// list items, quotes and table cells without their marks, joined by single spaces; code blocks
// and rules are left out. For previews of a message in a list.
[[nodiscard]] QString markdownPlainLine(const QString& text);

} // namespace quorl
