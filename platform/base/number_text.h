#pragma once

// Numbers written and read the way the script language writes and reads them, never through the
// C library: Qt sets the C locale from the user's environment (a comma as decimal separator under
// a Russian locale), and printf-style printing rounds ties differently.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace quorl {

// ECMAScript Number::toString: the shortest text that reads back to the same double.
// "0.1", "100", "1e+21", "1.5e-7", "NaN", "Infinity", "-Infinity"; negative zero is "0".
[[nodiscard]] QString formatShortestDouble(double value);

// The text form of a real number: the ECMAScript text, with ".0" appended when that text has
// neither a point nor an exponent (2.0, 0.1, 1e+21, 1e-7, NaN, Infinity).
[[nodiscard]] QString doubleToText(double value);

// The longest text doubleToText writes, in characters.
inline constexpr int kDoubleTextMaxLength = 28;

// doubleToText into `buffer` (Latin-1, no terminating zero); returns the number of characters.
// For writers that put many numbers into one text.
int writeDoubleText(double value, char (&buffer)[kDoubleTextMaxLength]);

// Decimal digits with a leading "-" when negative.
[[nodiscard]] QString intToText(std::int64_t value);

// ECMAScript Number::toFixed: exactly `digits` digits after the point (0 to 100; other counts are
// clamped to that range), rounding the exact binary value half away from zero (1.005 -> "1.00",
// 2.5 -> "3", -2.5 -> "-3"). Magnitudes of 1e21 and above, NaN and the infinities are written as
// formatShortestDouble does.
[[nodiscard]] QString formatFixed(double value, int digits);

// A decimal text without the zeros that end its fraction, then without a point left last
// ("1.50" -> "1.5", "2.00" -> "2"); a text without a point is returned as it is.
[[nodiscard]] QString withoutTrailingZeros(QString decimalText);

// The number and the Russian word in its form for that number: `one` (1, 21, 101), `few` (2-4,
// 22-24) or `many` (5-20, 11-14, 25-30, 0): "1 кадр", "3 кадра", "12 кадров".
[[nodiscard]] QString russianCount(qint64 count, const QString& one, const QString& few,
                                   const QString& many);
// The number and the English word in its form for that number: `one` for 1, else `many`
// ("1 file", "0 files", "3 files").
[[nodiscard]] QString englishCount(qint64 count, const QString& one, const QString& many);

// Reads a double: optional sign, digits with an optional point and exponent (".5", "1.", "1e5"),
// or "NaN" / "Infinity" with an optional sign; white space around it is allowed. Nothing else may
// follow. Never depends on the locale.
[[nodiscard]] std::optional<double> parseDouble(QStringView text);

// Reads a 64-bit integer: optional sign, then decimal digits or "0x" / "0X" and hexadecimal
// digits; white space around it is allowed. Decimal values outside the 64-bit range give nothing;
// hexadecimal values of up to 16 digits are read as 64-bit two's complement (0xFFFFFFFFFFFFFFFF
// is -1).
[[nodiscard]] std::optional<std::int64_t> parseInteger(QStringView text);

} // namespace quorl
