// QuorlStructuralEdit's padding block: reading and writing the "#padding" line of an element.

#include "editing/structural_edit.h"

#include "editing/edit_document.h"
#include "editing/structural_edit_error.h"
#include "editing/structural_edit_support.h"
#include "element_parser/markup/element.h"

namespace quorl {

using namespace structural_edit;

namespace {

const QString kPaddingBlock = QStringLiteral("#padding");

} // namespace

// An element without the block gives nullopt, while a "#padding" line with nothing after the name
// gives an empty string, so callers can tell the two apart.
Result<std::optional<QString>> QuorlStructuralEdit::readPadding(const QString& text, qint64 offset)
{
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY_ASSIGN(element, document.requireElement(offset));
    const QuorlElementRef block = document.blockOf(*element, kPaddingBlock);
    if (!block)
        return std::optional<QString>();
    const ScannedLine line = document.scanHeader(*block);
    const qsizetype afterName = line.items.empty() ? line.start : line.items.front().end;
    // The directive is the raw source after the block's name. std::max keeps the length at zero or
    // more: QString::mid reads a negative length as "up to the end of the text".
    return std::optional<QString>(
        text.mid(afterName, std::max(line.contentEnd, afterName) - afterName).trimmed());
}

Result<QString> QuorlStructuralEdit::setPadding(const QString& text, const QString& directive,
                                                qint64 offset)
{
    if (directive.contains(u'\n') || directive.contains(u'\r'))
        return tl::unexpected(
            structuralEditError(QStringLiteral("a value cannot contain a newline")));
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY(requireEditable(document));
    TRY_ASSIGN(element, document.requireElement(offset));
    // Two spaces deeper than the element: an indentation of 4 gives a block line at 6. The
    // indentation is part of the line because an existing block is replaced from its line start.
    const QString line = QString(document.indentOf(element->sourceOffset()) + 2, u' ') +
                         kPaddingBlock + u' ' + directive;
    if (const QuorlElementRef block = document.blockOf(*element, kPaddingBlock)) {
        // The line is rewritten up to its content; a comment after it and its line break stay.
        const qsizetype start = document.lineStartOf(block->sourceOffset());
        return splice(text, start, document.scanHeader(*block).contentEnd, line);
    }
    // Only a new line needs this check: a quote or bracket left open in the header would take the
    // inserted line into itself.
    TRY(requireClosedLine(document.scanHeader(*element)));
    const qint64 headerEnd =
        element->headerEndOffset() >= 0 ? element->headerEndOffset() : element->sourceOffset();
    const qsizetype at = document.afterLineBreak(headerEnd);
    // The header is the last line and has no line break, so one goes in first; otherwise the block
    // would be glued to the header.
    if (at == text.size() && !text.isEmpty() && !text.endsWith(u'\n'))
        return text + document.newline() + line + document.newline();
    return splice(text, at, at, QString(line + document.newline()));
}

} // namespace quorl
