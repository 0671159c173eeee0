#include "web_server/site_fonts.h"

#include "element_parser/functions/builtin_functions.h"
#include "engine/engine_context.h"
#include "fs/files.h"
#include "web_server/project_site.h"
#include "web_server/site_build.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

const QString kSiteDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString kSiteMaterialIcons = QStringLiteral(
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");

// A site built with a project text font (DejaVu, as "Brand") and an icon font (Debian's Material
// icons, whose ligatures carry plain names), both once as a custom set and once as the built-in
// Material set, whose styled names that font does not have.
class SiteFontsTest : public ::testing::Test {
protected:
    SiteFontsTest() { registerBuiltinExpressionFunctions(); }

    void write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = m_project.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(writeFileAtomically(path, bytes).has_value()) << relative.toStdString();
    }
    void copy(const QString& from, const QString& relative)
    {
        Result<QByteArray> bytes = readFileBytes(from);
        ASSERT_TRUE(bytes.has_value()) << from.toStdString() << " (scripts/install-deps.sh)";
        write(relative, *bytes);
    }

    void writeSite()
    {
        write(u"project.json"_qs, R"({"title": "Fonts", "configurations": [
                  {"name": "site", "target": "web", "kind": "website"}]})");
        copy(kSiteDejaVu, u"fonts/Brand.ttf"_qs);
        copy(kSiteMaterialIcons, u"data/icons/plain.ttf"_qs);
        copy(kSiteMaterialIcons, u"data/icons/MaterialIcons.otf"_qs);
        write(u"data/fonts/fonts.json"_qs, R"({"Brand": "fonts/Brand.ttf"})");
        write(u"data/icons/icons.json"_qs,
              R"({"plain": {"family": "Plain Icons", "path": "data/icons/plain.ttf"}})");
        write(u"quorl/main.quorl"_qs, "Column\n"
                                      "  Text 'Hello'\n"
                                      "    #style fontFamily:Brand\n"
                                      "  Icon 'home' font:plain\n"
                                      "  Icon 'search' font:plain\n");
        write(u"quorl/material.quorl"_qs, "Column\n  Icon 'home'\n");
    }

    // Builds the site on that many threads into a folder of that name.
    QString build(int threads = 1, const QString& name = u"site"_qs)
    {
        SiteBuildOptions options;
        options.projectDir = m_project.path();
        options.outDir = m_out.filePath(name);
        options.threads = threads;
        Result<SiteBuildSummary> summary = buildSite(options);
        EXPECT_TRUE(summary.has_value()) << summary.error().message.toStdString();
        return options.outDir;
    }

    // The text of every stylesheet a built page links.
    static QString linkedCss(const QString& outDir, const QString& page)
    {
        const QString html = readTextFile(outDir + u'/' + page).value_or(QString());
        static const QRegularExpression link(QStringLiteral("href=\"(/_css/[0-9a-f]+\\.css)\""));
        QString css;
        QRegularExpressionMatchIterator links = link.globalMatch(html);
        while (links.hasNext())
            css += readTextFile(outDir + links.next().captured(1)).value_or(QString());
        return css;
    }

    EngineContext m_engine{{{}, {}}};
    EngineContext::Scope m_scope{m_engine};
    QTemporaryDir m_project;
    QTemporaryDir m_out;
};

QStringList fontFaceRules(const QString& css, const QString& family)
{
    static const QRegularExpression rule(QStringLiteral("@font-face \\{[^}]*\\}"));
    QStringList rules;
    QRegularExpressionMatchIterator matches = rule.globalMatch(css);
    while (matches.hasNext()) {
        const QString text = matches.next().captured();
        if (text.contains(u"font-family: '" + family + u'\''))
            rules.append(text);
    }
    return rules;
}

TEST_F(SiteFontsTest, TextFontRulesPointAtChunkFilesOfTheRangesTheFontCovers)
{
    writeSite();
    const QString out = build();
    const QStringList rules = fontFaceRules(linkedCss(out, u"index.html"_qs), u"Brand"_qs);
    // DejaVu Sans has glyphs in every chunk.
    ASSERT_EQ(rules.size(), 8) << rules.join(u'\n').toStdString();
    static const QRegularExpression url(
        QStringLiteral("url\\('/(_fonts/Brand-([a-z-]+)-[0-9a-f]{8}\\.ttf)'\\)"));
    qint64 chunkBytes = 0;
    for (const QString& rule : rules) {
        const QRegularExpressionMatch file = url.match(rule);
        ASSERT_TRUE(file.hasMatch()) << rule.toStdString();
        const QFileInfo chunk(out + u'/' + file.captured(1));
        EXPECT_TRUE(chunk.isFile()) << file.captured(1).toStdString();
        chunkBytes = std::max(chunkBytes, chunk.size());
    }
    EXPECT_LT(chunkBytes, QFileInfo(kSiteDejaVu).size());
    // The Latin rule names only what the font covers of the chunk: DejaVu lacks U+0000-001F.
    const QString latin = rules.filter(u"Brand-latin-"_qs).value(0);
    EXPECT_TRUE(latin.contains(u"unicode-range: U+0020-007E, "_qs)) << latin.toStdString();
    // The page preloads the Latin chunk, not the whole font.
    const QString html = readTextFile(out + u"/index.html"_qs).value_or(QString());
    const QString latinFile = url.match(latin).captured(1);
    EXPECT_TRUE(html.contains(u"href=\"/" + latinFile + u'"')) << html.toStdString();
    EXPECT_FALSE(html.contains(u"href=\"/fonts/Brand.ttf\""_qs));
}

TEST_F(SiteFontsTest, ChunksAFontHasNoGlyphOfLoseTheirRules)
{
    writeSite();
    // As a text font, the icon font covers letters (Latin) and private-use code points (rest).
    write(u"data/fonts/fonts.json"_qs, R"({"Brand": "data/icons/plain.ttf"})");
    const QString out = build();
    const QStringList rules = fontFaceRules(linkedCss(out, u"index.html"_qs), u"Brand"_qs);
    ASSERT_EQ(rules.size(), 2) << rules.join(u'\n').toStdString();
    EXPECT_TRUE(rules[0].contains(u"/_fonts/plain-latin-"_qs));
    EXPECT_TRUE(rules[1].contains(u"/_fonts/plain-rest-"_qs));
}

TEST_F(SiteFontsTest, AFontThatCannotBeCutIsServedWhole)
{
    writeSite();
    write(u"fonts/Brand.ttf"_qs, "not a font");
    const QString out = build();
    const QStringList rules = fontFaceRules(linkedCss(out, u"index.html"_qs), u"Brand"_qs);
    ASSERT_EQ(rules.size(), 8);
    for (const QString& rule : rules)
        EXPECT_TRUE(rule.contains(u"url('/fonts/Brand.ttf')"_qs)) << rule.toStdString();
    EXPECT_TRUE(QDir(out + u"/_fonts"_qs).entryList({u"Brand-*"_qs}).isEmpty());
}

TEST_F(SiteFontsTest, AnIconFontIsCutToThePageIconsOrServedWhole)
{
    writeSite();
    const QString out = build();
    const QStringList plain = fontFaceRules(linkedCss(out, u"index.html"_qs), u"Plain Icons"_qs);
    ASSERT_EQ(plain.size(), 1);
    static const QRegularExpression url(
        QStringLiteral("url\\('/(_fonts/plain-icons-[0-9a-f]{8}\\.ttf)'\\)"));
    const QRegularExpressionMatch file = url.match(plain[0]);
    ASSERT_TRUE(file.hasMatch()) << plain[0].toStdString();
    const qint64 cutSize = QFileInfo(out + u'/' + file.captured(1)).size();
    EXPECT_GT(cutSize, 0);
    EXPECT_LT(cutSize, QFileInfo(kSiteMaterialIcons).size() / 20);
    // The Material page asks for "home_baseline", which Debian's font has no ligature for: it
    // gets the whole file.
    const QStringList material =
        fontFaceRules(linkedCss(out, u"material/index.html"_qs), u"Material Icons"_qs);
    ASSERT_EQ(material.size(), 1);
    EXPECT_TRUE(material[0].contains(u"url('/data/icons/MaterialIcons.otf')"_qs))
        << material[0].toStdString();
}

// A project without a font of the built-in icon set shows its icons all the same: they are cut
// from the icon font the app draws with.
TEST_F(SiteFontsTest, IconsWithoutAProjectFontComeFromTheProductFont)
{
    write(u"project.json"_qs, R"({"title": "Icons", "configurations": [
              {"name": "site", "target": "web", "kind": "website"}]})");
    write(u"quorl/main.quorl"_qs, "Column\n  Icon 'home'\n  Icon 'search' style:rounded\n");
    const QString out = build();
    const QStringList material =
        fontFaceRules(linkedCss(out, u"index.html"_qs), u"Material Icons"_qs);
    ASSERT_EQ(material.size(), 1);
    static const QRegularExpression url(
        QStringLiteral("url\\('/(_fonts/MaterialIcons-icons-[0-9a-f]{8}\\.otf)'\\)"));
    const QRegularExpressionMatch file = url.match(material[0]);
    ASSERT_TRUE(file.hasMatch()) << material[0].toStdString();
    const qint64 cutSize = QFileInfo(out + u'/' + file.captured(1)).size();
    EXPECT_GT(cutSize, 0);
    EXPECT_LT(cutSize, 20000) << "two icons, not the whole font";
    EXPECT_FALSE(QFileInfo::exists(out + u"/data/icons/MaterialIcons.otf"_qs));
}

TEST_F(SiteFontsTest, SeveralRenderingThreadsWriteTheSameCutFonts)
{
    writeSite();
    for (int i = 0; i < 6; ++i)
        write(u"quorl/more%1.quorl"_qs.arg(i), "Text 'More'\n  #style fontFamily:Brand\n");
    const QString one = build(1, u"one"_qs);
    const QString three = build(3, u"three"_qs);
    const QStringList cut = QDir(one + u"/_fonts"_qs).entryList(QDir::Files);
    EXPECT_GE(cut.size(), 9) << "eight chunks and the cut icon font";
    EXPECT_EQ(QDir(three + u"/_fonts"_qs).entryList(QDir::Files), cut);
    EXPECT_EQ(readTextFile(three + u"/more3/index.html"_qs).value_or(QString()),
              readTextFile(one + u"/more3/index.html"_qs).value_or(QString()));
}

// The product's text font is cut into the chunks the pages' text falls in, and no other: a site of
// Latin text gets the Latin chunk of each weight; a page of Cyrillic adds that chunk. Built on
// several threads, the site comes out the same.
TEST_F(SiteFontsTest, OnlyTheChunksThePagesNameAreCut)
{
    write(u"project.json"_qs, R"({"title": "Chunks", "configurations": [
              {"name": "site", "target": "web", "kind": "website"}]})");
    write(u"quorl/main.quorl"_qs, "Column\n  Text 'Hello'\n");
    for (int i = 0; i < 6; ++i)
        write(u"quorl/more%1.quorl"_qs.arg(i), "Text 'More'\n");
    const auto chunksOf = [](const QString& out) {
        QStringList chunks;
        static const QRegularExpression name(
            QStringLiteral("^Inter-[A-Za-z]+-([a-z-]+)-[0-9a-f]{8}\\.otf$"));
        for (const QString& file : QDir(out + u"/_fonts"_qs).entryList(QDir::Files)) {
            const QRegularExpressionMatch match = name.match(file);
            chunks.append(match.hasMatch() ? match.captured(1) : file);
        }
        chunks.removeDuplicates();
        chunks.sort();
        return chunks;
    };
    const QString latin = build(1, u"latin"_qs);
    ASSERT_FALSE(QDir(latin + u"/_fonts"_qs).entryList(QDir::Files).isEmpty())
        << "the product's Inter files (scripts/install-deps.sh)";
    EXPECT_EQ(chunksOf(latin), QStringList{u"latin"_qs});
    for (const QString& rule : fontFaceRules(linkedCss(latin, u"index.html"_qs), u"Inter"_qs)) {
        static const QRegularExpression url(QStringLiteral("url\\('/(_fonts/[^']+)'\\)"));
        const QString file = url.match(rule).captured(1);
        EXPECT_TRUE(QFileInfo(latin + u'/' + file).isFile()) << rule.toStdString();
    }

    write(u"quorl/more3.quorl"_qs, "Text 'Привет'\n");
    const QString one = build(1, u"one"_qs);
    const QString four = build(4, u"four"_qs);
    EXPECT_EQ(chunksOf(one), (QStringList{u"cyrillic"_qs, u"latin"_qs}));
    EXPECT_EQ(QDir(four + u"/_fonts"_qs).entryList(QDir::Files),
              QDir(one + u"/_fonts"_qs).entryList(QDir::Files));
    EXPECT_TRUE(linkedCss(one, u"more3/index.html"_qs).contains(u"Inter-Regular-cyrillic-"_qs));
    EXPECT_FALSE(linkedCss(one, u"more2/index.html"_qs).contains(u"-cyrillic-"_qs));
}

// A page preloads the Latin chunk of each face of the product's text font that its text draws
// with, so the browser fetches them beside the stylesheets; no face its text does not use.
TEST_F(SiteFontsTest, PagesPreloadTheLatinChunksOfTheFacesTheirTextDrawsWith)
{
    write(u"project.json"_qs, R"({"title": "Faces", "configurations": [
              {"name": "site", "target": "web", "kind": "website"}]})");
    write(u"quorl/main.quorl"_qs, "Column\n"
                                  "  Text 'Hello'\n"
                                  "  Text 'Loud'\n"
                                  "    #style fontWeight:bold\n");
    write(u"quorl/plain.quorl"_qs, "Text 'Quiet'\n");
    const QString out = build();
    static const QRegularExpression preload(
        QStringLiteral("<link rel=\"preload\" as=\"font\" type=\"font/otf\" "
                       "href=\"/(_fonts/[^\"]+)\" crossorigin>"));
    const auto preloadsOf = [&](const QString& page) {
        QStringList faces;
        const QString html = readTextFile(out + u'/' + page).value_or(QString());
        QRegularExpressionMatchIterator links = preload.globalMatch(html);
        while (links.hasNext()) {
            const QString file = links.next().captured(1);
            EXPECT_TRUE(QFileInfo(out + u'/' + file).isFile()) << file.toStdString();
            EXPECT_TRUE(linkedCss(out, page).contains(u"url('/" + file + u"')"))
                << "a face of the page's own rules: " << file.toStdString();
            faces.append(file.section(u'-', 0, 2));
        }
        return faces;
    };
    EXPECT_EQ(preloadsOf(u"index.html"_qs),
              (QStringList{u"_fonts/Inter-Regular-latin"_qs, u"_fonts/Inter-Bold-latin"_qs}));
    EXPECT_EQ(preloadsOf(u"plain/index.html"_qs), QStringList{u"_fonts/Inter-Regular-latin"_qs});
}

TEST_F(SiteFontsTest, InlineCssKeepsTheWholeFonts)
{
    writeSite();
    Result<std::unique_ptr<ProjectSite>> site = ProjectSite::load(m_project.path());
    ASSERT_TRUE(site.has_value());
    (*site)->setInlineCss(true);
    Result<SiteRenderResult> page = (*site)->renderResult(u"main"_qs, std::nullopt);
    ASSERT_TRUE(page.has_value() && page->html);
    EXPECT_TRUE(page->html->contains(u"url('/fonts/Brand.ttf')"_qs));
    EXPECT_TRUE(page->html->contains(u"url('/data/icons/plain.ttf')"_qs));
    EXPECT_FALSE(page->html->contains(u"_fonts/"_qs));
    EXPECT_TRUE((*site)->cutFontFiles().isEmpty());
}

} // namespace
} // namespace quorl
