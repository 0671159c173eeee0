// QuorlStructuralEdit::setStackPosition: an element's place in a stack, written as the position of
// its "Positioned" parent.

#include "editing/structural_edit.h"

#include "editing/edit_document.h"
#include "editing/structural_edit_support.h"
#include "element_parser/markup/element.h"

namespace quorl {

using namespace structural_edit;

namespace {

// The parameters that place a child in a stack; a new position replaces all of them.
bool isPositionParameter(const QString& written)
{
    for (const char16_t* name : {u"left", u"top", u"right", u"bottom", u"width", u"height"}) {
        if (isWrittenAs(written, QString::fromUtf16(name)))
            return true;
    }
    return false;
}

// " name:number" when the element's parsed parameter is a number, else nothing: a size written as
// an expression or a variable cannot be kept beside a fixed position.
QString numericParameter(const QuorlElement& element, const QString& name)
{
    const Value value = element.params().value(Value(name));
    if (!value.isNumber())
        return QString();
    return u' ' + name + u':' + oneDecimalText(value.toNumber());
}

// Rewrites the position of a "Positioned" parent: left and top as given, its width and height
// kept when they are numbers, right and bottom dropped; every other parameter stays as written.
QString rewritePositioned(const EditDocument& document, const QuorlElement& positioned,
                          const QString& left, const QString& top)
{
    std::vector<TextEdit> edits;
    const std::vector<ScannedLine> lines = document.scanLines(positioned);
    for (const ScannedLine& line : lines) {
        std::vector<const LineItem*> removed;
        for (const LineItem& item : line.items) {
            if (item.kind == LineItemKind::Named && isPositionParameter(item.name))
                removed.push_back(&item);
        }
        if (!removed.empty())
            removeItemsFromLine(document, line, removed, edits);
    }
    const LineItem& head = lines.front().items.front();
    edits.push_back({head.end, head.end,
                     QStringLiteral(" left:") + left + QStringLiteral(" top:") + top +
                         numericParameter(positioned, QStringLiteral("width")) +
                         numericParameter(positioned, QStringLiteral("height"))});
    return applyEdits(document.text(), std::move(edits));
}

} // namespace

Result<QString> QuorlStructuralEdit::setStackPosition(const QString& text, qint64 offset,
                                                      double left, double top)
{
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY(requireEditable(document));
    TRY_ASSIGN(element, document.requireElement(offset));
    const QString leftText = oneDecimalText(left);
    const QString topText = oneDecimalText(top);

    const QuorlElement* parent = element->parent();
    if (parent && parent->name() == u"Positioned") {
        const std::vector<QuorlElementRef> siblings = document.directChildren(*parent);
        const ScannedLine header = document.scanHeader(*parent);
        if (siblings.size() == 1 && siblings.front() == element && !header.items.empty() &&
            header.items.front().kind == LineItemKind::Head)
            return rewritePositioned(document, *parent, leftText, topText);
    }

    const qsizetype start = document.lineStartOf(element->sourceOffset());
    const qsizetype end = document.blockEnd(*element);
    const QString wrapper = QString(document.indentOf(start), u' ') +
                            QStringLiteral("Positioned left:") + leftText +
                            QStringLiteral(" top:") + topText + document.newline();
    const QString lines = text.mid(start, end - start);
    return splice(text, start, end, QString(wrapper + reindent(lines, 2)));
}

} // namespace quorl
