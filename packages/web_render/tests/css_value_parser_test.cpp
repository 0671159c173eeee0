#include "web_render/css_value_parser.h"

#include "base/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace quorl {
namespace {

struct SizeLengthCase {
    const char* name;
    Value value;
    std::optional<QString> expected;
};

class SizeLengthTest : public ::testing::TestWithParam<SizeLengthCase> {};

TEST_P(SizeLengthTest, TurnsASizeValueIntoACssLength)
{
    const SizeLengthCase& testCase = GetParam();
    EXPECT_EQ(CssValueParser::sizeLength(testCase.value), testCase.expected);
}

std::optional<QString> cssText(const char16_t* value)
{
    return QString::fromUtf16(value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeLengthTest,
    ::testing::Values(SizeLengthCase{"integer", Value(12), cssText(u"12px")},
                      SizeLengthCase{"negativeInteger", Value(-4), cssText(u"-4px")},
                      SizeLengthCase{"integralReal", Value(12.0), cssText(u"12px")},
                      SizeLengthCase{"fractionalReal", Value(1.5), cssText(u"1.5px")},
                      SizeLengthCase{"negativeZero", Value(-0.0), cssText(u"0px")},
                      SizeLengthCase{"notANumber", Value(std::nan("")), std::nullopt},
                      SizeLengthCase{"infinity", Value(std::numeric_limits<double>::infinity()),
                                     std::nullopt},
                      SizeLengthCase{"numberText", Value(u" 16 "), cssText(u"16px")},
                      SizeLengthCase{"realText", Value(u"2.50"), cssText(u"2.5px")},
                      SizeLengthCase{"integralRealText", Value(u"12.0"), cssText(u"12px")},
                      SizeLengthCase{"infinityText", Value(u"Infinity"), std::nullopt},
                      SizeLengthCase{"pixels", Value(u"12px"), cssText(u"12px")},
                      SizeLengthCase{"trimmedPercent", Value(u"  50% "), cssText(u"50%")},
                      SizeLengthCase{"negativeViewport", Value(u"-1.5vh"), cssText(u"-1.5vh")},
                      SizeLengthCase{"dynamicViewport", Value(u"100dvh"), cssText(u"100dvh")},
                      SizeLengthCase{"viewportMinimum", Value(u"10vmin"), cssText(u"10vmin")},
                      SizeLengthCase{"unknownUnit", Value(u"12em"), std::nullopt},
                      SizeLengthCase{"unitInCapitals", Value(u"12PX"), std::nullopt},
                      SizeLengthCase{"spaceBeforeUnit", Value(u"12 px"), std::nullopt},
                      SizeLengthCase{"keyword", Value(u"auto"), std::nullopt},
                      SizeLengthCase{"empty", Value(u""), std::nullopt},
                      SizeLengthCase{"blank", Value(u"   "), std::nullopt},
                      SizeLengthCase{"nonAsciiDigits", Value(u"١٢px"), std::nullopt},
                      SizeLengthCase{"null", Value(), std::nullopt},
                      SizeLengthCase{"boolean", Value(true), std::nullopt}),
    [](const ::testing::TestParamInfo<SizeLengthCase>& info) { return info.param.name; });

} // namespace
} // namespace quorl
