// The parameter operations of QuorlStructuralEdit: setting and removing named parameters,
// replacing positional values and the text literal.

#include "editing/structural_edit.h"

#include "editing/edit_document.h"
#include "editing/structural_edit_error.h"
#include "editing/structural_edit_support.h"
#include "element_parser/markup/element.h"

#include <algorithm>

namespace quorl {

using namespace structural_edit;

namespace {

// Inserts the line of a new, empty block right after the owner's header line.
Result<QString> insertBlockLine(const EditDocument& document, const QuorlElement& owner,
                                const QString& blockName)
{
    const ScannedLine header = document.scanHeader(owner);
    TRY(requireClosedLine(header));
    const QString line = QString(document.indentOf(owner.sourceOffset()) + 2, u' ') + blockName;
    const QString& text = document.text();
    const qsizetype at = document.afterLineBreak(header.end);
    if (at == text.size() && !text.endsWith(u'\n'))
        return text + document.newline() + line;
    return splice(text, at, at, QString(line + document.newline()));
}

// Whether a block line holds nothing but its name and has nothing below it.
bool isEmptyBlock(const EditDocument& document, const QuorlElement& block)
{
    const std::vector<ScannedLine> lines = document.scanLines(block);
    if (lines.size() != 1 || lines.front().items.size() != 1)
        return false;
    const qsizetype lineStart = document.lineStartOf(block.sourceOffset());
    const QStringView lineText =
        QStringView(document.text()).mid(lineStart, document.lineTextEndOf(lineStart) - lineStart);
    if (lineText.trimmed() != block.name())
        return false;
    const auto [begin, end] = document.nestedRangeOf(lineStart);
    return begin == end;
}

QString escapedLiteralContent(const QString& content, QChar quote)
{
    QString normalized = content;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    QString escaped;
    escaped.reserve(normalized.size() + 8);
    for (QChar c : normalized) {
        if (c == u'\\' || c == quote)
            escaped.append(u'\\').append(c);
        else if (c == u'\n')
            escaped.append(QStringLiteral("\\n"));
        else
            escaped.append(c);
    }
    return escaped;
}

} // namespace

Result<QString> QuorlStructuralEdit::setParam(const QString& text, qint64 offset,
                                              const QStringList& path, const QString& value)
{
    TRY(requirePath(path));
    TRY(checkValue(value, ValueKind::Parameter));
    TRY_ASSIGN(parsed, EditDocument::parse(text));
    TRY(requireEditable(parsed));
    EditDocument document = std::move(parsed);
    const QStringList blocks = path.mid(0, path.size() - 1);

    for (qsizetype depth = 1; depth <= blocks.size(); ++depth) {
        TRY_ASSIGN(element, document.requireElement(offset));
        if (document.followBlocks(element, blocks.mid(0, depth)))
            continue;
        const QuorlElementRef owner = document.followBlocks(element, blocks.mid(0, depth - 1));
        if (!owner)
            return tl::unexpected(
                structuralEditError(QStringLiteral("cannot place ") + blocks[depth - 1] +
                                    QStringLiteral(": its parent block is missing")));
        TRY_ASSIGN(inserted, insertBlockLine(document, *owner, blocks[depth - 1]));
        TRY_ASSIGN(withBlock, EditDocument::parse(inserted));
        document = std::move(withBlock);
    }

    TRY_ASSIGN(element, document.requireElement(offset));
    const QuorlElementRef owner = document.followBlocks(element, blocks);
    if (!owner)
        return tl::unexpected(noElementAt(offset));
    const std::vector<ScannedLine> lines = document.scanLines(*owner);
    const std::vector<const LineItem*> written = namedItems(lines, path.back());
    if (!written.empty()) {
        // The parser keeps the last value of a name written twice; that is the one to change.
        const LineItem& item = *written.back();
        return splice(document.text(), item.valueStart, item.end, value);
    }
    // A literal or expression left open runs on over the rest of the line (and further): a
    // parameter appended after it would be read as part of it, so it goes in front.
    const ScannedLine& header = lines.front();
    const QString parameter = path.back() + u':' + value;
    auto open = std::find_if(header.items.begin(), header.items.end(),
                             [](const LineItem& item) { return !item.closed; });
    if (open != header.items.end() && open->kind != LineItemKind::Head)
        return splice(document.text(), open->start, open->start, QString(parameter + u' '));
    return splice(document.text(), header.contentEnd, header.contentEnd, QString(u' ' + parameter));
}

Result<QString> QuorlStructuralEdit::unsetParam(const QString& text, qint64 offset,
                                                const QStringList& path)
{
    TRY(requirePath(path));
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY(requireEditable(document));
    TRY_ASSIGN(element, document.requireElement(offset));
    const QStringList blocks = path.mid(0, path.size() - 1);
    const QuorlElementRef owner = document.followBlocks(element, blocks);
    if (!owner)
        return text;

    // Every occurrence goes: one left behind would still give the parameter its value.
    const std::vector<ScannedLine> lines = document.scanLines(*owner);
    std::vector<TextEdit> edits;
    for (const ScannedLine& line : lines) {
        std::vector<const LineItem*> removed;
        for (const LineItem& item : line.items) {
            if (item.kind == LineItemKind::Named && isWrittenAs(item.name, path.back()))
                removed.push_back(&item);
        }
        if (!removed.empty())
            removeItemsFromLine(document, line, removed, edits);
    }
    if (edits.empty())
        return text;
    QString current = applyEdits(text, std::move(edits));

    // Block lines left with nothing go, innermost first.
    for (qsizetype depth = blocks.size(); depth >= 1; --depth) {
        TRY_ASSIGN(reparsed, EditDocument::parse(current));
        TRY_ASSIGN(stillThere, reparsed.requireElement(offset));
        const QuorlElementRef block = reparsed.followBlocks(stillThere, blocks.mid(0, depth));
        if (!block || !isEmptyBlock(reparsed, *block))
            break;
        const qsizetype lineStart = reparsed.lineStartOf(block->sourceOffset());
        current = splice(current, lineStart, reparsed.afterLineBreak(lineStart), {});
    }
    return current;
}

Result<QString> QuorlStructuralEdit::setArgument(const QString& text, int index, qint64 offset,
                                                 const QString& value)
{
    TRY(checkValue(value, ValueKind::Argument));
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY(requireEditable(document));
    TRY_ASSIGN(element, document.requireElement(offset));
    const std::vector<ScannedLine> lines = document.scanLines(*element);
    const std::vector<const LineItem*> arguments = positionalItems(lines);
    if (index < 0 || std::size_t(index) >= arguments.size())
        return tl::unexpected(structuralEditError(
            QStringLiteral("no argument #") + QString::number(index) +
            QStringLiteral(" here: the line has ") + QString::number(arguments.size())));
    const LineItem& argument = *arguments[std::size_t(index)];
    return splice(text, argument.valueStart, argument.end, value.trimmed());
}

Result<QString> QuorlStructuralEdit::setTextLiteral(const QString& text, qint64 offset,
                                                    const QString& content)
{
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY(requireEditable(document));
    TRY_ASSIGN(element, document.requireElement(offset));
    const ScannedLine header = document.scanHeader(*element);
    const LineItem* literal = textLiteralItem(text, header);
    if (!literal)
        return tl::unexpected(
            structuralEditError(QStringLiteral("element has no editable string literal")));
    const QChar quote = text[literal->valueStart];
    return splice(text, literal->valueStart + 1, literal->end - 1,
                  escapedLiteralContent(content, quote));
}

} // namespace quorl
