/*
 * Exercises reading and writing a project folder on a real file system: the manifest, the
 * documents it names, the brand kit with its derived files, and scaffold plans. Most tests use a
 * fixture with a temporary folder as the project root, write input there, call the project
 * function and then look at both the result and what lies on disk. Errors are told apart by their
 * kind string, so those strings are part of what is pinned. Several tests add a second temporary
 * folder and link to it, to show that neither reads nor writes leave the project. The move tests
 * work purely on decoded manifests and need no folder.
 */
#include "project/brand_kit.h"
#include "project/brand_kit_files.h"
#include "project/manifest_file.h"
#include "project/project_files.h"
#include "project/project_generator.h"
#include "project/project_manifest.h"
#include "project/scaffold_writer.h"

#include "base/json.h"
#include "fs/files.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace quorl {
namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder,
// which QTemporaryDir deletes at the end.
class ProjectFolder : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root() const { return dir.path(); }

    // A failed ASSERT returns from this helper only; the test itself goes on and fails at its next
    // check.
    void write(const QString& relative, const QByteArray& bytes)
    {
        ASSERT_TRUE(writeFileAtomically(root() + u'/' + relative, bytes).has_value());
    }
    // An unreadable file yields a marker text instead of an error, so a comparison fails with
    // "<missing>" in its output.
    QString read(const QString& relative) const
    {
        return readTextFile(root() + u'/' + relative).value_or(QStringLiteral("<missing>"));
    }
    // Hidden entries are listed too, so a leftover dot file would show up. QDir sorts by name by
    // default, which the comparisons with fixed lists rely on.
    QStringList entries(const QString& relative = {}) const
    {
        return QDir(root() + u'/' + relative)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

TEST_F(ProjectFolder, MissingManifestIsNoManifest)
{
    // Two layers: the Result says whether reading worked, the optional inside it whether a
    // manifest exists. A folder without project.json is a success with an empty optional, not an
    // error.
    const Result<std::optional<ProjectManifest>> manifest = readProjectManifest(root());
    ASSERT_TRUE(manifest.has_value());
    EXPECT_FALSE(manifest->has_value());
    EXPECT_EQ(projectManifestPath(QStringLiteral("/p")), QStringLiteral("/p/project.json"));
}

TEST_F(ProjectFolder, UnreadableManifestsFail)
{
    // Valid JSON whose top level is not an object is a format error of the project, not a syntax
    // error.
    write(QStringLiteral("project.json"), "[1]");
    EXPECT_EQ(readProjectManifest(root()).error().kind, QStringLiteral("project.format"));
    // The byte 0xFF can't occur in UTF-8, so reading fails on the encoding before the JSON is
    // judged.
    write(QStringLiteral("project.json"), "{\"title\": \"\xFF\"}");
    EXPECT_EQ(readProjectManifest(root()).error().kind, QStringLiteral("fs.encoding"));
    write(QStringLiteral("project.json"), "{\"title\": ");
    EXPECT_EQ(readProjectManifest(root()).error().kind, QStringLiteral("json.syntax"));
}

TEST_F(ProjectFolder, SavingKeepsKeysOfOtherToolsAndLeavesNoTemporaryFile)
{
    // futureFeature is unknown to the manifest type and stands before configurations, so the test
    // sees both that it survives and where it ends up.
    write(QStringLiteral("project.json"),
          "{\"title\": \"Old\", \"futureFeature\": {\"on\": true}, \"configurations\": []}\n");
    Result<std::optional<ProjectManifest>> manifest = readProjectManifest(root());
    // Both layers are checked here because the double dereference below needs a value in each.
    ASSERT_TRUE(manifest.has_value() && manifest->has_value());
    ProjectManifest renamed = **manifest;
    renamed.title = QStringLiteral("New");
    ASSERT_TRUE(saveProjectManifest(root(), renamed).has_value());

    const QString saved = read(QStringLiteral("project.json"));
    // Known keys come first in a fixed order and unknown ones follow, so futureFeature moves
    // behind configurations. The file is indented by two spaces and ends with a newline.
    EXPECT_EQ(saved.toStdString(),
              "{\n  \"title\": \"New\",\n  \"configurations\": [],\n  \"futureFeature\": {\n"
              "    \"on\": true\n  }\n}\n");
    // The manifest must be the sole entry: a temporary file left by the atomic write would appear
    // in this list.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("project.json")});
    project_test::expectIndependentJsonRoundTrip(saved, QStringLiteral("saved project.json"));
    EXPECT_EQ(readProjectManifest(root())->value().title, QStringLiteral("New"));
}

TEST_F(ProjectFolder, DocumentsResolveOnlyInsideTheProject)
{
    write(QStringLiteral("quorl/main.quorl"), "Text hi\n");
    write(QStringLiteral("quorl/about.quorl"), "Text about\n");
    QTemporaryDir outside;
    ASSERT_TRUE(
        writeFileAtomically(outside.path() + QStringLiteral("/secret.quorl"), "x").has_value());
    // The link gives the outside file a path that looks local, linked/secret.quorl, which a check
    // of the text alone would accept.
    ASSERT_TRUE(QFile::link(outside.path(), root() + QStringLiteral("/linked")));

    // The first configuration has an entry that climbs out and one page for each outcome; the
    // second has no entry, so it shows the fallback. The manifest itself has no entry either.
    const Result<ProjectManifest> manifest = decodeProjectManifest(
        u"{\"configurations\": [{\"name\": \"s\", \"target\": \"web\", \"entry\": "
        u"\"../secret.quorl\", \"pages\": {\"about\": \"quorl/about.quorl\", \"leak\": "
        u"\"linked/secret.quorl\", \"gone\": \"quorl/gone.quorl\"}}, {\"name\": \"a\", \"target\": "
        u"\"ios\"}]}");
    ASSERT_TRUE(manifest.has_value());
    const BuildConfiguration& site = manifest->configurations[0];
    const BuildConfiguration& app = manifest->configurations[1];

    // With no entry in the configuration or the manifest, the default quorl/main.quorl is
    // resolved, and it exists because it was written above.
    const Result<QString> entry = resolveEntryDocument(root(), *manifest, &app);
    ASSERT_TRUE(entry.has_value()) << entry.error().message.toStdString();
    EXPECT_TRUE(entry->endsWith(QStringLiteral("/quorl/main.quorl")));

    // The test creates no file at this path, yet the answer is project.outside rather than
    // project.missing: location takes precedence over existence.
    const Result<QString> escaping = resolveEntryDocument(root(), *manifest, &site);
    ASSERT_FALSE(escaping.has_value());
    EXPECT_EQ(escaping.error().kind, QStringLiteral("project.outside"));
    EXPECT_EQ(
        escaping.error().message,
        QStringLiteral("\"../secret.quorl\" lies outside the project folder and is treated as "
                       "missing."));

    EXPECT_TRUE(resolvePageDocument(root(), site, QStringLiteral("about")).has_value());
    EXPECT_EQ(resolvePageDocument(root(), site, QStringLiteral("leak")).error().kind,
              QStringLiteral("project.outside"))
        << "a symlink out of the project counts as outside";
    // "gone" is listed under pages but its file does not exist, while "nope" is not listed at all.
    // Both give the same kind.
    EXPECT_EQ(resolvePageDocument(root(), site, QStringLiteral("gone")).error().kind,
              QStringLiteral("project.missing"));
    EXPECT_EQ(resolvePageDocument(root(), site, QStringLiteral("nope")).error().kind,
              QStringLiteral("project.missing"));
    // An absolute path counts as outside whether or not the file exists.
    EXPECT_EQ(resolveProjectDocument(root(), QStringLiteral("/etc/passwd")).error().kind,
              QStringLiteral("project.outside"));
    // A null configuration is allowed and leads to the default entry. This call gives the path as
    // written, without resolving it against a folder.
    EXPECT_EQ(entryDocumentOf(*manifest, nullptr), QStringLiteral("quorl/main.quorl"));
}

// A file or folder renamed in the editor takes the manifest's references along; the manifest's
// text after the move shows each case.
TEST(ManifestAfterMove, EveryDocumentTheManifestNamesFollowsTheMove)
{
    // The references cover each place a document can be named: the project's entry and its theme
    // as a light/dark pair, then a configuration's entry, its theme as a single string, and its
    // pages. One entry is spelled with a leading "./" to show that matching ignores that spelling.
    const char16_t* manifestText =
        u"{\"entry\": \"quorl/home.quorl\", \"theme\": {\"light\": \"quorl/theme.quorl\", "
        u"\"dark\": \"styles/dark.quorl\"}, \"configurations\": [{\"name\": \"site\", "
        u"\"target\": \"web\", \"entry\": \"./quorl/home.quorl\", \"theme\": "
        u"\"quorl/theme.quorl\", \"pages\": {\"about\": \"quorl/pages/about.quorl\", \"blog\": "
        u"\"blog/index.quorl\"}}]}";
    const Result<ProjectManifest> manifest = decodeProjectManifest(manifestText);
    ASSERT_TRUE(manifest.has_value());

    struct Case {
        const char* from;
        const char* to;
        const char* expected; // the encoded manifest after the move; nullptr: nothing to rewrite
    };
    // A file move replaces equal paths; a folder move replaces the leading part, so with "quorl"
    // to "src" quorl/pages/about.quorl becomes src/pages/about.quorl. A rewritten reference loses
    // its "./", as in the first row, while an untouched one keeps it, as in the third. Moving
    // quorl/main.quorl changes nothing here because the manifest names its own entry, and neither
    // does a move onto the same path.
    const Case cases[] = {
        {"quorl/home.quorl", "quorl/start.quorl",
         R"({"entry":"quorl/start.quorl","theme":{"light":"quorl/theme.quorl","dark":"styles/dark.quorl"},)"
         R"("configurations":[{"name":"site","target":"web","entry":"quorl/start.quorl",)"
         R"("theme":"quorl/theme.quorl","pages":{"about":"quorl/pages/about.quorl","blog":"blog/index.quorl"}}]})"},
        {"quorl", "src",
         R"({"entry":"src/home.quorl","theme":{"light":"src/theme.quorl","dark":"styles/dark.quorl"},)"
         R"("configurations":[{"name":"site","target":"web","entry":"src/home.quorl",)"
         R"("theme":"src/theme.quorl","pages":{"about":"src/pages/about.quorl","blog":"blog/index.quorl"}}]})"},
        {"styles/dark.quorl", "styles/night.quorl",
         R"({"entry":"quorl/home.quorl","theme":{"light":"quorl/theme.quorl","dark":"styles/night.quorl"},)"
         R"("configurations":[{"name":"site","target":"web","entry":"./quorl/home.quorl",)"
         R"("theme":"quorl/theme.quorl","pages":{"about":"quorl/pages/about.quorl","blog":"blog/index.quorl"}}]})"},
        {"blog", "posts",
         R"({"entry":"quorl/home.quorl","theme":{"light":"quorl/theme.quorl","dark":"styles/dark.quorl"},)"
         R"("configurations":[{"name":"site","target":"web","entry":"./quorl/home.quorl",)"
         R"("theme":"quorl/theme.quorl","pages":{"about":"quorl/pages/about.quorl","blog":"posts/index.quorl"}}]})"},
        // A name that only starts like a named folder is another entry.
        {"quorl/home", "quorl/other", nullptr},
        {"qu", "x", nullptr},
        {"quorl/main.quorl", "quorl/app.quorl", nullptr},
        {"quorl/home.quorl", "quorl/home.quorl", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const std::optional<ProjectManifest> moved =
            manifestAfterMove(*manifest, QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        // An empty optional tells the caller that no reference changed, so the manifest need not
        // be saved.
        if (!c.expected) {
            EXPECT_FALSE(moved.has_value());
            continue;
        }
        ASSERT_TRUE(moved.has_value());
        // Comparing the encoded text also pins that key order survives the move.
        EXPECT_EQ(encodeJson(moved->toJson()).value().toStdString(), c.expected);
    }

    // Without an entry of its own the project starts at "quorl/main.quorl": moving that file
    // names the new place; any other move leaves the entry absent.
    const Result<ProjectManifest> plain = decodeProjectManifest(u"{\"title\": \"Plain\"}");
    ASSERT_TRUE(plain.has_value());
    const std::optional<ProjectManifest> movedMain = manifestAfterMove(
        *plain, QStringLiteral("quorl/main.quorl"), QStringLiteral("quorl/app.quorl"));
    ASSERT_TRUE(movedMain.has_value());
    EXPECT_EQ(movedMain->entry, QStringLiteral("quorl/app.quorl"));
    EXPECT_FALSE(manifestAfterMove(*plain, QStringLiteral("quorl/x.quorl"), QStringLiteral("y"))
                     .has_value());
}

TEST_F(ProjectFolder, BrandKitFilesAndArtifacts)
{
    const BrandKit kit =
        ProjectGenerator::defaultBrandKit(QStringLiteral("Зерно"), QStringLiteral("kit-zerno"));
    ASSERT_TRUE(writeBrandKitFile(root(), kit).has_value());
    project_test::expectGolden(QStringLiteral("default_brandkit.json"),
                               read(QStringLiteral("brandkit.json")));
    EXPECT_EQ(readBrandKitFile(root())->uid, QStringLiteral("kit-zerno"));

    // Writes what is derived from the kit: one theme file per brightness mode and the macro
    // document, each compared with a stored golden file.
    ASSERT_TRUE(writeBrandKitArtifacts(root(), kit).has_value());
    for (const QString& mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
        const QString text =
            read(QStringLiteral("data/theme/brandkit/") + mode + QStringLiteral(".json"));
        project_test::expectGolden(
            QStringLiteral("default_theme_") + mode + QStringLiteral(".json"), text);
        project_test::expectIndependentJsonRoundTrip(text, mode + QStringLiteral(" theme file"));
    }
    project_test::expectGolden(QStringLiteral("default_brand.quorl"), read(brandMacroFilePath()));
    EXPECT_EQ(entries(QStringLiteral("data/theme/brandkit")),
              (QStringList{QStringLiteral("dark.json"), QStringLiteral("light.json")}));

    // The second kit goes into the same folder on purpose: files of the first one are still there,
    // so stale output would be noticed.
    BrandKit plain;
    plain.uid = QStringLiteral("plain");
    ASSERT_TRUE(writeBrandKitArtifacts(root(), plain).has_value());
    EXPECT_FALSE(QFile::exists(root() + QStringLiteral("/quorl/_brand.quorl")))
        << "a kit without macros removes the old macro file";
    // Unlike the macro file, the theme file stays and is rewritten with an empty colors object.
    EXPECT_EQ(read(QStringLiteral("data/theme/brandkit/dark.json")),
              QStringLiteral("{\n  \"brightness\": \"dark\",\n  \"colors\": {}\n}\n"));
}

TEST_F(ProjectFolder, ScaffoldPlansWriteEverythingOrNothing)
{
    ScaffoldPlan plan;
    // A scaffold file carries either text or bytes: text entries leave the last field empty,
    // binary ones leave the text empty and fill the bytes.
    plan.files.push_back({QStringLiteral("project.json"), QStringLiteral("{}\n"), std::nullopt});
    // The explicit length keeps the closing zero byte, which a plain C string would lose; the read
    // below proves that it reaches the disk.
    plan.files.push_back(
        {QStringLiteral("assets/logo.png"), QString(), QByteArray("\x89PNG\0", 5)});
    ASSERT_TRUE(writeScaffoldPlan(root(), plan).has_value());
    EXPECT_EQ(read(QStringLiteral("project.json")), QStringLiteral("{}\n"));
    EXPECT_EQ(readFileBytes(root() + QStringLiteral("/assets/logo.png")).value(),
              QByteArray("\x89PNG\0", 5));

    QTemporaryDir fresh;
    // The refused path comes last, after two good files. Checking paths while writing would
    // already have left project.json behind, so the empty folder shows that all paths are checked
    // first.
    ScaffoldPlan hostile = plan;
    hostile.files.push_back({QStringLiteral("../escape.txt"), QStringLiteral("x"), std::nullopt});
    const Result<void> refused = writeScaffoldPlan(fresh.path(), hostile);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, QStringLiteral("project.path"));
    EXPECT_TRUE(QDir(fresh.path()).isEmpty()) << "nothing is written when one path is refused";

    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), fresh.path() + QStringLiteral("/data")));
    // The text of data/x.json is a proper relative path, so the path check passes. The link named
    // data is found on the file system, hence the different kind fs.outside.
    ScaffoldPlan throughLink;
    throughLink.files.push_back(
        {QStringLiteral("data/x.json"), QStringLiteral("[]"), std::nullopt});
    EXPECT_EQ(writeScaffoldPlan(fresh.path(), throughLink).error().kind,
              QStringLiteral("fs.outside"));
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

// A cloned project can carry links where the editor writes; none of them may lead a save out.
TEST_F(ProjectFolder, SavesNeverWriteThroughLinksACloneCarries)
{
    QTemporaryDir outside;
    // This file stands for whatever a planted link could hit. Its content and the listing of its
    // folder are compared after each save.
    const QString secret = outside.path() + QStringLiteral("/secret.txt");
    ASSERT_TRUE(writeFileAtomically(secret, "keep me").has_value());
    // The default kit has macros, so writing its artifacts needs the quorl folder that the last
    // case replaces by a link.
    const BrandKit kit =
        ProjectGenerator::defaultBrandKit(QStringLiteral("Kit"), QStringLiteral("kit"));
    ScaffoldPlan readme;
    readme.files.push_back({QStringLiteral("README.md"), QStringLiteral("# New"), std::nullopt});

    struct Case {
        const char* name;
        const char* link;      // planted in the project, pointing at `target`
        bool linkToSecret;     // else to the outside folder
        const char* errorKind; // nullptr: the save succeeds (without touching the secret)
        std::function<Result<void>()> save;
    };
    // A link at the name of a temporary file must not stop the save, nor may the save write
    // through it. A link at the destination, or at a folder on the way to it, makes the save fail.
    // The lambdas capture by reference, which is fine as they run within this test.
    const Case cases[] = {
        {"temporary of the manifest", "project.json.tmp", true, nullptr,
         [&] { return saveProjectManifest(root(), ProjectManifest{}); }},
        {"the manifest itself", "project.json", true, "fs.outside",
         [&] { return saveProjectManifest(root(), ProjectManifest{}); }},
        {"temporary of a scaffold file", "README.md.tmp", true, nullptr,
         [&] { return writeScaffoldPlan(root(), readme); }},
        {"folder of the brand macros", "quorl", false, "fs.outside",
         [&] { return writeBrandKitArtifacts(root(), kit); }},
    };
    // The cases share one project folder, so each plants its link, saves, checks and clears the
    // link again. The first case leaves a real project.json, exactly where the second needs its
    // link.
    for (const Case& c : cases) {
        const QString link = root() + u'/' + QString::fromUtf8(c.link);
        QFile::remove(link); // what an earlier save wrote there
        // QFile::link does not replace an existing file, so this would fail if the name were still
        // taken.
        ASSERT_TRUE(QFile::link(c.linkToSecret ? secret : outside.path(), link)) << c.name;
        const Result<void> saved = c.save();
        if (c.errorKind) {
            ASSERT_FALSE(saved.has_value()) << c.name;
            EXPECT_EQ(saved.error().kind, QString::fromUtf8(c.errorKind)) << c.name;
        } else {
            EXPECT_TRUE(saved.has_value()) << c.name;
        }
        EXPECT_EQ(readTextFile(secret).value_or(QString()), QStringLiteral("keep me")) << c.name;
        // The listing catches new files created next to the secret, which the check of its content
        // would miss.
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("secret.txt")})
            << c.name;
        QFile::remove(link);
    }
}

} // namespace
} // namespace quorl
