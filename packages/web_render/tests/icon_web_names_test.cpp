/*
 * Checks how icon names become glyph names, how icon sets become CSS, and which sets and glyphs a
 * page uses. One table of cases drives two tests: the first calls the build-time rule, the second
 * runs the script form of the same rule in Node.js, so the two cannot drift apart on these rows.
 * The remaining tests feed in project entries, lists of sets and a small tree of nodes.
 */
#include "web_render/icon_web_names.h"

#include "base/json.h"
#include "web_render/web_node.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace quorl {
namespace {

struct LigatureCase {
    const char16_t* name;
    const char16_t* slug;
    std::optional<QString> style;
    const char16_t* glyph;
};

// A style already in the name wins over the one asked for: face_sharp with outlined stays
// face_sharp. An empty style counts as none and gives baseline, and a leading underscore is kept.
// The cupertino and brand rows get no style ending, even where a style is given.
const LigatureCase kLigatures[] = {
    {u"home", u"material", std::nullopt, u"home_baseline"},
    {u"home", u"material", u"rounded"_qs, u"home_rounded"},
    {u"homeRounded", u"material", std::nullopt, u"home_rounded"},
    {u"arrow_back_ios", u"material", std::nullopt, u"arrow_back_ios_baseline"},
    {u"face_sharp", u"material", u"outlined"_qs, u"face_sharp"},
    {u"_home", u"material", std::nullopt, u"_home_baseline"},
    {u"home", u"material", u""_qs, u"home_baseline"},
    {u"heartFill", u"cupertino", std::nullopt, u"heart_fill"},
    {u"brandLogo", u"brand", u"rounded"_qs, u"brand_logo"},
};

TEST(IconWebNamesTest, GlyphNamesAtBuildTime)
{
    for (const LigatureCase& row : kLigatures) {
        SCOPED_TRACE(QString::fromUtf16(row.name).toStdString());
        EXPECT_EQ(IconWebNames::ligature(QString::fromUtf16(row.name), QString::fromUtf16(row.slug),
                                         row.style),
                  QString::fromUtf16(row.glyph));
    }
    EXPECT_EQ(IconWebNames::snakeName(u"arrowBack"_qs), u"arrow_back");
    EXPECT_EQ(IconWebNames::slugClass(u"cupertino"_qs), u"quorl-icon-cupertino");
}

TEST(IconWebNamesTest, TheScriptTemplateAgreesWithTheBuildTimeRule)
{
    // An empty result means Node.js was not found; the test then fails here with a hint instead of
    // later with an empty output.
    const QString node = QStandardPaths::findExecutable(u"node"_qs);
    ASSERT_FALSE(node.isEmpty()) << "Node.js is needed (scripts/install-deps.sh installs it)";
    QString script;
    QStringList expected;
    for (const LigatureCase& row : kLigatures) {
        // The template has $1 where the name goes. Encoding the name as JSON makes it a quoted
        // script string, so each call can be printed as it stands.
        const QString call =
            IconWebNames::ligatureJs(QString::fromUtf16(row.slug), row.style)
                .replace(u"$1"_qs, encodeJson(Value(QString::fromUtf16(row.name))).value());
        script += u"console.log("_qs + call + u");\n"_qs;
        expected.append(QString::fromUtf16(row.glyph));
    }
    // At run time a name may be null. The script treats it as an empty text, which leaves just the
    // style ending, _baseline.
    script += u"console.log("_qs +
              IconWebNames::ligatureJs(u"material"_qs, std::nullopt).replace(u"$1"_qs, u"null"_qs) +
              u");\n"_qs;
    expected.append(u"_baseline"_qs);
    QProcess run;
    run.start(node, {u"-e"_qs, script});
    ASSERT_TRUE(run.waitForFinished(30000));
    // Each call prints one line, so the lines match the rows in order; trimming removes the last
    // line break, which would add an empty item.
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardOutput()).trimmed().split(u'\n'), expected)
        << run.readAllStandardError().toStdString();
}

TEST(IconWebNamesTest, CustomSetsFromTheProjectsIconsFile)
{
    const auto entry = [](const char16_t* json) {
        return decodeJson(QString::fromUtf16(json)).value();
    };
    // A relative path gains a leading slash, the font format follows from the file ending whatever
    // its case, and styled must be a real boolean: the text "true" gives false.
    EXPECT_EQ(
        IconWebNames::customSet(u"brand"_qs, entry(u"{\"family\": \"Brand\", \"path\": "
                                                   u"\"fonts/brand.OTF\", \"styled\": true}")),
        (IconWebSet{u"brand"_qs, u"Brand"_qs, u"/fonts/brand.OTF"_qs, u"opentype"_qs, true}));
    EXPECT_EQ(IconWebNames::customSet(u"b"_qs, entry(u"{\"family\": \"B\", \"path\": \"/b.ttf\", "
                                                     u"\"styled\": \"true\"}")),
              (IconWebSet{u"b"_qs, u"B"_qs, u"/b.ttf"_qs, u"truetype"_qs, false}));
    // Family and path end up inside quoted CSS texts, so values that could close the quote or the
    // style element are refused, as are paths that climb out with two dots. The key material is
    // taken by a built-in set.
    for (const auto& [key, json] : std::vector<std::pair<const char16_t*, const char16_t*>>{
             {u"material", u"{\"family\": \"M\", \"path\": \"m.otf\"}"},
             {u"x", u"[1]"},
             {u"x", u"{\"family\": \"\", \"path\": \"m.otf\"}"},
             {u"x", u"{\"family\": \"M\"}"},
             {u"x", u"{\"family\": \"M');} body{display:none\", \"path\": \"m.otf\"}"},
             {u"x", u"{\"family\": \"M\", \"path\": \"../../m.otf\"}"},
             {u"x", u"{\"family\": \"M\", \"path\": \"</style><script>x()</script>\"}"}}) {
        SCOPED_TRACE(QString::fromUtf16(json).toStdString());
        EXPECT_EQ(IconWebNames::customSet(QString::fromUtf16(key), entry(json)), std::nullopt);
    }
}

TEST(IconWebNamesTest, IconCssOfTheUsedSets)
{
    // The base rule names Material Icons even when that font is not loaded; the set's own class
    // has equal weight and stands later, so its font family wins.
    EXPECT_EQ(IconWebNames::iconCss({}, {u"cupertino"_qs}),
              u"@font-face { font-family: 'Cupertino Icons'; src: "
              u"url('/data/icons/CupertinoIcons.ttf') format('truetype'); font-display: swap; }\n"
              u".quorl-icon { font-family: 'Material Icons'; font-feature-settings: 'rlig'; "
              u"line-height: 1; display: inline-flex; align-items: center; justify-content: "
              u"center; flex-shrink: 0; overflow: hidden; }\n"
              u".quorl-icon-cupertino { font-family: 'Cupertino Icons'; }\n"_qs);
    const QString all = IconWebNames::iconCss(
        {{u"brand"_qs, u"Brand"_qs, u"/b.ttf"_qs, u"truetype"_qs, false}}, {});
    // With no used sets given, all of them are written. The "; src" in the search text finds the
    // font-face block and not the base rule, which names Material Icons as well.
    EXPECT_LT(all.indexOf(u"'Material Icons'; src"), all.indexOf(u"'Cupertino Icons'; src"));
    EXPECT_LT(all.indexOf(u"'Cupertino Icons'; src"), all.indexOf(u"'Brand'; src"));
    EXPECT_FALSE(all.contains(u".quorl-icon-material"));
    EXPECT_TRUE(all.endsWith(u".quorl-icon-brand { font-family: 'Brand'; }\n"));
}

TEST(IconWebNamesTest, SetsAndGlyphNamesOfAPage)
{
    WebNodeArena nodes;
    WebNode* root = nodes.make(u"div"_qs);
    // The last argument tells how far the glyph is known: nullopt means data-icon is final, a list
    // adds the names it may change to, and an empty list means it can be anything. In the last
    // case the set is reported as used but gets no entry among the names.
    const auto icon = [&](const QString& classes, const QString& glyph,
                          std::optional<QStringList> possible) {
        WebNode* node = nodes.make(u"span"_qs);
        node->attributes.set(u"class"_qs, classes);
        node->attributes.set(u"data-icon"_qs, glyph);
        node->iconLigatures = std::move(possible);
        root->children.push_back(node);
    };
    icon(u"quorl-icon quorl-icon-material"_qs, u"home_baseline"_qs, std::nullopt);
    icon(u"quorl-icon quorl-icon-material"_qs, u"star_baseline"_qs,
         QStringList{u"star_baseline"_qs, u"star_border_baseline"_qs});
    icon(u"quorl-icon quorl-icon-cupertino"_qs, u"heart"_qs, QStringList());
    WebNode* plain = nodes.make(u"span"_qs);
    // A class with the bare prefix and nothing after it names no set.
    plain->attributes.set(u"class"_qs, u"quorl-icon- other"_qs);
    root->children.push_back(plain);

    EXPECT_EQ(iconSetsIn(*root), (QSet<QString>{u"material"_qs, u"cupertino"_qs}));
    const QHash<QString, QSet<QString>> names = iconNamesIn(*root);
    EXPECT_EQ(names.size(), 1) << "a computed icon name leaves its whole set open";
    EXPECT_EQ(names.value(u"material"_qs), (QSet<QString>{u"home_baseline"_qs, u"star_baseline"_qs,
                                                          u"star_border_baseline"_qs}));
}

} // namespace
} // namespace quorl
