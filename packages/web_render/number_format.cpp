#include "web_render/number_format.h"

#include "base/number_text.h"

#include <cmath>

namespace quorl {

namespace {

QString removeTrailingZeros(QString text)
{
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace

QString WebNumber::shortest(double value)
{
    // The script language's shortest form already prints integral values as digits.
    return formatShortestDouble(value);
}

QString WebNumber::shortest(const Value& number)
{
    if (number.isInt())
        return intToText(number.toInt());
    if (number.isDouble())
        return shortest(number.toDouble());
    return {};
}

QString WebNumber::plain(double value)
{
    return doubleToText(value);
}

QString WebNumber::plain(const Value& number)
{
    if (number.isInt())
        return intToText(number.toInt());
    if (number.isDouble())
        return plain(number.toDouble());
    return {};
}

QString WebNumber::svg(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == std::trunc(value))
        return formatShortestDouble(value);
    return removeTrailingZeros(formatFixed(value, 4));
}

QString WebNumber::pixels(double value)
{
    // Builders write a pixel length for nearly every node: the digits and the unit go into one
    // allocation instead of a number text and a joined copy.
    char digits[kDoubleTextMaxLength];
    int length = writeDoubleText(value, digits);
    // The real-number text marks a whole number with ".0", which the shortest form leaves out
    // (and no other shortest text ends in ".0").
    if (length > 2 && digits[length - 2] == '.' && digits[length - 1] == '0')
        length -= 2;
    QString text(length + 2, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < length; ++i)
        out[i] = QLatin1Char(digits[i]);
    out[length] = u'p';
    out[length + 1] = u'x';
    return text;
}

QString WebNumber::fixedPixels(double value)
{
    QString text = formatFixed(value, 2);
    if (text.endsWith(QLatin1String(".00")))
        text.chop(3);
    return text + QStringLiteral("px");
}

QString WebNumber::script(const Value& number)
{
    return shortest(number);
}

} // namespace quorl
