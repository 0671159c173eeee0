// The read operations of QuorlStructuralEdit.

#include "editing/structural_edit.h"

#include "editing/edit_document.h"
#include "editing/structural_edit_support.h"
#include "element_parser/expressions/text_escapes.h"
#include "element_parser/markup/element.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl {

using namespace structural_edit;

namespace {

QString sliceOf(const QString& text, qsizetype start, qsizetype end)
{
    return text.mid(start, end - start);
}

// The element's parameter owner for `blocks`: the element itself, or the block they lead to
// (null when one is missing).
Result<QuorlElementRef> ownerFor(const EditDocument& document, qint64 offset,
                                 const QStringList& blocks)
{
    // A missing element is passed on as an error, while a missing block is a successful result
    // holding a null owner. The read methods turn that null into an empty answer.
    Result<QuorlElementRef> element = document.requireElement(offset);
    if (!element)
        return element;
    return document.followBlocks(*element, blocks);
}

// The key a text expression reads: strings.t("key") (either quote), else strings.name for any
// name but t, set and locale.
std::optional<QString> translationKeyIn(const QString& expression)
{
    // Group 1 holds a double-quoted key, group 2 a single-quoted one, and a backslash takes the
    // next character with it, so an escaped quote does not end the key. The "re" delimiter is
    // needed because the pattern itself contains a parenthesis followed by a quote.
    static const QRegularExpression kCall(QStringLiteral(
        R"re(strings\s*\.\s*t\s*\(\s*(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'))re"));
    static const QRegularExpression kMember(
        QStringLiteral(R"re(strings\s*\.\s*([A-Za-z_][A-Za-z0-9_]*))re"));
    const QRegularExpressionMatch call = kCall.match(expression);
    if (call.hasMatch()) {
        // capturedStart is -1 for the group that took no part in the match, so an empty
        // double-quoted key is still taken from group 1.
        const QString key = call.capturedStart(1) >= 0 ? call.captured(1) : call.captured(2);
        return quorlUnescapeValue(key);
    }
    const QRegularExpressionMatch member = kMember.match(expression);
    if (!member.hasMatch())
        return std::nullopt;
    const QString name = member.captured(1);
    // A call such as strings.t(key), with no quoted literal, fails the first pattern and arrives
    // here as the member "t". Only the first member found is looked at: "strings.locale +
    // strings.title" gives nothing.
    if (name == u"t" || name == u"set" || name == u"locale")
        return std::nullopt;
    return name;
}

} // namespace

// Returns the value as it is written in the source, not evaluated. A missing block and a missing
// parameter both give nullopt; a missing element is an error.
Result<std::optional<QString>> QuorlStructuralEdit::readParam(const QString& text, qint64 offset,
                                                              const QStringList& path)
{
    TRY(requirePath(path));
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY_ASSIGN(owner, ownerFor(document, offset, path.mid(0, path.size() - 1)));
    if (!owner)
        return std::optional<QString>();
    // The parser keeps the last value of a name written twice.
    const std::vector<ScannedLine> lines = document.scanLines(*owner);
    // The items point into lines, which therefore has to stay alive until the slice is taken.
    const std::vector<const LineItem*> items = namedItems(lines, path.back());
    if (items.empty())
        return std::optional<QString>();
    return std::optional<QString>(sliceOf(text, items.back()->valueStart, items.back()->end));
}

Result<QuorlStructuralEdit::RawParams>
QuorlStructuralEdit::readParams(const QString& text, const QStringList& blocks, qint64 offset)
{
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY_ASSIGN(owner, ownerFor(document, offset, blocks));
    RawParams params;
    if (!owner)
        return params;
    for (const ScannedLine& line : document.scanLines(*owner)) {
        for (const LineItem& item : line.items) {
            if (item.kind != LineItemKind::Named)
                continue;
            QString value = sliceOf(text, item.valueStart, item.end);
            // Names are compared exactly as written, so "@a" and "a" stay two entries here,
            // although readParam accepts either for "a".
            auto existing = std::find_if(params.begin(), params.end(), [&](const auto& entry) {
                return entry.first == item.name;
            });
            // A repeated name keeps its first place but takes its last value: "a:1 b:2 a:3" gives
            // a with 3, then b with 2.
            if (existing != params.end())
                existing->second = std::move(value);
            else
                params.emplace_back(item.name, std::move(value));
        }
    }
    return params;
}

Result<QStringList> QuorlStructuralEdit::readArguments(const QString& text, qint64 offset,
                                                       const QStringList& blocks)
{
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY_ASSIGN(owner, ownerFor(document, offset, blocks));
    QStringList arguments;
    if (!owner)
        return arguments;
    const std::vector<ScannedLine> lines = document.scanLines(*owner);
    // With no blocks given, a value's place in this list is the index that setArgument takes,
    // since both number the items through positionalItems.
    for (const LineItem* item : positionalItems(lines))
        arguments.append(sliceOf(text, item->valueStart, item->end));
    return arguments;
}

Result<QStringList> QuorlStructuralEdit::readBlocks(const QString& text, const QStringList& blocks,
                                                    qint64 offset)
{
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY_ASSIGN(owner, ownerFor(document, offset, blocks));
    QStringList names;
    // An empty list stands both for a missing owner and for an owner that has no blocks.
    if (!owner)
        return names;
    for (const QuorlElementRef& block : document.blocksOf(*owner))
        names.append(block->name());
    return names;
}

Result<std::optional<QString>> QuorlStructuralEdit::readTextLiteral(const QString& text,
                                                                    qint64 offset)
{
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY_ASSIGN(element, document.requireElement(offset));
    const ScannedLine header = document.scanHeader(*element);
    const LineItem* literal = textLiteralItem(text, header);
    if (!literal)
        return std::optional<QString>();
    // Dropping one character at each end is right only because textLiteralItem returns nothing but
    // closed quoted literals. setTextLiteral replaces this same range.
    const QString content = sliceOf(text, literal->valueStart + 1, literal->end - 1);
    return std::optional<QString>(quorlUnescapeValue(content));
}

Result<std::optional<QString>> QuorlStructuralEdit::readTextTranslationKey(const QString& text,
                                                                           qint64 offset)
{
    TRY_ASSIGN(document, EditDocument::parse(text));
    TRY_ASSIGN(element, document.requireElement(offset));
    if (!element->hasName())
        return std::optional<QString>();
    const ScannedLine header = document.scanHeader(*element);
    // The expression has to come directly after the name on the header line; one written later or
    // on a continuation line is not considered.
    if (header.items.size() < 2 || header.items[0].kind != LineItemKind::Head)
        return std::optional<QString>();
    const LineItem& value = header.items[1];
    if (value.kind != LineItemKind::Positional || text[value.valueStart] != u'{')
        return std::optional<QString>();
    // The braces stay in the slice, which does no harm because the patterns search anywhere in it:
    // "{strings.title}" gives "title".
    return translationKeyIn(sliceOf(text, value.valueStart, value.end));
}

} // namespace quorl
