/*
 * Converts between a padding directive and four insets. Parsing sorts the words after the kind
 * into named and listed numbers first, and only then lets the kind pick which of them count.
 * Formatting tries the kinds from the most to the least compact.
 */
#include "editing/padding_directive.h"

#include "base/number_text.h"
#include "editing/structural_edit_support.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace quorl {

EdgeInsets parsePaddingDirective(const std::optional<QString>& directive)
{
    if (!directive)
        return {};
    // The kind is read from the first part, so a leading blank left in place would make that part
    // empty and the kind unknown.
    const QString trimmed = directive->trimmed();
    if (trimmed.isEmpty())
        return {};
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    const QStringList parts = trimmed.split(kBlanks);
    QHash<QString, double> named;
    std::vector<double> listed;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const qsizetype colon = part.indexOf(u':');
        if (colon >= 0) {
            // A side named twice keeps its last number.
            if (std::optional<double> number = parseDouble(QStringView(part).mid(colon + 1)))
                named.insert(part.left(colon), *number);
        } else if (std::optional<double> number = parseDouble(part)) {
            listed.push_back(*number);
        }
    }
    // Missing positions read as zero: "fromLTRB 1 2" gives left 1, top 2, right 0, bottom 0.
    auto listedAt = [&](std::size_t i) { return i < listed.size() ? listed[i] : 0.0; };
    const QString& kind = parts.front();
    if (kind == u"all") {
        const double all = listedAt(0);
        return {all, all, all, all};
    }
    if (kind == u"symmetric") {
        const double horizontal = named.value(QStringLiteral("horizontal"));
        const double vertical = named.value(QStringLiteral("vertical"));
        // "symmetric horizontal:12 vertical:4" becomes left 12, top 4, right 12, bottom 4.
        return {horizontal, vertical, horizontal, vertical};
    }
    if (kind == u"only")
        return {named.value(QStringLiteral("left")), named.value(QStringLiteral("top")),
                named.value(QStringLiteral("right")), named.value(QStringLiteral("bottom"))};
    if (kind == u"fromLTRB")
        return {listedAt(0), listedAt(1), listedAt(2), listedAt(3)};
    return {};
}

QString formatPaddingDirective(const EdgeInsets& insets)
{
    using structural_edit::oneDecimalText;
    // This test must come first, since four equal insets would also pass the symmetric one.
    if (insets.left == insets.top && insets.top == insets.right && insets.right == insets.bottom)
        return QStringLiteral("all ") + oneDecimalText(insets.left);
    if (insets.left == insets.right && insets.top == insets.bottom)
        return QStringLiteral("symmetric horizontal:") + oneDecimalText(insets.left) +
               QStringLiteral(" vertical:") + oneDecimalText(insets.top);
    QStringList sides;
    auto add = [&](const char16_t* name, double value) {
        if (value != 0)
            sides.append(QString::fromUtf16(name) + u':' + oneDecimalText(value));
    };
    add(u"left", insets.left);
    add(u"top", insets.top);
    add(u"right", insets.right);
    add(u"bottom", insets.bottom);
    // There is at least one side to join, because four zeros have already left as "all".
    return QStringLiteral("only ") + sides.join(u' ');
}

} // namespace quorl
