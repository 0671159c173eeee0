/*
 * Parses one text into an element tree while an observer notes each logical line the parser
 * reports, then answers where elements stand in that text. `parse` fills the text, the line list,
 * the tree and the newline once; later methods only read them, apart from a list of lines inside
 * open argument lists that is built on first use. Element lookups share one tree walk, while the
 * line and range methods work on the raw text and consult the reported lines where a logical line
 * may cover several physical ones. Offsets tie the two together.
 */
#include "editing/edit_document.h"

#include "editing/structural_edit_error.h"
#include "element_parser/markup/tokenizer.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/parse_observer.h"
#include "element_parser/markup/root_element.h"

#include <algorithm>

namespace quorl {

namespace {

// The path the document is parsed under: with a path, the parser records source positions.
const QString kSourcePath = QStringLiteral("<structural-edit>");

// A copy made by macro expansion carries the positions of the definition it was copied from.
bool isMacroCopy(const QuorlElement& element)
{
    return element.clonedFrom() != nullptr;
}

// Decides the role under which an element's header is scanned: an item of a templated Multi has no
// name on its line. The kind is tested first because the cast is valid only for a Multi.
bool isTemplatedItem(const QuorlElement& element)
{
    const QuorlElement* parent = element.parent();
    return parent && parent->kind() == QuorlElementKind::Multi &&
           !static_cast<const QuorlMultiElement*>(parent)->itemTemplate().isNull();
}

// An empty view counts as blank, and so does the lone carriage return left on an empty line of a
// CRLF file.
bool isBlankText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

bool isCommentText(QStringView text)
{
    return text.trimmed().startsWith(u"//");
}

} // namespace

// Collects the logical lines that produced or added to each element.
class EditDocumentLineRecorder final : public QuorlParseObserver {
public:
    explicit EditDocumentLineRecorder(std::vector<EditDocument::ReportedLine>& lines)
        : m_lines(lines)
    {}

    void onElementParsed(const std::shared_ptr<QuorlElement>& element, std::int64_t lineStart,
                         std::int64_t lineEnd) override
    {
        // An element reported for several lines gets several entries with the same offset. Storing
        // the offset instead of the pointer keeps no element alive.
        m_lines.push_back({element->sourceOffset(), {qsizetype(lineStart), qsizetype(lineEnd)}});
    }

private:
    // Refers to the list of the document being built, so the recorder is of use only while `parse`
    // runs.
    std::vector<EditDocument::ReportedLine>& m_lines;
};

Result<EditDocument> EditDocument::parse(const QString& text)
{
    EditDocument document;
    document.m_text = text;
    // About one element a line, and a line is rarely shorter than 16 characters.
    document.m_reported.reserve(std::size_t(text.size() / 16) + 1);
    EditDocumentLineRecorder recorder(document.m_reported);
    document.m_root = QuorlElementParser::fromString(text, {&recorder, kSourcePath});
    if (!document.m_root)
        return tl::unexpected(structuralEditError(QStringLiteral("source failed to parse: ") +
                                                  QStringLiteral("no document")));
    // Only the first line break decides. In "a\r\nb" the line feed is at 2 and the carriage return
    // at 1, which gives CRLF. The test for > 0 covers a text without a line feed (-1) and one that
    // starts with it (0), where there is no character before it to look at.
    const qsizetype firstLineFeed = text.indexOf(u'\n');
    document.m_newline = firstLineFeed > 0 && text[firstLineFeed - 1] == u'\r'
                             ? QStringLiteral("\r\n")
                             : QStringLiteral("\n");
    return document;
}

bool EditDocument::isPacked() const
{
    return m_root->isPacked();
}

// ---- Elements

QuorlElementRef EditDocument::findByOffset(qint64 offset) const
{
    // No element stands at a negative offset (-1 marks elements without a place), and the
    // document root is no element to edit, although a top-level parameter line gives it an offset.
    if (offset < 0)
        return nullptr;
    // Remembers the first macro copy while the walk goes on, since an element written in the
    // document may still follow at the same offset.
    const QuorlElement* copyFound = nullptr;
    const QuorlElement* found = findFirstElement([&](const QuorlElement& element) {
        if (element.sourceOffset() != offset || element.kind() == QuorlElementKind::Root)
            return false;
        // An element written in this document wins over a macro copy of it.
        if (!isMacroCopy(element))
            return true;
        if (!copyFound)
            copyFound = &element;
        return false;
    });
    const QuorlElement* chosen = found ? found : copyFound;
    // The walk yields a raw pointer; shared_from_this turns it into a handle that shares ownership
    // with the tree.
    return chosen ? std::const_pointer_cast<QuorlElement>(chosen->shared_from_this()) : nullptr;
}

QuorlElementRef
EditDocument::findFirst(const std::function<bool(const QuorlElement&)>& matches) const
{
    const QuorlElement* found = findFirstElement(matches);
    return found ? std::const_pointer_cast<QuorlElement>(found->shared_from_this()) : nullptr;
}

const QuorlElement*
EditDocument::findFirstElement(const std::function<bool(const QuorlElement&)>& matches) const
{
    // Depth first in document order, without copying the child lists: a document has thousands
    // of elements and every edit walks them. The tree is held by m_root meanwhile.
    std::vector<const QuorlElement*> pending{m_root.get()};
    while (!pending.empty()) {
        const QuorlElement* element = pending.back();
        pending.pop_back();
        if (matches(*element))
            return element;
        if (element->isMultiChild()) {
            const auto& children = static_cast<const QuorlMultiChildElement*>(element)->children();
            // Pushed in reverse so that the first child is popped next: children A and B go on as
            // B, A, and all of A's subtree is visited before B.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                pending.push_back(it->get());
        } else if (element->kind() == QuorlElementKind::FutureLoading) {
            // This list ends with the branch while its raw pointers stay on the stack, so the tree
            // itself must hold these elements.
            const std::vector<QuorlElementRef> lines = element->childElements();
            for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                pending.push_back(it->get());
        } else if (element->isSingleChild()) {
            if (const QuorlElementRef& child =
                    static_cast<const QuorlSingleChildElement*>(element)->child())
                pending.push_back(child.get());
        }
    }
    return nullptr;
}

Result<QuorlElementRef> EditDocument::requireElement(qint64 offset) const
{
    if (QuorlElementRef element = findByOffset(offset))
        return element;
    return tl::unexpected(structuralEditError(QStringLiteral("no element at sourceOffset ") +
                                              QString::number(offset)));
}

QuorlElementRef EditDocument::blockOf(const QuorlElement& owner, const QString& blockName) const
{
    // A block name is "#" and at least one more character; "#padding" is looked up as the
    // parameter "padding".
    if (!blockName.startsWith(u'#') || blockName.size() < 2)
        return nullptr;
    QuorlElementRef block = elementOf(owner.params().value(Value(blockName.mid(1))));
    // A parameter can hold other values too. Only an object element that has this owner as its
    // parent and a place in the text counts as a block.
    if (!block || !block->isObjectElement() || block->parent() != &owner ||
        block->sourceOffset() < 0)
        return nullptr;
    // A list item is an object element as well and passes the checks above, so it is ruled out
    // separately.
    if (static_cast<const QuorlObjectElement&>(*block).isListItem())
        return nullptr;
    return block;
}

QuorlElementRef EditDocument::followBlocks(const QuorlElementRef& element,
                                           const QStringList& blocks) const
{
    // With no block names the result is the element itself.
    QuorlElementRef current = element;
    for (const QString& block : blocks) {
        current = blockOf(*current, block);
        if (!current)
            return nullptr;
    }
    return current;
}

std::vector<QuorlElementRef> EditDocument::blocksOf(const QuorlElement& owner) const
{
    std::vector<QuorlElementRef> blocks;
    for (const auto& entry : owner.params()) {
        if (!entry.first.isString())
            continue;
        // Going through blockOf keeps the two methods agreed on what a block is.
        if (QuorlElementRef block = blockOf(owner, u'#' + entry.first.toString()))
            blocks.push_back(std::move(block));
    }
    std::sort(blocks.begin(), blocks.end(), [](const QuorlElementRef& a, const QuorlElementRef& b) {
        return a->sourceOffset() < b->sourceOffset();
    });
    return blocks;
}

std::vector<QuorlElementRef> EditDocument::directChildren(const QuorlElement& element) const
{
    std::vector<QuorlElementRef> children = element.childElements();
    // Without a position there is no range to test the children against, so they are returned
    // unfiltered.
    if (children.empty() || element.sourceOffset() < 0)
        return children;
    const qint64 start = element.sourceOffset();
    const qint64 end = blockEnd(element);
    // A child stays only if it stands strictly inside the block. For an element at 10 whose block
    // ends at 80, a child at 24 stays, while those at 5, 10, 80 or -1 are dropped. This changes
    // the local list, not the tree.
    std::erase_if(children, [&](const QuorlElementRef& child) {
        return child->sourceOffset() <= start || child->sourceOffset() >= end;
    });
    return children;
}

// ---- Lines of an element

std::vector<ScannedLine> EditDocument::scanLines(const QuorlElement& element) const
{
    const qint64 offset = element.sourceOffset();
    std::vector<SourceLineRange> lines = linesOf(offset);
    // When the parser reported no line for a placed element, the rest of its physical line stands
    // in, so the result is not empty.
    if (lines.empty() && offset >= 0)
        lines.push_back({qsizetype(offset), lineTextEndOf(qsizetype(offset))});
    const bool isRoot = element.kind() == QuorlElementKind::Root;
    const SourceLineRole headerRole =
        isTemplatedItem(element) ? SourceLineRole::HeaderWithoutName : SourceLineRole::Header;
    std::vector<ScannedLine> scanned;
    scanned.reserve(lines.size());
    for (const SourceLineRange& line : lines) {
        // Only the first line can be the header, and only if it starts at the element's own
        // offset; the root has parameter lines but no header.
        const bool header = scanned.empty() && !isRoot && line.start == offset;
        scanned.push_back(scanSourceLine(m_text, line.start, line.end,
                                         header ? headerRole : SourceLineRole::Continuation));
    }
    return scanned;
}

ScannedLine EditDocument::scanHeader(const QuorlElement& element) const
{
    // Needs an element with a position: the offset serves as the line's start when no reported
    // line begins there.
    const qint64 offset = element.sourceOffset();
    const std::vector<SourceLineRange> lines = linesOf(offset);
    const SourceLineRange line = lines.empty() || lines.front().start != offset
                                     ? SourceLineRange{qsizetype(offset), lineTextEndOf(offset)}
                                     : lines.front();
    const SourceLineRole role =
        isTemplatedItem(element) ? SourceLineRole::HeaderWithoutName : SourceLineRole::Header;
    return scanSourceLine(m_text, line.start, line.end, role);
}

bool EditDocument::startsInsideArgumentList(qsizetype lineStart) const
{
    // The text is tokenized once and the result kept. An empty list is a finished answer too,
    // which is why the optional and not the list's size tells whether the work is done.
    if (!m_argumentListLines) {
        // The parser's tokenizer keeps an argument list open from line to line until a ")"
        // closes it. Reading every line to its end, as the parser does, gives the same states.
        std::vector<qsizetype> starts;
        QuorlContentIterator tokens(m_text);
        while (!tokens.inputEnded()) {
            if (!tokens.readNewLineDepth() || tokens.inputEnded())
                break;
            // Asked before the line's tokens are read, so it tells the state the line begins in,
            // not one the line opens itself.
            if (tokens.inParentheses())
                starts.push_back(qsizetype(tokens.position()));
            do {
                tokens.readNextToken();
            } while (!tokens.lineEnded());
        }
        m_argumentListLines = std::move(starts);
    }
    // The tokenizer only moves forward, so the starts are sorted. `lineStart` must be the exact
    // position after the line's indentation; the start of an indented physical line is not found.
    return std::binary_search(m_argumentListLines->begin(), m_argumentListLines->end(), lineStart);
}

std::vector<SourceLineRange> EditDocument::linesOf(qint64 elementOffset) const
{
    std::vector<SourceLineRange> lines;
    if (elementOffset < 0)
        return lines;
    // A full pass, because the list is sorted by where lines start and not by elementOffset.
    for (const ReportedLine& line : m_reported) {
        if (line.elementOffset == elementOffset)
            lines.push_back(line.range);
    }
    return lines;
}

std::optional<qsizetype> EditDocument::lineEndFrom(qsizetype start) const
{
    auto found = std::lower_bound(
        m_reported.begin(), m_reported.end(), start,
        [](const ReportedLine& line, qsizetype value) { return line.range.start < value; });
    // lower_bound gives the first line at or after `start`; one that begins later is not a match.
    if (found == m_reported.end() || found->range.start != start)
        return std::nullopt;
    return found->range.end;
}

// ---- Physical lines

qsizetype EditDocument::lineStartOf(qsizetype offset) const
{
    offset = std::clamp<qsizetype>(offset, 0, m_text.size());
    // A search from -1 would begin at the text's last character. Otherwise, searching from offset
    // - 1 keeps a line feed in the line it ends: in "ab\ncd", offset 2 gives 0 and offset 3 gives
    // 3.
    if (offset == 0)
        return 0;
    return m_text.lastIndexOf(u'\n', offset - 1) + 1;
}

qsizetype EditDocument::lineFeedOf(qsizetype offset) const
{
    // indexOf counts a negative start from the end of the text, hence the lower bound of 0.
    const qsizetype lineFeed = m_text.indexOf(u'\n', std::max<qsizetype>(offset, 0));
    return lineFeed < 0 ? m_text.size() : lineFeed;
}

qsizetype EditDocument::lineTextEndOf(qsizetype offset) const
{
    const qsizetype lineFeed = lineFeedOf(offset);
    // The character before the line feed is looked at only if it lies on the same line. A carriage
    // return at the text's end, with no line feed after it, stays part of the text.
    if (lineFeed < m_text.size() && lineFeed > lineStartOf(offset) && m_text[lineFeed - 1] == u'\r')
        return lineFeed - 1;
    return lineFeed;
}

qsizetype EditDocument::afterLineBreak(qsizetype offset) const
{
    const qsizetype lineFeed = lineFeedOf(offset);
    return lineFeed < m_text.size() ? lineFeed + 1 : m_text.size();
}

int EditDocument::indentOf(qsizetype offset) const
{
    int spaces = 0;
    // Only spaces count; a tab ends the indentation.
    for (qsizetype i = lineStartOf(offset); i < m_text.size() && m_text[i] == u' '; ++i)
        ++spaces;
    return spaces;
}

std::pair<qsizetype, qsizetype> EditDocument::nestedRangeOf(qsizetype lineStart) const
{
    const int ownerIndent = indentOf(lineStart);
    const qsizetype begin = afterLineBreak(lineStart);
    // `position` moves on over blank lines while `end` stays behind the last deeper line. For "a\n
    // b\n\n  c\n\nd" the result is (2, 11): the blank line at 6 is inside, the one at 11 is not.
    qsizetype end = begin;
    qsizetype position = begin;
    while (position < m_text.size()) {
        const qsizetype lineFeed = lineFeedOf(position);
        if (isBlankText(QStringView(m_text).mid(position, lineFeed - position))) {
            position = afterLineBreak(position);
            continue;
        }
        // Compares single spaces, so one more space than the owner is enough here, unlike in
        // blockEnd.
        if (indentOf(position) <= ownerIndent)
            break;
        end = afterLineBreak(position);
        position = end;
    }
    return {begin, end};
}

// ---- Ranges of an element

Result<qsizetype> EditDocument::blockStart(const QuorlElement& element) const
{
    if (element.sourceOffset() < 0)
        return tl::unexpected(
            structuralEditError(QStringLiteral("child element has no sourceOffset")));
    qsizetype start = lineStartOf(element.sourceOffset());
    while (start > 0) {
        // `start - 1` is the line feed that ends the line above. A blank line stops the climb: in
        // "// x\n\n// a\nText" the block of Text starts at 6, without the first comment.
        const qsizetype previous = lineStartOf(start - 1);
        const QStringView line = QStringView(m_text).mid(previous, start - 1 - previous);
        if (!line.trimmed().startsWith(u"//"))
            break;
        start = previous;
    }
    return start;
}

qsizetype EditDocument::blockEnd(const QuorlElement& element) const
{
    const qsizetype start = qsizetype(element.sourceOffset());
    // The parser's end covers a header that runs over several lines; without a reported line the
    // physical line is used.
    const qsizetype headerEnd = lineEndFrom(start).value_or(lineTextEndOf(start));
    const int depth = indentOf(start) / 2;
    qsizetype end = afterLineBreak(headerEnd);
    qsizetype position = end;
    while (position < m_text.size()) {
        const qsizetype lineFeed = lineFeedOf(position);
        const QStringView line = QStringView(m_text).mid(position, lineFeed - position);
        // `end` stays put here, so comments after the last deeper line are left out. Those
        // directly above the next element belong to it by blockStart.
        if (isBlankText(line) || isCommentText(line)) {
            position = afterLineBreak(position);
            continue;
        }
        // Depth as the parser counts it: two spaces a level.
        const int spaces = indentOf(position);
        // Halving drops an odd space: below an element indented by 2 (depth 1), a line with 3
        // spaces also has depth 1 and ends the block, while one with 4 belongs to it.
        if (spaces / 2 <= depth)
            break;
        // A line that runs on (an open literal or expression) is taken whole.
        const qsizetype logicalEnd = lineEndFrom(position + spaces).value_or(lineFeed);
        // Reported lines start at their first content character, hence the lookup past the spaces.
        // If the logical line ends further down, the physical lines it covers are skipped without
        // testing their indentation.
        end = afterLineBreak(std::max(logicalEnd, lineFeed));
        position = end;
    }
    return end;
}

} // namespace quorl
