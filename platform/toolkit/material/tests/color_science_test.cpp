#include "toolkit/material/color_scheme.h"
#include "toolkit/material/color_science/contrast.h"
#include "toolkit/material/color_science/hct.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tk {
namespace {

using color_science::Hct;

std::uint32_t parseHex(const QString& text)
{
    return text.mid(2).toUInt(nullptr, 16);
}

// The largest difference of one channel between two colours.
int channelDistance(Color a, Color b)
{
    return std::max({std::abs(a.alpha() - b.alpha()), std::abs(a.red() - b.red()),
                     std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The reference file holds the tonal-spot light and dark schemes of twenty seeds, computed by the
// published implementation (scripts/reference/material_colors.mjs). Every role of every scheme
// must match within one unit per channel.
TEST(ColorSchemeFromSeed, MatchesTheReferenceSchemesOfTwentySeeds)
{
    QFile file(QStringLiteral(TK_MATERIAL_TEST_DATA "/tonal_spot_reference.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto document = quorl::decodeJsonUtf8(file.readAll());
    ASSERT_TRUE(document.has_value());
    const quorl::ValueList& schemes = *document->toMap()->value(u"schemes"_qs).toList();
    ASSERT_EQ(schemes.size(), 40u);

    for (const quorl::Value& entry : schemes) {
        const quorl::ValueMap& scheme = *entry.toMap();
        const QString seedText = scheme.value(u"seed"_qs).toString();
        const bool dark = scheme.value(u"brightness"_qs).toString() == u"dark";
        const ColorScheme actual = ColorScheme::fromSeed(
            Color(parseHex(seedText)), dark ? Brightness::dark : Brightness::light);
        EXPECT_EQ(actual.brightness, dark ? Brightness::dark : Brightness::light);
        const quorl::ValueMap& roles = *scheme.value(u"roles"_qs).toMap();
        ASSERT_EQ(roles.size(), 46u);
        for (const auto& [name, member] : ColorScheme::roles()) {
            const Color expected(parseHex(roles.value(name).toString()));
            const Color got = actual.*member;
            EXPECT_LE(channelDistance(got, expected), 1)
                << seedText.toStdString() << (dark ? " dark " : " light ") << name.toStdString()
                << ": got " << std::hex << got.value() << ", expected " << expected.value();
        }
    }
}

TEST(ColorSchemeFromSeed, IgnoresTheSeedsAlpha)
{
    EXPECT_EQ(ColorScheme::fromSeed(Color(0x802196F3)),
              ColorScheme::fromSeed(ColorScheme::kDefaultSeed));
}

// Round trips through HCT keep the colour, and solving keeps the tone asked for.
TEST(Hct, ColoursRoundTripAndToneIsKept)
{
    for (std::uint32_t argb : {0xFF000000u, 0xFFFFFFFFu, 0xFF2196F3u, 0xFFFF0000u, 0xFF00FF00u,
                               0xFF0000FFu, 0xFF808080u, 0xFF123456u}) {
        const Hct hct = Hct::fromArgb(argb);
        EXPECT_EQ(Hct::from(hct.hue(), hct.chroma(), hct.tone()).argb(), argb) << std::hex << argb;
    }
    for (double tone : {0.0, 10.0, 40.0, 50.5, 90.0, 100.0}) {
        const Hct solved = Hct::from(250.0, 200.0, tone);
        EXPECT_NEAR(solved.tone(), tone, 0.5) << tone;
    }
    // A chroma out of reach at that tone gives the most chroma there is, at the same hue.
    const Hct vivid = Hct::from(250.0, 200.0, 50.0);
    EXPECT_LT(vivid.chroma(), 200.0);
    EXPECT_NEAR(vivid.hue(), 250.0, 1.0);
}

TEST(Contrast, RatiosAndTheTonesThatReachThem)
{
    EXPECT_NEAR(color_science::contrast::ratioOfTones(0, 100), 21.0, 1e-9);
    EXPECT_NEAR(color_science::contrast::ratioOfTones(50, 50), 1.0, 1e-9);
    const double lighter = color_science::contrast::lighter(40, 4.5);
    EXPECT_GE(color_science::contrast::ratioOfTones(40, lighter), 4.5);
    EXPECT_EQ(color_science::contrast::lighter(90, 7.0), -1.0);
    EXPECT_EQ(color_science::contrast::darkerUnsafe(10, 7.0), 0.0);
}

} // namespace
} // namespace tk
