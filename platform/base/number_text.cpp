#include "base/number_text.h"

#include <double-conversion/double-to-string.h>
#include <double-conversion/string-to-double.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace quorl {

namespace {

using double_conversion::DoubleToStringConverter;
using double_conversion::StringBuilder;
using double_conversion::StringToDoubleConverter;

// Room for the longest fixed text: a sign, 21 digits before the point (larger magnitudes switch
// to the shortest form), the point, 100 digits after it and the terminating zero.
constexpr int kFixedBufferSize =
    1 + 21 + 1 + DoubleToStringConverter::kMaxFixedDigitsAfterPoint + 1;

// The shortest form, its terminating zero, and room for a ".0" suffix.
constexpr int kShortestBufferSize = DoubleToStringConverter::kMaxCharsEcmaScriptShortest + 1 + 2;

// ECMAScript writes a shortest form with its decimal exponent in [-6, 21) as a plain decimal.
constexpr int kShortestDecimalLowExponent = -6;
constexpr int kShortestDecimalHighExponent = 21;

// The ECMAScript shortest form of a finite value, written into `out` (room for
// kShortestBufferSize characters); returns its length. `plainWholeNumber` tells whether the text
// has neither a point nor an exponent.
int writeShortestFinite(double value, char* out, bool& plainWholeNumber)
{
    char* const start = out;
    // Whole numbers, most of what is printed, are their digits (negative zero is "0"); the
    // shortest-digits search is only needed for the rest.
    if (std::abs(value) < 1e15 && value == std::trunc(value)) {
        plainWholeNumber = true;
        return int(
            std::to_chars(out, out + kShortestBufferSize, static_cast<std::int64_t>(value)).ptr -
            start);
    }
    // The digits come from the converter's shortest mode; laid out here as its ECMAScript
    // converter lays them out (a point between the digits, zeros after "0." down to 1e-6, zeros
    // after the digits below 1e21, else an exponent), without its text builder.
    char digits[DoubleToStringConverter::kBase10MaximalLength + 1];
    bool negative = false;
    int length = 0;
    int point = 0;
    DoubleToStringConverter::DoubleToAscii(value, DoubleToStringConverter::SHORTEST, 0, digits,
                                           int(sizeof digits), &negative, &length, &point);
    if (negative)
        *out++ = '-';
    const int exponent = point - 1;
    plainWholeNumber = false;
    if (exponent < kShortestDecimalLowExponent || exponent >= kShortestDecimalHighExponent) {
        *out++ = digits[0];
        if (length > 1) {
            *out++ = '.';
            out = std::copy_n(digits + 1, length - 1, out);
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        return int(std::to_chars(out, out + 4, std::abs(exponent)).ptr - start);
    }
    if (point <= 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -point, '0');
        return int(std::copy_n(digits, length, out) - start);
    }
    if (point >= length) {
        plainWholeNumber = true;
        out = std::copy_n(digits, length, out);
        return int(std::fill_n(out, point - length, '0') - start);
    }
    out = std::copy_n(digits, point, out);
    *out++ = '.';
    return int(std::copy_n(digits + point, length - point, out) - start);
}

// Writes the ECMAScript shortest form into `buffer` and returns its length.
int writeShortest(double value, char (&buffer)[kShortestBufferSize])
{
    if (!std::isfinite(value)) {
        StringBuilder builder(buffer, kShortestBufferSize);
        DoubleToStringConverter::EcmaScriptConverter().ToShortest(value, &builder);
        return builder.position();
    }
    bool plainWholeNumber = false;
    return writeShortestFinite(value, buffer, plainWholeNumber);
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int hexDigitValue(char16_t c)
{
    if (isAsciiDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Hexadecimal digits as an unsigned 64-bit value; nothing when empty, not hexadecimal, or more
// than 64 bits.
std::optional<std::uint64_t> parseHexDigits(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::uint64_t result = 0;
    for (const QChar c : digits) {
        const int digit = hexDigitValue(c.unicode());
        if (digit < 0 || result > (std::numeric_limits<std::uint64_t>::max() >> 4))
            return std::nullopt;
        result = (result << 4) | std::uint64_t(digit);
    }
    return result;
}

// Decimal digits as a magnitude of at most `limit`; nothing when empty, not decimal, or larger.
std::optional<std::uint64_t> parseDecimalDigits(QStringView digits, std::uint64_t limit)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::uint64_t result = 0;
    for (const QChar c : digits) {
        if (!isAsciiDigit(c.unicode()))
            return std::nullopt;
        const std::uint64_t digit = c.unicode() - u'0';
        if (result > (limit - digit) / 10)
            return std::nullopt;
        result = result * 10 + digit;
    }
    return result;
}

} // namespace

// ---- Printing ----

QString formatShortestDouble(double value)
{
    char buffer[kShortestBufferSize];
    return QString::fromLatin1(buffer, writeShortest(value, buffer));
}

int writeDoubleText(double value, char (&buffer)[kDoubleTextMaxLength])
{
    static_assert(kDoubleTextMaxLength == kShortestBufferSize);
    if (!std::isfinite(value))
        return writeShortest(value, buffer);
    bool plainWholeNumber = false;
    int length = writeShortestFinite(value, buffer, plainWholeNumber);
    // A finite real that printed as a whole number keeps a visible mark of being a real.
    if (plainWholeNumber) {
        buffer[length++] = '.';
        buffer[length++] = '0';
    }
    return length;
}

QString doubleToText(double value)
{
    char buffer[kDoubleTextMaxLength];
    return QString::fromLatin1(buffer, writeDoubleText(value, buffer));
}

QString intToText(std::int64_t value)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QString::fromLatin1(buffer, int(end - buffer));
}

QString formatFixed(double value, int digits)
{
    // Like toFixed, huge magnitudes and the non-finite values fall back to the shortest form.
    if (!(std::fabs(value) < 1e21))
        return formatShortestDouble(value);
    const int clampedDigits =
        std::clamp(digits, 0, int(DoubleToStringConverter::kMaxFixedDigitsAfterPoint));
    char buffer[kFixedBufferSize];
    StringBuilder builder(buffer, kFixedBufferSize);
    // The ECMAScript converter's fixed mode rounds the exact binary value, halves away from
    // zero, and writes negative zero as "0".
    DoubleToStringConverter::EcmaScriptConverter().ToFixed(value, clampedDigits, &builder);
    return QString::fromLatin1(buffer, builder.position());
}

// ---- Parsing ----

std::optional<double> parseDouble(QStringView text)
{
    // White space is trimmed here rather than by the converter, so that both parsers agree on
    // what counts as white space.
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    static const StringToDoubleConverter converter(StringToDoubleConverter::NO_FLAGS, 0.0, 0.0,
                                                   "Infinity", "NaN");
    int processed = 0;
    const double value = converter.StringToDouble(
        reinterpret_cast<const std::uint16_t*>(trimmed.utf16()), int(trimmed.size()), &processed);
    if (processed != trimmed.size())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseInteger(QStringView text)
{
    QStringView rest = text.trimmed();
    bool negative = false;
    if (rest.startsWith(u'+') || rest.startsWith(u'-')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }

    if (rest.startsWith(u"0x") || rest.startsWith(u"0X")) {
        // Sixteen hexadecimal digits are a bit pattern: 0xFFFFFFFFFFFFFFFF is -1.
        const std::optional<std::uint64_t> bits = parseHexDigits(rest.mid(2));
        if (!bits)
            return std::nullopt;
        return std::int64_t(negative ? std::uint64_t(0) - *bits : *bits);
    }

    const std::uint64_t maxMagnitude =
        std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    const std::optional<std::uint64_t> magnitude = parseDecimalDigits(rest, maxMagnitude);
    if (!magnitude)
        return std::nullopt;
    return std::int64_t(negative ? std::uint64_t(0) - *magnitude : *magnitude);
}

QString withoutTrailingZeros(QString decimalText)
{
    if (!decimalText.contains(u'.'))
        return decimalText;
    while (decimalText.endsWith(u'0'))
        decimalText.chop(1);
    if (decimalText.endsWith(u'.'))
        decimalText.chop(1);
    return decimalText;
}

QString russianCount(qint64 count, const QString& one, const QString& few, const QString& many)
{
    const qint64 lastTwo = count % 100;
    const qint64 last = count % 10;
    const QString& word = (lastTwo >= 11 && lastTwo <= 14) ? many
                          : last == 1                      ? one
                          : (last >= 2 && last <= 4)       ? few
                                                           : many;
    return QString::number(count) + u' ' + word;
}

QString englishCount(qint64 count, const QString& one, const QString& many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

} // namespace quorl
