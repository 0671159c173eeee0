#pragma once

// Every number text the web compiler writes into CSS, SVG and page script, in one place, so that
// a number reads the same wherever a page shows it. None of these depends on the C locale.

#include "base/value.h"

#include <QString>

namespace quorl {

// The number texts of the web pages.
struct WebNumber {

    // The shortest text that reads back as the same double, as the browser's String(x) writes it:
    // integral values as their digits ("12", "-3", "0" for negative zero), exponent notation below
    // 1e-6 and from 1e21 up ("1e-7", "1e+21"), "NaN", "Infinity", "-Infinity".
    [[nodiscard]] static QString shortest(double value);

    // shortestNumber for an integer or a double value; the empty text for anything else.
    [[nodiscard]] static QString shortest(const Value& number);

    // The plain text of a number: an integer as its digits, a double as shortest except that an
    // integral double keeps ".0" ("1.0", "0.0", "100.0").
    [[nodiscard]] static QString plain(const Value& number);
    [[nodiscard]] static QString plain(double value);

    // The SVG number format: NaN and the infinities give "0"; an integral value its digits;
    // anything else rounded to four decimals from the double's exact value, then trailing zeros and
    // a trailing point removed (0.3333, 100.00004 gives "100"). A negative value that rounds to
    // zero keeps its sign ("-0").
    [[nodiscard]] static QString svg(double value);

    // shortest followed by "px", written as one text: "12px", "0.5px", "-3px".
    [[nodiscard]] static QString pixels(double value);

    // A length in pixels with two decimals: "20px", "12.50px", "599.98px" (a trailing ".00" is
    // removed, other trailing zeros are kept).
    [[nodiscard]] static QString fixedPixels(double value);

    // A number as a page-script literal: integers as digits, doubles as shortestNumber. The texts
    // "NaN", "Infinity" and "-Infinity" are script expressions as well.
    [[nodiscard]] static QString script(const Value& number);
};

} // namespace quorl
