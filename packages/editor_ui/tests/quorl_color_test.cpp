#include "editor_ui/kit/quorl_color.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

TEST(QuorlColorTest, ParsesThePrefixedHexForms)
{
    struct Case {
        QString text;
        std::optional<std::uint32_t> number;
    };
    const Case cases[] = {
        {u"  #ff8800 "_s, 0xFFFF8800u},
        {u"0X80FF8800"_s, 0x80FF8800u},
        {u"0x80ff8800"_s, 0x80FF8800u},
        {u"#80ff8800"_s, 0x80FF8800u},
        // Counts other than six and eight keep the number and force its alpha to FF.
        {u"#FFF"_s, 0xFF000FFFu},
        {u"#12345"_s, 0xFF012345u},
        {u"#1234567"_s, 0xFF234567u},
        {u"#8"_s, 0xFF000008u},
        {u"ff8800"_s, std::nullopt},
        {u"#GG0000"_s, std::nullopt},
        {u"#"_s, std::nullopt},
        // A sign or more than eight digits is no colour.
        {u"#+12345"_s, std::nullopt},
        {u"#123456789"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuorlColor::parse(c.text), c.number) << qPrintable(c.text);
}

TEST(QuorlColorTest, FormatsOpaqueColoursWithoutTheirAlpha)
{
    EXPECT_EQ(QuorlColor::format(0xFFFF8800u), u"#FF8800"_s);
    EXPECT_EQ(QuorlColor::format(0x80FF8800u), u"#80FF8800"_s);
    EXPECT_EQ(QuorlColor::format(0u), u"#00000000"_s);
    EXPECT_EQ(QuorlColor::format(0xFF00000Au), u"#00000A"_s);
    for (const std::uint32_t number : {0xFF123456u, 0x01ABCDEFu, 0xFFFFFFFFu})
        EXPECT_EQ(QuorlColor::parse(QuorlColor::format(number)), number);
}

} // namespace
} // namespace quorl
