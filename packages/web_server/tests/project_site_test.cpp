/*
 * Checks how a website project on disk is loaded, how request paths become pages and locales, and
 * how pages are rendered and built into a static output folder. The fixture gives a test its own
 * temporary project: the test writes sources there, loads a site and asserts on the HTML,
 * stylesheets and warnings it gets, while the build tests pass the folder to the builder and
 * inspect the files it leaves. Edits are real file writes followed by another render or a fresh
 * load. Two tests repeat their assertions for the server's way of reading files and the build's.
 * The markup checker test also needs Java and an installed checker jar.
 */
#include "web_server/project_site.h"

#include "element_parser/functions/builtin_functions.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"
#include "fs/open_folders.h"
#include "web_server/css_file_name.h"
#include "web_server/site_build.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

namespace quorl {
namespace {

// The fixture sets up what rendering needs around a test: registered expression functions, an
// engine with a fake clock in scope, and an empty project folder that is deleted with the fixture.
class ProjectSiteTest : public ::testing::Test {
protected:
    // googletest makes a new fixture for each test, so this registration runs many times in one
    // process and has to tolerate repetition. The body runs after the members are built, so the
    // engine scope is already in place.
    ProjectSiteTest() { registerBuiltinExpressionFunctions(); }

    // ASSERT_TRUE leaves only this helper, not the calling test. A failed write therefore marks
    // the test as failed, but its remaining lines still run against an incomplete project.
    void write(const QString& relative, const QByteArray& bytes)
    {
        // The parent folders are made first, so a test can name a deep path such as
        // data/web/scripts/a.js without preparing anything.
        const QString path = m_project.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(writeFileAtomically(path, bytes).has_value()) << relative.toStdString();
    }

    // A two-locale site: main, about (also at the alias "company"), a not-found page and an
    // import.
    void writeSite()
    {
        // Only "company" is a usable alias. "ru" collides with a locale code and "main" with an
        // existing page, so loading reports two settings problems, which later tests count on.
        write(u"project.json"_qs,
              R"({"title": "Site", "locales": {"default": "en"}, "configurations": [
                  {"name": "site", "target": "web", "kind": "website",
                   "pages": {"company": "about", "ru": "main", "main": "about"}}]})");
        // The two string files use different naming forms, en.json and app_ru.arb, and both have
        // to yield a locale code.
        write(u"data/strings/en.json"_qs, R"({"hello": "Hello", "@hello": {"x": 1}})");
        write(u"data/strings/app_ru.arb"_qs, R"({"hello": "Привет"})");
        // The label holds an ampersand and double quotes so that the rendering test can see
        // attribute escaping at work.
        write(u"quorl/main.quorl"_qs, "AnimatedContainer width:100 duration:200\n"
                                      "  #web tag:main ariaLabel:'Home & \"garden\"'\n");
        write(u"quorl/about.quorl"_qs, "import 'parts'\nAnimatedContainer width:100 duration:200\n"
                                       "  #web tag:section ariaLabel:About\n");
        // This source holds nothing but a macro definition. It counts as a source name when the
        // site lists its pages, yet a build writes no page for it.
        write(u"quorl/parts.quorl"_qs, "// Shared parts\n@Badge label:''\n  Text $label\n\n");
        write(u"quorl/404_notfound.quorl"_qs, "AnimatedContainer width:10 duration:200\n");
    }

    // Returns null when loading fails. ASSERT macros need a void function, so the failure is
    // recorded with EXPECT here and the caller must check the pointer before using it.
    std::unique_ptr<ProjectSite> load()
    {
        Result<std::unique_ptr<ProjectSite>> site = ProjectSite::load(m_project.path());
        EXPECT_TRUE(site.has_value()) << (site ? "" : site.error().message.toStdString());
        return site ? std::move(*site) : nullptr;
    }

    // The site as a build reads it: no render kept, the project's files through kept folders.
    std::unique_ptr<ProjectSite> loadForBuild()
    {
        std::unique_ptr<ProjectSite> site = load();
        if (!site)
            return site;
        // The folder has to be resolved first, because the kept folders are opened from its
        // resolved form and not from the path text.
        const Result<ResolvedFolder> folder = resolveFolder(site->projectDir());
        EXPECT_TRUE(folder.has_value());
        if (!folder)
            return nullptr;
        // Both switches are set before the site is handed out, so no page has yet been rendered or
        // looked up in the server's way.
        site->setKeepsRenders(false);
        site->readThrough(std::make_shared<OpenFolders>(*folder));
        return site;
    }

    // The order of these members matters. They are built top down, so the clock exists when the
    // engine takes it and the engine exists when the scope refers to it, and they are destroyed in
    // reverse, so the scope ends before its engine.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    QTemporaryDir m_project;
};

// Pins the hash as 32-bit FNV-1a: start from 811c9dc5, XOR a unit in, multiply by 01000193. For
// "a", 811c9dc5 XOR 61 is 811c9da4, and the product modulo 2^32 is e40c292c. A change here would
// rename the stylesheets of a built site.
TEST(CssFileNameTest, FnvOverUtf16Units)
{
    EXPECT_EQ(cssFileName(u"a"), u"e40c292c");
    // One UTF-16 unit, e9, is hashed in a single step: 811c9dc5 XOR e9 is 811c9d2c, which
    // multiplies to 6c0b6c44. Hashing the two UTF-8 bytes of this letter would give another name.
    EXPECT_EQ(cssFileName(u"é"), u"6c0b6c44");
    EXPECT_EQ(cssFileName(u""), u"811c9dc5");
}

// Loading alone has to settle locales, aliases and the entry page; nothing is rendered here.
TEST_F(ProjectSiteTest, LoadsLocalesAliasesAndTheEntry)
{
    writeSite();
    const auto site = load();
    ASSERT_TRUE(site);
    EXPECT_EQ(site->locales(), (QStringList{u"en"_qs, u"ru"_qs}));
    EXPECT_EQ(site->defaultLocale(), u"en"_qs);
    EXPECT_EQ(site->entryPage(), u"main");
    // Of the three configured addresses only one is left. The two that clash are dropped from the
    // aliases and show up in the settings problems below.
    ASSERT_EQ(site->aliases().size(), 1u);
    EXPECT_EQ(site->aliases().front().first, u"company");
    EXPECT_EQ(
        site->settingsProblems(),
        (QStringList{u"page address \"ru\" is a locale code — it would hide that language"_qs,
                     u"page address \"main\" is already a page — it would hide that page"_qs}));
    // The list is sorted and holds the not-found page and the macro-only source too, so it is
    // wider than the set of pages a build publishes.
    EXPECT_EQ(site->pageNames(),
              (QStringList{u"404_notfound"_qs, u"about"_qs, u"main"_qs, u"parts"_qs}));
}

// A locale prefix in the path decides the locale by itself and is cut from the page name. Without
// a prefix the language header is consulted, and the default locale is the fallback.
TEST_F(ProjectSiteTest, RequestPathsToLocaleAndPage)
{
    writeSite();
    const auto site = load();
    ASSERT_TRUE(site);
    // In these rows negotiable is the opposite of prefixed: the language header may influence the
    // locale only when the path doesn't name one.
    const struct {
        const char16_t* path;
        std::optional<QString> language;
        std::optional<QString> locale;
        bool negotiable;
        const char16_t* page;
        bool prefixed;
    } cases[] = {
        {u"ru/about", {}, u"ru"_qs, false, u"about", true},
        {u"ru", {}, u"ru"_qs, false, u"main", true},
        {u"ru/", {}, u"ru"_qs, false, u"main", true},
        {u"about", u"ru-RU,ru;q=0.9"_qs, u"ru"_qs, true, u"about", false},
        {u"", {}, u"en"_qs, true, u"main", false},
        {u"blog/post", u"de"_qs, u"en"_qs, true, u"blog/post", false},
    };
    // The last row shows two fallbacks. "de" is no locale of the site, so "en" is chosen, and
    // "blog" is no locale code, so the path stays whole. No such page exists in the project, so
    // resolving a request doesn't check for the source.
    for (const auto& row : cases) {
        const SiteRequest request =
            site->resolveRequest(QString::fromUtf16(row.path), row.language);
        const std::string where = QString::fromUtf16(row.path).toStdString();
        EXPECT_EQ(request.locale, row.locale) << where;
        EXPECT_EQ(request.negotiable, row.negotiable) << where;
        EXPECT_EQ(request.page, QString::fromUtf16(row.page)) << where;
        EXPECT_EQ(request.prefixed, row.prefixed) << where;
    }
}

// As the server finds pages and as a build does (through kept folders, with the sources its page
// list read).
TEST_F(ProjectSiteTest, PagesResolveInsideThePagesFolder)
{
    writeSite();
    // This file lies inside the project but beside the pages folder, so the "../secret" lookup
    // below names a file that exists and must still be refused.
    write(u"secret.quorl"_qs, "Text 'secret'\n");
    QTemporaryDir outside;
    ASSERT_TRUE(writeFileAtomically(outside.filePath(u"x.quorl"_qs), "Text 'x'\n").has_value());
    // The server round comes first and leaves its link in the pages folder, so in the build round
    // the page list meets that link from the start.
    for (const bool build : {false, true}) {
        SCOPED_TRACE(build ? "build" : "server");
        const auto site = build ? loadForBuild() : load();
        ASSERT_TRUE(site);
        // Listing the pages first lets the lookups below run with the sources that the list has
        // read, as they do in a real build.
        if (build)
            (void)site->publishedPageNames();
        const QString pages = site->pagesDir() + u'/';
        EXPECT_EQ(site->resolvePage(u"about"_qs), pages + u"about.quorl");
        EXPECT_EQ(site->resolvePage(u"about.quorl"_qs), pages + u"about.quorl");
        // An alias resolves to the source of its target page, so both addresses share one file.
        EXPECT_EQ(site->resolvePage(u"company"_qs), pages + u"about.quorl");
        EXPECT_EQ(site->resolvePage(QString()), pages + u"main.quorl");
        // An unknown but well-formed name gives the not-found page, while a name with two dots
        // gives no path whatever. Callers have to handle both outcomes.
        EXPECT_EQ(site->resolvePage(u"missing"_qs), pages + u"404_notfound.quorl");
        EXPECT_EQ(site->resolvePage(u"../secret"_qs), std::nullopt);
        // The two dots are refused inside a name as well, not only as a path segment of their own.
        EXPECT_EQ(site->resolvePage(u"a..b"_qs), std::nullopt);
        // A link in the pages folder that leads out of the project is not followed.
        if (!QFileInfo(pages + u"linked.quorl").isSymLink()) {
            // The link is made once for both rounds, because QFile::link fails when the name
            // already exists.
            ASSERT_TRUE(QFile::link(outside.filePath(u"x.quorl"_qs), pages + u"linked.quorl"));
        }
        EXPECT_EQ(site->resolvePage(u"linked"_qs), pages + u"404_notfound.quorl");
        if (build) {
            // Nor when the page list already saw it.
            (void)site->publishedPageNames();
            EXPECT_EQ(site->resolvePage(u"linked"_qs), pages + u"404_notfound.quorl");
        }
    }
}

// Covers both sides of the size limit, text that isn't UTF-8, and paths that leave the data
// folder, for the server's reading and for the build's.
TEST_F(ProjectSiteTest, TextAssetsHaveASizeLimitAndMustBeUtf8)
{
    writeSite();
    // The content is plain ASCII, so the length of the decoded text equals the byte count and can
    // be compared with the limit directly. One more byte, in the next file, is refused.
    write(u"data/exact.svg"_qs, QByteArray(ProjectSite::kMaxTextAssetBytes, 'a'));
    write(u"data/over.svg"_qs, QByteArray(ProjectSite::kMaxTextAssetBytes + 1, 'a'));
    // The bytes ff and fe never occur in UTF-8. The explicit length of 5 covers "ok", the space
    // and these two bytes.
    write(u"data/bad.md"_qs, QByteArray("ok \xff\xfe", 5));
    write(u"data/big.png"_qs, QByteArray(100000, 'p'));
    QTemporaryDir outside;
    ASSERT_TRUE(writeFileAtomically(outside.filePath(u"secret.md"_qs), "secret").has_value());
    // The link itself sits in the data folder under a harmless name; it is its target outside the
    // project that makes the read fail.
    ASSERT_TRUE(
        QFile::link(outside.filePath(u"secret.md"_qs), m_project.filePath(u"data/out.md"_qs)));
    for (const bool build : {false, true}) {
        SCOPED_TRACE(build ? "build" : "server");
        const auto site = build ? loadForBuild() : load();
        ASSERT_TRUE(site);
        EXPECT_EQ(site->readAssetText(u"data/out.md"_qs), std::nullopt);
        EXPECT_EQ(site->readAssetText(u"data/exact.svg"_qs)->size(),
                  ProjectSite::kMaxTextAssetBytes);
        EXPECT_EQ(site->readAssetText(u"data/over.svg"_qs), std::nullopt);
        EXPECT_EQ(site->readAssetText(u"data/bad.md"_qs), std::nullopt);
        // The path leads to a file that does exist within the project, so the refusal comes from
        // the ".." and not from a missing file.
        EXPECT_EQ(site->readAssetText(u"data/../project.json"_qs), std::nullopt);
        EXPECT_EQ(site->readAssetText(u"/etc/passwd"_qs), std::nullopt);
        // The picture is far above the head size, so the result is cut to exactly that many bytes
        // instead of being refused.
        EXPECT_EQ(site->readAssetHead(u"data/big.png"_qs)->size(), ProjectSite::kAssetHeadBytes);
    }
}

TEST_F(ProjectSiteTest, RendersDocumentsWithHashedStylesheets)
{
    writeSite();
    const auto site = load();
    ASSERT_TRUE(site);
    Result<SiteRenderResult> home = site->renderResult(u"main"_qs, u"ru"_qs);
    ASSERT_TRUE(home.has_value()) << home.error().message.toStdString();
    ASSERT_TRUE(home->html);
    // The requested locale has to reach the lang attribute, although the page's own text is the
    // same in both languages.
    EXPECT_TRUE(home->html->startsWith(u"<!doctype html>\n<html lang=\"ru\">"));
    // The "tag:main" line turns the container into a main element, and its label is escaped for
    // use within a double-quoted attribute.
    EXPECT_TRUE(home->html->contains(u"<main aria-label=\"Home &amp; &quot;garden&quot;\""));
    // Styles are linked, not inlined, so the stylesheets must be obtained from the site after the
    // render.
    EXPECT_FALSE(home->html->contains(u"<style>"));
    ASSERT_FALSE(site->cssFiles().isEmpty());
    // A stylesheet is stored under the hash of its own text, so key and content can't drift apart,
    // and changed styles get a new address.
    for (auto css = site->cssFiles().constBegin(); css != site->cssFiles().constEnd(); ++css) {
        EXPECT_EQ(cssFileName(css.value()), css.key());
        EXPECT_TRUE(home->html->contains(u"href=\"/_css/"_qs + css.key() + u".css\""));
    }
    // Settings problems reach every page's warnings.
    EXPECT_EQ(home->warnings.size(), 2u) << home->warnings.front().message.toStdString();
    // A refused page name is no error: the result still holds a value, but its html is empty. Code
    // that checks only the result would miss this case.
    EXPECT_FALSE(site->renderResult(u"x..y"_qs, {})->html.has_value());
}

// The base stylesheet of a page without a script carries the reset's rules for what the page
// holds; a page with a script, or any page of a site that adds scripts of its own, keeps them all
// (a script may add any element).
TEST_F(ProjectSiteTest, APageWithoutScriptsLinksOnlyTheBaseRulesItUses)
{
    const QByteArray plainProject = R"({"title": "Base", "configurations": [
        {"name": "site", "target": "web", "kind": "website"}]})";
    // Here the script comes from the site settings and not from a page, so it must affect a page
    // that has no behaviour of its own.
    const QByteArray scriptedProject = R"({"title": "Base", "configurations": [
        {"name": "site", "target": "web", "kind": "website",
         "settings": {"scripts": [{"src": "https://vendor.example/tag.js"}]}}]})";
    write(u"quorl/main.quorl"_qs, "Column\n  #web tag:main\n  Text 'Plain'\n");
    // The state variable and the press handler make this page need a script, while the main page
    // holds static text only.
    write(u"quorl/taps.quorl"_qs, "Column @taps:0\n  #web tag:main\n"
                                  "  ElevatedButton onPressed:() {taps = taps + 1}\n"
                                  "    Text 'Tap'\n"
                                  "  Text {'Taps: ' + taps}\n");
    // The reset's stylesheet a page links.
    const auto baseOf = [](ProjectSite& site, const QString& page) -> QString {
        Result<SiteRenderResult> rendered = site.renderResult(page, std::nullopt);
        EXPECT_TRUE(rendered && rendered->html) << page.toStdString();
        if (!rendered || !rendered->html)
            return {};
        // The site may already hold stylesheets of a page rendered earlier, so a match needs both
        // the reset's text and a link to that file in this page's HTML.
        for (auto css = site.cssFiles().constBegin(); css != site.cssFiles().constEnd(); ++css) {
            if (css.value().contains(u"box-sizing: border-box") &&
                rendered->html->contains(u"/_css/"_qs + css.key() + u".css"))
                return css.value();
        }
        // An empty answer stands for "no base sheet linked".
        return {};
    };
    const QString tableRule = u"table { border-collapse"_qs;
    const QString rippleRule = u"@keyframes quorl-ripple"_qs;
    write(u"project.json"_qs, plainProject);
    {
        const auto site = load();
        ASSERT_TRUE(site);
        const QString plain = baseOf(*site, u"main"_qs);
        // Without this check an empty sheet would pass the two "does not contain" expectations
        // that follow.
        ASSERT_FALSE(plain.isEmpty());
        EXPECT_FALSE(plain.contains(tableRule)) << plain.toStdString();
        EXPECT_FALSE(plain.contains(rippleRule));
        EXPECT_TRUE(plain.contains(u"--backgroundPage"_qs)) << "the theme stays";
        const QString scripted = baseOf(*site, u"taps"_qs);
        EXPECT_TRUE(scripted.contains(tableRule)) << scripted.toStdString();
        EXPECT_TRUE(scripted.contains(rippleRule));
    }
    // The sources stay the same and only the settings change, so a difference in the main page's
    // base sheet can come only from the site's own script. A fresh load picks the new settings up.
    write(u"project.json"_qs, scriptedProject);
    const auto site = load();
    ASSERT_TRUE(site);
    EXPECT_TRUE(baseOf(*site, u"main"_qs).contains(tableRule));
}

// A kept page must be reused while its sources stand still and dropped as soon as one of them
// changes, even when the change is hard to notice from size and time.
TEST_F(ProjectSiteTest, ACachedPageIsRemadeWhenASourceChanges)
{
    writeSite();
    const auto site = load();
    ASSERT_TRUE(site);
    const QString first = *site->renderResult(u"about"_qs, u"en"_qs)->html;
    EXPECT_TRUE(first.contains(u"About"));

    // Unchanged sources: the cached plan is used again.
    EXPECT_EQ(*site->renderResult(u"about"_qs, u"en"_qs)->html, first);
    // Same size, only the nanoseconds of the modification time differ: the page is remade.
    const QString about = m_project.filePath(u"quorl/about.quorl"_qs);
    // The original modification time is saved before the rewrite, so that the new file can be
    // given almost the same one.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(about).constData(), &before), 0);
    // "Tuoba" has as many letters as "About", so the file size stays equal and can't reveal the
    // change.
    write(u"quorl/about.quorl"_qs, "import 'parts'\nAnimatedContainer width:100 duration:200\n"
                                   "  #web tag:section ariaLabel:Tuoba\n");
    // UTIME_OMIT leaves the access time alone; the second entry starts as the old modification
    // time.
    struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    // The remainder keeps the nanoseconds in their valid range: 999999999 becomes 0 without a
    // carry into the seconds, which is still a different time. Left at 1000000000, the value would
    // make utimensat fail.
    times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
    // This must come after the write, which gives the file a new time of its own.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(about).constData(), times, 0), 0);
    EXPECT_TRUE(site->renderResult(u"about"_qs, u"en"_qs)->html->contains(u"Tuoba"));
}

// A site build keeps no plans: every request renders the page anew, from its current source.
TEST_F(ProjectSiteTest, ASiteThatKeepsNoRendersRendersEachRequestFromTheSource)
{
    writeSite();
    const auto site = load();
    ASSERT_TRUE(site);
    // Switched off before the first render, so no plan from an earlier request can answer a later
    // one.
    site->setKeepsRenders(false);
    const QString first = *site->renderResult(u"about"_qs, u"en"_qs)->html;
    EXPECT_TRUE(first.contains(u"About"));
    EXPECT_EQ(*site->renderResult(u"about"_qs, u"en"_qs)->html, first);
    write(u"quorl/about.quorl"_qs, "import 'parts'\nColumn\n  Text 'Changed on disk'\n");
    EXPECT_TRUE(site->renderResult(u"about"_qs, u"en"_qs)->html->contains(u"Changed on disk"));
}

TEST_F(ProjectSiteTest, BuildsEveryPageOfEveryLocaleIntoAFolder)
{
    writeSite();
    // No page refers to this picture, yet it is expected in the output, so assets are copied
    // without regard to use.
    write(u"data/img/logo.svg"_qs, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    QTemporaryDir out;
    SiteBuildOptions options;
    options.projectDir = m_project.path();
    options.outDir = out.path();
    Result<SiteBuildSummary> summary = buildSite(options);
    ASSERT_TRUE(summary.has_value()) << summary.error().message.toStdString();
    // Three pages (main, about and the not-found page) in two locales make 6. The extra copies
    // written for the alias aren't counted, though the list below has eight HTML files.
    EXPECT_EQ(summary->pages, 6);
    // A page with an alias is also written at its own path; both copies name the alias.
    for (const char16_t* file :
         {u"index.html", u"company/index.html", u"about/index.html", u"404.html", u"ru/index.html",
          u"ru/company/index.html", u"ru/about/index.html", u"ru/404.html", u"data/img/logo.svg"}) {
        EXPECT_TRUE(QFileInfo(out.filePath(QString::fromUtf16(file))).isFile())
            << QString::fromUtf16(file).toStdString();
    }
    // A source that only defines macros for other pages is no page of its own.
    EXPECT_FALSE(QFileInfo::exists(out.filePath(u"parts/index.html"_qs)));
    EXPECT_FALSE(QFileInfo::exists(out.filePath(u"ru/parts/index.html"_qs)));
    // The two copies are identical byte for byte, so it makes no difference which address a
    // visitor uses.
    EXPECT_EQ(readTextFile(out.filePath(u"about/index.html"_qs)).value(),
              readTextFile(out.filePath(u"company/index.html"_qs)).value());
    EXPECT_FALSE(QDir(out.filePath(u"_css"_qs)).entryList(QDir::Files).isEmpty());

    // The build that just succeeded is repeated with nothing but the output folder changed, so the
    // refusal can only be due to its place.
    options.outDir = m_project.filePath(u"public"_qs);
    EXPECT_FALSE(buildSite(options).has_value()) << "the output may not lie inside the project";
}

// Every file of a folder by its relative path, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString& folder)
{
    // The map is ordered by path, so two folders compare equal whatever order the directory walk
    // returns.
    QMap<QString, QByteArray> files;
    // Hidden files are included so that leftovers with a leading dot would show up in a
    // comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

// Runs the same build with one thread and with three; neither the files nor the order of the
// progress reports may depend on the thread count.
TEST_F(ProjectSiteTest, PagesRenderedOnSeveralThreadsGiveTheSameFilesInPageOrder)
{
    writeSite();
    QTemporaryDir one;
    QTemporaryDir several;
    // Slot 0 belongs to the single-threaded build and slot 1 to the other. The lists live outside
    // the loop because the callback holds a reference to one of them.
    QStringList reported[2];
    for (const int threads : {1, 3}) {
        SiteBuildOptions options;
        options.projectDir = m_project.path();
        options.outDir = threads == 1 ? one.path() : several.path();
        options.threads = threads;
        QStringList& pages = reported[threads == 1 ? 0 : 1];
        // The list is appended to without a lock, so this relies on the builder not making two
        // progress calls at once.
        options.onPage = [&pages](const QString& written) { pages.append(written); };
        const Result<SiteBuildSummary> summary = buildSite(options);
        ASSERT_TRUE(summary.has_value()) << summary.error().message.toStdString();
    }
    EXPECT_EQ(reported[1], reported[0]) << "progress comes in page order";
    const QMap<QString, QByteArray> expected = filesUnder(one.path());
    // Two empty folders would also be equal, so the comparison below needs this guard.
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(filesUnder(several.path()), expected);
}

// Follows one output folder through a good build, failed builds and a second good build, then
// tries a folder that isn't the builder's own.
TEST_F(ProjectSiteTest, AFailedBuildLeavesThePreviousSiteAsItWas)
{
    writeSite();
    QTemporaryDir parent;
    // The output is a child of a temporary folder, so anything a build leaves next to it can be
    // seen by listing the parent.
    const QString out = parent.filePath(u"site"_qs);
    SiteBuildOptions options;
    options.projectDir = m_project.path();
    options.outDir = out;
    ASSERT_TRUE(buildSite(options).has_value());
    const QMap<QString, QByteArray> built = filesUnder(out);
    ASSERT_TRUE(built.contains(u"about/index.html"_qs));

    // A page that does not render fails the build, whatever the threads; nothing changes.
    write(u"quorl/about.quorl"_qs, QByteArray(4096, 'x'));
    // The rewritten page has 4096 bytes, four times this limit, so reading it fails in any locale.
    options.limits.markupBytes = 1024;
    for (const int threads : {1, 3}) {
        options.threads = threads;
        const Result<SiteBuildSummary> failed = buildSite(options);
        ASSERT_FALSE(failed.has_value()) << threads;
        EXPECT_TRUE(failed.error().message.contains(u"about"))
            << failed.error().message.toStdString();
        EXPECT_EQ(filesUnder(out), built);
        // With just "site" left in the parent, no partly written sibling folder has survived the
        // failure.
        EXPECT_EQ(
            QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{u"site"_qs})
            << "the new folder of a failed build is removed";
    }

    // A build that succeeds replaces the site whole: files of pages that no longer exist go.
    ASSERT_TRUE(QFile::remove(m_project.filePath(u"quorl/about.quorl"_qs)));
    // The small limit is lifted, since the earlier failure must not carry over. The thread count
    // stays at 3 from the loop.
    options.limits = {};
    // The alias "company" still names the removed page, and the build is expected to succeed all
    // the same.
    ASSERT_TRUE(buildSite(options).has_value());
    const QMap<QString, QByteArray> rebuilt = filesUnder(out);
    EXPECT_FALSE(rebuilt.contains(u"about/index.html"_qs));
    EXPECT_TRUE(rebuilt.contains(u"index.html"_qs));

    // A folder of other files is never replaced.
    QTemporaryDir other;
    ASSERT_TRUE(writeFileAtomically(other.filePath(u"notes.txt"_qs), "mine").has_value());
    options.outDir = other.path();
    const Result<SiteBuildSummary> refused = buildSite(options);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message.contains(u"no site build wrote"));
    // The refusal must come before anything is written or removed: the foreign file is still there
    // and nothing has joined it.
    EXPECT_EQ(filesUnder(other.path()).keys(), QStringList{u"notes.txt"_qs});
}

TEST_F(ProjectSiteTest, WarningsNameTheirFileAndLineOnce)
{
    writeSite();
    write(u"quorl/main.quorl"_qs, "// home\nColumn\n  Gizmo\n  AnimatedOpacity opacity:1\n");
    QTemporaryDir out;
    SiteBuildOptions options;
    options.projectDir = m_project.path();
    options.outDir = out.path();
    const Result<SiteBuildSummary> summary = buildSite(options);
    ASSERT_TRUE(summary.has_value()) << summary.error().message.toStdString();
    // Both locales render the page; the warning is listed once.
    EXPECT_EQ(
        summary->warnings.filter(u"Gizmo"_qs),
        QStringList{u"quorl/main.quorl:3: web_unsupported_element: unsupported widget: Gizmo"_qs});
    // Problems in the settings are listed with the file name alone, without a line number.
    EXPECT_TRUE(summary->warnings.contains(
        u"project.json: web_unsupported_value: page address \"ru\" is a locale code — it would "
        u"hide that language"_qs));
}

// The theme switch is a property of the whole site: one call in one source is enough, but a
// mention in a comment or in plain text is not.
TEST_F(ProjectSiteTest, ThePagesSwitchTheThemeWhenOneSourceCallsTheSwitch)
{
    struct Case {
        const char* name;
        const char* deepPage;
        bool switches;
    };
    const Case cases[] = {
        {"a call on one page of many", "Text 'x' onTap:() {theme.toggle()}\n", true},
        {"a call in a comment line only", "// theme.set('dark')\nText 'x'\n", false},
        {"no call", "Text 'theme'\n", false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a project folder of its own, so the pages of one case can't influence the
        // next.
        const QString folder = u"case%1/"_qs.arg(index++);
        write(folder + u"project.json"_qs, R"({"title": "Site", "configurations": [
                  {"name": "site", "target": "web", "kind": "website"}]})");
        // Forty plain pages surround the deciding one, which lies in a subfolder. A search that
        // stops early or skips subfolders would miss the call.
        for (int i = 0; i < 40; ++i)
            write(folder + u"quorl/page%1.quorl"_qs.arg(i), "Text 'plain'\n");
        write(folder + u"quorl/deep/last.quorl"_qs, c.deepPage);
        Result<std::unique_ptr<ProjectSite>> site = ProjectSite::load(m_project.filePath(folder));
        ASSERT_TRUE(site.has_value());
        EXPECT_EQ((*site)->switchesTheme(), c.switches);
    }
}

// Theme files with mistakes keep what they hold of use: each mistake is a page warning naming the
// file and the key, its role keeps the default, and the site is still built in the project's
// colours; a file that is no JSON gives the default theme in its place.
TEST_F(ProjectSiteTest, ThemeFileMistakesAreWarningsAndTheRestOfTheThemeStands)
{
    write(u"project.json"_qs, R"({"title": "Site", "configurations": [
              {"name": "site", "target": "web", "kind": "website"}]})");
    // One usable colour stands next to two mistakes of different kinds, a colour that can't be
    // read and a number where an object belongs, so the test can tell a dropped entry from a
    // dropped file.
    write(u"data/theme/light.json"_qs,
          R"({"colors": {"primary": "#0061A4", "hero": "blue-ish"}, "textStyle": 3})");
    write(u"data/theme/dark.json"_qs, "{not json");
    write(u"quorl/main.quorl"_qs, "Card\n  Text 'x'\n");
    const auto site = load();
    ASSERT_TRUE(site);
    Result<SiteRenderResult> page = site->renderResult(u"main"_qs, {});
    ASSERT_TRUE(page.has_value()) << page.error().message.toStdString();
    ASSERT_TRUE(page->html);
    QStringList messages;
    for (const CompileWarning& warning : page->warnings)
        messages << warning.message;
    // Comparing only the start leaves the wording of the JSON parser's own message open in the
    // check for dark.json.
    const auto has = [&](const QString& start) {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const QString& message) { return message.startsWith(start); });
    };
    EXPECT_TRUE(has(u"data/theme/light.json: colors.hero: \"blue-ish\" is not a colour"_qs))
        << messages.join(u'\n').toStdString();
    EXPECT_TRUE(has(u"data/theme/light.json: textStyle: must be an object"_qs));
    EXPECT_TRUE(has(u"data/theme/dark.json: "_qs));
    // All sheets are joined, because the theme's variables may be in any one of them.
    QString css;
    for (const QString& file : site->cssFiles())
        css += file;
    EXPECT_TRUE(css.contains(u"--primary: #0061A4;"));
    EXPECT_FALSE(css.contains(u"blue-ish"));
    // The card's role, for light and for the default dark scheme.
    EXPECT_GE(css.count(u"--surfaceContainerLow: #"), 3);
}

// Locale codes end up in page markup, so a file name counts as a locale only when it has the form
// of a language code. Others are reported and left out.
TEST_F(ProjectSiteTest, LocaleCodesComeOnlyFromLocaleFileNames)
{
    writeSite();
    // The four names hold a quote, markup, a line break and a subtag of 13 letters, where language
    // tags allow at most 8.
    for (const QString& name : {u"app_x',alert(50),'.json"_qs, u"app_<!--<script>.json"_qs,
                                u"app_d\ne.json"_qs, u"app_toolongsubtag.json"_qs})
        write(u"data/strings/"_qs + name, R"({"hello": "x"})");
    // A code with a region is valid, so this one must be accepted with its capital letters kept.
    write(u"data/strings/app_pt-BR.json"_qs, R"({"hello": "Olá"})");
    const auto site = load();
    ASSERT_TRUE(site);
    EXPECT_EQ(site->locales(), (QStringList{u"en"_qs, u"pt-BR"_qs, u"ru"_qs}));
    ASSERT_EQ(site->fileProblems().size(), 4u);
    // Problems come sorted by file name, and "<" sorts before the letters, so the name with markup
    // is first and "app_d" second.
    EXPECT_EQ(site->fileProblems()[0].first, u"data/strings/app_<!--<script>.json"_qs);
    // The line break is reported in escaped form, which keeps the message on one line.
    EXPECT_EQ(site->fileProblems()[1].first, u"data/strings/app_d\\u000ae.json"_qs);
    const Result<SiteRenderResult> page = site->renderResult(u"main"_qs, u"en"_qs);
    ASSERT_TRUE(page.has_value());
    EXPECT_FALSE(page->html->contains(u"alert(50)"));
    EXPECT_FALSE(page->html->contains(u"<!--<script>"));
    // Counted by location, since the same page may carry other warnings, such as those about the
    // settings.
    EXPECT_EQ(std::count_if(page->warnings.begin(), page->warnings.end(),
                            [](const CompileWarning& warning) {
                                return warning.location.startsWith(u"data/strings/");
                            }),
              4);
}

// The project has no settings file and no string files. Loading must still work, and a render
// without a locale falls back to "en".
TEST_F(ProjectSiteTest, APageWithoutLocalesIsInTheDefaultLanguage)
{
    write(u"quorl/main.quorl"_qs, "AnimatedOpacity opacity:1\n");
    const auto site = load();
    ASSERT_TRUE(site);
    const Result<SiteRenderResult> page = site->renderResult(u"main"_qs, {});
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(page->html->startsWith(u"<!doctype html>\n<html lang=\"en\">"));
}

// The two files are treated differently: a linked settings file makes the load fail, while a
// linked font list is reported as a problem and ignored.
TEST_F(ProjectSiteTest, ProjectFilesThatLeadOutOfTheProjectAreNotRead)
{
    writeSite();
    QTemporaryDir outside;
    // The content is a valid project, so the load can fail only because of where the file lies.
    const QString manifest = outside.filePath(u"project.json"_qs);
    ASSERT_TRUE(writeFileAtomically(manifest, R"({"configurations": [{"name": "site",
        "target": "web", "kind": "website", "settings": {"origin": "https://outside.test",
        "displayName": "Outside Name"}}]})")
                    .has_value());
    const QString fonts = outside.filePath(u"fonts.json"_qs);
    ASSERT_TRUE(writeFileAtomically(fonts, R"({"OutsideFamily": "x.woff2"})").has_value());

    // The name has to be free before the link can be made.
    ASSERT_TRUE(QFile::remove(m_project.filePath(u"project.json"_qs)));
    ASSERT_TRUE(QFile::link(manifest, m_project.filePath(u"project.json"_qs)));
    // Loads directly and not through the helper, which would count the expected failure as a test
    // failure.
    const Result<std::unique_ptr<ProjectSite>> linked = ProjectSite::load(m_project.path());
    ASSERT_FALSE(linked.has_value());
    EXPECT_EQ(linked.error().kind, u"fs.outside"_qs);

    // Removing a link deletes the link itself and leaves its target outside untouched.
    ASSERT_TRUE(QFile::remove(m_project.filePath(u"project.json"_qs)));
    write(u"project.json"_qs, R"({"title": "Site"})");
    QDir().mkpath(m_project.filePath(u"data/fonts"_qs));
    ASSERT_TRUE(QFile::link(fonts, m_project.filePath(u"data/fonts/fonts.json"_qs)));
    const auto site = load();
    ASSERT_TRUE(site);
    ASSERT_EQ(site->fileProblems().size(), 1u);
    EXPECT_EQ(site->fileProblems()[0].first, u"data/fonts/fonts.json"_qs);
    const Result<SiteRenderResult> page = site->renderResult(u"main"_qs, u"en"_qs);
    ASSERT_TRUE(page.has_value());
    for (const QString& css : site->cssFiles())
        EXPECT_FALSE(css.contains(u"OutsideFamily"));
    EXPECT_FALSE(page->html->contains(u"OutsideFamily"));
}

// A page is named by its own title, else its main heading, else the project: never by the
// path of its source.
TEST_F(ProjectSiteTest, APageTitleIsItsOwnElseItsHeadingElseTheProjects)
{
    // The project title is the last resort, so the page that should show it has neither a title
    // nor a heading of its own.
    write(u"project.json"_qs, R"({"title": "Field Notes"})");
    write(u"quorl/main.quorl"_qs, "Column\n  Text 'x'\n  #web pageTitle:'Welcome home'\n");
    // Nothing marks this text as a heading except its font size of 32, and that is enough for it
    // to name the page.
    write(u"quorl/blog/first-post.quorl"_qs,
          "Column\n  Text 'My first post'\n    #style fontSize:32\n  Text 'Body text'\n");
    write(u"quorl/blog/plain.quorl"_qs, "Column\n  Text 'just a line'\n");
    const auto site = load();
    ASSERT_TRUE(site);
    for (const auto& [page, title] : {std::pair{u"main"_qs, u"Welcome home"_qs},
                                      {u"blog/first-post"_qs, u"My first post"_qs},
                                      {u"blog/plain"_qs, u"Field Notes"_qs}}) {
        SCOPED_TRACE(page.toStdString());
        const Result<SiteRenderResult> rendered = site->renderResult(page, std::nullopt);
        ASSERT_TRUE(rendered.has_value());
        EXPECT_TRUE(rendered->html->contains(u"<title>"_qs + title + u"</title>"_qs))
            << rendered->html->left(600).toStdString();
        // A path as title would start with the folder name, which is how the unwanted fallback is
        // recognised.
        EXPECT_FALSE(rendered->html->contains(u"<title>blog/"_qs));
        EXPECT_TRUE(rendered->html->contains(u"<main"_qs));
    }
}

// The limit holds for a file wherever it is read, as a page or as an import of one, and it is
// applied per render, not when the site loads.
TEST_F(ProjectSiteTest, PagesAndImportsObeyTheMarkupBudget)
{
    writeSite();
    SiteReadLimits limits;
    limits.markupBytes = 2048;
    // The padding is only line breaks, so the size alone, not the content, makes the file
    // unacceptable.
    write(u"quorl/big.quorl"_qs, "AnimatedOpacity opacity:1\n" + QByteArray(4096, '\n'));
    write(u"quorl/parts.quorl"_qs, QByteArray(4096, '\n'));
    Result<std::unique_ptr<ProjectSite>> site = ProjectSite::load(m_project.path(), {}, limits);
    ASSERT_TRUE(site.has_value());
    // "big" exceeds the limit itself. "about" is small but imports the enlarged parts file, so it
    // is refused with the same kind of error.
    for (const QString& page : {u"big"_qs, u"about"_qs}) {
        const Result<SiteRenderResult> refused = (*site)->renderResult(page, u"en"_qs);
        ASSERT_FALSE(refused.has_value()) << page.toStdString();
        EXPECT_EQ(refused.error().kind, u"fs.too_large"_qs);
    }
    // The main page imports nothing and is small, so oversized neighbours don't affect it.
    EXPECT_TRUE((*site)->renderResult(u"main"_qs, u"en"_qs).has_value());
    // The settings file is longer than 16 bytes, and unlike an oversized page it stops the load
    // itself.
    limits.jsonBytes = 16;
    EXPECT_FALSE(ProjectSite::load(m_project.path(), {}, limits).has_value());
}

// Browsers refuse a linked file whose bytes don't match its integrity value, so the hash has to
// cover exactly what is served.
TEST_F(ProjectSiteTest, LinkedStylesheetsAndScriptsCarryTheirIntegrity)
{
    writeSite();
    // The text must equal the literal hashed at the end of this test, including its final line
    // break.
    write(u"data/web/scripts/a.js"_qs, "console.log(1);\n");
    write(u"quorl/main.quorl"_qs,
          "Script src:'data/web/scripts/a.js'\nAnimatedOpacity opacity:1\n");
    const auto site = load();
    ASSERT_TRUE(site);
    const QString html = *site->renderResult(u"main"_qs, u"en"_qs)->html;
    ASSERT_FALSE(site->cssFiles().isEmpty());
    for (auto css = site->cssFiles().constBegin(); css != site->cssFiles().constEnd(); ++css) {
        // The expected value is recomputed from the stored sheet: SHA-384 over its UTF-8 bytes, in
        // base64, with the closing quote included so that a longer value wouldn't match.
        EXPECT_TRUE(
            html.contains(u"href=\"/_css/"_qs + css.key() + u".css\" integrity=\"sha384-"_qs +
                          QString::fromLatin1(QCryptographicHash::hash(css.value().toUtf8(),
                                                                       QCryptographicHash::Sha384)
                                                  .toBase64()) +
                          u'"'))
            << html.toStdString();
    }
    EXPECT_TRUE(html.contains(
        u"src=\"/data/web/scripts/a.js\" integrity=\"sha384-"_qs +
        QString::fromLatin1(
            QCryptographicHash::hash("console.log(1);\n", QCryptographicHash::Sha384).toBase64())))
        << html.toStdString();
}

// Where scripts/install-deps.sh puts the Nu HTML checker.
const char kNuCheckerJar[] = "/opt/quorl/vnu/node_modules/vnu-jar/build/dist/vnu.jar";

// A missing checker or Java fails this test instead of skipping it, so the markup can't go
// unchecked unnoticed.
TEST_F(ProjectSiteTest, BuiltPagesAndStylesheetsPassTheNuHtmlChecker)
{
    ASSERT_TRUE(QFileInfo::exists(QString::fromLatin1(kNuCheckerJar)))
        << "the Nu HTML checker is needed (scripts/install-deps.sh installs it)";
    const QString java = QStandardPaths::findExecutable(u"java"_qs);
    ASSERT_FALSE(java.isEmpty()) << "Java is needed (scripts/install-deps.sh installs it)";
    writeSite();
    // Replaces the settings from the helper: the clashing addresses are gone, and an origin and a
    // name with an ampersand are added so that the output using them is checked too.
    write(u"project.json"_qs,
          R"({"title": "Site", "locales": {"default": "en"}, "configurations": [
              {"name": "site", "target": "web", "kind": "website",
               "pages": {"company": "about"},
               "settings": {"origin": "https://example.com", "displayName": "Shop & Co"}}]})");
    write(u"data/images/favicon/favicon.svg"_qs,
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\"/>");
    QTemporaryDir out;
    SiteBuildOptions options;
    options.projectDir = m_project.path();
    options.outDir = out.path();
    ASSERT_TRUE(buildSite(options).has_value());

    QStringList arguments = {u"-jar"_qs, QString::fromLatin1(kNuCheckerJar),
                             u"--also-check-css"_qs};
    QStringList checked;
    QDirIterator files(out.path(), {u"*.html"_qs, u"*.css"_qs}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        checked.append(files.next());
    // A lower bound that keeps the test from passing with hardly any files to check.
    ASSERT_GE(checked.size(), 7);
    QStringList pages;
    QStringList stylesheets;
    for (const QString& file : checked)
        (file.endsWith(u".css") ? stylesheets : pages).append(file);
    // Pages and stylesheets go to the checker in separate runs, since one option sets the type for
    // the whole file list.
    for (const auto& [kind, list] : {std::pair{u"--html"_qs, pages}, {u"--css"_qs, stylesheets}}) {
        QProcess checker;
        checker.start(java, arguments + QStringList{kind} + list);
        // Allows two minutes, as the time limit is in milliseconds.
        ASSERT_TRUE(checker.waitForFinished(120000));
        EXPECT_EQ(checker.exitCode(), 0) << checker.readAllStandardError().toStdString();
    }
}

TEST_F(ProjectSiteTest, JsonDataReadsProjectDataFilesAndThePageFollowsThem)
{
    write(u"project.json"_qs,
          R"({"title": "Site", "locales": {"default": "en"}, "configurations": [
              {"name": "site", "target": "web", "kind": "website", "settings":
               {"requestHeaderOrigins": ["https://api.example.com/", "ftp://x", 5]}}]})");
    write(u"data/items.json"_qs, R"([{"t": "First"}])");
    // Each JsonData has one child for success and one for failure, so the rendered text tells
    // which way a read went. The second source exists but is reached through "..", so its failure
    // child is the one expected.
    write(u"quorl/main.quorl"_qs,
          "Column @items:null @outside:null @rows:null\n"
          "  JsonData src:'data/items.json' data:$items\n"
          "    Text {items[0]['t']} id:'ready'\n    Text 'Missing' id:'error'\n"
          "  JsonData src:'data/../project.json' data:$outside\n"
          "    Text 'Read' id:'ready'\n    Text 'Refused' id:'error'\n"
          "  HttpData url:'/api' data:$rows\n    Text {rows}\n");
    const auto site = load();
    ASSERT_TRUE(site);
    Result<SiteRenderResult> page = site->renderResult(u"main"_qs, {});
    ASSERT_TRUE(page.has_value());
    const QString html = page->html.value_or(QString());
    EXPECT_TRUE(html.contains(u">First<")) << html.toStdString();
    EXPECT_TRUE(html.contains(u">Refused<"));
    EXPECT_FALSE(html.contains(u">Read<"));
    // The listed origin is normalised; the entries that name no web site are reported.
    EXPECT_TRUE(html.contains(u"var _rhdrOrigins = ['https://api.example.com'];"));
    QStringList messages;
    for (const CompileWarning& warning : page->warnings)
        messages.append(warning.message);
    // The two messages stand for the ftp entry and the number; the valid https entry causes none.
    EXPECT_EQ(messages.filter(u"settings.requestHeaderOrigins"_qs).size(), 2)
        << messages.join(u'\n').toStdString();

    // A changed data file makes the page anew.
    write(u"data/items.json"_qs, R"([{"t": "Second!"}])");
    // The same site object is asked again, so its kept render has to notice a change in a data
    // file and not only in the page source.
    page = site->renderResult(u"main"_qs, {});
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(page->html.value_or(QString()).contains(u">Second!<"));
}

// The site's captcha settings and record schema reach its pages.
TEST_F(ProjectSiteTest, PagesGetTheSitesCaptchaAndRecordSchema)
{
    write(u"project.json"_qs,
          R"({"title": "Site", "locales": {"default": "en"}, "configurations": [
              {"name": "site", "target": "web", "kind": "website", "settings": {
                "captcha": {"yandexSmartCaptcha": {"siteKey": "ysc2_secret"}}}}]})");
    write(u"data/records/schema.quorl"_qs, "Collection \"notes\"\n  Field \"n\" type:\"number\"\n");
    write(u"quorl/main.quorl"_qs, "Column @notes:[]\n  Records collection:'notes' data:$notes\n"
                                  "  Captcha\n");
    // Not const, because the site is loaded a second time below after its settings change.
    auto site = load();
    ASSERT_TRUE(site);
    Result<SiteRenderResult> page = site->renderResult(u"main"_qs, {});
    ASSERT_TRUE(page.has_value() && page->html) << (page ? "" : page.error().message.toStdString());
    EXPECT_TRUE(page->html->contains(u"var _recSchema = {'notes': {'n': {t: 'number'}}};"_qs));
    // A server key never reaches a page: the captcha is refused and the page told so.
    EXPECT_FALSE(page->html->contains(u"ysc2_secret"_qs));
    // The component is still rendered, but with a null configuration, so the page's script has to
    // cope with a captcha that has none.
    EXPECT_TRUE(page->html->contains(u"R$captcha({ cfg: null"_qs));
    bool refused = false;
    // The warning is recognised by a part of its Russian text, so rewording that message means
    // changing this line too.
    for (const CompileWarning& warning : page->warnings)
        refused = refused || warning.message.contains(u"это серверный ключ"_qs);
    EXPECT_TRUE(refused);

    // The same project with a client key and the invisible flag: this time the configuration must
    // reach the page, with both values in it.
    write(u"project.json"_qs,
          R"({"title": "Site", "locales": {"default": "en"}, "configurations": [
              {"name": "site", "target": "web", "kind": "website", "settings": {
                "captcha": {"yandexSmartCaptcha": {"siteKey": "ysc1_client", "invisible": true}}}}]})");
    site = load();
    ASSERT_TRUE(site);
    page = site->renderResult(u"main"_qs, {});
    ASSERT_TRUE(page.has_value() && page->html);
    EXPECT_TRUE(page->html->contains(
        u"cfg: {\"ysc\":{\"siteKey\":\"ysc1_client\",\"invisible\":true}}"_qs));
}

} // namespace
} // namespace quorl
