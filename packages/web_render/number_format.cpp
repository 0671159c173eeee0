#include "web_render/number_format.h"

#include "base/number_text.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace quorl {

namespace {

// Whole numbers below 2^53 in magnitude, nearly every number a page prints, are their digits in
// the shortest form (which writes whole numbers below 1e21 as digits, and negative zero as "0"):
// they need no shortest-digit search.
constexpr double kExactWholeLimit = 9007199254740992.0;

bool asExactWhole(double value, std::int64_t& whole)
{
    // NaN fails both comparisons.
    if (!(value > -kExactWholeLimit && value < kExactWholeLimit))
        return false;
    whole = static_cast<std::int64_t>(value);
    return static_cast<double>(whole) == value;
}

// The texts of the small whole numbers, bare and with "px", in static storage: the number texts
// builders write most often are shared, not allocated.
constexpr int kSmallWholes = 256;
constexpr int kDigitsSlot = 4;
constexpr int kPixelsSlot = 6;

struct SmallWholeTexts {
    std::array<char16_t, kSmallWholes * kDigitsSlot> digits{};
    std::array<char16_t, kSmallWholes * kPixelsSlot> pixels{};
    std::array<std::uint8_t, kSmallWholes> lengths{};
};

constexpr SmallWholeTexts makeSmallWholeTexts()
{
    SmallWholeTexts texts;
    for (int n = 0; n < kSmallWholes; ++n) {
        char16_t reversed[3] = {};
        int length = 0;
        int rest = n;
        do {
            reversed[length++] = char16_t(u'0' + rest % 10);
            rest /= 10;
        } while (rest > 0);
        for (int i = 0; i < length; ++i) {
            texts.digits[n * kDigitsSlot + i] = reversed[length - 1 - i];
            texts.pixels[n * kPixelsSlot + i] = reversed[length - 1 - i];
        }
        texts.pixels[n * kPixelsSlot + length] = u'p';
        texts.pixels[n * kPixelsSlot + length + 1] = u'x';
        texts.lengths[n] = std::uint8_t(length);
    }
    return texts;
}

constexpr SmallWholeTexts kSmallWholeTexts = makeSmallWholeTexts();

// The sign, then the characters of `reversed` (written last first) in reading order, then the
// suffix (of static storage).
QString textOfReversedDigits(bool negative, const char16_t* reversed, int length,
                             const char16_t* suffix, qsizetype suffixLength)
{
    QString text(qsizetype(negative) + length + suffixLength, Qt::Uninitialized);
    QChar* out = text.data();
    if (negative)
        *out++ = u'-';
    for (int i = length - 1; i >= 0; --i)
        *out++ = QChar(reversed[i]);
    for (qsizetype i = 0; i < suffixLength; ++i)
        *out++ = QChar(suffix[i]);
    return text;
}

// The digits of a whole number, followed by the suffix (of static storage).
QString wholeText(std::int64_t whole, const char16_t* suffix, qsizetype suffixLength)
{
    if (whole >= 0 && whole < kSmallWholes) {
        const auto n = static_cast<std::size_t>(whole);
        const qsizetype length = kSmallWholeTexts.lengths[n];
        const char16_t* text = suffixLength == 0 ? &kSmallWholeTexts.digits[n * kDigitsSlot]
                                                 : &kSmallWholeTexts.pixels[n * kPixelsSlot];
        return QString::fromRawData(reinterpret_cast<const QChar*>(text), length + suffixLength);
    }
    char16_t reversed[24];
    int length = 0;
    const bool negative = whole < 0;
    // The magnitude is below 2^53, so negating cannot overflow.
    std::int64_t rest = negative ? -whole : whole;
    do {
        reversed[length++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    return textOfReversedDigits(negative, reversed, length, suffix, suffixLength);
}

// Numbers of one to three decimals below 2^31 in magnitude (a step of 2.5, an opacity of 0.38, a
// size of 12.5) are n / 10^k with the fewest decimals k. Dividing the two exact doubles rounds as
// reading the text of n / 10^k does, so the text reads back as the same double; with so few
// decimals and a spacing of doubles this fine, no other text of k decimals does, and none of fewer
// decimals does either, so it is the shortest text: found without the shortest-digit search.
constexpr double kShortDecimalLimit = 2147483648.0;

bool asShortDecimal(double value, std::int64_t& scaled, int& decimals)
{
    // NaN fails both comparisons.
    if (!(value > -kShortDecimalLimit && value < kShortDecimalLimit))
        return false;
    constexpr double kPowers[] = {10.0, 100.0, 1000.0};
    for (int k = 0; k < 3; ++k) {
        const double rounded = std::round(value * kPowers[k]);
        if (rounded / kPowers[k] == value) {
            scaled = static_cast<std::int64_t>(rounded);
            decimals = k + 1;
            return true;
        }
    }
    return false;
}

// The decimal text of scaled / 10^decimals, followed by the suffix (of static storage): the sign,
// the whole part's digits, the point and every decimal (the last is never zero).
QString shortDecimalText(std::int64_t scaled, int decimals, const char16_t* suffix,
                         qsizetype suffixLength)
{
    const bool negative = scaled < 0;
    std::int64_t rest = negative ? -scaled : scaled;
    char16_t reversed[24];
    int length = 0;
    for (int i = 0; i < decimals; ++i) {
        reversed[length++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    }
    reversed[length++] = u'.';
    do {
        reversed[length++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    return textOfReversedDigits(negative, reversed, length, suffix, suffixLength);
}

} // namespace

QString WebNumber::shortest(double value)
{
    std::int64_t whole = 0;
    if (asExactWhole(value, whole))
        return wholeText(whole, nullptr, 0);
    int decimals = 0;
    if (asShortDecimal(value, whole, decimals))
        return shortDecimalText(whole, decimals, nullptr, 0);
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
    return withoutTrailingZeros(formatFixed(value, 4));
}

QString WebNumber::pixels(double value)
{
    std::int64_t whole = 0;
    if (asExactWhole(value, whole))
        return wholeText(whole, u"px", 2);
    int decimals = 0;
    if (asShortDecimal(value, whole, decimals))
        return shortDecimalText(whole, decimals, u"px", 2);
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
