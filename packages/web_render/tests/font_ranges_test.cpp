/*
 * Checks the table that splits Unicode into named font chunks and the text css() prints for them
 * as a unicode-range list. The names are compared in order, since the tests below reach chunks by
 * position.
 */
#include "web_render/font_ranges.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(WebFontRangesTest, ChunksInOrderWithTheirUnicodeRanges)
{
    const std::vector<WebFontRange>& chunks = webFontRanges();
    QStringList names;
    for (const WebFontRange& chunk : chunks)
        names.append(chunk.name);
    EXPECT_EQ(names, QStringList({u"latin"_qs, u"latin-ext"_qs, u"cyrillic"_qs, u"cyrillic-ext"_qs,
                                  u"greek"_qs, u"greek-ext"_qs, u"symbols"_qs, u"rest"_qs}));
    // A single code point prints no dash; hex is upper case and at least four digits.
    EXPECT_TRUE(chunks[0].css().startsWith(u"U+0000-00FF, U+0131, U+0152-0153"_qs));
    EXPECT_EQ(chunks[6].css(), u"U+2190-27BF"_qs);
    EXPECT_EQ(chunks[2].css(), u"U+0301, U+0400-045F, U+0490-0491, U+04B0-04B1, U+2116"_qs);
}

TEST(WebFontRangesTest, RestCoversEveryOtherCodePointWithoutSurrogates)
{
    // The catch-all chunk must stay last. It fills the gaps the others leave: cyrillic holds
    // U+2116, so one range ends at 2115 and the next starts at 2117. The surrogates D800 to DFFF
    // are left out, hence the break after D7FF.
    const WebFontRange& rest = webFontRanges().back();
    EXPECT_EQ(rest.ranges.size(), 27u);
    EXPECT_EQ(rest.css(),
              u"U+02CD, U+02D8-02D9, U+02DB, U+0300, U+0302-0303, U+0305-0307, U+0309-0328, "
              u"U+032A-036F, U+0530-1C7F, U+1C89-1CFF, U+1DC0-1DFF, U+1EA0-1EF1, U+2070-2073, "
              u"U+2075-209F, U+20C1-2112, U+2114-2115, U+2117-2121, U+2123-218F, U+27C0-2C5F, "
              u"U+2C80-2DDF, U+2E00-A63F, U+A6A0-A71F, U+A800-D7FF, U+E000-FE2D, U+FE30-FEFE, "
              u"U+FF00-FFFC, U+FFFE-10FFFF"_qs);
}

} // namespace
} // namespace quorl
