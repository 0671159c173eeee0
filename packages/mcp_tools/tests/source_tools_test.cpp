// The project-source tools on a small real project: file rules, list and read, scanners,
// catalogues, locate and the lenses, through the registry as an agent calls them.

#include "base/value_text.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "mcp_test_support.h"
#include "mcp_tools/lens_tool.h"
#include "mcp_tools/project_content.h"
#include "mcp_tools/project_files.h"
#include "mcp_tools/source_scan.h"
#include "mcp_tools/strings_catalog.h"
#include "mcp_tools/text_match.h"
#include "mcp_tools/theme_catalog.h"
#include "mcp_tools/tool_registry.h"
#include "plugin_manager/quorl_content_provider.h"
#include "testing/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace quorl {
namespace {

using quorl::testing::writeTestFile;

using testing::awaitTask;
using testing::json;
using testing::resultIsError;
using testing::resultText;

// A 1x1 PNG.
QByteArray tinyPng()
{
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
                                  "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
}

// Stands in for the editor. A test sets the public fields directly and the overrides hand them
// back, so changes made after the provider was given to a registry take effect on the next call.
class FakeProvider : public QuorlContentProvider {
public:
    std::optional<QString> root;
    QStringList files;
    std::optional<ActiveFile> active;
    // Separates a document that is merely open from one with unsaved text; getFileContent answers
    // for the unsaved one alone.
    bool activeDirty = true;

    std::optional<QString> workspaceRoot() const override { return root; }
    QStringList projectFiles() const override { return files; }
    QStringList openFiles() const override { return {}; }
    std::optional<ActiveFile> activeFile() const override { return active; }
    std::optional<QString> getFileContent(const QString& path) const override
    {
        // The path must equal the active one exactly, so tests use the same canonical root on both
        // sides. With no match the answer is nullopt, and the tests expect the reader to take the
        // file from disk.
        if (active && activeDirty && active->path == path)
            return active->text;
        return std::nullopt;
    }
    // Reports success without storing the text, so nothing written through this provider can be
    // read back.
    Task<Result<bool>> writeFileContent(QString, QString) override { co_return true; }
};

// Builds a small project on disk for each test, with a second folder outside it as the target of a
// link. Many expectations quote exact lines, columns and file counts from these files, so an edit
// to SetUp must be followed through the tests. A test picks its source of files itself, by
// setWorkspace, by setContentProvider or by using ProjectFiles directly.
class SourceToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(project.isValid() && outside.isValid());
        // The temporary folder may itself be reached through a link. The canonical form keeps the
        // paths built here equal to resolved ones.
        root = QDir(project.path()).canonicalPath();
        write(u"pages/home.quorl"_qs,
              "Column\n"
              "  @city: \"Sochi\"\n"
              "  Text $strings.title\n"
              "    #style fontSize:18 color:$theme.colors.primary\n"
              "  Text \"Book now\"\n"
              "  Link \"https://example.com//path\" label:\"Visit citySochi\"\n"
              "  // Text \"Secret Sochi\"\n"
              "  Button strings.t('cta') onTap:{navigator.show(\"/about\")}\n");
        write(u"components/card.quorl"_qs, "Card\n  Text $city\n  Text $theme.accent\n");
        write(u"data/strings/en.arb"_qs,
              "{\n  \"@@locale\": \"en\",\n  \"title\": \"Welcome home\",\n  \"cta\": \"Book a "
              "table\",\n  \"@title\": {\"description\": \"x\"},\n  \"count\": 3\n}\n");
        // Has no cta, which the strings lens reports as missing and the text-style lens leaves
        // unresolved.
        write(u"data/strings/ru.arb"_qs, "{\n  \"title\": \"Добро пожаловать\"\n}\n");
        // This file and the upper-case .ARB one below are decoys: a listing of data/strings for
        // .arb must return neither.
        write(u"data/strings/old/en.arb"_qs, "{\"title\": \"old\"}");
        write(u"data/strings/en.ARB"_qs, "{\"title\": \"upper\"}");
        // The kit layer shares colors.primary with the project layer below but is alone in
        // defining accent, so both the overridden and the kit-only case are covered.
        write(u"data/theme/brandkit/light.json"_qs,
              "{\n  \"colors\": {\n    \"primary\": \"#FF5500\",\n    \"accent\": \"#00AA00\"\n  "
              "}\n}\n");
        write(u"data/theme/light.json"_qs, "{\n  \"colors\": {\n    \"primary\": \"#FF5500\"\n  "
                                           "},\n  \"spacing\": {\"sm\": 8}\n}\n");
        write(u"data/menu.json"_qs, "{\n  \"dish\": \"Sochi salad\"\n}\n");
        writeTestFile(root + u"/data/logo.png", tinyPng());
        // A picture outside data/, so it is not in the picture count and reading it gives the
        // advice to add it as an asset.
        writeTestFile(root + u"/.quorl/attachments/x.png", tinyPng());
        writeTestFile(
            root + u"/data/icon.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"16\"></svg>");
        // Not valid UTF-8, so this .quorl file is listed but reading it gives the answer for a
        // binary file.
        writeTestFile(root + u"/data/bad.quorl", "\xff\xfe not utf8");
        writeTestFile(outside.path() + u"/secret.quorl", "Text \"secret Sochi\"\n");
        // A link inside the project whose target lies outside. It has a proper name and extension,
        // so refusing it takes a look at where it leads.
        QFile::link(outside.path() + u"/secret.quorl", root + u"/pages/leak.quorl");
    }

    void write(const QString& relative, const char* text)
    {
        // Needs root, so it can be used only after SetUp has set it. The text ends at its first
        // zero byte, which is why the pictures go through writeTestFile as byte arrays.
        writeTestFile(root + u'/' + relative, text);
    }

    // Calls a tool by name with arguments written as JSON and waits for its Task. An exception
    // from the tool passes through to the test, as ListAndRead expects for a path of the wrong
    // type. A missing result fails the test but still returns an empty Value, so the caller can go
    // on.
    Value run(const char* tool, const char* args)
    {
        auto calling = registry.call(QString::fromUtf8(tool), json(args));
        std::optional<Value> result = awaitTask(std::move(calling));
        EXPECT_TRUE(result.has_value()) << tool;
        return result.value_or(Value());
    }
    QString text(const char* tool, const char* args) { return resultText(run(tool, args)); }

    // The JSON block at the end of a reply, parsed back.
    Value jsonBlock(const QString& reply)
    {
        // The last fence is taken because a reply may hold other text before it. The opening fence
        // with its newline is 8 characters and the closing newline with its fence is 4, so the
        // body is what lies between.
        const qsizetype start = reply.lastIndexOf(u"```json\n");
        EXPECT_GE(start, 0) << reply.toStdString();
        const QString body = reply.mid(start + 8, reply.size() - start - 8 - 4);
        auto decoded = decodeJson(body);
        EXPECT_TRUE(decoded.has_value()) << body.toStdString();
        return decoded.value_or(Value());
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, QStringLiteral("tools")}};
    EngineContext::Scope scope{engine};
    QTemporaryDir project;
    QTemporaryDir outside;
    QString root;
    // Starts on a path that is not the test project, so a test must set the workspace or the
    // content provider before it calls a tool.
    ToolRegistry registry{QTemporaryDir().path()};
};

// Asks the same paths of a ProjectFiles backed by the editor and of one that reads the disk. Both
// must accept the same spellings and refuse the same escapes, except for the bare name home.
TEST_F(SourceToolsTest, ResolvesOnlyFilesInsideTheProject)
{
    auto provider = std::make_shared<FakeProvider>();
    provider->root = root;
    // The leaking link is listed on purpose: being named by the editor must not be enough to get
    // it accepted.
    provider->files = {root + u"/pages/home.quorl", root + u"/components/card.quorl",
                       root + u"/pages/leak.quorl"};
    const QString home = root + u"/pages/home.quorl";
    struct Case {
        QString asked;
        std::optional<QString> expected;
    };
    // The extension, a leading ./ and backslashes may vary; a parent path, an absolute path and
    // the link give nothing. The last case passes the length 12, ten characters of path plus a
    // zero and an x. Without it the string would stop at the zero and become the valid pages/home.
    const std::vector<Case> cases{
        {u"pages/home"_qs, home},
        {u"./pages/home"_qs, home},
        {u"pages\\home"_qs, home},
        {u"pages/home.quorl"_qs, home},
        {u"home"_qs, home},
        {u"../x"_qs, std::nullopt},
        {u"/etc/passwd"_qs, std::nullopt},
        {u"pages/leak.quorl"_qs, std::nullopt},
        {u"pages/leak"_qs, std::nullopt},
        {QString::fromUtf16(u"pages/home\0x", 12), std::nullopt},
    };
    // The root is empty here, so it has to come from the provider's workspaceRoot; the object
    // below gets the root and no provider.
    const ProjectFiles withProvider(QString(), provider);
    const ProjectFiles fromDisk(root, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(withProvider.resolve(c.asked), c.expected) << c.asked.toStdString();
        // A bare file name is found among the files the editor lists, but not by a lookup on disk,
        // so this case is checked separately after the loop.
        if (c.asked != u"home") {
            EXPECT_EQ(fromDisk.resolve(c.asked), c.expected) << c.asked.toStdString();
        }
    }
    EXPECT_EQ(fromDisk.resolve(u"home"_qs), std::nullopt);
    // The link out of the project is no source, neither listed by the editor nor on disk.
    EXPECT_EQ(withProvider.quorlFiles(), QStringList({home, root + u"/components/card.quorl"}));
    // The order differs by source: the editor's own order above, sorted by path here. The file
    // data/bad.quorl is absent because data/ counts as a tooling path.
    EXPECT_EQ(fromDisk.quorlFiles(), QStringList({root + u"/components/card.quorl", home}));
    // The listing stays in the one folder and compares the suffix by case, so old/en.arb and
    // en.ARB are out. These paths are relative to the project, unlike those from quorlFiles.
    EXPECT_EQ(fromDisk.dataFiles(u"data/strings"_qs, u".arb"_qs),
              QStringList({u"data/strings/en.arb"_qs, u"data/strings/ru.arb"_qs}));
}

TEST_F(SourceToolsTest, ToolingPaths)
{
    // A folder name decides, at the top or deeper down, as lib/build/a.quorl shows.
    for (const char* path : {"data/cards.quorl", "skills/x/a.quorl", "project_templates/t.quorl",
                             ".quorl/cache/a.quorl", "node_modules/p/a.quorl", "lib/build/a.quorl"})
        EXPECT_TRUE(isToolingPath(QString::fromUtf8(path))) << path;
    // The same words as file names do not count: data.quorl and build.quorl are ordinary sources.
    for (const char* path : {"data.quorl", "build.quorl", "pages/home.quorl"})
        EXPECT_FALSE(isToolingPath(QString::fromUtf8(path))) << path;
}

TEST_F(SourceToolsTest, TheUnsavedActiveDocumentWinsAndOnlyIt)
{
    auto provider = std::make_shared<FakeProvider>();
    provider->root = root;
    provider->files = {root + u"/pages/home.quorl"};
    // The unsaved text differs from the file on disk, so each answer shows which of the two was
    // read.
    provider->active = ActiveFile{root + u"/pages/home.quorl", u"Text \"typed not saved\""_qs};
    registry.setContentProvider(provider);
    EXPECT_EQ(text("quorl_read_file", R"({"path":"pages/home.quorl"})"),
              u"```quorl\nText \"typed not saved\"\n```");
    const Value located = jsonBlock(text("quorl_locate", R"({"query":"not saved"})"));
    // Locate sees the unsaved text as well. In the typed line the opening quote is column 6 and
    // typed fills 7 to 11, so the match begins at 13; columns count from 1.
    EXPECT_EQ(
        testing::jsonText(located.toMap()->value(Value(u"matches"))),
        uR"([{"file":"pages/home.quorl","line":1,"column":13,"kind":"code","text":"not saved","lineText":"Text \"typed not saved\""}])");
    // With the document no longer dirty the provider returns nothing, and the wording saved on
    // disk must appear.
    provider->activeDirty = false;
    EXPECT_TRUE(text("quorl_read_file", R"({"path":"pages/home"})").contains(u"Book now"));
}

TEST_F(SourceToolsTest, ListAndRead)
{
    registry.setWorkspace(root);
    // This list includes data/bad.quorl, which ProjectFiles::quorlFiles leaves out, and drops the
    // link. The two pictures are logo.png and icon.svg; the one under .quorl is not counted.
    EXPECT_EQ(
        text("quorl_list_files", "{}"),
        u"## Files (3)\n- `components/card.quorl`\n- `data/bad.quorl`\n- `pages/home.quorl`\n\n"
        u"2 picture(s) in `data/` — call `quorl_assets`.");
    // The weight is taken from tinyPng, so replacing that picture needs no change to this number,
    // but the 1x1 size does depend on it.
    EXPECT_EQ(text("quorl_read_file", R"({"path":"data/logo.png"})"),
              u"## `data/logo.png`\n- type: `image/png`\n- size: 1x1\n- weight: " +
                  QString::number(tinyPng().size()) +
                  u" bytes\n\nA binary file — its bytes are not printed. To reference it:\n"
                  u"```quorl\nImage src:\"data/logo.png\"\n```");
    EXPECT_TRUE(text("quorl_read_file", R"({"path":".quorl/attachments/x.png"})")
                    .contains(u"quorl_add_asset {\"source\": \"<absolute path>\"}"));
    // The size comes from the width and height attributes of the svg element.
    EXPECT_TRUE(text("quorl_read_file", R"({"path":"data/icon.svg"})")
                    .contains(u"- type: `image/svg+xml`\n- size: 24x16\n"));
    EXPECT_TRUE(text("quorl_read_file", R"({"path":"data/bad.quorl"})")
                    .endsWith(u"A binary file — its bytes are not printed."));
    // A path outside the project, the link and a file that does not exist give the same message,
    // which repeats the path as asked.
    for (const char* path : {"../x", "/etc/passwd", "pages/leak.quorl", "nothing.quorl"}) {
        const Value result =
            run("quorl_read_file", (std::string(R"({"path":")") + path + "\"}").c_str());
        EXPECT_TRUE(resultIsError(result));
        EXPECT_EQ(resultText(result), u"**Error:** File not found: "_qs + QString::fromUtf8(path));
    }
    // Lowered last, since a limit of 64 bytes would also change the earlier reads. The home page
    // is longer than that, so the reply gives its size in place of its text.
    registry.setSourceReadLimits({.markupBytes = 64, .jsonBytes = 64});
    EXPECT_TRUE(text("quorl_read_file", R"({"path":"pages/home.quorl"})")
                    .endsWith(u" bytes\n\nToo large to print (" +
                              QString::number(QFileInfo(root + u"/pages/home.quorl").size()) +
                              u" bytes)."));
    // An argument of the wrong type raises an exception, unlike a missing file, which gives an
    // error result.
    EXPECT_THROW(run("quorl_read_file", R"({"path":3})"), std::exception);
}

TEST_F(SourceToolsTest, PicturesAndNoSources)
{
    QTemporaryDir empty;
    // All three hold PNG bytes whatever their extension, and one sits in a subfolder; each is
    // still counted.
    for (const char* name : {"a.png", "b/c.jpg", "d.svg"})
        writeTestFile(empty.path() + u"/data/" + QString::fromUtf8(name), tinyPng());
    registry.setWorkspace(empty.path());
    EXPECT_EQ(
        text("quorl_list_files", "{}"),
        u"No `.quorl` files in the project.\n\n3 picture(s) in `data/` — call `quorl_assets`.");
}

// Checks exact search by position and matched text: it ignores case, skips // comments but not //
// inside quotes, and does not overlap its hits.
TEST(SourceScan, ExactScanTable)
{
    struct Case {
        QString source, query;
        // Runs parallel to matched, one entry per expected hit in order of appearance.
        std::vector<std::pair<int, int>> at; // line, column
        QStringList matched;
    };
    // In the first row the quoted link ends at column 23, so find starts at 25. In aaaa the search
    // resumes after each hit, giving columns 1 and 3 but not 2. The row with Windows line ends is
    // found by a query with plain newlines, and its matched text has plain newlines too. A query
    // of spaces finds nothing.
    const std::vector<Case> cases{
        {u"Link \"https://x.com//y\" find"_qs, u"find"_qs, {{1, 25}}, {u"find"_qs}},
        {u"Text a // find"_qs, u"find"_qs, {}, {}},
        {u"Text 'a//b' find"_qs, u"find"_qs, {{1, 13}}, {u"find"_qs}},
        {u"Save and save"_qs, u"SAVE"_qs, {{1, 1}, {1, 10}}, {u"Save"_qs, u"save"_qs}},
        {u"aaaa"_qs, u"aa"_qs, {{1, 1}, {1, 3}}, {u"aa"_qs, u"aa"_qs}},
        {u"x\r\nOne\r\nTwo\r\n"_qs, u"one\ntwo"_qs, {{2, 1}}, {u"One\nTwo"_qs}},
        {u"   "_qs, u"  "_qs, {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<SourceHit> hits = scanSource(c.source, c.query, u"f"_qs);
        // Must stop the test on a mismatch, because the loop below uses the hit's index on the
        // expected lists.
        ASSERT_EQ(hits.size(), c.at.size()) << c.source.toStdString();
        for (std::size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(std::pair(hits[i].line, hits[i].column), c.at[i]) << c.source.toStdString();
            // The text is reported as written in the source, so a query of SAVE returns Save and
            // then save.
            EXPECT_EQ(hits[i].matchedText, c.matched[qsizetype(i)]);
        }
    }
}

// Checks the forgiving search, which compares whole lines with typography evened out and still
// skips comments.
TEST(SourceScan, ForgivingScanTable)
{
    struct Case {
        QString line, query;
        bool found;
    };
    // Curly quotes, a dash, an emoji and a final exclamation mark do not prevent a match. A curly
    // apostrophe matches itself and a straight double quote, but not a straight apostrophe.
    const std::vector<Case> cases{
        {u"  Button “Book now” — 🎉"_qs, u"book now"_qs, true},
        {u"  // Button \"Book now\""_qs, u"book now"_qs, false},
        {u"Text \"Book now\" // later"_qs, u"Book now!"_qs, true},
        {u"Text \"it’s\""_qs, u"it’s"_qs, true},
        {u"Text \"it\"s\""_qs, u"it’s"_qs, true},
        {u"Text \"it's\""_qs, u"it’s"_qs, false},
    };
    for (const Case& c : cases) {
        const std::vector<SourceHit> hits = scanSourceRelaxed(c.line, c.query, u"f"_qs);
        EXPECT_EQ(hits.size(), c.found ? 1u : 0u) << c.line.toStdString();
        if (c.found && !hits.empty()) {
            // A forgiving hit stands for the whole line: the column is 1 even when the line is
            // indented, and the matched text is the trimmed line.
            EXPECT_EQ(hits[0].column, 1);
            EXPECT_EQ(hits[0].matchedText, c.line.trimmed());
        }
    }
    EXPECT_EQ(trigramSimilarity(u"hello"_qs, u"hello"_qs), 1.0);
    EXPECT_EQ(trigramSimilarity(u"hello"_qs, QString()), 0.0);
    // The bare words abc and abd have no group of three letters in common, so a score of 0.5 shows
    // that more than those groups is compared.
    EXPECT_EQ(trigramSimilarity(u"abc"_qs, u"abd"_qs), 0.5);
}

TEST_F(SourceToolsTest, CataloguesAndUses)
{
    // Kept for the whole test: the loaders read the folder anew at each call, so files added or
    // removed later show up through this same object.
    const ProjectFiles files(root, nullptr);
    const std::vector<StringsCatalog> catalogs = loadStringsCatalogs(files);
    ASSERT_EQ(catalogs.size(), 2u);
    EXPECT_EQ(catalogs[0].locale, u"en");
    EXPECT_EQ(catalogs[0].entries.size(), 2u); // "@" entries and the number left out
    EXPECT_EQ(catalogs[0].keyLines.value(u"title"_qs), 3);
    // Both spellings of a use count, the strings.t call and the $strings path, while the key
    // behind // does not.
    const std::vector<StringKeyUse> uses = scanStringKeyUses(
        u"Button strings.t('greeting') label:$strings.title // was $strings.old"_qs, u"f"_qs);
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(uses[0].key, u"greeting");
    EXPECT_EQ(uses[1].key, u"title");

    // A file with a syntax error, and JSON that is no object: catalogues and layers without keys.
    write(u"data/strings/de.arb"_qs, "{\"title\": \"Willkommen\",");
    write(u"data/theme/dark.json"_qs, "[1, 2]");
    const std::vector<StringsCatalog> withBroken = loadStringsCatalogs(files);
    ASSERT_EQ(withBroken.size(), 3u);
    // Catalogues are ordered by file, so the broken de comes before en and shifts the indexes.
    EXPECT_EQ(withBroken[0].locale, u"de");
    EXPECT_TRUE(withBroken[0].entries.empty());
    // The title before the syntax error is not salvaged: a file that does not parse gives neither
    // entries nor lines.
    EXPECT_TRUE(withBroken[0].keyLines.isEmpty());
    const std::vector<ThemeLayer> withDark = loadThemeLayers(files);
    ASSERT_EQ(withDark.size(), 3u);
    // The order is the kit file, then dark, then light, so the new layer lands in the middle.
    EXPECT_EQ(withDark[1].file, u"data/theme/dark.json");
    EXPECT_TRUE(withDark[1].tokens.empty());
    // The raw text is kept even when it yields no tokens.
    EXPECT_EQ(withDark[1].text, u"[1, 2]");
    // Both are removed again so that the layer count below goes back to two.
    QFile::remove(root + u"/data/strings/de.arb");
    QFile::remove(root + u"/data/theme/dark.json");

    const std::vector<ThemeLayer> layers = loadThemeLayers(files);
    ASSERT_EQ(layers.size(), 2u);
    // The kit comes first as the baseline, and the project layer that can override it follows.
    EXPECT_EQ(layers[0].layer, u"kit");
    EXPECT_EQ(layers[1].layer, u"project");
    EXPECT_EQ(layers[1].valueOf(u"colors.primary"_qs), u"#FF5500"_qs);
    // A number in the theme file is handed back as text.
    EXPECT_EQ(layers[1].valueOf(u"spacing.sm"_qs), u"8"_qs);
    // A colour loses its colors. prefix, giving primary, while spacing keeps its own. Lists, the
    // unknown custom group, the top-level primary and a plain brightness give no token; mode is
    // kept.
    const ThemeTokens tokens = themeTokens(json(
        R"({"colors":{"primary":"#123","ramp":[1]},"primary":"x","spacing":{"sm":16,"lg":[1]},"mode":"dark","custom":{"a":1},"brightness":"light"})"));
    QStringList names;
    for (const auto& [name, value] : tokens)
        names.append(name + u'=' + value);
    EXPECT_EQ(names, QStringList({u"primary=#123"_qs, u"spacing.sm=16"_qs, u"mode=dark"_qs}));
    names.clear();
    // Numbers keep their written kind, so 16 and 16.0 give different text. Brightness counts here
    // because it is a group with a value in it.
    for (const auto& [name, value] : themeTokens(
             json(R"({"spacing":{"a":16,"b":1.5,"c":16.0},"brightness":{"value":"dark"}})")))
        names.append(name + u'=' + value);
    EXPECT_EQ(names, QStringList({u"spacing.a=16"_qs, u"spacing.b=1.5"_qs, u"spacing.c=16.0"_qs,
                                  u"brightness.value=dark"_qs}));
}

TEST_F(SourceToolsTest, ContentsAndImports)
{
    auto provider = std::make_shared<FakeProvider>();
    provider->root = root;
    EXPECT_TRUE(projectQuorlFilesAsListed(provider, root).isEmpty())
        << "an editor that lists nothing is not walked";
    // ProjectFiles, given the same provider with its empty list, does fall back to the disk and
    // finds both sources.
    EXPECT_EQ(ProjectFiles(root, provider).quorlFiles().size(), 2);
    provider->files = {root + u"/pages/home.quorl", root + u"/components/card.quorl",
                       root + u"/data/cards.quorl", root + u"/pages/leak.quorl"};
    const ProjectContents contents = loadProjectContents(provider, root);
    // Of the four listed files the one under data/ and the link are dropped; the rest keep the
    // order of the list.
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[1].first, u"components/card.quorl");
    // The loader answers from the loaded contents first under several spellings: bare name, path,
    // path with ./ and path with extension.
    const ProjectSourceLoader load = projectImportLoader(contents, provider, root);
    for (const char* import :
         {"card", "components/card", "./components/card", "components/card.quorl"})
        EXPECT_EQ(load(QString::fromUtf8(import)), contents[1].second) << import;
    // Written after the contents were loaded and under a tooling folder, so the loader can only
    // find it by reading the disk.
    write(u"skills/x/a.quorl"_qs, "Text 'tooling'");
    EXPECT_EQ(load(u"skills/x/a.quorl"_qs), u"Text 'tooling'"_qs);
    // The disk lookup keeps to the project as well: a parent path and the link both give nothing.
    EXPECT_EQ(load(u"../outside/secret.quorl"_qs), std::nullopt);
    EXPECT_EQ(load(u"pages/leak.quorl"_qs), std::nullopt);

    // Without a provider the text goes straight to disk, and the missing folders new and deep are
    // created on the way.
    const Result<void> written =
        awaitTask(writeQuorlFile(nullptr, root + u"/new/deep/file.quorl", u"Text 'x'"_qs));
    ASSERT_TRUE(written);
    EXPECT_EQ(readQuorlFile(nullptr, root + u"/new/deep/file.quorl"), u"Text 'x'"_qs);
    EXPECT_EQ(quorlStem(u"./pages\\home.quorl"_qs), u"pages/home");
}

TEST_F(SourceToolsTest, LocateFindsTheOnePlaceAndItsCatalogues)
{
    registry.setWorkspace(root);
    // A declaration first, before the lines that read it.
    Value result = jsonBlock(text("quorl_locate", R"({"query":"@city:"})"));
    // The first match must be the declaration, which also carries its value, with the quotes kept.
    EXPECT_EQ(
        testing::jsonText(result.toMap()->value(Value(u"matches")).toList()->front()),
        uR"({"file":"pages/home.quorl","line":2,"column":3,"kind":"declaration","text":"@city:","lineText":"  @city: \"Sochi\"","valueText":"\"Sochi\""})");

    // Wording on screen finds its key, the key's other locale and its readers.
    const QString reply = text("quorl_locate", R"({"query":"Welcome home"})");
    result = jsonBlock(reply);
    // One key gathers everything: the locale that matched, the value in each locale, the line of
    // each definition and the lines that read it. The use starts at column 8, after two spaces,
    // Text and one more space.
    EXPECT_EQ(
        testing::jsonText(result.toMap()->value(Value(u"strings"))),
        uR"([{"key":"title","matchedLocales":["en"],"values":{"en":"Welcome home","ru":"Добро пожаловать"},"catalog":[{"locale":"en","file":"data/strings/en.arb","line":3},{"locale":"ru","file":"data/strings/ru.arb","line":2}],"uses":[{"file":"pages/home.quorl","line":3,"column":8,"text":"Text $strings.title"}]}])");
    EXPECT_TRUE(reply.contains(u"| `pages/home.quorl:3:8` | string-use | `Text $strings.title` |"));
    EXPECT_TRUE(reply.contains(u"- en — `Welcome home` _(matched)_\n- ru — `Добро пожаловать`"));
    // No records or runtimeLens handler is set in this test, so the reply names both as not
    // searched.
    EXPECT_TRUE(reply.contains(u"Searched: quorl, strings, theme, data. Not searched: records, "
                               u"runtime (no live preview)."));

    // A theme value in both layers.
    const QString theme = text("quorl_locate", R"({"query":"#ff5500"})");
    EXPECT_TRUE(theme.contains(u"- kit layer — `data/theme/brandkit/light.json:3` = `#FF5500` "
                               u"_(matched)_ _(baseline of an applied kit — override it in the "
                               u"project)_\n- project layer — `data/theme/light.json:3` = "
                               u"`#FF5500` _(matched)_\n- the token is defined in more than one "
                               u"file"))
        << theme.toStdString();
    EXPECT_TRUE(theme.contains(u"read at `pages/home.quorl:4`"));

    // Comments are skipped; a link out of the project is never searched; data files are.
    result = jsonBlock(text("quorl_locate", R"({"query":"Sochi"})"));
    QStringList kinds;
    for (const Value& match : *result.toMap()->value(Value(u"matches")).toList())
        kinds.append(match.toMap()->value(Value(u"kind")).toString() + u'@' +
                     match.toMap()->value(Value(u"file")).toString());
    EXPECT_EQ(kinds, QStringList({u"declaration@pages/home.quorl"_qs, u"code@pages/home.quorl"_qs,
                                  u"data@data/menu.json"_qs}));

    // Typography differences: found in the forgiving pass.
    write(u"pages/offer.quorl"_qs, "Text “Grab it” — 🎉\n");
    // Straight quotes, lower case and three spaces stand against curly quotes, a capital and one
    // space, so the exact search fails and the forgiving one answers.
    result = jsonBlock(text("quorl_locate", R"({"query":"\"grab   it\""})"));
    EXPECT_EQ(result.toMap()->value(Value(u"matchMode")), Value(u"relaxed"));
}

TEST_F(SourceToolsTest, LocateCutsAndSuggests)
{
    QByteArray many;
    // Thirty matching lines against a limit of 24: count gives what is shown, total what was
    // found.
    for (int i = 0; i < 30; ++i)
        many += "Text \"needle\"\n";
    write(u"pages/many.quorl"_qs, many.constData());
    registry.setWorkspace(root);
    QString reply = text("quorl_locate", R"({"query":"needle"})");
    Value result = jsonBlock(reply);
    EXPECT_EQ(result.toMap()->value(Value(u"count")), Value(24));
    EXPECT_EQ(result.toMap()->value(Value(u"total")), Value(30));
    EXPECT_EQ(result.toMap()->value(Value(u"truncated")), Value(true));
    EXPECT_TRUE(reply.contains(u"Showing 24 of 30."));

    // Both words are misspelt, so nothing matches and the closest wordings are offered instead.
    reply = text("quorl_locate", R"({"query":"Welcom hom"})");
    result = jsonBlock(reply);
    const ValueList suggestions = *result.toMap()->value(Value(u"suggestions")).toList();
    ASSERT_FALSE(suggestions.empty());
    // Suggestions scoring below 0.45 must not be offered.
    for (const Value& s : suggestions)
        EXPECT_GE(s.toMap()->value(Value(u"score")).toNumber(), 0.45);
    EXPECT_TRUE(reply.contains(u"No match."));
    EXPECT_TRUE(reply.contains(u"**Usage:** `quorl_locate`"));
    EXPECT_EQ(testing::jsonText(result.toMap()->value(Value(u"notScanned"))),
              u"[\"records\",\"runtime\"]");
    // A query of spaces is treated as missing and gives an error result.
    EXPECT_EQ(resultText(run("quorl_locate", R"({"query":"  "})")),
              u"**Error:** locate: `query` is required.");
}

TEST_F(SourceToolsTest, Lenses)
{
    registry.setWorkspace(root);
    // The category is compared by case, so Theme is refused, while the spaces around the one below
    // are trimmed.
    EXPECT_EQ(resultText(run("quorl_lens", R"({"category":"Theme"})")),
              u"**Error:** quorl_lens: `category` must be one of text-style, navigation, refs, "
              u"data, strings, theme.");
    QString reply = text("quorl_lens", R"({"category":" theme "})");
    Value payload = jsonBlock(reply);
    // For colors.primary the project file leads definedIn and names the layer, because it
    // overrides the kit, although layers lists the kit first. The accent is defined in the kit
    // alone, and spacing.sm is unused because no page reads it.
    EXPECT_EQ(
        testing::jsonText(payload),
        uR"({"lens":"theme","layers":["data/theme/brandkit/light.json","data/theme/light.json"],"undefined":[],"unused":["spacing.sm"],"count":2,"nodes":[{"file":"components/card.quorl","line":3,"column":8,"kind":"use","name":"accent","definedIn":["data/theme/brandkit/light.json"],"layer":"kit","text":"Text $theme.accent"},{"file":"pages/home.quorl","line":4,"column":30,"kind":"use","name":"colors.primary","definedIn":["data/theme/light.json","data/theme/brandkit/light.json"],"layer":"project","text":"#style fontSize:18 color:$theme.colors.primary"}]})");
    EXPECT_TRUE(reply.startsWith(u"## `quorl_lens` — theme · 2 node(s)\n\n| Where | Kind | Name | "
                                 u"Source | Detail |\n"))
        << reply.toStdString();
    EXPECT_TRUE(reply.contains(u"\n\n### unused\n\n- `spacing.sm`\n\n```json\n"));
    // The Detail cell joins the list of files and the remaining fields of the node with dots.
    EXPECT_TRUE(
        reply.contains(u"| `pages/home.quorl:4:30` | use | `colors.primary` | `#style "
                       u"fontSize:18 color:$theme.colors.primary` | data/theme/light.json · "
                       u"data/theme/brandkit/light.json · layer=`project` |"));

    payload = jsonBlock(text("quorl_lens", R"({"category":"strings"})"));
    // Welcome home has a Russian text but cta does not, so that pair alone is missing.
    EXPECT_EQ(testing::jsonText(payload.toMap()->value(Value(u"missing"))),
              uR"([{"locale":"ru","key":"cta"}])");

    reply = text("quorl_lens", R"({"category":"text-style","path":"pages/home"})");
    payload = jsonBlock(reply);
    // The text without a #style line gives no node. Columns count from 1 and endColumn is just
    // past the value: 18 fills columns 21 and 22, so it ends at 23. No locale is asked for, and
    // the English text is used.
    EXPECT_EQ(
        testing::jsonText(payload.toMap()->value(Value(u"nodes"))),
        uR"([{"kind":"text","name":"Text","text":"$strings.title","contentKind":"i18n","resolved":"Welcome home","line":3,"column":3,"params":[{"key":"fontSize","value":"18","line":4,"column":21,"endColumn":23},{"key":"color","value":"$theme.colors.primary","line":4,"column":30,"endColumn":51}]}])");

    reply = text("quorl_lens", R"({"category":"navigation"})");
    // These nodes carry no name, so the table has no Name column.
    EXPECT_TRUE(reply.contains(u"| Where | Kind | Source | Detail |")) << reply.toStdString();

    // Asked before the schema file is written further down; afterwards the same lens names that
    // file.
    reply = text("quorl_lens", R"({"category":"data"})");
    EXPECT_TRUE(reply.contains(u"schema: none")) << reply.toStdString();
    // Three sources each bind a variable, two lines read users, one line writes a record and the
    // last is a comment that must give no node.
    write(u"pages/users.quorl"_qs, "Column\n"
                                   "  Records collection:'users' data:@users\n"
                                   "  TimeData data:@now\n"
                                   "  HttpData url:'/api/menu' data:@menu\n"
                                   "  Text \"${users.length} users\"\n"
                                   "  Button onTap:{records.add('users', {})} label:$users\n"
                                   "  // Text $users\n");
    write(u"data/records/schema.quorl"_qs, "Schema\n");
    // A read is a co-occurrence: "Book now" reads the variable now.
    payload = jsonBlock(text("quorl_lens", R"({"category":"data"})"));
    // The line with records.add appears twice, as a write and as a read of users. The menu
    // variable has a source node but no read, since no line uses it.
    EXPECT_EQ(
        testing::jsonText(payload),
        uR"({"lens":"data","schema":"data/records/schema.quorl","count":7,"nodes":[{"file":"pages/home.quorl","line":5,"kind":"read","name":"now","from":"TimeData","text":"Text \"Book now\""},{"file":"pages/users.quorl","line":2,"kind":"source","name":"Records","source":"users","outputs":["users"],"text":"Records collection:'users' data:@users"},{"file":"pages/users.quorl","line":3,"kind":"source","name":"TimeData","outputs":["now"],"text":"TimeData data:@now"},{"file":"pages/users.quorl","line":4,"kind":"source","name":"HttpData","source":"/api/menu","outputs":["menu"],"text":"HttpData url:'/api/menu' data:@menu"},{"file":"pages/users.quorl","line":5,"kind":"read","name":"users","from":"Records","text":"Text \"${users.length} users\""},{"file":"pages/users.quorl","line":6,"kind":"write","text":"Button onTap:{records.add('users', {})} label:$users"},{"file":"pages/users.quorl","line":6,"kind":"read","name":"users","from":"Records","text":"Button onTap:{records.add('users', {})} label:$users"}]})");

    // Two letters are refused, as they would match too much.
    EXPECT_TRUE(resultText(run("quorl_lens", R"({"category":"refs","query":"ab"})"))
                    .contains(u"is too broad to close over"));
    payload = jsonBlock(text("quorl_lens", R"({"category":"refs","query":"Sochi"})"));
    QStringList refKinds;
    for (const Value& node : *payload.toMap()->value(Value(u"nodes")).toList())
        refKinds.append(node.toMap()->value(Value(u"kind")).toString());
    // The commented line is no place; the proven place comes before the co-occurrence.
    EXPECT_EQ(refKinds, QStringList({u"macro-or-var"_qs, u"other"_qs}));
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// Renders hand-written payloads without a project and compares the whole markdown, so a change in
// wording, spacing or section order shows up here.
TEST(LensReport, RendersPayloadsAsMarkdownWithTheirJson)
{
    struct Case {
        const char* payload;
        QString markdown;
    };
    // A null schema is written as none, an empty list gets a section of its own holding none, and
    // a node without a position is placed at 0:0. The bar is escaped in the table but stays plain
    // in the JSON block.
    const std::vector<Case> cases{
        // No nodes: the count, the scalars, the empty list's section, the JSON.
        {R"({"lens":"data","schema":null,"count":0,"nodes":[]})",
         u"## `quorl_lens` — data · 0 node(s)\n\nschema: none\n\n_Nothing matched this lens._\n\n"
         u"```json\n{\"lens\":\"data\",\"schema\":null,\"count\":0,\"nodes\":[]}\n```"_qs},
        {R"({"lens":"theme","layers":[],"count":0,"nodes":[]})",
         u"## `quorl_lens` — theme · 0 node(s)\n\n_Nothing matched this lens._\n\n### layers\n\n"
         u"_none_\n\n```json\n{\"lens\":\"theme\",\"layers\":[],\"count\":0,\"nodes\":[]}\n```"_qs},
        // No file: Where is line and column; no name: the Name column goes; an empty text keeps
        // its Source cell; a bar is escaped; list details and map items.
        {R"({"lens":"x","query":"abc","count":2,"nodes":[{"line":3,"column":5,"kind":"text","text":"","params":[{"key":"fontSize","value":"18"},"plain"]},{"kind":"nav","text":"a | b","layer":"kit"}]})",
         u"## `quorl_lens` — x · 2 node(s)\n\nquery: `abc`\n\n| Where | Kind | Source | Detail |\n"
         u"| --- | --- | --- | --- |\n| `3:5` | text | `` | fontSize=`18` · plain |\n"
         u"| `0:0` | nav | `a \\| b` | layer=`kit` |\n\n```json\n"
         u"{\"lens\":\"x\",\"query\":\"abc\",\"count\":2,\"nodes\":[{\"line\":3,\"column\":5,"
         u"\"kind\":"
         u"\"text\",\"text\":\"\",\"params\":[{\"key\":\"fontSize\",\"value\":\"18\"},\"plain\"]},"
         u"{\"kind\":\"nav\",\"text\":\"a | b\",\"layer\":\"kit\"}]}\n```"_qs},
        {R"({"lens":"strings","missing":[{"locale":"ru","key":"cta"}],"count":0,"nodes":[]})",
         u"## `quorl_lens` — strings · 0 node(s)\n\n_Nothing matched this lens._\n\n### missing\n\n"
         u"- locale `ru` — key `cta`\n\n```json\n{\"lens\":\"strings\",\"missing\":[{\"locale\":"
         u"\"ru\",\"key\":\"cta\"}],\"count\":0,\"nodes\":[]}\n```"_qs},
    };
    for (const Case& c : cases) {
        const QString markdown = LensTool::render(json(c.payload));
        EXPECT_EQ(markdown, c.markdown) << c.payload;
        const qsizetype start = markdown.lastIndexOf(u"```json\n");
        // The block must decode back to the payload that was rendered; 12 is the length of the two
        // fences, 8 and 4. Comparing the JSON text also covers the order of the keys.
        EXPECT_EQ(
            testing::jsonText(decodeJson(markdown.mid(start + 8, markdown.size() - start - 12))
                                  .value_or(Value())),
            testing::jsonText(json(c.payload)));
    }
}

// Adds nothing to the fixture; it gives the unusual lens cases a suite name of their own.
class LensEdgeTest : public SourceToolsTest {};

TEST_F(LensEdgeTest, TextStyleCases)
{
    registry.setWorkspace(root);
    // Sends the source text itself in place of a project path and returns the nodes as JSON text.
    // A null locale leaves that argument out of the call.
    const auto nodesOf = [&](const char* content, const char* locale) {
        // Built as a Value because the content has quotes and line breaks that would need escaping
        // in a JSON literal.
        Value args = Value::map();
        args.toMap()->insert(Value(u"category"), Value(u"text-style"));
        args.toMap()->insert(Value(u"content"), Value(QString::fromUtf8(content)));
        if (locale)
            args.toMap()->insert(Value(u"locale"), Value(QString::fromUtf8(locale)));
        auto calling = registry.call(u"quorl_lens"_qs, args);
        const QString reply = resultText(awaitTask(std::move(calling)).value_or(Value()));
        const qsizetype start = reply.lastIndexOf(u"```json\n");
        const Value payload =
            decodeJson(reply.mid(start + 8, reply.size() - start - 12)).value_or(Value());
        // An error reply has no JSON block, so the payload may not be a map; the check keeps toMap
        // from being used on it.
        return testing::jsonText(payload.isMap() ? payload.toMap()->value(Value(u"nodes"))
                                                 : Value());
    };
    EXPECT_EQ(
        nodesOf("Text \"Hello\"\n  #style fontSize:18 color:$theme.primary\n", nullptr),
        uR"([{"kind":"text","name":"Text","text":"Hello","contentKind":"literal","resolved":"Hello","line":1,"column":1,"params":[{"key":"fontSize","value":"18","line":2,"column":19,"endColumn":21},{"key":"color","value":"$theme.primary","line":2,"column":28,"endColumn":42}]}])");
    EXPECT_EQ(
        nodesOf("Text $strings.title\n  #style fontSize:18\n", "ru"),
        uR"([{"kind":"text","name":"Text","text":"$strings.title","contentKind":"i18n","resolved":"Добро пожаловать","line":1,"column":1,"params":[{"key":"fontSize","value":"18","line":2,"column":19,"endColumn":21}]}])");
    // The Russian catalogue has no cta. The node then carries no resolved text, and the English
    // wording is not put in its place.
    EXPECT_EQ(
        nodesOf("Text $strings.cta\n  #style fontSize:18\n", "ru"),
        uR"([{"kind":"text","name":"Text","text":"$strings.cta","contentKind":"i18n","line":1,"column":1,"params":[{"key":"fontSize","value":"18","line":2,"column":19,"endColumn":21}]}])");
    // A #style line is not enough: textAlign alone is no parameter this lens reports, so there is
    // no node.
    EXPECT_EQ(nodesOf("Text \"Hi\"\n  #style textAlign:center\n", nullptr), u"[]");
    // The label is a variable and not the text of the element, so nothing is reported despite the
    // font size.
    EXPECT_EQ(nodesOf("Text label:$name\n  #style fontSize:18\n", nullptr), u"[]");
    // A path that is not in the project gets the same message as leaving out both arguments.
    EXPECT_EQ(
        resultText(run("quorl_lens", R"({"category":"text-style","path":"nope.quorl"})")),
        u"**Error:** quorl_lens text-style: pass `path` (a project .quorl file) or `content`.");
}

TEST_F(LensEdgeTest, NavigationStringsThemeAndRefsCases)
{
    write(u"pages/nav.quorl"_qs, "Column\n"
                                 "  AppRoute path:\"/create\" onTap:{navigator.show(\"/create\")}\n"
                                 "  // navigator.show(\"/old\")\n"
                                 "  Text $strings.about\n"
                                 "  Text $theme.colors.brand\n"
                                 "  // Text $strings.gone\n");
    QByteArray many;
    // These thirty lines and the label in home.quorl make the 31 uses that the refs query finds.
    for (int i = 0; i < 30; ++i)
        many += "Text \"citySochi\"\n";
    write(u"pages/many.quorl"_qs, many.constData());
    registry.setWorkspace(root);

    Value payload = jsonBlock(text("quorl_lens", R"({"category":"navigation"})"));
    QStringList notes;
    for (const Value& node : *payload.toMap()->value(Value(u"nodes")).toList())
        notes.append(node.toMap()->value(Value(u"file")).toString() + u':' +
                     valueToText(node.toMap()->value(Value(u"line"))) + u' ' +
                     node.toMap()->value(Value(u"note")).toString());
    EXPECT_EQ(notes, QStringList({u"pages/home.quorl:8 nav-token"_qs,
                                  u"pages/nav.quorl:2 nav-element"_qs}));

    payload = jsonBlock(text("quorl_lens", R"({"category":"strings"})"));
    // The key about is read but is in no catalogue. The key gone stands in a comment, so it is not
    // reported.
    EXPECT_EQ(testing::jsonText(payload.toMap()->value(Value(u"undeclared"))), u"[\"about\"]");
    EXPECT_EQ(testing::jsonText(payload.toMap()->value(Value(u"orphaned"))), u"[]");
    EXPECT_EQ(testing::jsonText(payload.toMap()->value(Value(u"locales"))), u"[\"en\",\"ru\"]");

    payload = jsonBlock(text("quorl_lens", R"({"category":"theme"})"));
    // The undefined colour is listed without its colors. prefix.
    EXPECT_EQ(testing::jsonText(payload.toMap()->value(Value(u"undefined"))), u"[\"brand\"]");

    const QString reply = text("quorl_lens", R"({"category":"refs","query":"citySochi"})");
    payload = jsonBlock(reply);
    // Refs cuts its list at 24 nodes, as locate does, and keeps the full number in total.
    EXPECT_EQ(payload.toMap()->value(Value(u"count")), Value(24));
    EXPECT_EQ(payload.toMap()->value(Value(u"total")), Value(31));
    EXPECT_TRUE(reply.startsWith(u"## `quorl_lens` — refs · 24 node(s)\n\nquery: `citySochi` · "
                                 u"truncated: `true` · total: `31`\n\n"))
        << reply.toStdString();
    payload = jsonBlock(text("quorl_lens", R"({"category":"refs","query":"/create"})"));
    // The column points inside the quotes: the opening quote is at 17, so the path starts at 18. A
    // proven route comes first in the list.
    EXPECT_EQ(
        testing::jsonText(payload.toMap()->value(Value(u"nodes")).toList()->front()),
        uR"({"file":"pages/nav.quorl","line":2,"column":18,"kind":"route","text":"AppRoute path:\"/create\" onTap:{navigator.show(\"/create\")}","note":"proven"})");
}

TEST_F(LensEdgeTest, LocateAsksTheLivePreviewOnlyWhenTheFilesHoldNothing)
{
    registry.setWorkspace(root);
    QStringList asked;
    // Records each action, so the test can tell which calls were made and in what order. A list
    // names one collection, and any other action returns one record from it.
    registry.handlers().records = [&](Value args) -> Task<std::optional<Value>> {
        const QString action = args.toMap()->value(Value(u"action")).toString();
        asked.append(action);
        if (action == u"list")
            co_return json(R"({"collections":[{"name":"guests"}]})");
        co_return json(R"({"records":[{"id":7,"name":"Zelda Quux","age":null}]})");
    };
    registry.handlers().runtimeLens = []() -> Task<std::optional<Value>> {
        // The preview answers with an error, as when none is running.
        co_return json(R"({"error":"runtime lens needs a live preview with inspection"})");
    };
    Value result = jsonBlock(text("quorl_locate", R"({"query":"zelda"})"));
    // A record has no place in a file, so line and column are 0. The file field is made from the
    // collection name, and the numeric id is returned as text.
    EXPECT_EQ(
        testing::jsonText(result.toMap()->value(Value(u"matches"))),
        uR"([{"file":"records/guests","line":0,"column":0,"kind":"record","text":"Zelda Quux","lineText":"Zelda Quux","collection":"guests","recordId":"7","field":"name"}])");
    EXPECT_EQ(testing::jsonText(result.toMap()->value(Value(u"scanned"))),
              u"[\"quorl\",\"strings\",\"theme\",\"data\",\"records\"]");
    EXPECT_FALSE(result.toMap()->contains(Value(u"notScanned")));
    EXPECT_EQ(result.toMap()->value(Value(u"matchMode")), Value(u"relaxed"));
    // One list call and then one read, since there is a single collection.
    EXPECT_EQ(asked, QStringList({u"list"_qs, u"read"_qs}));

    // Emptied so that the check below sees just the calls made for the second query.
    asked.clear();
    result = jsonBlock(text("quorl_locate", R"({"query":"Book now"})"));
    EXPECT_TRUE(asked.isEmpty()) << "the files held it";
    // Records and runtime are named here although the records handler was not called, so this list
    // does not prove that a source was asked.
    EXPECT_EQ(testing::jsonText(result.toMap()->value(Value(u"scanned"))),
              u"[\"quorl\",\"strings\",\"theme\",\"data\",\"records\",\"runtime\"]");
}

} // namespace
} // namespace quorl
