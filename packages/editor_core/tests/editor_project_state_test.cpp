/*
 * Follows a project's view state from state.json into memory and back, using in-memory files, a
 * real but temporary history file and fake time. Opening a project loads its state and publishes
 * its path; later changes reach the disk through a delayed save that each new change postpones.
 * The tests then interrupt this path with broken JSON, failing writes, a project switch, disposal
 * and destruction in the middle of a load. Time moves only when a test advances the clock, so the
 * moment of each save can be checked to the millisecond. The last test needs no engine and checks
 * the state text written for a new project.
 */
#include "editor_core/editor_project_state.h"

#include "base/json.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_core/project_history.h"
#include "editor_core_test_support.h"

#include <QTemporaryDir>

namespace quorl {
namespace {

using editor_core_test::EngineTest;
using editor_core_test::expectGolden;
using editor_core_test::finish;

class EditorProjectStateTest : public EngineTest {
protected:
    QString at(const QString& relative) const { return root + QLatin1Char('/') + relative; }
    QString stateFile() const { return at(QStringLiteral(".quorl/state.json")); }

    // Creates the folder in memory first, so a test about a missing folder must call
    // setProjectRoot itself. The flush after the switch runs what is still due at the current
    // time, such as calls to path listeners, so tests can check their effects right after open().
    bool open(const QString& folder, RememberProject remember = RememberProject::No)
    {
        files.putFolder(folder);
        const bool switched = finish(*clock, state.setProjectRoot(folder, remember));
        clock->flush();
        return switched;
    }

    // The order of these members matters: `state` is built from `files` and `history`, so both
    // must be declared before it and are destroyed after it. The history file lies in a temporary
    // folder, which keeps the tests away from a user's own project list.
    QTemporaryDir userFolder;
    ProjectHistory history{{userFolder.filePath(QStringLiteral("projects.json"))}};
    InMemoryEditorFileSystem files;
    EditorProjectState state{files, history};
    const QString root = QStringLiteral("/work/site");
};

// --- Loading

TEST_F(EditorProjectStateTest, LoadReadsKnownKeysAndResetsOnAnyBrokenValue)
{
    EditorViewState loaded;
    // The file lists an empty path and `quorl` twice. The empty path stands for the project folder
    // itself, and the repeated one collapses into a single entry.
    loaded.expandedPaths = {QStringLiteral("/work/site"), QStringLiteral("/work/site/quorl")};
    loaded.selectedFile = QStringLiteral("/work/site/quorl/main.quorl");
    loaded.openTabs = {QStringLiteral("/work/site/quorl/main.quorl"),
                       QStringLiteral("/work/site/data/items.json")};
    loaded.activeTabIndex = 1;
    // The file says 12.7; scroll positions load as whole lines, with the fraction cut off.
    loaded.scrollTopLines = {{QStringLiteral("/work/site/quorl/main.quorl"), 12}};
    loaded.selectedConfiguration = QStringLiteral("web");
    loaded.editorMode = QStringLiteral("dev");
    loaded.rightPanelCollapsed = true;
    loaded.previewPreset = QStringLiteral("iPhone 15 Pro");
    loaded.previewLandscape = true;
    loaded.previewBrightness = QStringLiteral("light");
    loaded.previewCustomWidth = 390;
    loaded.gitOfferShown = true;

    // Dropping paths that lead out of the project is no corruption: the rest of the file still
    // counts, so the brightness survives and nothing is logged.
    EditorViewState freshButLight;
    freshButLight.previewBrightness = QStringLiteral("light");

    struct Case {
        const char* name;
        const char16_t* json;
        EditorViewState expected;
        bool logged;
    };
    // One value of the wrong type discards the whole file, which is why cases with a valid
    // `editorMode` of dev still expect the reset state. Null is not a wrong type, and unknown keys
    // are ignored. The tab index is stricter than the scroll lines: 1.0 is refused there, whereas
    // 12.7 is accepted as a scroll line.
    const Case cases[] = {
        {"every known key, relative paths made absolute",
         uR"({"expandedPaths": ["", "quorl", "quorl"], "selectedFile": "quorl/main.quorl",
             "openTabs": ["quorl/main.quorl", "data/items.json"], "activeTabIndex": 1,
             "scrollTopLines": {"quorl/main.quorl": 12.7}, "selectedConfiguration": "web",
             "editorMode": "dev", "rightPanelCollapsed": true, "previewSource": null,
             "previewPreset": "iPhone 15 Pro", "previewLandscape": true,
             "previewBrightness": "light", "previewCustomWidth": 390, "gitOfferShown": true,
             "somethingNewer": [1, 2]})",
         loaded, false},
        {"an empty object", u"{}", EditorViewState(), false},
        {"nulls take the reset values",
         uR"({"expandedPaths": null, "activeTabIndex": null, "previewBrightness": null})",
         EditorViewState(), false},
        {"paths out of the project are dropped",
         uR"({"openTabs": ["../other/x.quorl", "/etc/passwd"], "selectedFile": "../../x",
             "scrollTopLines": {"../x.quorl": 3}, "previewBrightness": "light"})",
         freshButLight, false},
        {"a number among the tabs", uR"({"openTabs": ["a.quorl", 3], "editorMode": "dev"})",
         EditorViewState(), true},
        {"a fractional tab index", uR"({"activeTabIndex": 1.0, "editorMode": "dev"})",
         EditorViewState(), true},
        {"a text where a flag belongs", uR"({"gitOfferShown": "yes"})", EditorViewState(), true},
        {"a scroll line that is no number", uR"({"scrollTopLines": {"a.quorl": "12"}})",
         EditorViewState(), true},
        {"a width that is no number", uR"({"previewCustomWidth": "390"})", EditorViewState(), true},
        {"a list at the top", u"[]", EditorViewState(), true},
        {"no JSON at all", u"{\"editorMode\": ", EditorViewState(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log gathers over the whole test, so it is emptied for the count below to cover this
        // case alone.
        logLines.clear();
        files.putFile(stateFile(), QString::fromUtf16(c.json));
        // Leaves a value in memory that no case expects, which shows that loading replaces the
        // view instead of merging into it. It also relies on opening the same root again reading
        // the file again.
        state.view().editorMode = QStringLiteral("stale");
        ASSERT_TRUE(open(root));
        EXPECT_EQ(state.view(), c.expected);
        EXPECT_EQ(logLines.size(), c.logged ? 1 : 0);
        if (c.logged) {
            // value(0) gives an empty string when nothing was logged, so the check fails without
            // reading past the end of the list.
            EXPECT_TRUE(loggedMessages().value(0).startsWith(
                QStringLiteral("[EditorProjectState] Corrupted state.json, starting fresh: ")));
        }
    }
}

TEST_F(EditorProjectStateTest, ANewProjectWithoutStateStartsFromTheResetValues)
{
    // Tabs left over from before must not leak into a project that has no state.json of its own.
    state.view().openTabs = {QStringLiteral("/elsewhere/a.quorl")};
    ASSERT_TRUE(open(root));
    EXPECT_EQ(state.view(), EditorViewState());
    // open() made only the project folder, so `.quorl` comes from the switch itself, before
    // anything is saved.
    EXPECT_TRUE(files.hasFolder(at(QStringLiteral(".quorl"))));
    EXPECT_TRUE(state.ready().value());
    EXPECT_EQ(state.projectPath().value(), root);
}

// --- Saving

TEST_F(EditorProjectStateTest, ABurstOfChangesIsWrittenOnceASecondAfterTheLast)
{
    ASSERT_TRUE(open(root));
    // The changes fall at 0, 500, 1000, 1500 and 2000 ms, and each one restarts the wait of one
    // second. The loop ends at 2500 ms, so the save is due at 3000: not yet at 2999, but one
    // millisecond later.
    for (int i = 0; i < 5; ++i) {
        state.view().activeTabIndex = i;
        state.scheduleSave();
        clock->advanceMillis(500);
    }
    EXPECT_EQ(files.writeCount(stateFile()), 0);
    clock->advanceMillis(499);
    EXPECT_EQ(files.writeCount(stateFile()), 0);
    clock->advanceMillis(1);
    EXPECT_EQ(files.writeCount(stateFile()), 1);
    // The text is taken from the view when the save runs or was last scheduled, so only the final
    // index, 4, is on disk.
    EXPECT_TRUE(files.fileText(stateFile())->contains(QStringLiteral("\"activeTabIndex\": 4")));
}

TEST_F(EditorProjectStateTest, SavedStateHasEveryKeyInOrderWithRelativePaths)
{
    ASSERT_TRUE(open(root));
    EditorViewState& view = state.view();
    view.expandedPaths = {root, at(QStringLiteral("quorl")), at(QStringLiteral("quorl"))};
    view.selectedFile = at(QStringLiteral("quorl/main.quorl"));
    view.openTabs = {at(QStringLiteral("quorl/main.quorl"))};
    view.activeTabIndex = 0;
    view.scrollTopLines = {{at(QStringLiteral("quorl/main.quorl")), 40}};
    view.previewCustomHeight = 844.5;
    // Writes at once, without the one second wait, and finish() returns only when the write is
    // over, so the file can be read right after.
    finish(*clock, state.saveNow());
    // The whole text is compared, so renaming, reordering or adding a key changes the golden file
    // as well.
    expectGolden(QStringLiteral("saved_state.json"), *files.fileText(stateFile()));

    // And it reads back as it was (the duplicate folder collapsed).
    ASSERT_TRUE(open(QStringLiteral("/work/other")));
    ASSERT_TRUE(open(root));
    EXPECT_EQ(state.view().expandedPaths, (QStringList{root, at(QStringLiteral("quorl"))}));
    EXPECT_EQ(state.view().scrollTopLines, view.scrollTopLines);
    // The height keeps its fraction through saving and loading, unlike a scroll line.
    EXPECT_EQ(state.view().previewCustomHeight, 844.5);
}

TEST_F(EditorProjectStateTest, AFailedWriteStopsSavingThisProjectOnly)
{
    ASSERT_TRUE(open(root));
    // Set after the project has opened, so that opening succeeds and the first failure comes from
    // the save.
    files.failWritesUnder(at(QStringLiteral(".quorl")));
    state.scheduleSave();
    clock->advanceMillis(1000);
    EXPECT_FALSE(state.canPersist());
    // Once a write has failed, later changes stay in memory. The fake file system still refuses
    // writes here, so the count remains 0.
    state.scheduleSave();
    clock->advanceMillis(1000);
    EXPECT_EQ(files.writeCount(stateFile()), 0);

    ASSERT_TRUE(open(QStringLiteral("/work/other")));
    // The stop belongs to the project, not to the object: opening another folder allows saving
    // again.
    EXPECT_TRUE(state.canPersist());
    state.scheduleSave();
    clock->advanceMillis(1000);
    EXPECT_EQ(files.writeCount(QStringLiteral("/work/other/.quorl/state.json")), 1);
}

TEST_F(EditorProjectStateTest, AFolderThatCannotHoldStateOpensWithStateInMemory)
{
    // Set before opening this time, so already the preparation of `.quorl` fails. The switch still
    // succeeds and becomes ready, because a read-only project must remain usable.
    files.failWritesUnder(root);
    ASSERT_TRUE(open(root));
    EXPECT_FALSE(state.canPersist());
    EXPECT_TRUE(state.ready().value());
    state.view().editorMode = QStringLiteral("design");
    state.scheduleSave();
    clock->advanceMillis(2000);
    // No value means that the file does not exist at all, not that it is empty.
    EXPECT_EQ(files.fileText(stateFile()), std::nullopt);
}

TEST_F(EditorProjectStateTest, ChangesWaitingWhenTheProjectSwitchesAreSavedForTheOldProject)
{
    ASSERT_TRUE(open(root));
    state.view().editorMode = QStringLiteral("dev");
    state.scheduleSave();
    // Only 300 of the 1000 ms have passed, so the save is still waiting when the switch begins.
    clock->advanceMillis(300);
    // The switch has to write the waiting change under the old root before the view is replaced.
    // No fake time passes in between, so the write cannot come from the timer.
    ASSERT_TRUE(open(QStringLiteral("/work/other")));
    EXPECT_TRUE(files.fileText(stateFile())->contains(QStringLiteral("\"editorMode\": \"dev\"")));
    EXPECT_EQ(state.view().editorMode, std::nullopt) << "the new project's own state";
    clock->advanceMillis(2000);
    // The old timer must not fire after the switch. It would write the old file a second time or
    // put state into the new project that nobody changed.
    EXPECT_EQ(files.writeCount(stateFile()), 1);
    EXPECT_EQ(files.writeCount(QStringLiteral("/work/other/.quorl/state.json")), 0);
}

TEST_F(EditorProjectStateTest, DisposeDropsAWaitingSave)
{
    ASSERT_TRUE(open(root));
    state.scheduleSave();
    // Disposing cancels the waiting save, unlike a project switch, which writes it first. Whoever
    // needs the last changes has to save before this call.
    state.dispose();
    clock->advanceMillis(2000);
    EXPECT_EQ(files.writeCount(stateFile()), 0);
}

// --- Switching projects

TEST_F(EditorProjectStateTest, AdmissionIsAskedForAnotherRememberedProjectOnly)
{
    QStringList asked;
    bool admit = true;
    // The path is taken by value, so the coroutine holds its own copy for as long as it runs.
    state.setProjectAdmission([&](QString path) -> Task<bool> {
        asked << path;
        co_return admit;
    });
    ASSERT_TRUE(open(root, RememberProject::Yes));
    EXPECT_EQ(asked, QStringList{root});

    int published = 0;
    Subscription listening = state.listenProjectPath([&](const QString&) { ++published; });
    // A listener that joins late is first told the project already open. The flush delivers that
    // call and the counter is then set back, so only the reopening below is counted.
    clock->flush();
    published = 0;
    ASSERT_TRUE(open(root, RememberProject::Yes));
    EXPECT_EQ(asked.size(), 1) << "the same root is not asked about again";
    EXPECT_EQ(published, 1) << "but it is loaded and published again";

    // A project that is not to be remembered opens without the question, even though its root is a
    // different one.
    ASSERT_TRUE(open(QStringLiteral("/work/scratch"), RememberProject::No));
    EXPECT_EQ(asked.size(), 1);

    // After a refusal the switch returns false, and both the root and the published path stay with
    // the project that was open.
    admit = false;
    EXPECT_FALSE(open(QStringLiteral("/work/taken"), RememberProject::Yes));
    EXPECT_EQ(state.projectRoot(), QStringLiteral("/work/scratch"));
    EXPECT_EQ(state.projectPath().value(), QStringLiteral("/work/scratch"));
}

TEST_F(EditorProjectStateTest, RememberedProjectsGoIntoTheHistory)
{
    ASSERT_TRUE(open(root, RememberProject::Yes));
    ASSERT_TRUE(open(QStringLiteral("/work/unremembered"), RememberProject::No));
    EXPECT_EQ(history.paths(), QStringList{root});

    // A project whose folder is gone is removed from the history instead.
    files.remove(root);
    files.remove(at(QStringLiteral(".quorl")));
    files.remove(stateFile());
    // Calls setProjectRoot directly, since open() would put the removed folder back.
    finish(*clock, state.setProjectRoot(root, RememberProject::Yes));
    EXPECT_TRUE(history.paths().isEmpty());
}

TEST_F(EditorProjectStateTest, EveryLateListenerLearnsTheOpenProject)
{
    QStringList first;
    QStringList second;
    // Registered before any project is open. The expected list has a single entry, so there is no
    // earlier call with an empty path.
    Subscription a = state.listenProjectPath([&](const QString& p) { first << p; });
    ASSERT_TRUE(open(root));
    Subscription b = state.listenProjectPath([&](const QString& p) { second << p; });
    // Cancelled before the flush. The first call to a late listener is queued, not made while
    // registering, and cancelling has to stop it even then.
    Subscription c = state.listenProjectPath([&](const QString&) { ADD_FAILURE() << "cancelled"; });
    c.cancel();
    clock->flush();
    EXPECT_EQ(first, QStringList{root});
    EXPECT_EQ(second, QStringList{root});
    ASSERT_TRUE(open(QStringLiteral("/work/other")));
    EXPECT_EQ(second, (QStringList{root, QStringLiteral("/work/other")}));
}

TEST_F(EditorProjectStateTest, ASwitchOvertakenWhileWaitingForAdmissionGivesWay)
{
    QStringList released;
    // The first callback grants admission after 100 ms, which leaves time for another switch. The
    // second one is told the path whose admission is no longer needed.
    state.setProjectAdmission(
        [&](QString) -> Task<bool> {
            auto waiting = delay(Duration::fromMilliseconds(100));
            co_await std::move(waiting);
            co_return true;
        },
        [&](const QString& path) { released << path; });
    files.putFolder(QStringLiteral("/work/slow"));
    std::optional<bool> slowResult;
    // finish() would insist on a result at the current time. Here the switch has to stay suspended
    // while another one runs, so its result is stored whenever it arrives.
    auto slow = editor_core_test::detail::storeResult(
        state.setProjectRoot(QStringLiteral("/work/slow"), RememberProject::Yes), &slowResult);
    // This switch is not to be remembered, so it skips the admission and completes while the slow
    // one waits.
    ASSERT_TRUE(open(root, RememberProject::No));
    // The admission now arrives, but a newer switch has won. The slow one must notice this after
    // its wait and return false without touching the open project.
    clock->advanceMillis(100);
    EXPECT_EQ(slowResult, false);
    EXPECT_EQ(state.projectRoot(), root);
    // The overtaken switch gives its admission back; one that completes keeps it.
    EXPECT_EQ(released, QStringList{QStringLiteral("/work/slow")});
    std::optional<bool> second;
    // The same switch again with nothing to overtake it: it completes, and the list of released
    // paths keeps its one entry from before.
    auto again = editor_core_test::detail::storeResult(
        state.setProjectRoot(QStringLiteral("/work/slow"), RememberProject::Yes), &second);
    clock->advanceMillis(100);
    editor_core_test::runUntil(*clock, [&] { return second.has_value(); });
    EXPECT_EQ(second, true);
    EXPECT_EQ(released.size(), 1);
}

TEST_F(EditorProjectStateTest, AStateDestroyedWhileASwitchLoadsEndsTheSwitchUntouched)
{
    files.putFolder(root + QStringLiteral("/.quorl"));
    files.putFile(stateFile(), QStringLiteral("{}"));
    // The slow read holds the switch in the middle of loading, which is the moment at which the
    // state is destroyed below.
    files.delayReads(stateFile(), Duration::fromMilliseconds(100));
    // Has its own state object, because the fixture's one lives until the test ends. Files and
    // history are shared and outlive it.
    auto owned = std::make_unique<EditorProjectState>(files, history);
    std::optional<bool> switched;
    auto switching = editor_core_test::detail::storeResult(owned->setProjectRoot(root), &switched);
    clock->flush();
    EXPECT_FALSE(switched.has_value()) << "still reading state.json";
    // Under AddressSanitizer, a switch that went on into the destroyed state fails here.
    owned.reset();
    // The read ends only now, after its state is gone. The resumed switch may report false but
    // must not touch members or the history.
    clock->advanceMillis(100);
    EXPECT_EQ(switched, false);
    EXPECT_TRUE(history.entries().empty()) << "a switch that ended early records nothing";
}

// --- A new project's state

TEST(InitialStateJson, MatchesTheGoldenFileAndReadsBack)
{
    expectGolden(QStringLiteral("initial_state.json"),
                 EditorProjectState::initialStateJson(QStringLiteral("app"),
                                                      QStringLiteral("app_ios"),
                                                      QStringLiteral("quorl/main.quorl")));
    // No configuration is passed here, and reading the text back below gives none either.
    const QString website = EditorProjectState::initialStateJson(
        QStringLiteral("website"), std::nullopt, QStringLiteral("main.quorl"));
    expectGolden(QStringLiteral("initial_state_website.json"), website);

    const Result<Value> json = decodeJson(website);
    ASSERT_TRUE(json.has_value());
    // Passes the new text through the same reader that loads a project, so the two cannot drift
    // apart. The relative tab `main.quorl` comes back as `/p/main.quorl`.
    const Result<EditorViewState> read = EditorViewState::fromJson(*json, QStringLiteral("/p"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->expandedPaths, QStringList{QStringLiteral("/p")});
    EXPECT_EQ(read->openTabs, QStringList{QStringLiteral("/p/main.quorl")});
    EXPECT_EQ(read->activeTabIndex, 0);
    EXPECT_EQ(read->previewPreset, QStringLiteral("Desktop HD"));
    EXPECT_EQ(read->selectedConfiguration, std::nullopt);
}

} // namespace
} // namespace quorl
