/*
 * Writes a byte count for the user: below 1000 as a whole number, otherwise divided by the decimal
 * unit it reaches, so 2500000 gives "2.5 МБ".
 */
#include "assets/size_words.h"

#include "base/number_text.h"

namespace quorl {

QString downloadSizeWords(std::int64_t bytes)
{
    if (bytes < 1000)
        return intToText(bytes) + QStringLiteral(" Б");
    if (bytes < 1000000)
        return formatFixed(double(bytes) / 1e3, 1) + QStringLiteral(" КБ");
    if (bytes < 1000000000)
        return formatFixed(double(bytes) / 1e6, 1) + QStringLiteral(" МБ");
    return formatFixed(double(bytes) / 1e9, 1) + QStringLiteral(" ГБ");
}

} // namespace quorl
