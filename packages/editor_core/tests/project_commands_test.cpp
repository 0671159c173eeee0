/*
 * Runs project creation against real temporary folders and reads the results back from disk. A
 * small two-file plan goes through createProject, and the checks cover what is added around the
 * plan, what is refused and what is left as it was. GoogleTest builds a new fixture for each test,
 * so the shared folder starts empty every time. The last test goes further: it builds plans from
 * content templates and lets the real git program judge the resulting .gitignore.
 */
#include "editor_core/project_commands.h"

#include "editor_core/content_bundle.h"
#include "editor_core/project_template_repository.h"
#include "editor_core/tests/editor_core_test_support.h"
#include "fs/files.h"
#include "git/gitignore_entries.h"
#include "project/scaffold_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::finish;

// The manifest has the title "My site" and no locale, so a test that later finds "Shop" or "ru" in
// project.json knows that createProject put it there.
ScaffoldPlan sitePlan()
{
    return {{{u"project.json"_qs, uR"({"title": "My site", "entry": "quorl/main.quorl",
                   "configurations": [{"name": "s_web", "target": "web", "kind": "website"}]})"_qs,
              std::nullopt},
             {u"quorl/main.quorl"_qs, u"Text 'hi'\n"_qs, std::nullopt}}};
}

class ProjectCommandsTest : public EngineTest {
protected:
    QString at(const QString& relative) const { return folder.filePath(relative); }
    // A failed read gives an empty string, which looks the same as an empty file. Tests that must
    // prove a file is absent use QFileInfo::exists instead.
    QString read(const QString& relative) const
    {
        const Result<QString> text = readTextFile(at(relative));
        return text ? *text : QString();
    }
    ProjectCommands commands(ProjectCommands::Options options = {})
    {
        // Fills in the real .gitignore function only when the test gave none, so a test that sets
        // just the font paths still gets complete options.
        if (!options.completeGitignore)
            options.completeGitignore = ensureGitignoreEntries;
        return ProjectCommands(std::move(options));
    }

    QTemporaryDir folder;
};

TEST_F(ProjectCommandsTest, CreatesThePlanWithLocaleTitleIconsStateAndGitignore)
{
    // The spaces around the title are deliberate: "  Shop  " has to arrive in the manifest as
    // "Shop".
    const Result<void> made =
        commands().createProject(sitePlan(), folder.path(), u"ru"_qs, u"  Shop  "_qs);
    ASSERT_TRUE(made) << made.error().message.toStdString();
    EXPECT_TRUE(read(u"project.json"_qs).contains(u"\"title\": \"Shop\""))
        << read(u"project.json"_qs).toStdString();
    EXPECT_TRUE(read(u"project.json"_qs).contains(u"\"ru\""));
    EXPECT_TRUE(QFileInfo::exists(at(u"data/strings/ru.arb"_qs)));
    EXPECT_EQ(read(u"quorl/main.quorl"_qs), u"Text 'hi'\n");
    EXPECT_TRUE(read(u"data/icons/icons.json"_qs).contains(u"\"Cupertino Icons\""));
    EXPECT_TRUE(read(u".quorl/state.json"_qs).contains(u"quorl/main.quorl"));
    // The expected text comes from the same function, called with nullopt for a folder without a
    // .gitignore, so this check follows changes to the entries.
    EXPECT_EQ(read(u".gitignore"_qs), *ensureGitignoreEntries(std::nullopt));
}

TEST_F(ProjectCommandsTest, CopiesTheIconFontsOnlyWhenTheEditorHasThem)
{
    // Only m.ttf is written; none.ttf is a path to nothing. Creation must still succeed, and the
    // copied font takes a fixed name whatever its source was called.
    QTemporaryDir fonts;
    const QString material = fonts.filePath(u"m.ttf"_qs);
    ASSERT_TRUE(writeFileAtomically(material, "font bytes"));
    const Result<void> made = commands({.materialIconsFont = material,
                                        .cupertinoIconsFont = fonts.filePath(u"none.ttf"_qs)})
                                  .createProject(sitePlan(), folder.path());
    ASSERT_TRUE(made) << made.error().message.toStdString();
    EXPECT_EQ(read(u"data/icons/MaterialIcons-Regular.ttf"_qs), u"font bytes");
    EXPECT_FALSE(QFileInfo::exists(at(u"data/icons/CupertinoIcons.ttf"_qs)));
}

TEST_F(ProjectCommandsTest, NeverWritesOverThePersonsFiles)
{
    ASSERT_TRUE(writeTextFileAtomically(at(u"project.json"_qs), u"{}"_qs));
    // The plan also contains project.json, yet the refusal has its own message rather than the
    // general list of clashing files.
    const Result<void> again = commands().createProject(sitePlan(), folder.path());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, u"ProjectCommandException");
    EXPECT_EQ(again.error().message, u"This folder already contains a project.json.");

    QTemporaryDir crowded;
    ScaffoldPlan plan = sitePlan();
    for (int i = 0; i < 12; ++i) {
        // Pads the number to two digits, so the pages run from page_00 to page_11. The message
        // names ten of these twelve and counts the rest, hence "2 more".
        const QString path = u"quorl/page_%1.quorl"_qs.arg(i, 2, 10, QChar(u'0'));
        plan.files.push_back({path, u"Text 'x'\n"_qs, std::nullopt});
        ASSERT_TRUE(writeTextFileAtomically(crowded.filePath(path), u"mine"_qs));
    }
    ASSERT_TRUE(writeTextFileAtomically(crowded.filePath(u".gitignore"_qs), u"node_modules/"_qs));
    const Result<void> clash = commands().createProject(plan, crowded.path());
    ASSERT_FALSE(clash);
    EXPECT_EQ(clash.error().message,
              u"These files are already in the folder: quorl/page_00.quorl, quorl/page_01.quorl, "
              u"quorl/page_02.quorl, quorl/page_03.quorl, quorl/page_04.quorl, "
              u"quorl/page_05.quorl, quorl/page_06.quorl, quorl/page_07.quorl, "
              u"quorl/page_08.quorl, quorl/page_09.quorl and 2 more.");
    // Nothing was written.
    EXPECT_FALSE(QFileInfo::exists(crowded.filePath(u"project.json"_qs)));
    // The existing page keeps its text, so the clashes must be found before the first write.
    EXPECT_EQ(*readTextFile(crowded.filePath(u"quorl/page_00.quorl"_qs)), u"mine");

    // A folder with other files of the person's: kept, and the .gitignore only completed.
    const Result<void> made = commands().createProject(sitePlan(), crowded.path());
    // The same folder now works because the plain plan names none of the twelve pages.
    ASSERT_TRUE(made) << made.error().message.toStdString();
    EXPECT_EQ(*readTextFile(crowded.filePath(u"quorl/page_00.quorl"_qs)), u"mine");
    // The old .gitignore had no final newline. One must be added first, or the new entry would
    // join the last line as "node_modules/.quorl/".
    EXPECT_TRUE(
        readTextFile(crowded.filePath(u".gitignore"_qs))->startsWith(u"node_modules/\n.quorl/\n"));
}

TEST_F(ProjectCommandsTest, KeepsExistingSeedsAndRefusesLinksOutOfTheFolder)
{
    // These two files are not in the plan; createProject adds them itself. Finding them already
    // there is therefore no clash, and their content stays.
    ASSERT_TRUE(writeTextFileAtomically(at(u".quorl/state.json"_qs), u"{\"mine\": 1}"_qs));
    ASSERT_TRUE(writeTextFileAtomically(at(u"data/icons/icons.json"_qs), u"{}"_qs));
    ASSERT_TRUE(commands().createProject(sitePlan(), folder.path()));
    EXPECT_EQ(read(u".quorl/state.json"_qs), u"{\"mine\": 1}");
    EXPECT_EQ(read(u"data/icons/icons.json"_qs), u"{}");

    QTemporaryDir linked;
    QTemporaryDir outside;
    // The plan's quorl/main.quorl would pass through this link and land in the other folder, so
    // creation must fail and leave that folder empty.
    ASSERT_TRUE(QFile::link(outside.path(), linked.filePath(u"quorl"_qs)));
    const Result<void> refused = commands().createProject(sitePlan(), linked.path());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, u"fs.outside");
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

TEST_F(ProjectCommandsTest, GitIgnoresTheEditorStateAndTheAgentsFiles)
{
    const ProjectTemplateRepository templates(
        std::make_shared<FolderContentBundle>(QStringLiteral(QUORL_SEALED_CONTENT_DIR)), QString());
    for (const QString& id : {u"blank-app"_qs, u"one-page-site"_qs, u"short-film"_qs}) {
        QTemporaryDir project;
        const Result<TemplateInstance> instance =
            finish(*clock, templates.instantiate(id, u"demo"_qs, FramePixels{640, 360}));
        ASSERT_TRUE(instance) << instance.error().message.toStdString();
        ASSERT_TRUE(commands().createProject(instance->plan, project.path(), u"en"_qs, u"Demo"_qs));
        QProcess git;
        git.setWorkingDirectory(project.path());
        git.start(u"git"_qs, {u"init"_qs, u"-q"_qs});
        ASSERT_TRUE(git.waitForFinished());
        ASSERT_TRUE(writeTextFileAtomically(project.filePath(u".mcp.json"_qs), u"{}"_qs));
        git.start(u"git"_qs, {u"check-ignore"_qs, u"-v"_qs, u".quorl/state.json"_qs,
                              u".mcp.json"_qs, u"quorl/main.quorl"_qs});
        ASSERT_TRUE(git.waitForFinished());
        const QString listed = QString::fromUtf8(git.readAllStandardOutput());
        EXPECT_TRUE(listed.contains(u".gitignore:1:.quorl/\t.quorl/state.json"))
            << listed.toStdString();
        EXPECT_TRUE(listed.contains(u".gitignore:5:.mcp.json\t.mcp.json")) << listed.toStdString();
        EXPECT_FALSE(listed.contains(u"main.quorl")) << listed.toStdString();
    }
}

} // namespace
} // namespace quorl
