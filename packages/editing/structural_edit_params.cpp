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

// Whether the parser took the header's first word as the element's name, so that keys written on
// the line are the element's own. Where it did not (a name glued to an argument list, a block
// glued to a brace, a key in the name's place), a key on the line goes to the element above or
// nowhere.
bool headNamesElement(const EditDocument& document, const QuorlElement& element,
                      const ScannedLine& header)
{
    if (header.items.empty() || header.items.front().kind != LineItemKind::Head)
        return true;
    if (!header.headIsName || !element.hasName())
        return false;
    const LineItem& head = header.items.front();
    const QStringView written = QStringView(document.text()).mid(head.start, head.end - head.start);
    // A macro use's expansion takes the macro's name; the line still adds to it.
    return written.startsWith(u'$') || written.startsWith(element.name());
}

Error openLineError()
{
    return structuralEditError(
        QStringLiteral("the element's line leaves a quote, a brace or a bracket open"));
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

// The document with the parameter written on the element's lines: the last written value of the
// name replaced, or the parameter added to the header line.
Result<QString> writeParameter(const EditDocument& document, const std::vector<ScannedLine>& lines,
                               const QString& name, const QString& value)
{
    const ScannedLine& header = lines.front();
    const std::vector<const LineItem*> written = namedItems(lines, name);
    if (!written.empty()) {
        // The parser keeps the last value of a name written twice; that is the one to change.
        const LineItem& item = *written.back();
        // An open value that runs on over the following lines holds them: replacing it would
        // take those lines away with it.
        if (!item.closed && item.end > document.lineTextEndOf(item.valueStart))
            return tl::unexpected(openLineError());
        return splice(document.text(), item.valueStart, item.end, value);
    }
    // A literal or expression left open runs on over the rest of the line (and further): a
    // parameter appended after it would be read as part of it, so it goes in front, apart from
    // whatever the open item is glued to ("Box(a").
    const QString parameter = name + u':' + value;
    auto open = std::find_if(header.items.begin(), header.items.end(),
                             [](const LineItem& item) { return !item.closed; });
    if (open != header.items.end()) {
        const QString& text = document.text();
        // Only a blank parts tokens (a tab or another space character is part of a word).
        const bool glued = open->start > 0 && text[open->start - 1] != u' ';
        return splice(text, open->start, open->start,
                      QString((glued ? QStringLiteral(" ") : QString()) + parameter + u' '));
    }
    return splice(document.text(), header.contentEnd, header.contentEnd, QString(u' ' + parameter));
}

// The parser's own reading of the edited document must give the element the parameter: where its
// line is read in a way the scanner does not follow, the edit is refused instead of reported as
// done.
Result<void> requireParserReads(const QString& edited, qint64 offset, const QStringList& blocks,
                                const QString& name)
{
    TRY_ASSIGN(document, EditDocument::parse(edited));
    const QuorlElementRef element = document.findByOffset(offset);
    const QuorlElementRef owner = element ? document.followBlocks(element, blocks) : nullptr;
    const QString key = name.startsWith(u'@') ? name.mid(1) : name;
    if (!owner || !owner->params().contains(Value(key)))
        return tl::unexpected(structuralEditError(
            QStringLiteral("the element's line is not read the way it is written: the parameter "
                           "would not reach the element")));
    return {};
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
    const ScannedLine& header = lines.front();
    // A name that runs into an open quote, brace or bracket ("Text{", "Label\"a") takes the rest
    // of the document into the name: no place on the line is read as a parameter.
    if (!header.items.empty() && header.items.front().kind == LineItemKind::Head &&
        !header.items.front().closed)
        return tl::unexpected(openLineError());
    const bool inArgumentList =
        std::any_of(lines.begin(), lines.end(), [&](const ScannedLine& line) {
            return document.startsInsideArgumentList(line.start);
        });
    if (!headNamesElement(document, *owner, header) || inArgumentList)
        return tl::unexpected(structuralEditError(
            QStringLiteral("the element's name runs into an argument list, a brace or a string")));
    TRY_ASSIGN(edited, writeParameter(document, lines, path.back(), value));
    TRY(requireParserReads(edited, offset, blocks, path.back()));
    return edited;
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
