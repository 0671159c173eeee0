#pragma once

// One markup document read for a structural edit: the text, its parsed element tree, and where
// each element's lines are. Every structural edit parses the text afresh into an EditDocument,
// works out the ranges it changes, and builds the new text from slices of the old one.
//
// Elements are addressed by their sourceOffset (the offset of the name on its line). The lines
// of an element are the logical lines the parser read into it: its header and any lines that add
// parameters to it ("key: value", ":value"). Its block lines ("#padding all 8") are object
// elements held in its parameters.
//
// Lines end at a line feed; a carriage return before it belongs to the line break, so CRLF files
// keep their line endings, and new lines use the document's own.
//
// A value type used on one thread at a time.

#include "base/result.h"
#include "editing/source_line_scan.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class QuorlElement;
class QuorlRootElement;

// A logical line as the parser reported it: from its first content character to where the
// parser ended it.
struct SourceLineRange {
    qsizetype start = 0;
    qsizetype end = 0;
};

class EditDocument {
public:
    // Parses the text. The markup parser accepts any text, so this fails only when it cannot give
    // a tree at all ("source failed to parse: ...").
    [[nodiscard]] static Result<EditDocument> parse(const QString& text);

    const QString& text() const { return m_text; }
    bool isPacked() const;
    // The line break of the document: "\r\n" when its first line ends so, else "\n".
    const QString& newline() const { return m_newline; }

    // ---- Elements

    // The element whose sourceOffset is exactly `offset`, depth first in document order from the
    // root; null when there is none.
    std::shared_ptr<QuorlElement> findByOffset(qint64 offset) const;
    // The first element, depth first in document order from the root, that matches.
    std::shared_ptr<QuorlElement>
    findFirst(const std::function<bool(const QuorlElement&)>& matches) const;
    // As findByOffset, or the error "no element at sourceOffset N".
    [[nodiscard]] Result<std::shared_ptr<QuorlElement>> requireElement(qint64 offset) const;
    // The block ("#padding") held by `owner`, or null.
    std::shared_ptr<QuorlElement> blockOf(const QuorlElement& owner,
                                          const QString& blockName) const;
    // The element reached from `element` by following block names one level at a time; null when
    // one of them is missing.
    std::shared_ptr<QuorlElement> followBlocks(const std::shared_ptr<QuorlElement>& element,
                                               const QStringList& blocks) const;
    // The blocks held by `owner`, in text order.
    std::vector<std::shared_ptr<QuorlElement>> blocksOf(const QuorlElement& owner) const;
    // The children of a multi-child element, or the child of a one-child element, that are
    // written below it: a macro use's expanded copies and the later links of a "Chain" (written
    // as its siblings) are not.
    std::vector<std::shared_ptr<QuorlElement>> directChildren(const QuorlElement& element) const;

    // ---- Lines of an element

    // The logical lines of the element, its header first; each cut into items.
    std::vector<ScannedLine> scanLines(const QuorlElement& element) const;
    // The element's header line cut into items (its first logical line).
    ScannedLine scanHeader(const QuorlElement& element) const;
    // Whether the logical line that starts at `lineStart` begins inside an argument list that an
    // earlier line opened and never closed: the parser then reads its words as argument names,
    // and none of them names the element or a parameter.
    bool startsInsideArgumentList(qsizetype lineStart) const;

    // ---- Physical lines

    qsizetype lineStartOf(qsizetype offset) const;
    // The offset of the line feed that ends the line (or the text end).
    qsizetype lineFeedOf(qsizetype offset) const;
    // The end of the line's text: before its line feed, and before a carriage return there.
    qsizetype lineTextEndOf(qsizetype offset) const;
    // Just after the line feed at or after `offset`, or the text end.
    qsizetype afterLineBreak(qsizetype offset) const;
    // The number of spaces that begin the line holding `offset`.
    int indentOf(qsizetype offset) const;
    // The lines below the one starting at `lineStart` that are indented deeper than it; blank
    // lines inside count, trailing blank lines do not. (begin, end), begin == end when empty.
    std::pair<qsizetype, qsizetype> nestedRangeOf(qsizetype lineStart) const;

    // ---- Ranges of an element

    // The element's line start, moved up over comment lines written directly above it; the error
    // "child element has no sourceOffset" when it has no position.
    [[nodiscard]] Result<qsizetype> blockStart(const QuorlElement& element) const;
    // Just after the last line written below the element: its own lines (a header that runs on
    // over several lines included) and every following line indented deeper than its line, up to
    // the first line at its depth or shallower (blank and comment lines in between count only
    // when a deeper line follows them). The subtree of the element, its blocks and the lines
    // that add to it all lie inside.
    qsizetype blockEnd(const QuorlElement& element) const;

private:
    EditDocument() = default;
    friend class EditDocumentLineRecorder;

    QString m_text;
    QString m_newline;
    std::shared_ptr<QuorlRootElement> m_root;
    const QuorlElement*
    findFirstElement(const std::function<bool(const QuorlElement&)>& matches) const;
    // The logical lines that produced or added to an element.
    std::vector<SourceLineRange> linesOf(qint64 elementOffset) const;
    // The end of the logical line that starts at `start`, or nothing.
    std::optional<qsizetype> lineEndFrom(qsizetype start) const;

    // Every logical line the parser reported, with the sourceOffset of its element, in document
    // order (so sorted by start).
    struct ReportedLine {
        qint64 elementOffset;
        SourceLineRange range;
    };
    std::vector<ReportedLine> m_reported;
    // The starts of the logical lines that begin inside an open argument list, in order; filled
    // on first use.
    mutable std::optional<std::vector<qsizetype>> m_argumentListLines;
};

} // namespace quorl
