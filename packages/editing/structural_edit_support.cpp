/*
 * Holds the checks, item lookups and text rewriting that the structural edit operations share. The
 * checks return an error instead of changing anything, so callers run them before they write. The
 * lookups hand out pointers into the scanned lines they were given, which must outlive the result.
 * Removal works in two steps: removeItemsFromLine only collects edits, and applyEdits then carries
 * them out through splice, with all offsets referring to the text as it was before the first edit.
 */
#include "editing/structural_edit_support.h"

#include "base/number_text.h"
#include "editing/edit_document.h"
#include "editing/structural_edit_error.h"

#include <algorithm>
#include <cmath>

namespace quorl::structural_edit {

Result<void> requirePath(const QStringList& path)
{
    if (path.isEmpty())
        return tl::unexpected(structuralEditError(QStringLiteral("empty parameter path")));
    if (path.back().startsWith(u'#'))
        return tl::unexpected(
            structuralEditError(QStringLiteral("a path must end at a parameter, not a block")));
    // A path of one segment skips this loop and addresses the element itself.
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        if (!path[i].startsWith(u'#'))
            return tl::unexpected(structuralEditError(
                QStringLiteral("every segment before the last must be a `#`-block")));
    }
    return {};
}

Result<void> requireEditable(const EditDocument& document)
{
    if (document.isPacked())
        return tl::unexpected(structuralEditError(
            QStringLiteral("a packed document cannot be edited: unpack it first")));
    return {};
}

Result<void> checkValue(const QString& value, ValueKind kind)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return tl::unexpected(structuralEditError(
            kind == ValueKind::Parameter
                ? QStringLiteral("empty value: a parameter without a value does not parse")
                : QStringLiteral("empty value: an argument without a value does not parse")));
    // This looks at the untrimmed value, so a line break at either end is refused too, although
    // the other two tests ignore surrounding white space.
    if (value.contains(u'\n') || value.contains(u'\r'))
        return tl::unexpected(
            structuralEditError(QStringLiteral("a value cannot contain a newline")));
    if (!isWholeValue(trimmed))
        return tl::unexpected(structuralEditError(QStringLiteral(
            "not a single value: quotes and braces must close, and a space must be quoted")));
    return {};
}

Result<void> requireClosedLine(const ScannedLine& header)
{
    for (const LineItem& item : header.items) {
        if (!item.closed)
            return tl::unexpected(structuralEditError(
                QStringLiteral("the element's line leaves a quote, a brace or a bracket open")));
    }
    return {};
}

Error noElementAt(qint64 offset)
{
    return structuralEditError(QStringLiteral("no element at sourceOffset ") +
                               QString::number(offset));
}

QString applyEdits(QString text, std::vector<TextEdit> edits)
{
    // Working from the back keeps the offsets of the remaining edits valid. At equal starts the
    // longer range goes first: with a removal of 5 to 8 and an insertion at 5, the other order
    // would delete the inserted text. Ranges must not overlap.
    std::sort(edits.begin(), edits.end(), [](const TextEdit& a, const TextEdit& b) {
        return a.start != b.start ? a.start > b.start : a.end > b.end;
    });
    for (const TextEdit& edit : edits)
        text = splice(text, edit.start, edit.end, edit.replacement);
    return text;
}

void removeItemsFromLine(const EditDocument& document, const ScannedLine& line,
                         const std::vector<const LineItem*>& removed, std::vector<TextEdit>& edits)
{
    const QString& text = document.text();
    // Items are matched by address, so removed must point into this very line and not at copies.
    auto isRemoved = [&](const LineItem& item) {
        return std::find(removed.begin(), removed.end(), &item) != removed.end();
    };
    auto kept = std::find_if(line.items.begin(), line.items.end(),
                             [&](const LineItem& item) { return !isRemoved(item); });
    if (kept == line.items.end()) {
        // A line that is an element of its own (an item of "Name{Template}") must not vanish.
        if (line.role == SourceLineRole::HeaderWithoutName)
            return;
        // What remains of the line once its items are cut out, last to first so that the earlier
        // positions hold. A continuation line with only white space left goes together with its
        // line break; otherwise the loop at the end removes the items singly.
        QString rest = text.mid(line.start, line.end - line.start);
        for (auto it = line.items.rbegin(); it != line.items.rend(); ++it)
            rest.remove(it->start - line.start, it->end - it->start);
        if (line.role == SourceLineRole::Continuation && rest.trimmed().isEmpty()) {
            edits.push_back(
                {document.lineStartOf(line.start), document.afterLineBreak(line.end), QString()});
            return;
        }
    } else if (line.role != SourceLineRole::Header && kept != line.items.begin()) {
        // The line loses its opening item, so everything up to the first kept one is replaced. On
        // a continuation line a positional value then needs a colon in front: with a removed, `a:1
        // "x"` becomes `:"x"`.
        const QString opening =
            kept->kind == LineItemKind::Named || line.role == SourceLineRole::HeaderWithoutName
                ? QString()
                : QStringLiteral(":");
        edits.push_back({line.start, kept->start, opening});
        // Starts at the kept item because the removed ones before it lie inside the range just
        // replaced; adding them again would make the edits overlap.
        for (auto it = kept; it != line.items.end(); ++it) {
            if (isRemoved(*it))
                edits.push_back({it->start - (text[it->start - 1] == u' ' ? 1 : 0), it->end, {}});
        }
        return;
    }
    for (const LineItem& item : line.items) {
        if (!isRemoved(item))
            continue;
        // One blank goes with the item, so "Box a:1 b:2" without a becomes "Box b:2". The first
        // test keeps the indentation before the line's start untouched.
        const bool spaceBefore = item.start > line.start && text[item.start - 1] == u' ';
        edits.push_back({item.start - (spaceBefore ? 1 : 0), item.end, QString()});
    }
}

// The end is exclusive, and equal start and end make a pure insertion.
QString splice(const QString& text, qsizetype start, qsizetype end, QStringView replacement)
{
    QString result;
    result.reserve(text.size() - (end - start) + replacement.size());
    result.append(QStringView(text).left(start));
    result.append(replacement);
    result.append(QStringView(text).mid(end));
    return result;
}

QString reindent(const QString& block, int amount)
{
    if (amount == 0)
        return block;
    QStringList lines = block.split(u'\n');
    for (QString& line : lines) {
        // Blank lines stay as they are. This includes the empty piece after a final line break,
        // where added spaces would end up in front of whatever follows the block.
        if (line.trimmed().isEmpty())
            continue;
        if (amount > 0) {
            line.prepend(QString(amount, u' '));
            continue;
        }
        int remove = 0;
        // Stops at the first character that is not a space: an amount of -4 takes only two from a
        // line indented by 2.
        while (remove < -amount && remove < line.size() && line[remove] == u' ')
            ++remove;
        line.remove(0, remove);
    }
    return lines.join(u'\n');
}

QString endingWithLineBreak(QString block, const QString& newline)
{
    if (!block.endsWith(u'\n'))
        block.append(newline);
    return block;
}

bool isWrittenAs(const QString& written, const QString& name)
{
    if (written == name)
        return true;
    // Works one way only: the name "width" matches "width" and "@width", but the name "@width"
    // matches only itself.
    return !name.startsWith(u'@') && written.size() == name.size() + 1 &&
           written.startsWith(u'@') && QStringView(written).mid(1) == name;
}

std::vector<const LineItem*> namedItems(const std::vector<ScannedLine>& lines, const QString& name)
{
    std::vector<const LineItem*> found;
    for (const ScannedLine& line : lines) {
        for (const LineItem& item : line.items) {
            if (item.kind == LineItemKind::Named && isWrittenAs(item.name, name))
                found.push_back(&item);
        }
    }
    // The items are in the order of the lines, so the last one is the value written last, which
    // readParam and writeParameter rely on.
    return found;
}

std::vector<const LineItem*> positionalItems(const std::vector<ScannedLine>& lines)
{
    std::vector<const LineItem*> found;
    for (const ScannedLine& line : lines) {
        for (const LineItem& item : line.items) {
            if (item.kind == LineItemKind::Positional)
                found.push_back(&item);
        }
    }
    return found;
}

const LineItem* textLiteralItem(const QString& text, const ScannedLine& header)
{
    if (header.items.size() < 2 || header.items[0].kind != LineItemKind::Head)
        return nullptr;
    const LineItem& item = header.items[1];
    if (item.kind != LineItemKind::Positional)
        return nullptr;
    // The text must be the one the header was scanned from, since the item holds only offsets into
    // it.
    const QStringView value = QStringView(text).mid(item.valueStart, item.end - item.valueStart);
    return isClosedQuotedLiteral(value) ? &item : nullptr;
}

QString oneDecimalText(double value)
{
    if (!std::isfinite(value))
        return formatShortestDouble(value);
    // The bound keeps the cast within the range of int64 and below 2^53, up to which a double
    // holds whole numbers exactly.
    if (value == std::floor(value) && std::fabs(value) < 9.0e15)
        return intToText(std::int64_t(value));
    // Halves round away from zero: 2.25 becomes 22.5, then 23, then 2.3.
    return doubleToText(std::round(value * 10.0) / 10.0);
}

} // namespace quorl::structural_edit
