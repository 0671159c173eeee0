/*
 * Builds QuorlWebAmbient objects from small JSON themes and checks the CSS, theme values, locale
 * script and translations they give. Most tests go through the fixture's build() and then compare
 * the text of css(), cssFor() or defaultFontCss() with what they expect. Expected role colours are
 * mostly computed, not typed in: nativeRoleColours() derives them through theme_colors, roleHex()
 * writes them as CSS and roleLine() forms the declaration, which ties the page's palette to the
 * native one. Tests share no state, as each fills its own inputs.
 */
#include "web_render/web_ambient.h"

#include "theme_scheme/default_theme.h"
#include "theme_scheme/document_colors.h"
#include "web_render/css_value_parser.h"
#include "web_render/font_ranges.h"

#include "base/json.h"
#include "element_parser/expressions/invocable.h"
#include "element_parser/expressions/subscribe_variable.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

class WebAmbientTest : public WebTest {
protected:
    // Takes the inputs by value, so a test can change its copy and build again. A null lightJson
    // leaves inputs.light as the caller set it. A failed build is recorded as a test failure and
    // gives nullptr, because a function that returns a value can't use ASSERT; callers dereference
    // the result without a check, so a build that is meant to fail has to call
    // QuorlWebAmbient::build itself.
    std::shared_ptr<QuorlWebAmbient> build(const char16_t* lightJson,
                                           QuorlWebAmbientInputs inputs = {})
    {
        if (lightJson)
            inputs.light = decodeJson(QString::fromUtf16(lightJson)).value();
        Result<std::shared_ptr<QuorlWebAmbient>> ambient = QuorlWebAmbient::build(inputs);
        EXPECT_TRUE(ambient.has_value()) << (ambient ? "" : ambient.error().message.toStdString());
        return ambient ? *ambient : nullptr;
    }
};

// Uses the CSS writer of web_render itself, so expectations follow its spelling, with alpha last:
// ARGB 80FF0000 is expected as #FF000080 further down.
QString roleHex(tk::Color color)
{
    return CssValueParser::argbToCss(color.value());
}

// The colours the native renderer makes of the document in that mode.
ThemeDocumentColors nativeRoleColours(const char16_t* json, const QString& mode)
{
    // The mode goes in before the colours are computed, since the same document gives different
    // roles for light and dark. A document without a primary token gets the default theme's
    // colours for that mode, which is also how a null json yields the default scheme.
    ValueMap document = json ? *decodeJson(QString::fromUtf16(json)).value().toMap() : ValueMap();
    document.insert(Value(u"brightness"_qs), Value(mode));
    if (!theme_colors::token(document, u"primary"_qs))
        document.insert(Value(u"colors"_qs),
                        defaultThemeDocument(mode)->value(Value(u"colors"_qs)));
    return theme_colors::of(document);
}

// Holds the whole line, with indent, colon and newline, so a search for surfaceContainerLow can't
// match inside surfaceContainerLowest, nor a value inside a longer one.
QString roleLine(const QString& name, const QString& value)
{
    return u"  --"_qs + name + u": "_qs + value + u";\n"_qs;
}

// Without a theme the page has the default scheme: the default seed's light and dark colours,
// the light one for the page and light subtrees, the dark one for the visitor's dark setting and
// dark subtrees, and the page's text and background in them.
TEST_F(WebAmbientTest, WithoutThemeDocuments)
{
    const auto ambient = build(nullptr);
    const ThemeDocumentColors light = nativeRoleColours(nullptr, u"light"_qs);
    const ThemeDocumentColors dark = nativeRoleColours(nullptr, u"dark"_qs);
    // The same dark declarations are expected twice, once under the media query and once under
    // [data-theme="dark"], so a forced dark subtree looks like a page that follows the visitor's
    // setting. The :not([data-theme="light"]) in the query keeps a root forced to light out of it.
    const QString darkLines = roleLine(u"onSurface"_qs, roleHex(dark.scheme.onSurface)) +
                              roleLine(u"backgroundPage"_qs, roleHex(dark.pageColor())) +
                              u"  color-scheme: dark;\n"_qs;
    // A page that names no role gets only its text and page colours.
    EXPECT_EQ(
        ambient->cssFor(u""),
        u":root, [data-theme=\"light\"] {\n"_qs +
            roleLine(u"onSurface"_qs, roleHex(light.scheme.onSurface)) +
            roleLine(u"backgroundPage"_qs, roleHex(light.pageColor())) +
            roleLine(u"primary"_qs, roleHex(kDefaultThemeSeed)) +
            u"  color-scheme: light;\n}\n"
            u"body { color: var(--onSurface); background: var(--backgroundPage); }\n"
            u"[data-theme] { color: var(--onSurface); }\n"
            u"@media (prefers-color-scheme: dark) {\n:root:not([data-theme=\"light\"]) {\n"_qs +
            darkLines + u"}\n}\n[data-theme=\"dark\"] {\n"_qs + darkLines + u"}\n"_qs);
    // Ties the page colour to the seed scheme's surface directly, because the block above takes
    // its expected value from theme_colors and would follow a change there.
    EXPECT_EQ(roleHex(light.pageColor()),
              roleHex(tk::ColorScheme::fromSeed(kDefaultThemeSeed, tk::Brightness::light).surface));
    // Just the theme's own colours count as colour variables here; derived roles such as onSurface
    // aren't listed, though the CSS declares them.
    EXPECT_EQ(ambient->colorVarNames(), QStringList{u"primary"_qs});
    EXPECT_EQ(ambient->sizeClass()->value(), Value(u"expanded"));
    EXPECT_EQ(ambient->brightness()->value(), Value(u"light"));
    EXPECT_EQ(ambient->breakpoints().size(), 3u);
    EXPECT_EQ(ambient->localeRuntime(), QString());
}

// Every role of the scheme is a variable in the light and both dark blocks; a page carries the
// ones it names.
TEST_F(WebAmbientTest, EveryRoleForLightAndDarkAndEachPageItsOwn)
{
    // No dark document is given, so the dark side is expected from the default theme and not from
    // this light primary.
    const auto ambient = build(u"{\"colors\": {\"primary\": \"#0061A4\"}}");
    const ThemeDocumentColors light =
        nativeRoleColours(u"{\"colors\": {\"primary\": \"#0061A4\"}}", u"light"_qs);
    const ThemeDocumentColors dark = nativeRoleColours(nullptr, u"dark"_qs);
    const QString full = ambient->css();
    for (const auto& [name, colour] : theme_colors::named(light)) {
        // The page keeps a primary given as text in the document's own spelling, #0061A4, so it is
        // checked apart from the computed roles, below.
        if (name == u"primary")
            continue;
        EXPECT_TRUE(full.contains(roleLine(name, roleHex(colour)))) << name.toStdString();
    }
    for (const auto& [name, colour] : theme_colors::named(dark))
        EXPECT_GE(full.count(roleLine(name, roleHex(colour))), 2) << name.toStdString();

    // The var() here has a fallback, so the role's name ends at the comma and not at the bracket.
    const QString page = ambient->cssFor(u"div { background: var(--surfaceContainerLow, #fff) }");
    EXPECT_TRUE(page.contains(
        roleLine(u"surfaceContainerLow"_qs, roleHex(light.scheme.surfaceContainerLow))));
    EXPECT_EQ(
        page.count(roleLine(u"surfaceContainerLow"_qs, roleHex(dark.scheme.surfaceContainerLow))),
        2);
    // The page doesn't name tertiary, so its variable is left out although css() has it.
    EXPECT_FALSE(page.contains(u"--tertiary:"));
    EXPECT_TRUE(page.contains(roleLine(u"primary"_qs, u"#0061A4"_qs)));
    // A role is read by its whole name, closed by ")" or ",".
    const QString named =
        ambient->cssFor(u"a { color: var(--tertiary) } b { color: var(--secondary-x, red) } "
                        u"i { color: var(--surfaceContainerLowest) }");
    EXPECT_TRUE(named.contains(roleLine(u"tertiary"_qs, roleHex(light.scheme.tertiary))));
    EXPECT_TRUE(named.contains(
        roleLine(u"surfaceContainerLowest"_qs, roleHex(light.scheme.surfaceContainerLowest))));
    // --secondary-x and surfaceContainerLowest each begin with the name of another role; a prefix
    // match would wrongly bring in secondary and surfaceContainerLow.
    EXPECT_FALSE(named.contains(u"--secondary:"));
    EXPECT_FALSE(named.contains(u"--surfaceContainerLow:"));
}

// Without a font of the theme's own, the page is in the product's text font, with the rules of
// the chunks its characters need; a theme font wins.
TEST_F(WebAmbientTest, TheProductTextFontUnlessTheThemeNamesOne)
{
    QuorlWebAmbientInputs inputs;
    // With two faces, every chunk a page needs costs two rules, and the counts below are multiples
    // of two for that reason.
    inputs.defaultFontFaces = {{u"Inter"_qs, 400, u"_quorl/fonts/Inter-Regular.otf"_qs},
                               {u"Inter"_qs, 700, u"_quorl/fonts/Inter-Bold.otf"_qs}};
    const auto ambient = build(nullptr, inputs);
    EXPECT_EQ(ambient->fontFamily(), std::optional<QString>(u"Inter"_qs));
    // css() doesn't know a page's text, so the default font's rules come from defaultFontCss(),
    // which is given the page.
    EXPECT_FALSE(ambient->css().contains(u"@font-face"));
    const QString latin = ambient->defaultFontCss(u"<p>Hello</p>");
    EXPECT_EQ(latin.count(u"@font-face"), 2) << latin.toStdString();
    EXPECT_TRUE(latin.startsWith(u"@font-face { font-family: 'Inter'; src: "
                                 u"url('/_quorl/fonts/Inter-Regular.otf') format('opentype'); "
                                 u"font-weight: 400; font-display: swap; unicode-range: "_qs +
                                 webFontRanges().front().css() + u"; }\n"_qs))
        << latin.toStdString();
    const QString cyrillic = ambient->defaultFontCss(u"<p>Привет</p>");
    // Two chunks times two faces: the Latin of the markup and the Cyrillic of the word.
    EXPECT_EQ(cyrillic.count(u"@font-face"), 4);
    EXPECT_EQ(cyrillic.count(u"U+0400-045F"), 2);
    // The chunks a page needs, as the rules of its regular face name them: characters outside
    // the Basic Multilingual Plane are read whole from their surrogate pairs, and a lone
    // surrogate reads as U+FFFD, which Latin covers.
    const auto chunkCss = [](const char* name) {
        // An unknown chunk name gives an empty range, which matches no rule, so a misspelt name in
        // the table fails the count instead of passing unnoticed.
        for (std::size_t i = 0; i < webFontRanges().size(); ++i) {
            if (webFontRanges()[i].name == QLatin1String(name))
                return webFontRanges()[i].css();
        }
        return QString();
    };
    // The last two rows hold broken pairs: a high surrogate followed by "<", and a low one placed
    // before a high one. Neither may be joined into a character that would call for the "rest"
    // chunk.
    const struct {
        QString text;
        std::vector<const char*> chunks;
    } pages[] = {
        {u"<p>Ωμέγα</p>"_qs, {"latin", "greek"}},
        {u"<p>Done \U0001F600</p>"_qs, {"latin", "rest"}},
        {u"<p>\u00e9t\u00e9 \U0001F600 \u2192 \u1F00</p>"_qs,
         {"latin", "greek-ext", "symbols", "rest"}},
        {u"<p>cut "_qs + QChar(0xD83D) + u"</p>"_qs, {"latin"}},
        {u"<p>"_qs + QChar(0xDE00) + QChar(0xD83D) + u"</p>"_qs, {"latin"}},
    };
    for (const auto& page : pages) {
        const QString css = ambient->defaultFontCss(page.text);
        // The total is checked as well as each chunk: four chunks must give 8 rules, and two for
        // each named chunk then leave no room for a chunk the page doesn't need.
        EXPECT_EQ(css.count(u"@font-face"), qsizetype(2 * page.chunks.size()))
            << page.text.toStdString() << "\n" << css.toStdString();
        for (const char* chunk : page.chunks)
            EXPECT_EQ(css.count(u"unicode-range: "_qs + chunkCss(chunk) + u';'), 2)
                << page.text.toStdString() << " " << chunk;
    }

    // The default faces are still in the inputs, so the empty result comes from the theme naming
    // its own font.
    const auto own = build(u"{\"typography\": {\"fontFamily\": \"Brand Sans\"}}", inputs);
    EXPECT_EQ(own->fontFamily(), std::optional<QString>(u"Brand Sans"_qs));
    EXPECT_EQ(own->defaultFontCss(u"<p>Hello</p>"), QString());
}

TEST_F(WebAmbientTest, ColoursAndTextStyles)
{
    QuorlWebAmbientInputs inputs;
    inputs.dark = decodeJson(u"{\"colors\": {\"primary\": \"#80FF0000\"}}"_qs).value();
    // 4280391411 is 0xFF2196F3, an opaque ARGB number, hence #2196f3 below. "skip" is a style that
    // isn't a map: it yields no variable and doesn't fail the build.
    const char16_t* lightJson =
        u"{\"colors\": {\"primary\": 4280391411, \"backgroundPage\": \"white\"},"
        u" \"textStyle\": {\"body\": {\"fontSize\": 16, \"fontWeight\": 500},"
        u" \"bodyMedium\": {\"fontSize\": 14}, \"skip\": 3}}";
    const auto ambient = build(lightJson, inputs);
    const ThemeDocumentColors light = nativeRoleColours(lightJson, u"light"_qs);
    const ThemeDocumentColors dark =
        nativeRoleColours(u"{\"colors\": {\"primary\": \"#80FF0000\"}}", u"dark"_qs);
    const QString css = ambient->cssFor(u"");
    // Computed roles come first, then the document's own colours in their order, with "white" kept
    // as written. A backgroundPage set by the theme replaces the computed one, while the dark
    // document has none and gets the computed line. The "body" style is written a second time as
    // bodyLarge.
    EXPECT_TRUE(css.startsWith(
        u":root, [data-theme=\"light\"] {\n"_qs +
        roleLine(u"onSurface"_qs, roleHex(light.scheme.onSurface)) +
        u"  --primary: #2196f3;\n  --backgroundPage: white;\n  color-scheme: light;\n}\n"
        u":root {\n"
        u"  --text-body-size: 16px;\n  --text-bodyLarge-size: 16px;\n"
        u"  --text-body-weight: 500;\n  --text-bodyLarge-weight: 500;\n"
        u"  --text-bodyMedium-size: 14px;\n}\n"
        u"body { color: var(--onSurface); background: var(--backgroundPage); }\n"
        u"[data-theme] { color: var(--onSurface); }\n"
        u"@media (prefers-color-scheme: dark) {\n"
        u":root:not([data-theme=\"light\"]) {\n"_qs +
        roleLine(u"onSurface"_qs, roleHex(dark.scheme.onSurface)) +
        roleLine(u"backgroundPage"_qs, roleHex(dark.pageColor())) +
        u"  --primary: #FF000080;\n  color-scheme: dark;\n}\n}\n"_qs))
        << css.toStdString();
    // Compact and medium bands scale the sizes; the widest class keeps them.
    EXPECT_TRUE(css.contains(u"@media (max-width: 599.98px) {\n  :root {\n"
                             u"    --text-body-size: 14.4px;\n"));
    EXPECT_TRUE(css.contains(u"@media (min-width: 600px) and (max-width: 1239.98px) {\n  :root {\n"
                             u"    --text-body-size: 15.2px;\n"));
    EXPECT_EQ(ambient->colorVarNames(), (QStringList{u"primary"_qs, u"backgroundPage"_qs}));
    const MapRef& theme = ambient->theme();
    // The theme that expressions see holds var() references, not colours or sizes, so a value
    // built from it follows the light, dark and width blocks of the CSS.
    EXPECT_EQ(theme->value(Value(u"primary")), Value(u"var(--primary)"));
    EXPECT_EQ(theme->value(Value(u"textStyle"))
                  .toMap()
                  ->value(Value(u"body"))
                  .toMap()
                  ->value(Value(u"fontSize")),
              Value(u"var(--text-body-size)"));
    EXPECT_EQ(theme->value(Value(u"toggle")), Value(u"theme.toggle"));
}

TEST_F(WebAmbientTest, SpacingAndBreakpoints)
{
    // A spacing step may be one number or a map by size class. The root block takes the widest
    // class, 16px, and compact overrides it with 8px. Medium isn't given, so no block is written
    // for it and it keeps 16px; spacing isn't scaled as text sizes are.
    const auto ambient =
        build(u"{\"spacing\": {\"md\": {\"compact\": 8, \"expanded\": 16}, \"sm\": 4}}");
    const QString css = ambient->css();
    EXPECT_TRUE(css.contains(u"  --space-md: 16px;\n  --space-sm: 4px;\n"));
    EXPECT_TRUE(css.contains(u"@media (max-width: 599.98px) {\n  :root {\n    --space-md: 8px;\n"
                             u"  }\n}\n"));
    EXPECT_FALSE(css.contains(u"min-width: 600px"));
    EXPECT_EQ(ambient->theme()->value(Value(u"spacing")).toMap()->value(Value(u"md")),
              Value(u"var(--space-md)"));

    // With one breakpoint there is no narrower band, so neither the per-class spacing nor the text
    // size produces a width query.
    const auto single = build(u"{\"breakpoints\": {\"only\": 0}, \"spacing\": {\"md\": "
                              u"{\"only\": 3}}, \"textStyle\": {\"a\": {\"fontSize\": 10}}}");
    EXPECT_FALSE(single->css().contains(u"width:"));
    EXPECT_EQ(single->sizeClass()->value(), Value(u"only"));

    // Breakpoints without a number leave the usual three and "expanded" as the widest class, but
    // the text size gets no width queries.
    const auto noNumbers = build(u"{\"breakpoints\": {\"wide\": \"big\"}, \"textStyle\": {\"a\": "
                                 u"{\"fontSize\": 10}}}");
    EXPECT_FALSE(noNumbers->css().contains(u"width:"));
    EXPECT_EQ(noNumbers->sizeClass()->value(), Value(u"expanded"));
    EXPECT_EQ(noNumbers->breakpoints().size(), 3u);
    EXPECT_EQ(QuorlWebAmbient::widestSizeClass({}), u"expanded"_qs);
}

TEST_F(WebAmbientTest, FontFacesAndTypography)
{
    QuorlWebAmbientInputs inputs;
    // Of the three fonts only the first is usable: the second has a quote and brace in its family
    // name, which would end the CSS string, and the third has a path that climbs out with "..".
    // Each rejected one adds a problem, and the build still succeeds.
    inputs.fonts = {{u"Brand Sans"_qs, u"/data/fonts/Brand.OTF"_qs},
                    {u"Evil'}"_qs, u"data/fonts/x.ttf"_qs},
                    {u"Up"_qs, u"../secret.ttf"_qs}};
    const auto ambient = build(u"{\"typography\": {\"fontFamily\": \"Brand Sans\", \"textStyles\": "
                               u"{\"body\": {\"size\": 16.0, \"weight\": 400}}}}",
                               inputs);
    const QString css = ambient->css();
    EXPECT_EQ(css.count(u"@font-face"), 8);
    // The format is found from the extension whatever its case, and a font listed without a weight
    // covers 100 to 900.
    EXPECT_TRUE(css.startsWith(u"@font-face { font-family: 'Brand Sans'; src: "
                               u"url('/data/fonts/Brand.OTF') format('opentype'); font-weight: 100 "
                               u"900; font-display: swap; unicode-range: U+0000-00FF, U+0131,"));
    // The typography form names its fields size and weight, keeps the JSON number's spelling
    // (16.0px) and, unlike textStyle, adds no bodyLarge copy between the two lines.
    EXPECT_TRUE(css.contains(u"  --text-body-size: 16.0px;\n  --text-body-weight: 400;\n"));
    EXPECT_EQ(ambient->fontFamily(), u"Brand Sans"_qs);
    EXPECT_EQ(ambient->problems().size(), 2);
}

TEST_F(WebAmbientTest, UnsafeNamesAndValuesAreLeftOut)
{
    QuorlWebAmbientInputs inputs;
    inputs.locales = {u"en"_qs, u"ru'};alert(1)//"_qs};
    const auto ambient = build(u"{\"colors\": {\"ok\": \"red\", \"x;y\": \"blue\", \"evil\": "
                               u"\"red}body{display:none\"}}",
                               inputs);
    EXPECT_FALSE(ambient->css().contains(u"blue"));
    EXPECT_FALSE(ambient->css().contains(u"display:none"));
    EXPECT_EQ(ambient->locales(), QStringList{u"en"_qs});
    // One problem each for the colour name with a semicolon, the colour value with a brace and the
    // locale with a quote. Bad entries are dropped one by one, and the rest of the theme is still
    // built.
    EXPECT_EQ(ambient->problems().size(), 3);
    EXPECT_FALSE(ambient->localeRuntime().contains(u"alert"));
}

TEST_F(WebAmbientTest, WrongKindsFailTheBuild)
{
    // A section or field of the wrong JSON kind stops the build with a TypeError, where a bad
    // single entry would be reported as a problem.
    for (const char16_t* json :
         {u"{\"colors\": 3}", u"{\"textStyle\": []}", u"{\"typography\": {\"fontFamily\": 3}}",
          u"{\"typography\": {\"textStyles\": {\"a\": 1}}}", u"{\"spacing\": \"big\"}",
          u"{\"radii\": true}"}) {
        QuorlWebAmbientInputs inputs;
        inputs.light = decodeJson(QString::fromUtf16(json)).value();
        Result<std::shared_ptr<QuorlWebAmbient>> ambient = QuorlWebAmbient::build(inputs);
        // ASSERT, because error() is read next and there is none if the build succeeded.
        ASSERT_FALSE(ambient.has_value()) << QString::fromUtf16(json).toStdString();
        EXPECT_EQ(ambient.error().kind, u"TypeError"_qs);
    }
}

TEST_F(WebAmbientTest, LocalePrefixAndRuntime)
{
    QuorlWebAmbientInputs inputs;
    inputs.locales = {u"en"_qs, u"ru"_qs};
    inputs.locale = u"ru"_qs;
    inputs.defaultLocale = u"en"_qs;
    inputs.localePrefixed = true;
    // The page's locale, ru, differs from the default, en, and prefixes are on, so its addresses
    // start with /ru.
    EXPECT_EQ(build(nullptr, inputs)->localePrefix(), u"/ru"_qs);
    // The script first strips a known locale from the path, then adds the new one unless it is the
    // default. From /ru/about, choosing en gives /about; from /about, choosing ru gives /ru/about.
    // A bare /ru is cut to an empty string, which becomes "/".
    EXPECT_EQ(build(nullptr, inputs)->localeRuntime(),
              u"window.QUORL_PREFIX = '/ru';\n"
              u"window.QUORL_LOCALES = { list: ['en', 'ru'], default: 'en' };\n"
              u"function quorlSetLocale(code) {\n"
              u"  var p = location.pathname, seg = p.split('/')[1];\n"
              u"  if (QUORL_LOCALES.list.indexOf(seg) >= 0) p = p.slice(seg.length + 1) || '/';\n"
              u"  location.href = code === QUORL_LOCALES.default ? p : '/' + code + p;\n"
              u"}"_qs);
    inputs.localePrefixed = false;
    EXPECT_EQ(build(nullptr, inputs)->localePrefix(), QString());
    // The flag is turned back on so that the locale list alone explains the missing prefix.
    inputs.localePrefixed = true;
    inputs.locales = {u"ru"_qs};
    EXPECT_EQ(build(nullptr, inputs)->localePrefix(), QString());
}

TEST_F(WebAmbientTest, Translate)
{
    QuorlWebAmbientInputs inputs;
    ValueMap catalogue;
    // The text mixes a named placeholder with a positional one; {0} is the first argument after
    // the key, so 3 fills it below.
    catalogue.insert(Value(u"hello"), Value(u"Hi {name}, {0} new"));
    inputs.strings = catalogue;
    inputs.locale = u"en"_qs;
    const auto ambient = build(nullptr, inputs);
    const auto translate = ambient->strings()->value(Value(u"t")).hostAs<QuorlInvocable>();
    ASSERT_NE(translate, nullptr);
    ValueMap named;
    named.insert(Value(u"name"), Value(u"Ann"));
    EXPECT_EQ(translate->invoke({Value(u"hello"), Value(3)}, named).value(),
              Value(u"Hi Ann, 3 new"));
    // A key that isn't in the catalogue serves as its own text, and its placeholders are still
    // filled in.
    EXPECT_EQ(translate->invoke({Value(u"{name}!")}, named).value(), Value(u"Ann!"));
    EXPECT_EQ(ambient->strings()->value(Value(u"locale")), Value(u"en"));
}

} // namespace
} // namespace quorl::testing
