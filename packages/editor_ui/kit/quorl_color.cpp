/*
 * Converts between colour text and ARGB numbers; whatever format writes, parse reads back as the
 * same number.
 */
#include "editor_ui/kit/quorl_color.h"

namespace quorl {

std::optional<std::uint32_t> QuorlColor::parse(const QString& text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    else if (digits.startsWith(u"0x") || digits.startsWith(u"0X"))
        digits.remove(0, 2);
    else
        return std::nullopt;
    // With FF in front, six digits leave through the eight-digit return below: "#102030" gives
    // FF102030.
    if (digits.size() == 6)
        digits.prepend(u"FF");
    // Longer texts do not fit the 32 bits of a colour.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    // Checked digit by digit because toUInt alone would also accept forms such as a leading "+".
    for (QChar c : digits)
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return std::nullopt;
    bool ok = false;
    const std::uint32_t number = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (digits.size() == 8)
        return number;
    return number | 0xFF000000u;
}

QString QuorlColor::format(std::uint32_t argb)
{
    const std::uint32_t alpha = argb >> 24;
    if (alpha == 0xFF)
        return u'#' + QStringLiteral("%1").arg(argb & 0xFFFFFFu, 6, 16, QChar(u'0')).toUpper();
    return u'#' + QStringLiteral("%1").arg(argb, 8, 16, QChar(u'0')).toUpper();
}

} // namespace quorl
