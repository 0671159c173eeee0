// The neutral colours of a brand kit against the published colour science: the reference file
// holds the nine colours of twelve brand colours in both themes, computed by the npm package
// (scripts/reference/material_colors.mjs writes it).

#include "ai_ui/util/neutral_palette.h"

#include "base/json.h"
#include "base/value_map.h"

#include "toolkit/material/color_science/hct.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Turns colour texts into colours so that the generator can be run on the reference file's inputs
// and its output compared entry by entry. It drops either "0x" or a single leading character such
// as "#" and reads the rest as hexadecimal, so eight digits carry the alpha first. The other tests
// need no file: they fix the order and form of the entries, the tone at which readable text turns
// from white to dark, and the role of each token.
tk::Color colourOf(const QString& text)
{
    return tk::Color(text.mid(text.startsWith(u"0x") ? 2 : 1).toUInt(nullptr, 16));
}

// "0xFF123456" of the reference file in the palette's own form.
QString asHexText(const QString& reference)
{
    // The prefix goes first, so only the digits are upper-cased: "0xff123456" becomes "#FF123456".
    return u"#"_qs + reference.mid(2).toUpper();
}

TEST(NeutralPalette, EqualsTheReferencePackageForTwelveBrandColours)
{
    QFile file(QStringLiteral(AI_UI_TEST_DATA "/neutral_palette_reference.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Result<Value> document = decodeJsonUtf8(file.readAll());
    ASSERT_TRUE(document.has_value());
    const ValueList& cases = *document->toMap()->value(u"neutrals"_qs).toList();
    // Twelve colours in two themes make 24 cases. Without this check an empty list would pass, as
    // the loop would compare nothing.
    ASSERT_EQ(cases.size(), 24u);
    for (const Value& entry : cases) {
        const ValueMap& c = *entry.toMap();
        const bool dark = c.value(u"brightness"_qs).toString() == u"dark";
        const QString name =
            c.value(u"primary"_qs).toString() + (dark ? u" dark"_qs : u" light"_qs);
        const auto neutrals = generateNeutralsFromPrimary(
            {.primary = colourOf(c.value(u"primary"_qs).toString()),
             .accent = colourOf(c.value(u"accent"_qs).toString()),
             .brightness = dark ? tk::Brightness::dark : tk::Brightness::light});
        const ValueMap& expected = *c.value(u"colours"_qs).toMap();
        // Stops before the loop below, which indexes neutrals by the position in the expected map,
        // so a shorter result is never read past its end.
        ASSERT_EQ(neutrals.size(), expected.size()) << name.toStdString();
        int i = 0;
        // Both sequences are walked in step, so the tokens must agree in order as well as in name.
        for (const auto& [token, value] : expected) {
            EXPECT_EQ(neutrals[i].first, token.toString()) << name.toStdString();
            EXPECT_EQ(neutrals[i].second, asHexText(value.toString()))
                << name.toStdString() << " " << token.toString().toStdString();
            ++i;
        }
    }
}

TEST(NeutralPalette, NineOpaqueUpperCaseEntriesInOrder)
{
    // The order is part of the contract, since callers may read entries by index, as the
    // white-surface test does with 2 for backgroundElevated and 7 for onPrimary.
    const QStringList order = {
        u"backgroundPage"_qs, u"backgroundSurface"_qs, u"backgroundElevated"_qs,
        u"textPrimary"_qs,    u"textSecondary"_qs,     u"textMuted"_qs,
        u"border"_qs,         u"onPrimary"_qs,         u"onAccent"_qs};
    // Eight digits with alpha FF first, upper case only; lower-case digits would fail.
    const QRegularExpression form(u"^#FF[0-9A-F]{6}$"_qs);
    for (const tk::Brightness brightness : {tk::Brightness::light, tk::Brightness::dark}) {
        // A half-transparent primary: its alpha is ignored, the results stay opaque.
        const auto neutrals = generateNeutralsFromPrimary({.primary = tk::Color(0x406938EF),
                                                           .accent = tk::Color(0x00FF5A36),
                                                           .brightness = brightness});
        QStringList tokens;
        for (const auto& [token, value] : neutrals) {
            tokens << token;
            EXPECT_TRUE(form.match(value).hasMatch()) << value.toStdString();
        }
        EXPECT_EQ(tokens, order);
        // The same colours with full alpha must give identical entries, even though the accent
        // above was fully transparent.
        EXPECT_EQ(neutrals, generateNeutralsFromPrimary({.primary = tk::Color(0xFF6938EF),
                                                         .accent = tk::Color(0xFFFF5A36),
                                                         .brightness = brightness}));
    }
}

TEST(NeutralPalette, LightElevatedIsWhiteForAnyPrimary)
{
    // Black, white and grey have no usable hue and the pure primaries are strongly coloured, so
    // the set covers both extremes.
    for (const std::uint32_t primary : {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFFFF0000u,
                                        0xFF00FF00u, 0xFF0000FFu, 0xFF6938EFu, 0xFF123456u}) {
        // Brightness is left out here, so the test relies on the default being the light theme.
        const auto neutrals = generateNeutralsFromPrimary(
            {.primary = tk::Color(primary), .accent = tk::Color(primary)});
        EXPECT_EQ(neutrals[2].second, u"#FFFFFFFF"_qs) << std::hex << primary;
    }
    // A primary below tone 60 reads white on top.
    const auto dark = generateNeutralsFromPrimary(
        {.primary = tk::Color(0xFF0000FF), .accent = tk::Color(0xFF0000FF)});
    // Entry 7 is onPrimary. Pure blue has a tone of about 32, well under the limit of 60.
    EXPECT_EQ(dark[7].second, u"#FFFFFFFF"_qs);
}

TEST(NeutralPalette, ToneSixtyTakesTheDarkReadableColour)
{
    using tk::color_science::Hct;
    const double hue = 30;
    // The limit belongs to the dark side: exactly 60 gives a nearly neutral colour of the same hue
    // with chroma 4 and tone 15, while 59.999 still gives white.
    EXPECT_EQ(readableOnColor(hue, 60).value(), Hct::from(hue, 4, 15).argb());
    EXPECT_EQ(readableOnColor(hue, 59.999).value(), 0xFFFFFFFFu);
    EXPECT_EQ(readableOnColor(hue, 100).value(), Hct::from(hue, 4, 15).argb());
}

TEST(NeutralPalette, RolesOfTheTokens)
{
    const struct {
        const char16_t* token;
        const char16_t* role;
    } cases[] = {
        {u"backgroundPage", u"background"},
        {u"backgroundSurface", u"background"},
        {u"backgroundElevated", u"background"},
        {u"textPrimary", u"text"},
        {u"textSecondary", u"text"},
        {u"textMuted", u"text"},
        {u"border", u"border"},
        {u"onPrimary", u"onColor"},
        {u"onAccent", u"onColor"},
        {u"", u"onColor"},
        {u"Border", u"onColor"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brandNeutralRole(c.token), QString::fromUtf16(c.role))
            << QString::fromUtf16(c.token).toStdString();
}

} // namespace
} // namespace quorl
