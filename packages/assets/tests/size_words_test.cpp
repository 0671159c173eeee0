/*
 * Checks that downloadSizeWords writes byte counts in steps of 1000 with Russian unit names.
 */
#include "assets/size_words.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(SizeWords, DecimalUnitsWithOneDigitAfterThePoint)
{
    struct Case {
        std::int64_t bytes;
        const char16_t* words;
    };
    // The unit is chosen before rounding, so 999999 bytes stay in КБ and read "1000.0 КБ"; only
    // 1000000 moves on to МБ. Plain bytes have no decimal.
    const Case cases[] = {
        {0, u"0 Б"},
        {512, u"512 Б"},
        {999, u"999 Б"},
        {1000, u"1.0 КБ"},
        {1500, u"1.5 КБ"},
        {999999, u"1000.0 КБ"},
        {1000000, u"1.0 МБ"},
        {12345678, u"12.3 МБ"},
        {999999999, u"1000.0 МБ"},
        {1000000000, u"1.0 ГБ"},
        {2560000000, u"2.6 ГБ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(downloadSizeWords(c.bytes), QString::fromUtf16(c.words)) << c.bytes;
}

} // namespace
} // namespace quorl
