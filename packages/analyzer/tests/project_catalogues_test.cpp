/*
 * Builds the catalogues that describe a project (theme tokens, asset paths, fonts, locales and
 * string keys) and checks what they contain. Some tests pass JSON values in directly, others read
 * the fixture project or a temporary folder they fill first. Every theme token has an origin of
 * "project", "kit", "base" or "builtin", and the theme tests mostly check which of these is
 * chosen. A missing folder gives an empty asset or font catalogue, while the locales fall back to
 * English.
 */
#include "analyzer/catalogue_fillers.h"
#include "analyzer/project_catalogues.h"
#include "base/json.h"
#include "base/value.h"
#include "base/value_map.h"

#include "analyzer_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::StringLiterals;

// ANALYZER_TESTDATA_DIR has to be defined as a string literal by the build, since it is joined to
// the path at compile time.
QString fixtureProject()
{
    return QStringLiteral(ANALYZER_TESTDATA_DIR "/project");
}

// The iteration order of a QSet is unspecified, so it has to be sorted before it can be compared
// with a fixed list.
QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// Expects valid JSON, because the decoded result is unwrapped straight away.
Value json(const char* text)
{
    return decodeJsonUtf8(QByteArray(text)).value();
}

TEST(ThemeCatalogTest, KnowsTokensGroupsAndTheirPrefixes)
{
    // One token and one group. "colors" is known as a prefix of the token, but only whole segments
    // count, so "col" and "colors.prim" are not. A group makes its own name known without vouching
    // for paths below it, such as "spacing.m".
    const QuorlThemeCatalog catalog({{u"colors.primary"_s, ThemeToken{u"#000"_s, u"base"_s}}},
                                    {u"spacing"_s}, {});
    const struct {
        const char* path;
        bool known;
    } cases[] = {{"colors", true},       {"colors.primary", true}, {"col", false},
                 {"colors.prim", false}, {"spacing", true},        {"spacing.m", false}};
    for (const auto& c : cases)
        EXPECT_EQ(catalog.themePathKnown(QString::fromUtf8(c.path)), c.known) << c.path;
    EXPECT_FALSE(catalog.isEmpty());
    EXPECT_TRUE(QuorlThemeCatalog::empty()->isEmpty());
}

TEST(ThemeCatalogTest, WalksTheThemeWithOrigins)
{
    const Value theme = json(R"({"mode": "light", "colors": {"primary": "#111", "accent": "#222",
        "surface": "#333"}, "radius": 4})");
    const QSet<QString> project = themeLayerLeaves(json(R"({"colors": {"primary": "#111"},
        "mode": "dark"})"));
    const QSet<QString> kit = themeLayerLeaves(json(R"({"colors": {"accent": "#222"}})"));
    // A colour is listed under its full path and again without "colors.", while mode is left out
    // of the layer's leaves.
    EXPECT_EQ(sorted(project), (QStringList{u"colors.primary"_s, u"primary"_s}));
    const QuorlThemeCatalog catalog = themeCatalogOf(theme, project, kit, {u"home.title"_s});
    // The project layer names mode as well, yet its origin remains "builtin".
    EXPECT_EQ(catalog.tokens().value(u"mode"_s), (ThemeToken{u"light"_s, u"builtin"_s}));
    EXPECT_EQ(catalog.tokens().value(u"colors.primary"_s).origin, u"project"_s);
    EXPECT_EQ(catalog.tokens().value(u"colors.accent"_s).origin, u"kit"_s);
    // Neither the project nor the kit layer names this colour, so it falls back to "base".
    EXPECT_EQ(catalog.tokens().value(u"colors.surface"_s).origin, u"base"_s);
    // The number 4 is stored as the text "4".
    EXPECT_EQ(catalog.tokens().value(u"radius"_s), (ThemeToken{u"4"_s, u"base"_s}));
    EXPECT_EQ(sorted(catalog.groups()), QStringList{u"colors"_s});
    // A theme that is not a map has nothing to walk and gives an empty catalogue.
    EXPECT_TRUE(themeCatalogOf(Value(u"dark"_s), {}, {}, {}).isEmpty());
    EXPECT_TRUE(catalog.sameAs(themeCatalogOf(theme, project, kit, {u"home.title"_s})));
    // The string keys take part in the comparison: here they are the only difference.
    EXPECT_FALSE(catalog.sameAs(themeCatalogOf(theme, project, kit, {})));
}

TEST(AssetCatalogTest, ListsProjectFilesWithoutDotFolders)
{
    const QuorlAssetCatalog catalog = assetCatalogOf(fixtureProject());
    EXPECT_TRUE(catalog.has(u"images/logo.png"_s));
    EXPECT_TRUE(catalog.has(u"pages/home.quorl"_s));
    EXPECT_TRUE(catalog.has(u"data/fonts/inter-latin.ttf"_s));
    EXPECT_FALSE(catalog.has(u"data/.cache/shapes.json"_s));
    EXPECT_TRUE(assetCatalogOf(fixtureProject() + u"/missing"_s).isEmpty());
    EXPECT_TRUE(assetCatalogOf(QString()).isEmpty());
}

TEST(AssetCatalogTest, DoesNotFollowLinksToFolders)
{
    QTemporaryDir outside;
    QTemporaryDir project;
    ASSERT_TRUE(outside.isValid() && project.isValid());
    QFile secret(outside.filePath(u"secret.png"_s));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();
    QFile own(project.filePath(u"own.png"_s));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    // Following the link would list secret.png under linked/. Neither that file nor the link
    // itself may show up.
    ASSERT_TRUE(QFile::link(outside.path(), project.filePath(u"linked"_s)));
    EXPECT_EQ(sorted(assetCatalogOf(project.path()).paths()), QStringList{u"own.png"_s});
}

TEST(FontCatalogTest, ReadsTheManifestCoverageAndTheLocalesScripts)
{
    const QuorlFontCatalog catalog = fontCatalogOf(fixtureProject());
    EXPECT_EQ(sorted(catalog.families()), QStringList{u"Inter"_s});
    EXPECT_EQ(catalog.coverage().value(u"Inter"_s), QStringList{u"latin"_s});
    // The scripts a project needs are independent of what its fonts cover: Inter covers only latin
    // here, and cyrillic is required all the same.
    EXPECT_EQ(catalog.requiredScripts(), (QStringList{u"latin"_s, u"cyrillic"_s}));
    EXPECT_TRUE(fontCatalogOf(fixtureProject() + u"/missing"_s).isEmpty());
}

TEST(FontCatalogTest, ManifestPathsStayInsideTheProject)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    QDir(project.path()).mkpath(u"data/fonts"_s);
    QFile manifest(project.filePath(u"data/fonts/fonts.json"_s));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // One path climbs out of the project and the other value names no font file. Both families
    // keep their names but get no coverage. The json delimiter is needed because the text contains
    // a bracket followed by a quote, which would end a plain raw string.
    manifest.write(R"json({"Escape": "../../../../../../etc/passwd", "Sys (v1.2)": "$x"})json");
    manifest.close();
    const QuorlFontCatalog catalog = fontCatalogOf(project.path());
    EXPECT_EQ(sorted(catalog.families()), (QStringList{u"Escape"_s, u"Sys (v1.2)"_s}));
    EXPECT_TRUE(catalog.coverage().isEmpty());
}

TEST(ProjectLocalesTest, ReadsEveryFormAndMapsLanguagesToScripts)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    QFile manifest(project.filePath(u"project.json"_s));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // Locales come as an object with default and supported, as a plain string and as an object
    // with available. The default is listed first, and ru-RU appears once although it is named
    // twice.
    manifest.write(R"({"locales": {"default": "ru-RU", "supported": ["en", "ru-RU"]},
        "configurations": [{"locales": "zh_Hant"}, {"locales": {"available": ["he"]}}]})");
    // Closing writes out the buffered text, which has to be on disk before the locales are read.
    manifest.close();
    EXPECT_EQ(projectLocalesOf(project.path()),
              (QStringList{u"ru-RU"_s, u"en"_s, u"zh_Hant"_s, u"he"_s}));
    EXPECT_EQ(projectLocalesOf(project.filePath(u"none"_s)), QStringList{u"en"_s});

    // The language part alone decides, whatever its case and whether "-" or "_" separates the
    // region: "UK-ua" is cyrillic and "fa_IR" arabic. An empty locale counts as latin.
    const struct {
        const char* locale;
        const char* script;
    } cases[] = {{"ru", "cyrillic"},  {"UK-ua", "cyrillic"}, {"mn", "cyrillic"}, {"el", "greek"},
                 {"fa_IR", "arabic"}, {"yi", "hebrew"},      {"ja", "cjk"},      {"ko-KR", "cjk"},
                 {"de", "latin"},     {"", "latin"}};
    for (const auto& c : cases)
        EXPECT_EQ(scriptOfLocale(QString::fromUtf8(c.locale)), QString::fromUtf8(c.script))
            << c.locale;
}

TEST(ProjectThemeCatalogTest, ReadsTheThemeLayersAndStrings)
{
    const QuorlThemeCatalog catalog = projectThemeCatalogOf(fixtureProject());
    EXPECT_TRUE(catalog.themePathKnown(u"colors.primary"_s));
    EXPECT_EQ(catalog.tokens().value(u"colors.primary"_s).origin, u"project"_s);
    EXPECT_EQ(catalog.strings(), QStringList{u"home.title"_s});
}

// A token that only the dark theme (or the brand kit's dark theme) names is the project's too: a
// page that reads it is shown in dark mode with it.
TEST(ProjectThemeCatalogTest, DarkThemeTokensAreKnown)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    // Creates the parent folders too, so the files in data/theme can be written as well.
    QDir(project.path()).mkpath(u"data/theme/brandkit"_s);
    // Each file is closed when the lambda returns, so the layers are complete before the catalogue
    // reads them. A failed open leaves only the lambda, not the test.
    const auto write = [&](const QString& path, const char* text) {
        QFile file(project.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(u"project.json"_s, R"({"brandKit": {"uid": "kit"}})");
    write(u"data/theme/light.json"_s, R"({"colors": {"primary": "#000000"}})");
    write(u"data/theme/dark.json"_s, R"({"colors": {"primary": "#111111", "glow": "#FFFFFF"}})");
    write(u"data/theme/brandkit/dark.json"_s, R"({"colors": {"ember": "#FF5722"}})");
    const QuorlThemeCatalog catalog = projectThemeCatalogOf(project.path());
    EXPECT_TRUE(catalog.themePathKnown(u"colors.glow"_s));
    EXPECT_EQ(catalog.tokens().value(u"colors.glow"_s).origin, u"project"_s);
    EXPECT_EQ(catalog.tokens().value(u"colors.ember"_s).origin, u"kit"_s);
    // Counter-check: the group colors is known, but that does not make every name below it known.
    EXPECT_FALSE(catalog.themePathKnown(u"colors.nope"_s));
}

// The layers go over the base document the renderer starts from, and the catalogue holds what
// the renderer publishes (here a stand-in that adds a size class and flat colour tokens).
TEST(ProjectThemeCatalogTest, HoldsTheBaseThemeAndThePublishedPaths)
{
    const Result<Value> base = decodeJson(
        uR"({"brightness": "light", "colors": {"primary": 1, "primaryContainer": 2}})"_s);
    ASSERT_TRUE(base.has_value());
    // Works on a copy of the document, then repeats each colour at the top level, so
    // colors.primaryContainer is also published as primaryContainer. The document must have a
    // colors map.
    const ThemePublisher publish = [](const Value& document) {
        auto published = std::make_shared<ValueMap>(*document.toMap());
        for (const auto& [key, value] : *document.toMap()->value(Value(u"colors"_s)).toMap())
            published->insert(key, value);
        published->insert(Value(u"sizeClass"_s), Value(u"compact"_s));
        return Value(published);
    };
    const QuorlThemeCatalog catalog = projectThemeCatalogOf(fixtureProject(), *base, publish);
    EXPECT_EQ(catalog.tokens().value(u"colors.primary"_s).origin, u"project"_s);
    EXPECT_EQ(catalog.tokens().value(u"colors.surface"_s).origin, u"project"_s);
    EXPECT_EQ(catalog.tokens().value(u"colors.primaryContainer"_s).origin, u"base"_s);
    // The flat name gets the same origin as the nested colour it was copied from.
    EXPECT_EQ(catalog.tokens().value(u"primaryContainer"_s).origin, u"base"_s);
    // Only the publisher adds this key; no theme layer and no base document names it.
    EXPECT_EQ(catalog.tokens().value(u"sizeClass"_s).origin, u"builtin"_s);
    EXPECT_EQ(catalog.tokens().value(u"brightness"_s).origin, u"builtin"_s);
    // Neither the base document nor the publisher has any spacing, so this path comes from the
    // theme files on disk.
    EXPECT_TRUE(catalog.themePathKnown(u"spacing.m"_s));
    // The swapped letters are deliberate: a near miss of a published name has to stay unknown.
    EXPECT_FALSE(catalog.themePathKnown(u"primaryContanier"_s));
}

} // namespace
} // namespace quorl
