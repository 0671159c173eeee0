/*
 * Runs the theme token, font family and asset reference validators over short source strings and
 * compares the findings with literal expectations. A small in-memory catalogue stands in for the
 * project's facts, so a result depends only on that catalogue and the source text. The table tests
 * render a finding as its code plus a start-end offset pair, where the end is exclusive, and
 * compare the whole list, so an extra, missing or reordered finding fails. Separate checks pin
 * message wording and what happens when the catalogue is empty or null.
 */
#include "analyzer/asset_ref_validator.h"
#include "analyzer/font_family_validator.h"
#include "analyzer/project_catalogues.h"
#include "analyzer/theme_token_validator.h"
#include "diagnostics/diagnostic.h"

#include "analyzer_test_support.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;
using testing::findingMessages;

// ---- Theme tokens and string keys

ThemeTokenValidator themeValidator()
{
    // The catalogue holds one token, one group and one string key. The group "colors" has to be
    // listed next to "colors.primary" because `$theme.colors` alone is a valid reference in the
    // table below. The tests count on "home.title" being known only as a string key, not as a
    // token.
    return ThemeTokenValidator(std::make_shared<const QuorlThemeCatalog>(
        QHash<QString, ThemeToken>{{u"colors.primary"_s, ThemeToken{u"#000"_s, u"project"_s}}},
        QSet<QString>{u"colors"_s}, QStringList{u"home.title"_s}));
}

// For a theme token the span covers the first path segment that fails to resolve: in
// `$theme.colors.primry` "colors" is known, so only "primry" at 29-35 is marked, while
// `$theme.colours.primary` stops at "colours", 12-19. A string key is looked up whole, so
// `$strings.home.titel` marks "home.titel", 14-24.
TEST(ThemeTokenValidatorTest, ReportsUnknownTokensAndStringKeys)
{
    // Edge cases fix where a reference begins and ends. Quoted text and comments are skipped, but
    // scanning resumes after the closing quote, so only the second reference of `"$theme.x"
    // $theme.y` is found. A trailing dot stays outside the span. Repeated references are reported
    // again each time, so results must not be merged by path, nor shared between `$theme.` and
    // `$strings.` for the same path.
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"misspelt token",
         u"Text 'a' color:$theme.colors.primry"_s,
         {u"unknown_theme_token 29-35"_s}},
        {"group", u"Text $theme.colors"_s, {}},
        {"unknown first segment",
         u"Text $theme.colours.primary"_s,
         {u"unknown_theme_token 12-19"_s}},
        {"known string key", u"Text $strings.home.title"_s, {}},
        {"unknown string key", u"Text $strings.home.titel"_s, {u"unknown_theme_token 14-24"_s}},
        {"inside a quoted string",
         u"Text \"$theme.x\" $theme.y"_s,
         {u"unknown_theme_token 23-24"_s}},
        {"inside single quotes", u"Text '$theme.x'"_s, {}},
        {"after a comment", u"// $theme.x"_s, {}},
        {"a name that only begins like theme", u"Text $themes.x"_s, {}},
        {"no path", u"Text $theme $strings."_s, {}},
        {"a trailing dot", u"Text $theme.x."_s, {u"unknown_theme_token 12-13"_s}},
        {"one path read as a theme token and as a string key, each twice",
         u"Text $theme.home.titel $strings.home.titel $theme.home.titel $strings.home.titel"_s,
         {u"unknown_theme_token 12-16"_s, u"unknown_theme_token 32-42"_s,
          u"unknown_theme_token 50-54"_s, u"unknown_theme_token 70-80"_s}},
        {"one reference right after another",
         u"Text $theme.x$theme.y"_s,
         {u"unknown_theme_token 12-13"_s, u"unknown_theme_token 20-21"_s}},
    };
    // The case name is streamed into the failure text, because the loop shares one assertion line
    // between the rows.
    for (const auto& c : cases)
        EXPECT_EQ(testing::findingSpans(themeValidator(), c.source), c.findings) << c.name;
    // The message quotes the full reference `$theme.colors.primry`, although the span marks only
    // its last segment. The text is compared in full, so rewording it means updating this string.
    EXPECT_EQ(
        findingMessages(testing::runTextValidator(themeValidator(), u"Text $theme.colors.primry"_s),
                        u"unknown_theme_token"_s),
        QStringList{u"Unknown theme token '$theme.colors.primry' — not in $theme (call "
                    u"quorl_tokens for the real names)."_s});
    // With an empty catalogue no name can be told from a misspelt one, so the validator must stay
    // silent rather than report `$theme.x`.
    EXPECT_TRUE(
        testing::findingSpans(ThemeTokenValidator(QuorlThemeCatalog::empty()), u"Text $theme.x"_s)
            .isEmpty());
}

// ---- Font families

FontFamilyValidator fontValidator(QStringList interScripts)
{
    // "Bare" is left out of this map on purpose for the tests: it is in the shipped set below but
    // has no known scripts, which must give neither an unknown family nor a missing script. The
    // scripts of "Inter" come from the caller so that one table can test it both with and without
    // cyrillic.
    QHash<QString, QStringList> coverage{{u"Inter"_s, interScripts},
                                         {u"Inter Cyr"_s, {u"latin"_s, u"cyrillic"_s}},
                                         {u"Inter.Var"_s, {u"latin"_s}}};
    // The last argument lists the scripts the project needs. A family listed with only latin is
    // therefore short of cyrillic unless a fallback makes up for it.
    return FontFamilyValidator(std::make_shared<const QuorlFontCatalog>(
        QSet<QString>{u"Inter"_s, u"Inter Cyr"_s, u"Inter.Var"_s, u"Bare"_s}, coverage,
        QStringList{u"latin"_s, u"cyrillic"_s}));
}

// A family outside the shipped set gives unknown_font_family, and a shipped one whose known
// scripts fall short gives font_missing_script. Spans include the quotes: `"Inter"` after the
// colon at 19 is 20-27, while bare `Inter` is 20-25. With a line break before the name, the span
// still starts right after the colon, hence 20-29.
TEST(FontFamilyValidatorTest, ReportsUnshippedFamiliesAndMissingScripts)
{
    // With this list Inter lacks cyrillic, so the result of a row hangs on its fallback.
    const QStringList latin{u"latin"_s};
    // With this list Inter covers what the project needs, so a finding in these rows comes from
    // another family or from how the value is read.
    const QStringList both{u"latin"_s, u"cyrillic"_s};
    // A fallback counts only when it is indented deeper than the element's line; at the same depth
    // it is ignored. "Inter Cyr" supplies cyrillic, and so does Roboto as far as the check goes,
    // since it is not in the catalogue and nothing is known against it. "Inter.Var" is known to be
    // latin only, so the finding stays. Variables, expressions, empty quotes and unclosed quotes
    // name no family that could be checked.
    const struct {
        const char* name;
        QStringList interScripts;
        QString source;
        QStringList findings;
    } cases[] = {
        {"covered", both, u"Text 'a' fontFamily:\"Inter\""_s, {}},
        {"latin only", latin, u"Text 'a' fontFamily:\"Inter\""_s, {u"font_missing_script 20-27"_s}},
        {"fallback that covers",
         latin,
         u"Column\n  Text 'a' fontFamily:\"Inter\"\n\n    #fontFamilyFallback \"Inter Cyr\""_s,
         {}},
        {"system fallback",
         latin,
         u"Column\n  Text 'a' fontFamily:\"Inter\"\n    #fontFamilyFallback Roboto"_s,
         {}},
        {"fallback indented by tabs after another line of the element",
         latin,
         u"Column\n  Text 'a' fontFamily:\"Inter\"\n    #style x:1\n\t\t\t#fontFamilyFallback \"Inter Cyr\""_s,
         {}},
        {"a key that only begins as the fallback's",
         latin,
         u"Column\n  Text 'a' fontFamily:\"Inter\"\n    #fontFamilyFallbacks \"Inter Cyr\""_s,
         {u"font_missing_script 29-36"_s}},
        {"fallback not under the line",
         latin,
         u"Column\n  Text 'a' fontFamily:\"Inter\"\n  #fontFamilyFallback Roboto"_s,
         {u"font_missing_script 29-36"_s}},
        {"fallback that does not cover",
         latin,
         u"Text 'a' fontFamily:Inter\n  #fontFamilyFallback Inter.Var"_s,
         {u"font_missing_script 20-25"_s}},
        {"not shipped", both, u"Text 'a' fontFamily:\"Anton\""_s, {u"unknown_font_family 20-27"_s}},
        {"single quotes and a dotted name",
         both,
         u"Text 'a' fontFamily:'Inter.Var'"_s,
         {u"font_missing_script 20-31"_s}},
        {"variable", both, u"Text 'a' fontFamily:\"$font\""_s, {}},
        {"expression", both, u"Text 'a' fontFamily:\"{f}\""_s, {}},
        {"commented out", both, u"// Text 'a' fontFamily:\"Anton\""_s, {}},
        {"system family", both, u"Text 'a' fontFamily:\"sans-serif\""_s, {}},
        {"shipped without a readable file", both, u"Text 'a' fontFamily:Bare"_s, {}},
        {"a bare name with a hyphen",
         both,
         u"Text 'a' fontFamily:Anton-Bold"_s,
         {u"unknown_font_family 20-30"_s}},
        {"blanks and a line break before the name",
         both,
         u"Text 'a' fontFamily: \n\"Anton\""_s,
         {u"unknown_font_family 20-29"_s}},
        {"empty quotes", both, u"Text 'a' fontFamily:\"\""_s, {}},
        {"an unclosed quote", both, u"Text 'a' fontFamily:\"Anton"_s, {}},
        {"the key inside a longer word", both, u"Text 'a' myfontFamily:\"Anton\""_s, {}},
        {"a key inside the value of another",
         both,
         u"Text 'a' fontFamily:\"x fontFamily:Anton\""_s,
         {u"unknown_font_family 20-40"_s}},
        {"two on one line",
         both,
         u"Text 'a' fontFamily:Anton fontFamily:Inter"_s,
         {u"unknown_font_family 20-25"_s}},
    };
    // The validator is rebuilt for each row because the scripts of Inter are part of its
    // catalogue.
    for (const auto& c : cases)
        EXPECT_EQ(testing::findingSpans(fontValidator(c.interScripts), c.source), c.findings)
            << c.name;
}

TEST(FontFamilyValidatorTest, MessagesNameTheScriptsAndFallbacks)
{
    // Inter and its fallback Inter.Var both have latin only, so cyrillic is still missing and the
    // message has to name the fallback as well.
    const std::vector<Diagnostic> found = testing::runTextValidator(
        fontValidator({u"latin"_s}),
        u"Text 'a' fontFamily:Inter\n  #fontFamilyFallback \"Inter.Var\""_s);
    // ASSERT rather than EXPECT, since the lines below index found[0] and must not run on an empty
    // vector.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].message,
              u"Font 'Inter' (nor its fallbacks Inter.Var) has no cyrillic glyphs, and the "
              u"project writes in it — that text falls back to a system font, silently, on both "
              u"the app and the site. Ship a file of the family that carries the cyrillic subset, "
              u"or name one that does in #fontFamilyFallback."_s);
    // Only the beginning of the Russian message is pinned, enough to show that the family and the
    // fallback are filled in there too.
    EXPECT_TRUE(found[0].messageRu->startsWith(u"В файле шрифта «Inter» нет кириллицы (и у "
                                               u"запасных Inter.Var тоже)"));
    // An empty catalogue turns the check off: Anton would be an unknown family against the
    // catalogue above, but gives nothing here.
    EXPECT_TRUE(testing::findingSpans(FontFamilyValidator(QuorlFontCatalog::empty()),
                                      u"Text 'a' fontFamily:Anton"_s)
                    .isEmpty());
}

// ---- Asset references

AssetRefValidator assetValidator()
{
    // "data/images/b.png", "b.svg" and "gone.png" are absent, so the tests can use them as missing
    // files. The name with spaces, parentheses, dots and a dollar sign shows that such characters
    // are part of a path and do not make it a variable.
    return AssetRefValidator(std::make_shared<const QuorlAssetCatalog>(
        QSet<QString>{u"data/images/logo.svg"_s, u"data/images/a.png"_s,
                      u"images/v1.2 (final)$.png"_s, u"data/list.json"_s}));
}

// Three outcomes are told apart: a path that leaves the project, a path the catalogue lacks, and
// an existing file whose format the place of use cannot draw. Spans exclude the quotes here,
// unlike those for fonts: the quote in the background row is at 29 and the path is 30-50.
TEST(AssetRefValidatorTest, ChecksPublishingExistenceAndFormat)
{
    // The same SVG is accepted as an Image source but refused as a background, a decoration image
    // or a sprite frame, so the format rule depends on where the path stands. Paths given to
    // file.open are checked for existence only. A commented-out Image is still checked, in
    // contrast to commented-out theme tokens and fonts.
    const struct {
        const char* name;
        QString source;
        QStringList findings;
    } cases[] = {
        {"svg as a source", u"Image src:\"data/images/logo.svg\""_s, {}},
        {"svg as a background",
         u"Container\n  #backgroundImage \"data/images/logo.svg\""_s,
         {u"asset_format_unsupported 30-50"_s}},
        {"svg under a decoration",
         u"Container\n  #decoration\n    #image \"data/images/logo.svg\""_s,
         {u"asset_format_unsupported 36-56"_s}},
        {"svg sprite frame",
         u"*Sprite frames:[\"data/images/a.png\", \"data/images/logo.svg\"]"_s,
         {u"asset_format_unsupported 38-58"_s}},
        {"missing second frame",
         u"*Sprite frames:[\"data/images/a.png\", \"data/images/b.png\"]"_s,
         {u"asset_not_found 38-55"_s}},
        {"outside the project",
         u"Image \"../shared/logo.png\""_s,
         {u"asset_path_not_syncable 7-25"_s}},
        {"variable, expression, mount name",
         u"Image \"$a\"\nImage src:\"{b}\"\nImage \"@c\""_s,
         {}},
        {"network and inline data",
         u"Image \"https://example.com/a.svg\"\nImage src:\"data:image/png;base64,AA==\""_s,
         {}},
        {"handed to file.open: existence only",
         u"Button onTap:{file.open(\"data/images/b.svg\")}"_s,
         {u"asset_not_found 25-42"_s}},
        {"handed to file.save: no format check",
         u"Button onTap:{file.save(\"data/list.json\")}"_s,
         {}},
        {"comment line", u"// Image \"data/images/gone.png\""_s, {u"asset_not_found 10-30"_s}},
        {"data file is not drawn", u"JsonData src:\"data/list.json\""_s, {}},
        {"dots, dollar and parentheses in a name", u"Image \"images/v1.2 (final)$.png\""_s, {}},
        {"image at a line start", u"Column\nImage \"data/images/logo.svg\""_s, {}},
        {"image after a tab",
         u"Column\n\tImage \"data/images/gone.png\""_s,
         {u"asset_not_found 15-35"_s}},
        {"a word that ends in Image", u"MyImage \"data/images/gone.png\""_s, {}},
    };
    // In the sprite rows the first frame is valid, so a finding at 38 proves that later list
    // entries are checked as well.
    for (const auto& c : cases)
        EXPECT_EQ(testing::findingSpans(assetValidator(), c.source), c.findings) << c.name;
}

TEST(AssetRefValidatorTest, MessagesAndTheEmptyCatalogue)
{
    // The file exists in the catalogue, so the one finding can only be about its format.
    const std::vector<Diagnostic> sprite =
        testing::runTextValidator(assetValidator(), u"*Sprite frames:[\"data/images/logo.svg\"]"_s);
    ASSERT_EQ(sprite.size(), 1u);
    EXPECT_TRUE(sprite[0].message.startsWith(u"`*Sprite` draws raster pictures only: \".svg\""));
    const std::vector<Diagnostic> outside =
        testing::runTextValidator(assetValidator(), u"Image \"../x.png\""_s);
    ASSERT_EQ(outside.size(), 1u);
    // A path that climbs out of the project is an error in itself, whether or not a file exists
    // there.
    EXPECT_EQ(outside[0].severity, DiagnosticSeverity::error);
    EXPECT_TRUE(outside[0].message.startsWith(u"Asset path \"../x.png\" cannot be published: "));
    // Without project facts, missing files are not reported; formats still are.
    EXPECT_EQ(
        testing::findingSpans(AssetRefValidator(nullptr),
                              u"Image \"gone.png\"\nContainer\n  #backgroundImage \"a.svg\""_s),
        QStringList{u"asset_format_unsupported 47-52"_s});
}

} // namespace
} // namespace quorl
