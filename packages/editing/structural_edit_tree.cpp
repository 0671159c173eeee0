// The tree operations of QuorlStructuralEdit: moving, copying and removing whole elements with
// their subtrees, and removing wrappers left without a child.

#include "editing/structural_edit.h"

#include "editing/edit_document.h"
#include "editing/structural_edit_error.h"
#include "editing/structural_edit_support.h"
#include "element_parser/markup/element.h"

namespace quorl {

using namespace structural_edit;

namespace {

// Passes of wrapper removal after one edit: a chain of wrappers loses one per pass.
constexpr int kMaxWrapperPasses = 50;

bool isWrapperName(const QString& name)
{
    return name == u"Expanded" || name == u"Flexible" || name == u"Positioned";
}

// Whether a child moved into a flex parent needs an "Expanded" around it to get a bounded size.
bool needsExpandedInFlex(const QString& child, const QString& parent)
{
    if (parent == u"Row")
        return child == u"TextField" || child == u"CupertinoTextField" || child == u"TextFormField";
    if (parent == u"Column")
        return child == u"ListView" || child == u"ListView.builder" || child == u"GridView" ||
               child == u"GridView.builder" || child == u"SingleChildScrollView" ||
               child == u"CustomScrollView" || child == u"PageView" || child == u"PageView.builder";
    return false;
}

Error noParentAt(qint64 offset)
{
    return structuralEditError(QStringLiteral("no parent element at sourceOffset ") +
                               QString::number(offset));
}

// Whole lines inserted at `at`; at the end of a text without a final line break, a line break
// goes in front so that they never join the last line.
QString insertLines(const QString& text, qsizetype at, const QString& lines, const QString& newline)
{
    if (at == text.size() && !text.isEmpty() && !text.endsWith(u'\n'))
        return text + newline + lines;
    return splice(text, at, at, lines);
}

// Where a new child at `index` of `parent` goes: before the child now at that index, after the
// last child, or at the end of a parent without children.
Result<qsizetype> insertionPoint(const EditDocument& document, const QuorlElement& parent,
                                 int index)
{
    const std::vector<QuorlElementRef> children = document.directChildren(parent);
    const int count = int(children.size());
    if (index < 0 || index > count)
        return tl::unexpected(structuralEditError(
            QStringLiteral("index out of range (index=") + QString::number(index) +
            QStringLiteral(", childCount=") + QString::number(count) + u')'));
    if (children.empty())
        return document.blockEnd(parent);
    if (index < count)
        return document.blockStart(*children[std::size_t(index)]);
    return document.blockEnd(*children.back());
}

// The lines of an element as they go under `parent`: indented two deeper than the parent, and
// inside an "Expanded" line where the parent's flex layout needs one.
QString placedUnder(const EditDocument& document, const QString& lines, const QuorlElement& moved,
                    const QuorlElement& parent)
{
    const int parentIndent = document.indentOf(parent.sourceOffset());
    const int amount = parentIndent - document.indentOf(moved.sourceOffset()) + 2;
    if (!needsExpandedInFlex(moved.name(), parent.name()))
        return reindent(lines, amount);
    return QString(parentIndent + 2, u' ') + QStringLiteral("Expanded") + document.newline() +
           reindent(lines, amount + 2);
}

// The offsets of the element's wrapper ancestors, innermost first, up to the first ancestor that
// is no wrapper: the elements an edit that takes the element away may leave empty.
std::vector<qint64> wrapperAncestors(const QuorlElement& element)
{
    std::vector<qint64> offsets;
    for (const QuorlElement* above = element.parent(); above && isWrapperName(above->name());
         above = above->parent())
        offsets.push_back(above->sourceOffset());
    return offsets;
}

// Removes the former wrapper ancestors of a removed or moved element that it left without a
// child, innermost first; wrappers anywhere else stay as they are.
Result<QString> removeEmptiedWrappers(QString text, std::vector<qint64> ancestorOffsets)
{
    for (int pass = 0; pass < kMaxWrapperPasses && !ancestorOffsets.empty(); ++pass) {
        TRY_ASSIGN(document, EditDocument::parse(text));
        const QuorlElementRef wrapper = document.findByOffset(ancestorOffsets.front());
        if (!wrapper || !isWrapperName(wrapper->name()) ||
            !document.directChildren(*wrapper).empty())
            break;
        TRY_ASSIGN(start, document.blockStart(*wrapper));
        // The next ancestor stands above this one, so its offset does not move.
        text = splice(text, start, document.blockEnd(*wrapper), {});
        ancestorOffsets.erase(ancestorOffsets.begin());
    }
    return text;
}

} // namespace

Result<QString> QuorlStructuralEdit::reorderChildren(const QString& text, int fromIndex,
                                                     qint64 offset, int toIndex)
{
    if (fromIndex == toIndex)
        return text;
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY(requireEditable(document));
    TRY_ASSIGN(element, document.requireElement(offset));
    const std::vector<QuorlElementRef> children = document.directChildren(*element);
    const int count = int(children.size());
    if (count < 2)
        return tl::unexpected(
            structuralEditError(QStringLiteral("element has fewer than two reorderable children")));
    if (fromIndex < 0 || fromIndex >= count || toIndex < 0 || toIndex >= count)
        return tl::unexpected(structuralEditError(
            QStringLiteral("index out of range (from=") + QString::number(fromIndex) +
            QStringLiteral(" to=") + QString::number(toIndex) + QStringLiteral(", n=") +
            QString::number(count) + u')'));

    std::vector<qsizetype> starts;
    for (const QuorlElementRef& child : children) {
        TRY_ASSIGN(start, document.blockStart(*child));
        if (!starts.empty() && start <= starts.back())
            return tl::unexpected(structuralEditError(
                QStringLiteral("children are not written in order below their element")));
        starts.push_back(start);
    }
    const qsizetype end = document.blockEnd(*children.back());
    if (end <= starts.back())
        return tl::unexpected(structuralEditError(
            QStringLiteral("children are not written in order below their element")));

    // Whatever lies between two children (blank lines, comments) belongs to the one before.
    std::vector<QString> chunks;
    for (int i = 0; i < count; ++i) {
        const qsizetype chunkEnd = i + 1 < count ? starts[std::size_t(i) + 1] : end;
        chunks.push_back(text.mid(starts[std::size_t(i)], chunkEnd - starts[std::size_t(i)]));
    }
    const bool lastEndedWithLineBreak = chunks.back().endsWith(u'\n');
    for (QString& chunk : chunks)
        chunk = endingWithLineBreak(std::move(chunk), document.newline());
    QString moved = std::move(chunks[std::size_t(fromIndex)]);
    chunks.erase(chunks.begin() + fromIndex);
    chunks.insert(chunks.begin() + toIndex, std::move(moved));
    QString joined;
    for (const QString& chunk : chunks)
        joined += chunk;
    if (!lastEndedWithLineBreak)
        joined.chop(document.newline().size());
    return splice(text, starts.front(), end, joined);
}

Result<QString> QuorlStructuralEdit::reparent(const QString& text, int index,
                                              qint64 newParentOffset, qint64 offset)
{
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY(requireEditable(document));
    const QuorlElementRef moved = document.findByOffset(offset);
    if (!moved)
        return tl::unexpected(noElementAt(offset));
    const QuorlElementRef parent = document.findByOffset(newParentOffset);
    if (!parent)
        return tl::unexpected(noParentAt(newParentOffset));
    TRY_ASSIGN(movedStart, document.blockStart(*moved));
    const qsizetype movedEnd = document.blockEnd(*moved);
    if (newParentOffset >= movedStart && newParentOffset < movedEnd)
        return tl::unexpected(structuralEditError(
            QStringLiteral("cannot reparent an element into itself or its own subtree")));
    TRY_ASSIGN(at, insertionPoint(document, *parent, index));
    if (at > movedStart && at < movedEnd)
        return tl::unexpected(
            structuralEditError(QStringLiteral("insertion point falls inside the moved subtree")));

    const QString lines =
        endingWithLineBreak(text.mid(movedStart, movedEnd - movedStart), document.newline());
    const QString placed = placedUnder(document, lines, *moved, *parent);
    std::vector<qint64> ancestors = wrapperAncestors(*moved);
    QString result;
    if (at <= movedStart) {
        result = text.left(at) + placed + QStringView(text).mid(at, movedStart - at) +
                 QStringView(text).mid(movedEnd);
        for (qint64& ancestor : ancestors) {
            if (ancestor >= at)
                ancestor += placed.size();
        }
    } else {
        const QString without = text.left(movedStart) + QStringView(text).mid(movedEnd);
        result = insertLines(without, at - (movedEnd - movedStart), placed, document.newline());
    }
    return removeEmptiedWrappers(std::move(result), std::move(ancestors));
}

Result<QString> QuorlStructuralEdit::duplicate(const QString& text, qint64 offset)
{
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY(requireEditable(document));
    TRY_ASSIGN(element, document.requireElement(offset));
    // Comment lines above the element describe the original; the copy goes without them.
    const qsizetype start = document.lineStartOf(element->sourceOffset());
    const qsizetype end = document.blockEnd(*element);
    const QString copy = text.mid(start, end - start);
    if (!copy.endsWith(u'\n'))
        return splice(text, end, end, QString(document.newline() + copy));
    return splice(text, end, end, copy);
}

Result<QString> QuorlStructuralEdit::duplicateInto(const QString& text, int index, qint64 offset,
                                                   qint64 newParentOffset)
{
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY(requireEditable(document));
    const QuorlElementRef element = document.findByOffset(offset);
    if (!element)
        return tl::unexpected(noElementAt(offset));
    const QuorlElementRef parent = document.findByOffset(newParentOffset);
    if (!parent)
        return tl::unexpected(noParentAt(newParentOffset));
    TRY_ASSIGN(at, insertionPoint(document, *parent, index));
    const qsizetype start = document.lineStartOf(element->sourceOffset());
    const QString lines = endingWithLineBreak(text.mid(start, document.blockEnd(*element) - start),
                                              document.newline());
    return insertLines(text, at, placedUnder(document, lines, *element, *parent),
                       document.newline());
}

Result<QString> QuorlStructuralEdit::deleteElement(const QString& text, qint64 offset)
{
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY(requireEditable(document));
    TRY_ASSIGN(element, document.requireElement(offset));
    TRY_ASSIGN(start, document.blockStart(*element));
    const QString result = splice(text, start, document.blockEnd(*element), {});
    return removeEmptiedWrappers(result, wrapperAncestors(*element));
}

Result<QString> QuorlStructuralEdit::removeEmptyWrappers(const QString& text)
{
    QString current = text;
    for (int pass = 0; pass < kMaxWrapperPasses; ++pass) {
        TRY_ASSIGN(document, EditDocument::parse(current));
        TRY(requireEditable(document));
        const QuorlElementRef wrapper = document.findFirst([&](const QuorlElement& element) {
            return isWrapperName(element.name()) && element.sourceOffset() >= 0 &&
                   document.directChildren(element).empty();
        });
        if (!wrapper)
            break;
        TRY_ASSIGN(start, document.blockStart(*wrapper));
        current = splice(current, start, document.blockEnd(*wrapper), {});
    }
    return current;
}

} // namespace quorl
