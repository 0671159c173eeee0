// Following a project folder without a project service: each kind of change rebuilds what
// describes it, and lost events rebuild everything.

#include "workspace_test_support.h"

#include "workspace/project_builder_registry.h"
#include "workspace/project_files_follower.h"
#include "workspace/workspace_catalogues.h"

#include "analyzer/catalogue_fillers.h"
#include "analyzer/project_catalogues.h"
#include "vocabulary/builder_registry.h"
#include "watch/fake_folder_watch.h"

namespace quorl::workspace_test {
namespace {

// Puts real catalogues behind a fake watcher and counts how often they read the disk, which shows
// what each change made them rebuild.
class ProjectFilesFollowerTest : public EngineTest {
protected:
    ProjectFilesFollowerTest()
    {
        project.write(u"project.json"_qs, u"{}"_qs);
        catalogues.setProjectRoot(project.root());
        // Setting the root starts reads of its own. They are waited for and the counters set back
        // to zero, so a test counts only the reads its changes cause.
        settle();
        assetReads = 0;
        themeReads = 0;
    }

    void settle()
    {
        runUntil(*clock, [&] { return !catalogues.filesBusy(); });
    }

    ProjectFolder project;
    int assetReads = 0;
    int themeReads = 0;
    // The readers wrap the real ones, so the tests can check both the number of reads and what was
    // found. Fonts have no reader here and are not counted.
    WorkspaceCatalogues catalogues{{.readAssets =
                                        [this](const QString& root) {
                                            ++assetReads;
                                            return assetCatalogOf(root);
                                        },
                                    .readFonts = {},
                                    .readTheme =
                                        [this](const QString& root) {
                                            ++themeReads;
                                            return projectThemeCatalogOf(root);
                                        }}};
    // Without a built-in vocabulary this registry stays null after each load; these tests look at
    // the catalogues only.
    ProjectBuilderRegistry registry{[] { return std::shared_ptr<const BuilderRegistry>(); }};
    FakeFolderWatcher watcher;
    // Declared last because it holds references to the catalogues and the registry. Members are
    // destroyed in reverse order, so it goes first.
    ProjectFilesFollower follower{catalogues, registry};
};

// The counters run on through the test, so each step checks its own rise and that the other
// counter stood still.
TEST_F(ProjectFilesFollowerTest, EachChangeRebuildsWhatDescribesIt)
{
    ASSERT_TRUE(follower.follow(watcher, project.root()));
    const QString root = project.root();

    project.write(u"data/theme/light.json"_qs, uR"({"colors": {"brand": "#112233"}})"_qs);
    // The test reports each change itself, after the file is on disk, so the rebuild finds the new
    // content.
    watcher.emitChange(root, FolderChangeKind::Modified, root + u"/data/theme/light.json"_qs);
    settle();
    EXPECT_EQ(themeReads, 1);
    EXPECT_EQ(assetReads, 0);
    EXPECT_TRUE(catalogues.themeCatalog()->tokens().contains(u"colors.brand"_qs));

    project.write(u"images/new.png"_qs, u"png"_qs);
    // A created image changes the set of files but no theme, so only the asset count goes up.
    watcher.emitChange(root, FolderChangeKind::Created, root + u"/images/new.png"_qs);
    settle();
    EXPECT_EQ(assetReads, 1);
    EXPECT_EQ(themeReads, 1);
    EXPECT_TRUE(catalogues.assetCatalog()->has(u"images/new.png"_qs));

    // This path matches neither the theme files nor the "analyzer" folder, and a modified file
    // leaves the set of files as it was.
    watcher.emitChange(root, FolderChangeKind::Modified, root + u"/quorl/main.quorl"_qs);
    settle();
    EXPECT_EQ(assetReads, 1) << "an edited page changes no catalogue";

    // A rescan means that events were lost, so nothing can be ruled out and both counters go from
    // 1 to 2. The second theme read also shows that the page edit before it caused none.
    watcher.emitChange(root, FolderChangeKind::Rescan, root);
    settle();
    EXPECT_EQ(assetReads, 2);
    EXPECT_EQ(themeReads, 2);
}

// The watcher's error must come back unchanged, so the host can show why the project is not
// followed.
TEST_F(ProjectFilesFollowerTest, AWatchThatCannotStartSaysWhy)
{
    watcher.failNextWatch(Error(u"watch.limit"_qs, u"too many watches"_qs));
    const Result<void> following = follower.follow(watcher, project.root());
    ASSERT_FALSE(following);
    EXPECT_EQ(following.error().kind, u"watch.limit"_qs);
}

} // namespace
} // namespace quorl::workspace_test
