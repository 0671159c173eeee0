/*
 * Reads a colour from an integer or from text, where the prefix alone picks the notation: "#",
 * then "0x", then a bare hexadecimal number. Once a prefix has matched, a failure gives nothing
 * and the other notations are not tried. Each success ends in the same cut to the low 32 bits.
 */
#include "theme_scheme/color_value.h"

#include "base/number_text.h"

namespace quorl {

namespace {

tk::Color colorOfLowBits(std::uint64_t bits)
{
    return tk::Color(std::uint32_t(bits & 0xFFFFFFFFu));
}

// Hexadecimal digits only (no sign, no prefix, no spaces), at most 16 of them.
std::optional<std::uint64_t> readHexDigits(QStringView digits)
{
    // Sixteen digits of four bits fill the 64-bit result exactly, so the multiplication below
    // cannot overflow.
    if (digits.isEmpty() || digits.size() > 16)
        return std::nullopt;
    std::uint64_t result = 0;
    for (QChar c : digits) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        result = result * 16 + std::uint64_t(digit);
    }
    return result;
}

} // namespace

std::optional<tk::Color> colorOfValue(const Value& value)
{
    if (value.isInt())
        return colorOfLowBits(std::uint64_t(value.toInt()));
    if (!value.isString())
        return std::nullopt;
    const QString& text = value.toString();
    if (text.startsWith(u'#')) {
        const QStringView rest = QStringView(text).mid(1);
        if (rest.size() == 6) {
            // Six digits carry no alpha, so it is added here: "#FF8000" reads as 0x00FF8000 and
            // becomes 0xFFFF8000.
            if (auto bits = readHexDigits(rest))
                return colorOfLowBits(0xFF000000u | *bits);
            return std::nullopt;
        }
        if (rest.size() == 8) {
            if (auto bits = readHexDigits(rest))
                return colorOfLowBits(*bits);
        }
        return std::nullopt;
    }
    if (text.startsWith(u"0x") || text.startsWith(u"0X")) {
        if (auto number = parseInteger(text))
            return colorOfLowBits(std::uint64_t(*number));
        return std::nullopt;
    }
    // A bare number: surrounding white space and a sign are allowed, as in any number literal.
    QStringView digits = QStringView(text).trimmed();
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    // Inverting and adding one negates in two's complement without signed overflow. "-1" becomes
    // sixty-four set bits, whose low 32 are 0xFFFFFFFF, opaque white, just as the integer -1
    // gives.
    if (auto bits = readHexDigits(digits))
        return colorOfLowBits(negative ? ~*bits + 1 : *bits);
    return std::nullopt;
}

} // namespace quorl
