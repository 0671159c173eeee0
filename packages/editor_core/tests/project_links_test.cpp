// A cloned project on disk that carries links out of itself: the editor's state, manifest and
// entry document are judged by where the links lead, never by how the paths are spelled.

#include "editor_core/editor_project_state.h"
#include "base/json.h"
#include "editor_core/local_editor_file_system.h"
#include "editor_core/project_history.h"
#include "editor_core/project_service.h"
#include "editor_core_test_support.h"
#include "fs/files.h"
#include "project/project_manifest.h"
#include "watch/fake_folder_watch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::finish;
using editor_core_test::runUntil;

// Gives each test a project folder and a sibling folder, outside, on the real disk; link() plants
// links in the first that may lead to the second. The watcher is a fake that reports nothing from
// the disk, so a test that changes the manifest has to call reload() itself.
class ProjectLinksTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The temporary folder may itself be reached through a link. Resolving it first keeps the
        // expected paths equal to resolved ones.
        base = QDir(temp.path()).canonicalPath();
        root = base + QStringLiteral("/project");
        outside = base + QStringLiteral("/outside");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/quorl")));
        ASSERT_TRUE(QDir().mkpath(outside));
        put(root + QStringLiteral("/quorl/main.quorl"), "Text main");
        put(outside + QStringLiteral("/secret.quorl"), "Text secret");
        put(outside + QStringLiteral("/state.json"), "{}");
    }

    void put(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(writeFileAtomically(path, bytes).has_value()) << path.toStdString();
    }
    // The target is an absolute path and need not exist, which is how the tests plant dangling
    // links. The second argument is the place of the link inside the project.
    void link(const QString& target, const QString& relative)
    {
        ASSERT_TRUE(QFile::link(target, root + u'/' + relative)) << relative.toStdString();
    }
    void open()
    {
        ASSERT_TRUE(finish(*clock, state.setProjectRoot(root, RememberProject::No)));
        clock->flush();
    }

    QTemporaryDir temp;
    QTemporaryDir userFolder;
    QString base;
    QString root;
    QString outside;
    // The members below are built in this order and destroyed in reverse: state holds on to files
    // and history, and service to state, files and watcher. Moving one above what it uses would
    // hand out an object that is not built yet.
    ProjectHistory history{{userFolder.filePath(QStringLiteral("projects.json"))}};
    LocalEditorFileSystem files;
    EditorProjectState state{files, history};
    FakeFolderWatcher watcher;
    ProjectService service{state, files, watcher};
};

TEST_F(ProjectLinksTest, StateKeepsOnlyTabsThatStayInsideOnceLinksAreResolved)
{
    link(outside, QStringLiteral("link_out"));
    link(root + QStringLiteral("/quorl"), QStringLiteral("link_in"));
    // The target does not exist, so there is no file to resolve to. The tab must be dropped all
    // the same, because the link leads outside.
    link(outside + QStringLiteral("/not-yet.quorl"), QStringLiteral("dangling_out.quorl"));
    // Of the four tabs, those at 0 and 2 lead outside and go, while those at 1 and 3 stay. The
    // active index 3 must then become 1, as link_in/main.quorl is now second in the list. The
    // empty expanded path stands for the project root.
    put(root + QStringLiteral("/.quorl/state.json"), R"({
  "expandedPaths": ["", "link_out", "quorl"],
  "selectedFile": "link_out/secret.quorl",
  "openTabs": ["link_out/secret.quorl", "quorl/main.quorl", "dangling_out.quorl",
               "link_in/main.quorl"],
  "activeTabIndex": 3,
  "scrollTopLines": {"link_out/secret.quorl": 4, "quorl/main.quorl": 2}
})");
    open();
    const EditorViewState& view = state.view();
    // The tab that goes through link_in keeps its own spelling and is not replaced by the resolved
    // path quorl/main.quorl, so both tabs remain although they lead to the same file.
    EXPECT_EQ(view.openTabs, (QStringList{root + QStringLiteral("/quorl/main.quorl"),
                                          root + QStringLiteral("/link_in/main.quorl")}));
    EXPECT_EQ(view.activeTabIndex, 1) << "the active tab is still the one that was active";
    EXPECT_EQ(view.expandedPaths, (QStringList{root, root + QStringLiteral("/quorl")}));
    EXPECT_FALSE(view.selectedFile.has_value());
    EXPECT_EQ(view.scrollTopLines,
              (std::map<QString, std::int64_t>{{root + QStringLiteral("/quorl/main.quorl"), 2}}));
}

TEST_F(ProjectLinksTest, AStateFolderThatLinksOutIsNeitherReadNorWritten)
{
    link(outside, QStringLiteral(".quorl"));
    put(outside + QStringLiteral("/state.json"), R"({"openTabs": ["quorl/main.quorl"]})");
    open();
    EXPECT_TRUE(state.view().openTabs.isEmpty()) << "the state outside is not read";
    // The view is changed first, so that saveNow() has something new it could write.
    state.view().openTabs = QStringList{root + QStringLiteral("/quorl/main.quorl")};
    finish(*clock, state.saveNow());
    EXPECT_EQ(readTextFile(outside + QStringLiteral("/state.json")).value_or(QString()),
              QStringLiteral(R"({"openTabs": ["quorl/main.quorl"]})"));
    EXPECT_FALSE(state.canPersist());
    // Hidden files are listed too, so a temporary file left behind by an attempted write would
    // also be noticed.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("secret.quorl"), QStringLiteral("state.json")}));
}

TEST_F(ProjectLinksTest, RecentFilesKeepOnlyFilesThatStayInsideAndAreWrittenInside)
{
    link(outside, QStringLiteral("link_out"));
    link(outside + QStringLiteral("/secret.quorl"), QStringLiteral("quorl/secret.quorl"));
    // Four of the five entries must fall, each for another reason: a linked folder, a linked file,
    // a path that climbs out with "..", and an absolute path elsewhere.
    put(root + QStringLiteral("/.quorl/recent_files.json"), R"({"files": [
  "link_out/secret.quorl", "quorl/secret.quorl", "quorl/main.quorl", "../outside/state.json",
  "/etc/passwd"]})");
    open();
    const QString mainFile = root + QStringLiteral("/quorl/main.quorl");
    EXPECT_EQ(state.recentFiles().files().value(), QStringList{mainFile});

    // What the editor shows is recorded and written at once.
    state.recentFiles().record(root + QStringLiteral("/link_out/secret.quorl"));
    const QString data = root + QStringLiteral("/data.json");
    put(data, "{}");
    state.recentFiles().record(data);
    // The file is written some time after record() returns, so the test waits for the name
    // recorded last to turn up in it.
    runUntil(*clock, [&] {
        return readTextFile(root + QStringLiteral("/.quorl/recent_files.json"))
            .value_or(QString())
            .contains(u"data.json");
    });
    // The newest comes first, so data.json leads. The path through link_out was dropped when the
    // project opened but is kept here: record() takes it as given, and fromJson() only places the
    // stored paths under the root.
    EXPECT_EQ(RecentFiles::fromJson(
                  decodeJson(readTextFile(root + QStringLiteral("/.quorl/recent_files.json"))
                                 .value_or(QString()))
                      .value_or(Value()),
                  root),
              (QStringList{data, root + QStringLiteral("/link_out/secret.quorl"), mainFile}))
        << "a path the editor showed is kept as it is spelled; opening and reading check it";
}

TEST_F(ProjectLinksTest, ARecentFilesStoreThatLinksOutIsNeitherReadNorWritten)
{
    link(outside, QStringLiteral(".quorl"));
    put(outside + QStringLiteral("/recent_files.json"), R"({"files": ["quorl/main.quorl"]})");
    open();
    EXPECT_TRUE(state.recentFiles().files().value().isEmpty());
    state.recentFiles().record(root + QStringLiteral("/quorl/main.quorl"));
    // Lets a write that record() might have queued run before the file outside is compared.
    clock->flush();
    EXPECT_EQ(state.recentFiles().files().value(),
              QStringList{root + QStringLiteral("/quorl/main.quorl")})
        << "kept in memory";
    EXPECT_EQ(readTextFile(outside + QStringLiteral("/recent_files.json")).value_or(QString()),
              QStringLiteral(R"({"files": ["quorl/main.quorl"]})"));
}

TEST_F(ProjectLinksTest, ManifestAndEntryDocumentAreReadOnlyInsideTheProject)
{
    struct Case {
        const char* name;
        const char* entry;
        const char* linkName; // planted in the project, pointing outside; nullptr for none
        // Appended to the outside folder, so an empty text makes the link lead to that folder
        // itself, and quorl/pages/secret.quorl then names a file that does exist.
        const char* linkTarget;
        bool resolves;
    };
    const Case cases[] = {
        {"a plain entry", "quorl/main.quorl", nullptr, nullptr, true},
        {"spelled out", "../outside/secret.quorl", nullptr, nullptr, false},
        {"through a linked folder", "quorl/pages/secret.quorl", "quorl/pages", "", false},
        {"a linked file", "quorl/secret.quorl", "quorl/secret.quorl", "/secret.quorl", false},
        {"a dangling link out", "quorl/later.quorl", "quorl/later.quorl", "/later.quorl", false},
    };
    open();
    // Links from earlier rounds stay in place, so each case needs a link name of its own.
    for (const Case& c : cases) {
        if (c.linkName)
            link(outside + QString::fromUtf8(c.linkTarget), QString::fromUtf8(c.linkName));
        put(root + QStringLiteral("/project.json"),
            QByteArray(R"({"entry": ")") + c.entry + R"("})");
        finish(*clock, service.reload());
        // The manifest loads in every round. A bad entry makes only the entry point unresolved,
        // not the project unreadable.
        ASSERT_NE(service.manifest().value(), nullptr) << c.name;
        // With no configuration given, the entry at the top level of the manifest is the one that
        // counts.
        const std::optional<QString> entry = finish(*clock, service.resolveEntryPointPath(nullptr));
        EXPECT_EQ(entry.has_value(), c.resolves) << c.name;
    }

    // The manifest itself as a link out of the project.
    QFile::remove(root + QStringLiteral("/project.json"));
    put(outside + QStringLiteral("/project.json"), R"({"title": "Not mine"})");
    // QFile::link() does not replace an existing file, which is why the plain manifest is removed
    // first.
    link(outside + QStringLiteral("/project.json"), QStringLiteral("project.json"));
    finish(*clock, service.reload());
    EXPECT_EQ(service.manifest().value(), nullptr);
    // Saving must make the same check as reading. Here it has to fail with fs.outside, and the
    // text the link leads to is compared afterwards.
    const Result<void> saved = finish(*clock, service.save(ProjectManifest{}));
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().kind, QStringLiteral("fs.outside"));
    EXPECT_EQ(readTextFile(outside + QStringLiteral("/project.json")).value_or(QString()),
              QStringLiteral(R"({"title": "Not mine"})"));
}

} // namespace
} // namespace quorl
