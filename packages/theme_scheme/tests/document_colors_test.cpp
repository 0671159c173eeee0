/*
 * Checks how a theme document turns into colours: the primary token seeds a whole scheme, other
 * tokens then replace single roles, and the brightness selects the light or the dark variant.
 * Expected tones are computed with tk::ColorScheme::fromSeed where no token sets them, so these
 * tests pin the mapping and not the toolkit's own tones. The last test puts the built-in documents
 * through the same path.
 */
#include "theme_scheme/default_theme.h"
#include "theme_scheme/document_colors.h"

#include "base/json.h"
#include "base/value_map.h"

#include <QSet>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Returns a copy of the map, because the decoded value that holds it ends with this function. Bad
// JSON fails the test and gives an empty map.
ValueMap document(const char* json)
{
    Result<Value> decoded = decodeJson(QString::fromUtf8(json));
    EXPECT_TRUE(decoded && decoded->isMap()) << json;
    return decoded && decoded->isMap() ? *decoded->toMap() : ValueMap();
}

// Takes the first entry with the name, so a second one of the same name would go unseen here; the
// uniqueness check in the scheme test covers that. A missing name fails the test and gives a
// default colour.
tk::Color named(const ThemeDocumentColors& colors, const QString& name)
{
    for (const auto& [role, color] : theme_colors::named(colors)) {
        if (role == name)
            return color;
    }
    ADD_FAILURE() << "no colour named " << name.toStdString();
    return {};
}

TEST(DocumentColors, TheSchemeIsSeededFromPrimaryAndTokensReplaceRoles)
{
    const ThemeDocumentColors seeded =
        theme_colors::of(document(R"({"colors": {"primary": "#0061A4"}})"));
    // The seeded scheme, with the seed itself as its primary role.
    tk::ColorScheme fromSeed = tk::ColorScheme::fromSeed(tk::Color(0xFF0061A4));
    fromSeed.primary = tk::Color(0xFF0061A4);
    EXPECT_EQ(seeded.scheme, fromSeed);

    const ThemeDocumentColors branded = theme_colors::of(document(
        R"({"brightness": "dark", "colors": {"primary": "#FF5722", "textPrimary": "#EEEEEE",
            "backgroundPage": "#101010", "backgroundElevated": "#202020", "border": "#333333",
            "hero": "#123456"}, "accent": "#00FF00"})"));
    // The plain dark scheme with no token applied, used below only for roles the document leaves
    // alone.
    tk::ColorScheme expected =
        tk::ColorScheme::fromSeed(tk::Color(0xFFFF5722), tk::Brightness::dark);
    EXPECT_EQ(branded.scheme.brightness, tk::Brightness::dark);
    EXPECT_EQ(branded.scheme.primary, tk::Color(0xFFFF5722));
    // One token can feed several roles: textPrimary sets both onSurface and onPrimaryContainer.
    EXPECT_EQ(branded.scheme.onSurface, tk::Color(0xFFEEEEEE));
    EXPECT_EQ(branded.scheme.onPrimaryContainer, tk::Color(0xFFEEEEEE));
    // A token at the top level counts as one inside "colors".
    EXPECT_EQ(branded.scheme.secondary, tk::Color(0xFF00FF00));
    EXPECT_EQ(branded.scheme.surfaceContainerHighest, tk::Color(0xFF202020));
    // Roles no token names stay the seeded ones.
    EXPECT_EQ(branded.scheme.surfaceContainerLow, expected.surfaceContainerLow);
    // backgroundPage changes the page colour alone; the canvas still shows the seeded surface.
    EXPECT_EQ(branded.pageColor(), tk::Color(0xFF101010));
    EXPECT_EQ(branded.canvasColor(), expected.surface);

    // The named colours: every role once, then the tokens components read, following the roles.
    const auto all = theme_colors::named(branded);
    // Collects the names seen so far, so that a role listed twice, or a token named like a role,
    // is reported by name.
    QSet<QString> names;
    for (const auto& [name, color] : all) {
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
    }
    EXPECT_EQ(all.size(), std::size_t(names.size()));
    EXPECT_EQ(named(branded, u"surfaceContainerLow"_qs), expected.surfaceContainerLow);
    EXPECT_EQ(named(branded, u"backgroundPage"_qs), tk::Color(0xFF101010));
    EXPECT_EQ(named(branded, u"border"_qs), tk::Color(0xFF333333));
    // The document has no textMuted, yet the name is listed, with the seeded onSurfaceVariant as
    // its colour.
    EXPECT_EQ(named(branded, u"textMuted"_qs), expected.onSurfaceVariant);
}

TEST(DocumentColors, Brightness)
{
    // An exact "light" or "dark" wins even against the page colour, as the last case shows with a
    // light theme on #0A0A0A. Otherwise a dark backgroundPage or backgroundSurface makes the theme
    // dark, and an empty document is light.
    const struct {
        const char* json;
        tk::Brightness brightness;
    } cases[] = {
        {R"({})", tk::Brightness::light},
        {R"({"brightness": "dark"})", tk::Brightness::dark},
        // Not recognised in another case: the page colour decides.
        {R"({"brightness": "Dark", "colors": {"backgroundPage": "#F0F0F0"}})",
         tk::Brightness::light},
        {R"({"colors": {"backgroundPage": "#0A0A0A"}})", tk::Brightness::dark},
        {R"({"colors": {"backgroundSurface": "#0A0A0A"}})", tk::Brightness::dark},
        {R"({"brightness": "light", "colors": {"backgroundPage": "#0A0A0A"}})",
         tk::Brightness::light},
    };
    for (const auto& c : cases)
        EXPECT_EQ(theme_colors::brightness(document(c.json)), c.brightness) << c.json;
}

TEST(DocumentColors, AnUnparsableTokenIsOpaqueBlack)
{
    // The document goes to token() without passing checkThemeDocument, which would have left
    // "blue-ish" out. A token that is present but unreadable gives a colour, while an absent one
    // gives none, so callers can tell the two apart.
    EXPECT_EQ(
        theme_colors::token(document(R"({"colors": {"primary": "blue-ish"}})"), u"primary"_qs),
        tk::Color(0xFF000000));
    EXPECT_EQ(theme_colors::token(document(R"({"colors": {}})"), u"primary"_qs), std::nullopt);
}

TEST(DefaultTheme, OneSeedForBothModes)
{
    // The map goes from mode name to document; a key other than "dark" is taken as light below.
    const ValueMap documents = defaultThemeDocuments();
    ASSERT_EQ(documents.size(), 2u);
    for (const auto& [mode, doc] : documents) {
        const ThemeDocumentColors colors = theme_colors::of(*doc.toMap());
        const bool dark = mode.toString() == u"dark";
        // Light shows the seed itself, dark the light tone of the seed's dark scheme.
        EXPECT_EQ(colors.scheme.primary,
                  dark ? tk::ColorScheme::fromSeed(kDefaultThemeSeed, tk::Brightness::dark).primary
                       : kDefaultThemeSeed);
        EXPECT_EQ(colors.scheme.brightness,
                  mode.toString() == u"dark" ? tk::Brightness::dark : tk::Brightness::light);
        // The seed scheme is built with the brightness the document gave, which the check just
        // above compares with the mode.
        EXPECT_EQ(colors.scheme.surface,
                  tk::ColorScheme::fromSeed(kDefaultThemeSeed, colors.scheme.brightness).surface);
    }
}

} // namespace
} // namespace quorl
