#include "element_parser/markup/literal_values.h"

#include "base/number_text.h"
#include "base/value.h"
#include "element_parser/expressions/text_escapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorl {

namespace {

bool isAsciiDigitUnit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A duration of `amount` units of `microsecondsPerUnit`, rounded half away from zero, or nothing
// when the amount does not read or the result does not fit.
std::optional<Value> readDuration(QStringView amountText, double microsecondsPerUnit)
{
    std::optional<double> amount = parseDouble(amountText);
    if (!amount)
        return std::nullopt;
    double microseconds = *amount * microsecondsPerUnit;
    constexpr double kLimit = 9.2e18; // inside the int64 range, with room for the rounding
    if (!std::isfinite(microseconds) || std::fabs(microseconds) > kLimit)
        return std::nullopt;
    return Value(Duration{std::llround(microseconds)});
}

} // namespace

QStringView quotedLiteralContent(QStringView text)
{
    if (text.size() < 2)
        return text.mid(text.size());
    return text.mid(1, text.size() - 2);
}

bool startsWithNumber(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qsizetype digitsBefore = 0;
    while (i + digitsBefore < text.size() && isAsciiDigitUnit(text[i + digitsBefore]))
        ++digitsBefore;
    if (digitsBefore > 0)
        return true;
    // No digits: only ".5" (a point followed by a digit) still starts a number.
    return i + 1 < text.size() && text[i] == u'.' && isAsciiDigitUnit(text[i + 1]);
}

namespace {

// Most numbers of a document are a few decimal digits, which the general reading below takes the
// long way round; up to 18 of them cannot overflow.
std::optional<std::int64_t> readShortDecimal(QStringView text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    std::int64_t number = 0;
    for (QChar c : text) {
        if (!isAsciiDigitUnit(c))
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

} // namespace

std::optional<Value> readNumericLiteral(QStringView text)
{
    if (std::optional<std::int64_t> number = readShortDecimal(text))
        return Value(*number);
    if (!startsWithNumber(text))
        return std::nullopt;
    // startsWithNumber saw at least one unit. The endings and the point are looked for unit by
    // unit: these texts are short, and most have neither.
    const qsizetype size = text.size();
    if (text[size - 1] == u's') {
        if (size >= 2 && text[size - 2] == u'm') {
            if (auto duration = readDuration(text.chopped(2), 1000.0))
                return duration;
        }
        if (auto duration = readDuration(text.chopped(1), 1000000.0))
            return duration;
    }
    if (std::find(text.begin(), text.end(), QChar(u'.')) != text.end()) {
        if (std::optional<double> number = parseDouble(text))
            return Value(*number);
        return std::nullopt;
    }
    if (std::optional<std::int64_t> number = parseInteger(text))
        return Value(*number);
    return std::nullopt;
}

Value parseLiteralValue(const QString& text)
{
    if (text.isEmpty())
        return Value(text);
    if (isQuotedLiteral(text))
        return Value(quorlUnescapeValue(quotedLiteralContent(text).toString()));
    if (std::optional<Value> number = readNumericLiteral(text))
        return std::move(*number);
    constexpr QStringView kTrue = u"true";
    constexpr QStringView kFalse = u"false";
    constexpr QStringView kNull = u"null";
    const QStringView word(text);
    if (word == kTrue)
        return Value(true);
    if (word == kFalse)
        return Value(false);
    if (word == kNull)
        return Value();
    return Value(text);
}

} // namespace quorl
