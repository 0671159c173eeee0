#include "vocabulary/unit_length.h"

#include <QRegularExpression>

namespace quorl {

namespace {

const QRegularExpression& unitLengthPattern()
{
    // ASCII digits only; the text is trimmed, so "$" cannot stop before a final line break.
    static const QRegularExpression pattern(
        QStringLiteral("^-?[0-9]+(\\.[0-9]+)?(svh|lvh|dvh|vh|svw|lvw|dvw|vw|vmin|vmax|%)$"));
    return pattern;
}

bool isQuotedWith(QStringView text, QChar quote)
{
    return text.size() >= 2 && text.front() == quote && text.back() == quote;
}

} // namespace

bool isUnitLength(const Value& value)
{
    if (!value.isString())
        return false;
    QStringView text = QStringView(value.toString()).trimmed();
    if (isQuotedWith(text, u'"') || isQuotedWith(text, u'\''))
        text = text.sliced(1, text.size() - 2).trimmed();
    return unitLengthPattern().match(text).hasMatch();
}

} // namespace quorl
