/*
 * Drives a PreviewPanelCore through its life against a fake guest plug-in and a fake clock, and
 * checks the commands it sends and the issues, selections and log lines it leaves behind. A test
 * prepares the fixture's state, starts the core, then plays the guest's part: it sends events such
 * as ready or rendered and moves the clock so that timers come due. The plug-in records the
 * commands, which are read back by name, and a reply carries the request id of the command it
 * answers. The hub, the bus and the selection are shared by the fixture and the core, so results
 * are read from them directly. Two tests stand apart and call inDesignUnits and
 * decodeTextMetricsReply without a core.
 */
#include "fake_guest_plugin.h"

#include "preview/preview_panel_core.h"
#include "preview/toolkit_embedded_backend.h"

#include "base/json.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/editor_tool_slots.h"
#include "editing/edit_selection_controller.h"
#include "editing/guest_inspector_bus.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_core/project_history.h"
#include "editor_core/project_service.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "guest_view/guest_view_bridge.h"
#include "guest_view/guest_view_engine.h"
#include "render/scene_media_hosts.h"
#include "timeline/scene_clock_controller.h"
#include "timeline/testing/recording_preview_player.h"
#include "watch/fake_folder_watch.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::fieldOf;
using testing::mapOf;

// Issues are looked up in the hub by the path below this root: what happens in
// "/p/quorl/main.quorl" is found under "quorl/main.quorl".
const QString kRoot = QStringLiteral("/p");
const QString kMain = QStringLiteral("/p/quorl/main.quorl");
const QString kOther = QStringLiteral("/p/quorl/other.quorl");

// Owns everything the core is handed, and plays both the editor and the guest around it. A test
// that builds its own core from locals must reset or dispose it before those locals go, because
// TearDown() runs only after the test body has ended.
class PreviewPanelCoreTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so nextHandle is already 1 when the answer is
    // put together. A test that wants createEngine to fail or to wait has to say so before
    // startPanel().
    PreviewPanelCoreTest()
    {
        // The disk text differs from the "typed" text startPanel() passes by default, so a render
        // that carries "typed" proves that the unsaved text was sent and not the file.
        files.putFile(kMain, u"Text \"disk\""_qs);
        files.putFile(kOther, u"Column"_qs);
        plugin.answer(u"createEngine"_qs,
                      MethodResponse::success(
                          mapOf({{u"engineHandle"_qs, nextHandle}, {u"textureId"_qs, 1}})));
        // Takes the editor's place: each navigation is written down and answered with an empty
        // map, so a test can see which operation was asked for and with which arguments.
        tools.setEditorNavHandler([this](QString op, Value args) -> Task<Value> {
            navigations.push_back({op, args});
            co_return Value::map();
        });
    }

    // Some of these are settled when this is called, others are looked up later. visionChecks,
    // sceneClock and previewAudio are read here, so they must be set before startPanel().
    // openTabs, buffers and findings are read through `this` each time the core asks, so a test
    // may change them while the core runs.
    PreviewPanelServices services()
    {
        return {.fileSystem = &files,
                .diagnostics = &hub,
                .inspectorBus = &bus,
                .selection = &selection,
                .editorTools = &tools,
                .openFiles = [this] { return openTabs; },
                .bufferOf = [this](const QString& path) -> std::optional<QString> {
                    // A file without a buffer answers nullopt and not an empty text, which keeps a
                    // file that is not open apart from one that is open and empty.
                    auto found = buffers.find(path);
                    if (found == buffers.end())
                        return std::nullopt;
                    return found->second;
                },
                .projectFiles =
                    [] {
                        return QStringList{kMain, kOther};
                    },
                .projectRoot = kRoot,
                .screenChecks = visionChecks ? ScreenChecks(visionScreenChecks)
                                             : [this](const Value&) { return findings; },
                .systemLocales = {u"en-US"_qs},
                .sceneClock = sceneClock,
                .previewAudio = previewAudio};
    }

    // The inputs are the source text, its path, the quiet time in milliseconds before a render,
    // and a flag that the tree-polling tests set to true. Fields such as visionChecks must be set
    // before this call.
    void startPanel(PreviewPanelInputs inputs = {u"Text \"typed\""_qs, kMain, 120, false})
    {
        core = std::make_unique<PreviewPanelCore>(services(), std::move(inputs),
                                                  [this] { ++changes; });
        // Creating the guest's engine is asynchronous: start() only sets it going, and the flush
        // lets the answer to createEngine arrive. Afterwards core->engine() is set, unless the
        // answer is an error or is being held back.
        core->start();
        clock->flush();
    }
    // Speaks as the guest of the engine that runs now, then flushes so that the core's reaction is
    // complete when this returns. The clock does not move, so timers the event starts are still
    // pending.
    void event(const QString& name, Value data = mapOf({}))
    {
        plugin.guestEvent(handle(), name, std::move(data));
        clock->flush();
    }
    // Answers 0 when there is no engine, so an event sent after the guest was let go is addressed
    // to no engine the fixture ever created.
    std::int64_t handle() const { return core->engine() ? core->engine()->handle() : 0; }
    // Returns a copy made at the time of the call. A test that waits for further commands has to
    // ask again, as an earlier result does not grow.
    std::vector<testing::RecordedCall> commandsNamed(const QString& name) const
    {
        std::vector<testing::RecordedCall> found;
        for (const auto& call : plugin.commands())
            if (call.method == name)
                found.push_back(call);
        return found;
    }
    std::size_t renders() const { return commandsNamed(u"renderPreview"_qs).size(); }
    // Answers the panel's latest look at the screen with these facts.
    void answerScreenLook(const QString& facts)
    {
        // The reply must carry the id of the newest request, which is read from the recorded
        // command. If there was no look yet, the ASSERT leaves only this helper and the calling
        // test goes on, marked as failed.
        const auto asked = commandsNamed(u"inspectScreen"_qs);
        ASSERT_FALSE(asked.empty());
        event(u"bounds"_qs,
              mapOf({{u"requestId"_qs, fieldOf(asked.back().arguments, u"requestId"_qs)},
                     {u"facts"_qs, facts}}));
    }
    // Answers two looks alike, a look's interval apart: the frame has settled.
    void answerSettledScreen(const QString& facts)
    {
        answerScreenLook(facts);
        // The next look is asked for 250 ms after an answer. Without this step the second answer
        // would go to the first request again, and the frame would never count as settled.
        clock->advanceMillis(250);
        answerScreenLook(facts);
    }
    // A screen of one 14-pixel text on `fill` with that contrast.
    static QString paleTextOn(const QString& fill, double contrast)
    {
        // The two arg() calls fill the lowest free marker in turn, so the contrast must come first
        // for %1 and the fill second for %2. For a 14-pixel text a contrast of 1.5 is a finding
        // and 12.6 is none, as 4.5 is needed.
        return uR"({"v": 1, "root": [390, 844], "n": [{"i": 0, "n": "Text", "w": 100, "h": 20,
            "t": "disk", "ts": ["#CCCCCC", 14, 400], "cr": %1, "bg": "%2",
            "s": ["/p/quorl/main.quorl", 0, 11]}]})"_qs.arg(contrast)
            .arg(fill);
    }
    // Needs at least one render to have been sent: back() on an empty list is undefined behaviour.
    // The same holds for rendered(), which takes its request id from here.
    Value lastRender() const { return commandsNamed(u"renderPreview"_qs).back().arguments; }
    // The guest draws what it was asked to render.
    void rendered()
    {
        event(u"rendered"_qs, mapOf({{u"requestId"_qs, fieldOf(lastRender(), u"requestId"_qs)}}));
    }
    // Brings the core to its usual resting state: the guest is up, the 120 ms quiet time has
    // passed, one render was sent and the guest reported it drawn. It fits panels started with a
    // quiet time of 120.
    void readyAndRendered()
    {
        event(u"ready"_qs);
        clock->advanceMillis(120);
        rendered();
    }
    std::vector<QuorlIssue> issuesOf(const QString& key) { return hub.forFile(key); }
    // The core ends while its engine still runs, and the work its end answers finishes, so that
    // nothing of this test is left waiting when the engine goes.
    void TearDown() override
    {
        // The flush has to come after the reset, since it is the core's end that queues the last
        // work. Both must happen while the clock, the engine and the plug-in are still alive.
        core.reset();
        clock->flush();
    }

    // The order of the members matters. The clock is made first because the engine context takes
    // it, and the scope needs the context. Destruction runs the other way, so the core, declared
    // after the services it points to, goes before them.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    testing::FakeGuestPlugin plugin;
    std::int64_t nextHandle = 1;
    InMemoryEditorFileSystem files;
    DiagnosticsHub hub;
    GuestInspectorBus bus;
    EditSelectionController selection;
    EditorToolSlots tools;
    std::vector<std::pair<QString, Value>> navigations;
    QStringList openTabs;
    std::map<QString, QString> buffers;
    std::vector<ScreenFinding> findings;
    // The panel runs the real screen checks instead of answering `findings`.
    bool visionChecks = false;
    // Stays null in tests without a timeline. It points to a local of the test, so the core must
    // have let go of it by dispose() or reset() before the test body ends.
    SceneClockController* sceneClock = nullptr;
    std::shared_ptr<QuorlPreviewAudio> previewAudio;
    std::unique_ptr<PreviewPanelCore> core;
    int changes = 0;
};

TEST_F(PreviewPanelCoreTest, StartsTheGuestAndRendersTheUnsavedTextOnceItIsReady)
{
    // The panel is started with the text "typed" while the disk holds "disk".
    startPanel();
    const Value created = plugin.argumentsOf(u"createEngine"_qs).at(0);
    EXPECT_EQ(testing::jsonOf(fieldOf(created, u"entryArgs"_qs)),
              u"[\"--preview\",\"/p/quorl/main.quorl\"]"_qs);
    ASSERT_TRUE(core->engine());
    EXPECT_EQ(renders(), 0u) << "nothing is sent before the guest is ready";

    event(u"ready"_qs);
    EXPECT_EQ(plugin.argumentsOf(u"activateRendering"_qs).size(), 1u);
    EXPECT_FALSE(commandsNamed(u"setEnvironment"_qs).empty());
    // The render is due 120 ms after ready: at 119 ms nothing may have been sent, and one
    // millisecond more brings exactly one render. The pair of steps pins the limit from both
    // sides.
    clock->advanceMillis(119);
    EXPECT_EQ(renders(), 0u) << "the quiet time first";
    clock->advanceMillis(1);
    ASSERT_EQ(renders(), 1u);
    EXPECT_EQ(fieldOf(lastRender(), u"entryPath"_qs), Value(kMain));
    // The overrides map a path to its unsaved text, and this is how the typed text reaches the
    // guest without being written to disk.
    EXPECT_EQ(fieldOf(fieldOf(lastRender(), u"overrides"_qs), kMain), Value(u"Text \"typed\""_qs));
    const auto appearance = commandsNamed(u"setAppearance"_qs);
    ASSERT_FALSE(appearance.empty()) << "the appearance follows every render";
    EXPECT_EQ(fieldOf(appearance.back().arguments, u"brightness"_qs), Value(u"dark"_qs));
}

TEST_F(PreviewPanelCoreTest, EditsDuringAFilmExportAreRenderedOnceItEnds)
{
    SceneClockController film;
    // This test fills in the services by hand because the film clock is a local of its own. The
    // copy can be changed freely before it is passed to the core.
    PreviewPanelServices withFilm = services();
    withFilm.sceneClock = &film;
    core = std::make_unique<PreviewPanelCore>(
        withFilm, PreviewPanelInputs{u"Text \"typed\""_qs, kMain, 120, false}, [this] { ++changes; });
    core->start();
    clock->flush();
    readyAndRendered();
    ASSERT_EQ(renders(), 1u);

    film.beginRender();
    // The edit arrives while the export runs. 500 ms is far beyond the quiet time of 120 ms, so a
    // render that was merely delayed would have shown up by now.
    core->update({u"Text \"during\""_qs, kMain, 120, false});
    clock->advanceMillis(500);
    EXPECT_EQ(renders(), 1u) << "the export holds the preview";
    film.endRender();
    // renderAfterExport() starts the quiet time for the held-back text, so the render follows 120
    // ms later and carries "during", the newest text.
    core->renderAfterExport();
    clock->advanceMillis(120);
    ASSERT_EQ(renders(), 2u);
    EXPECT_EQ(fieldOf(fieldOf(lastRender(), u"overrides"_qs), kMain), Value(u"Text \"during\""_qs));
    rendered();
    // Only a held-back render is made up for.
    core->renderAfterExport();
    clock->advanceMillis(500);
    EXPECT_EQ(renders(), 2u);
    // The film clock is a local and is destroyed at the end of this body, before TearDown(), so
    // the core that points to it has to go first.
    core.reset();
}

TEST_F(PreviewPanelCoreTest, OnlyChangesAndForcedRequestsAreSent)
{
    startPanel();
    readyAndRendered();
    ASSERT_EQ(renders(), 1u);

    // A request is not yet a render: once the quiet time is over, the overrides are compared with
    // those sent last, and equal ones are dropped.
    core->renderPreview();
    clock->advanceMillis(120);
    EXPECT_EQ(renders(), 1u) << "unchanged overrides send nothing";

    openTabs = {kOther};
    // The buffer holds "Column", the same text as on disk, so opening the tab changes nothing the
    // guest would draw.
    buffers[kOther] = u"Column"_qs;
    core->renderPreview();
    clock->advanceMillis(120);
    EXPECT_EQ(renders(), 1u) << "a tab opened unchanged sends nothing";
    openTabs.clear();
    buffers.clear();
    core->renderPreview();
    clock->advanceMillis(120);
    EXPECT_EQ(renders(), 1u) << "closing it sends nothing either";

    // Both requests fall into one quiet time and become a single render, which takes the count
    // from 1 to 2. If the later call replaced the force flag, the unchanged text would send
    // nothing and the count would stay at 1.
    core->renderPreview(true);
    core->renderPreview(false);
    clock->advanceMillis(120);
    EXPECT_EQ(renders(), 2u) << "a forced request is not weakened by a later one";

    // Two keystrokes within the quiet time: one render, with the newer text.
    core->update({u"Text \"a\""_qs, kMain, 120, false});
    clock->advanceMillis(60);
    // The second keystroke, at 60 ms, starts the quiet time afresh. At 60 + 119 = 179 ms nothing
    // has been sent, although 120 ms have long passed since the first keystroke; at 180 ms the
    // render goes out with "ab".
    core->update({u"Text \"ab\""_qs, kMain, 120, false});
    clock->advanceMillis(119);
    EXPECT_EQ(renders(), 2u);
    clock->advanceMillis(1);
    ASSERT_EQ(renders(), 3u);
    EXPECT_EQ(fieldOf(fieldOf(lastRender(), u"overrides"_qs), kMain), Value(u"Text \"ab\""_qs));
}

// The active tab is the source: a tab that is no markup leaves the last page drawn.
TEST_F(PreviewPanelCoreTest, ATabThatIsNoMarkupLeavesTheLastPageDrawn)
{
    startPanel();
    readyAndRendered();
    ASSERT_EQ(renders(), 1u);
    // One path has no extension to speak of and the other is a data file inside the project. In
    // both cases the wait of 500 ms is well over the quiet time, so the render is skipped and not
    // just late.
    for (const QString& other : {u"/p/.gitignore"_qs, u"/p/data/strings/en.json"_qs}) {
        SCOPED_TRACE(other.toStdString());
        core->update({u"node_modules/"_qs, other, 120, false});
        clock->advanceMillis(500);
        EXPECT_EQ(renders(), 1u);
    }
    // The text is a new one, so going back to the markup tab has something to send and gives the
    // second render.
    core->update({u"Text \"back\""_qs, kMain, 120, false});
    clock->advanceMillis(120);
    ASSERT_EQ(renders(), 2u);
    EXPECT_EQ(fieldOf(lastRender(), u"entryPath"_qs), Value(kMain));
}

TEST_F(PreviewPanelCoreTest, ACaughtUpPreviewWaitsForTheGuestsFrame)
{
    startPanel();
    readyAndRendered();
    core->update({u"Text \"new\""_qs, kMain, 120, false});
    bool caughtUp = false;
    // The lambda captures nothing and takes pointers as parameters. Parameters are copied into the
    // coroutine's frame, while captures would live in the closure, which is a temporary and gone
    // before the coroutine resumes.
    auto waiting = [](PreviewPanelCore* c, bool* done) -> Task<> {
        auto catching = c->previewCaughtUp();
        co_await std::move(catching);
        *done = true;
    }(core.get(), &caughtUp);
    // 200 ms cover the quiet time of 120 ms, so the render is on its way. It is the missing
    // rendered event alone that keeps the waiter back.
    clock->advanceMillis(200);
    EXPECT_FALSE(caughtUp) << "the render is sent but not drawn yet";
    rendered();
    clock->advanceMillis(20);
    EXPECT_TRUE(caughtUp);
}

TEST_F(PreviewPanelCoreTest, ARestartWaitsAtMostEightSecondsForASilentGuest)
{
    startPanel();
    readyAndRendered();
    // Two layers have to be looked through: the optional is empty until the coroutine has
    // finished, and the Result in it may hold an error. Hence the tests of `restarted &&
    // *restarted` before the bool itself is read by `**restarted`.
    std::optional<Result<bool>> restarted;
    auto running = [](PreviewPanelCore* c, std::optional<Result<bool>>* out) -> Task<> {
        auto restarting = c->hotRestartPreview();
        *out = co_await std::move(restarting);
    }(core.get(), &restarted);
    clock->flush();
    EXPECT_TRUE(core->restarting());
    // A restart ends the old engine and creates a new one, so one shutdown is seen and
    // createEngine is at 2, counting the first start.
    EXPECT_EQ(plugin.argumentsOf(u"shutdownEngine"_qs).size(), 1u);
    EXPECT_EQ(plugin.argumentsOf(u"createEngine"_qs).size(), 2u);
    std::optional<Result<bool>> second;
    auto again = [](PreviewPanelCore* c, std::optional<Result<bool>>* out) -> Task<> {
        auto restarting = c->hotRestartPreview();
        *out = co_await std::move(restarting);
    }(core.get(), &second);
    // A flush moves no time, so the second call must be turned away at once and not queued behind
    // the first.
    clock->flush();
    ASSERT_TRUE(second && *second);
    EXPECT_FALSE(**second) << "a restart while one runs answers false";

    // The guest never says ready here. At 7900 ms the restart still waits, at 8100 ms it has given
    // up waiting and answers true all the same, since the new engine was started.
    clock->advanceMillis(7900);
    EXPECT_FALSE(restarted);
    clock->advanceMillis(200);
    ASSERT_TRUE(restarted && *restarted);
    EXPECT_TRUE(**restarted);
    EXPECT_FALSE(core->restarting());
}

TEST_F(PreviewPanelCoreTest, ALostGuestIsLoggedAndRestartedAtMostThreeTimesAMinute)
{
    startPanel();
    readyAndRendered();
    // A round takes 200 ms of the clock, so the four losses lie within one second. The first three
    // lead to a new engine each; the fourth is one too many and leaves no engine.
    for (int loss = 1; loss <= 4; ++loss) {
        plugin.deliver(u"guestLost"_qs, mapOf({{u"engineHandle"_qs, handle()},
                                               {u"reason"_qs, u"killed by signal 9"_qs}}));
        clock->flush();
        // After the fourth loss handle() is 0, so this last ready belongs to no engine and must
        // not bring the preview back.
        event(u"ready"_qs);
        clock->advanceMillis(200);
    }
    EXPECT_EQ(plugin.argumentsOf(u"createEngine"_qs).size(), 4u)
        << "the first start and three restarts";
    EXPECT_TRUE(core->statusLog().contains(u"[embedded] killed by signal 9"_qs));
    EXPECT_TRUE(core->statusLog().last().startsWith(u"[embedded] the preview stopped 4 times"_qs));
    EXPECT_FALSE(core->engine()) << "the lost guest is let go; a restart is offered instead";
}

TEST_F(PreviewPanelCoreTest, AFailedStartIsLoggedAndNothingRenders)
{
    // Replaces the answer the fixture's constructor gave, and therefore has to stand before
    // startPanel().
    plugin.answer(u"createEngine"_qs,
                  MethodResponse::error({u"CREATE_FAILED"_qs, u"no guest"_qs, {}}));
    startPanel();
    EXPECT_FALSE(core->engine());
    ASSERT_EQ(core->statusLog().size(), 1);
    EXPECT_TRUE(core->statusLog()[0].startsWith(u"[embedded] Ошибка создания engine: "_qs));
    // Even a forced request sends nothing without an engine, and 500 ms rule out that it was only
    // waiting for the quiet time.
    core->renderPreview(true);
    clock->advanceMillis(500);
    EXPECT_EQ(renders(), 0u);
}

// A project.json that does not read leaves the project without its settings; the preview's status
// line says why until the file reads again.
TEST_F(PreviewPanelCoreTest, AnUnreadableManifestIsShownUntilItReadsAgain)
{
    // The project history is kept in a temporary folder, which is removed at the end, so the test
    // reads and writes no list of projects outside it.
    QTemporaryDir userFolder;
    ProjectHistory history{{userFolder.filePath(u"projects.json"_qs)}};
    EditorProjectState state{files, history};
    FakeFolderWatcher watcher;
    ProjectService project{state, files, watcher};
    // The JSON breaks off after the key, so it cannot be parsed. The project opens nevertheless,
    // and the reason is left in manifestError().
    files.putFile(kRoot + u"/project.json"_qs, u"{\"title\": "_qs);
    bool opened = false;
    auto opening =
        state.setProjectRoot(kRoot, RememberProject::No).then([&](bool done) { opened = done; });
    clock->flush();
    ASSERT_TRUE(opened);
    ASSERT_FALSE(project.manifestError().value().isEmpty());
    PreviewPanelServices withProject = services();
    withProject.project = &project;
    core = std::make_unique<PreviewPanelCore>(withProject, PreviewPanelInputs{},
                                              [this] { ++changes; });
    core->start();
    clock->flush();
    const QStringList shown = core->statusLog().filter(u"project.json could not be read: "_qs);
    ASSERT_EQ(shown.size(), 1) << core->statusLog().join(u" | "_qs).toStdString();
    EXPECT_TRUE(shown[0].startsWith(u"[error] "_qs));

    files.putFile(kRoot + u"/project.json"_qs, u"{\"title\": \"Mended\"}"_qs);
    // The watcher is a fake and sees nothing by itself, so the change has to be announced by hand.
    // The 600 ms then leave the project service time to read the file again.
    watcher.emitChange(kRoot, FolderChangeKind::Modified, kRoot + u"/project.json"_qs);
    clock->advanceMillis(600);
    EXPECT_TRUE(core->statusLog().filter(u"project.json"_qs).isEmpty());
    // The project service is a local that the core points to, so the core must go before the body
    // ends.
    core.reset();
}

// The edit board starts from the app's entry, not from the file the Active tab shows.
TEST_F(PreviewPanelCoreTest, TheEditBoardStartsFromTheShownConfigurationsEntry)
{
    QTemporaryDir userFolder;
    ProjectHistory history{{userFolder.filePath(u"projects.json"_qs)}};
    EditorProjectState state{files, history};
    FakeFolderWatcher watcher;
    ProjectService project{state, files, watcher};
    // The entry is written relative to the project root: "quorl/main.quorl" below "/p" gives
    // "/p/quorl/main.quorl", which is kMain. The panel itself is opened on kOther, so the two
    // possible answers can be told apart.
    files.putFile(kRoot + u"/project.json"_qs, uR"({"title": "t", "entry": "quorl/main.quorl",
                       "configurations": [{"name": "t_android", "target": "android"}]})"_qs);
    files.putFile(kMain, u"Text \"main\""_qs);
    files.putFile(kOther, u"Text \"other\""_qs);
    bool opened = false;
    auto opening =
        state.setProjectRoot(kRoot, RememberProject::No).then([&](bool done) { opened = done; });
    clock->flush();
    ASSERT_TRUE(opened);
    PreviewPanelServices withProject = services();
    withProject.project = &project;
    core = std::make_unique<PreviewPanelCore>(
        withProject, PreviewPanelInputs{u"Text \"other\""_qs, kOther, 120, false},
        [this] { ++changes; });
    core->start();
    clock->flush();
    // The outer optional tells whether the callback ran at all, the inner one whether an entry was
    // found. With a single optional, a task that never finished would look like a project without
    // an entry.
    std::optional<std::optional<QString>> entry;
    auto resolving =
        core->boardEntryPath().then([&](std::optional<QString> path) { entry = path; });
    clock->flush();
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(*entry, kMain);
    core.reset();
}

TEST_F(PreviewPanelCoreTest, RuntimeErrorsAreFiledUnderTheirFileAndClearedTogether)
{
    startPanel();
    readyAndRendered();
    // Three errors make two issues: the second "boom" repeats the first and is dropped, though it
    // has no code. "boom" names no file and goes to the previewed one, while "second" names that
    // same file itself, so both share a key.
    event(u"error"_qs, mapOf({{u"message"_qs, u"boom"_qs}, {u"code"_qs, u"render_threw"_qs}}));
    event(u"error"_qs, mapOf({{u"message"_qs, u"boom"_qs}}));
    event(u"error"_qs, mapOf({{u"message"_qs, u"second"_qs},
                              {u"file"_qs, u"quorl/main.quorl"_qs},
                              {u"offset"_qs, 5}}));
    const std::vector<QuorlIssue> issues = issuesOf(u"quorl/main.quorl"_qs);
    ASSERT_EQ(issues.size(), 2u)
        << "a repeated message is ignored; no file files under the previewed one";
    EXPECT_EQ(issues[0].message, u"boom"_qs);
    EXPECT_EQ(issues[1].message, u"second"_qs);
    EXPECT_EQ(issues[0].origin, IssueOrigin::runtime);
    EXPECT_EQ(core->errors(), (QStringList{u"boom"_qs, u"second"_qs}));
    EXPECT_EQ(core->statusLog().filter(u"[error] "_qs).size(), 2);

    // A hint comes back with each render, so it is sent twice. It adds one log line and one issue,
    // taking the issues from 2 to 3, while errors() stays at 2 because it lists errors only.
    for (int render = 0; render < 2; ++render)
        event(u"error"_qs,
              mapOf({{u"message"_qs, u"a hint"_qs}, {u"code"_qs, u"unknown_variable"_qs}}));
    EXPECT_EQ(core->errors().size(), 2) << "a lower severity only logs";
    EXPECT_EQ(core->statusLog().filter(u"[warning] a hint"_qs).size(), 1);
    EXPECT_EQ(issuesOf(u"quorl/main.quorl"_qs).size(), 3u)
        << "a message each render repeats is filed once";

    // A single clear event empties the file's issues, the hint included, together with errors()
    // and the error lines of the log.
    event(u"error"_qs, mapOf({{u"clear"_qs, true}}));
    EXPECT_TRUE(issuesOf(u"quorl/main.quorl"_qs).empty());
    EXPECT_TRUE(core->errors().isEmpty());
    EXPECT_TRUE(core->statusLog().filter(u"[error] "_qs).isEmpty());
}

TEST_F(PreviewPanelCoreTest, AnErrorWithoutAnyFileGoesUnderPreview)
{
    // Without a path there is no previewed file to fall back on, so the error is filed under the
    // fixed key "preview".
    startPanel({QString(), std::nullopt, 120, false});
    event(u"ready"_qs);
    event(u"error"_qs, mapOf({{u"message"_qs, u"boom"_qs}}));
    EXPECT_EQ(issuesOf(u"preview"_qs).size(), 1u);
}

TEST_F(PreviewPanelCoreTest, AStaleScreenFindingKeepsTheFilesEarlierIssues)
{
    startPanel({u"Text \"disk\""_qs, kMain, 120, false});
    event(u"ready"_qs);
    // Two findings are reported, but only the code "overflow" is a known check. The other is left
    // out, so one issue is expected and not two.
    findings = {{u"overflow"_qs, u"quorl/main.quorl"_qs, 0, u"overflows"_qs, std::nullopt},
                {u"no_such_check"_qs, u"quorl/main.quorl"_qs, 0, u"?"_qs, std::nullopt}};
    // The quiet time of 120 ms sends the render, and the first look at the screen follows within
    // another 400 ms. No rendered event is sent here, so the look does not depend on one.
    clock->advanceMillis(120 + 400);
    answerSettledScreen(u"{\"v\":1,\"n\":[]}"_qs);
    ASSERT_EQ(issuesOf(u"quorl/main.quorl"_qs).size(), 1u) << "an unknown check files nothing";
    EXPECT_EQ(issuesOf(u"quorl/main.quorl"_qs)[0].origin, IssueOrigin::screen);

    // The file is edited after the next render was sent: the frame shows an older text.
    core->renderPreview(true);
    clock->advanceMillis(120);
    // The edit has to come after the render was sent and before the look is answered. Only then
    // does the frame show a text that is no longer the file's, so its findings would point at
    // wrong offsets; the finding "new" is dropped and "overflows" stays.
    buffers[kMain] = u"Text \"edited\""_qs;
    findings = {};
    clock->advanceMillis(400);
    findings = {{u"overflow"_qs, u"quorl/main.quorl"_qs, 0, u"new"_qs, std::nullopt}};
    answerSettledScreen(u"{\"v\":1,\"n\":[]}"_qs);
    ASSERT_EQ(issuesOf(u"quorl/main.quorl"_qs).size(), 1u);
    EXPECT_EQ(issuesOf(u"quorl/main.quorl"_qs)[0].message, u"overflows"_qs);
}

TEST_F(PreviewPanelCoreTest, TheScreenChecksFileWhatTheyFindOnTheSettledFrame)
{
    // Read by services(), so it must be set before the panel starts; otherwise the fixture's
    // `findings` would be answered in place of the real checks.
    visionChecks = true;
    startPanel({u"Text \"disk\""_qs, kMain, 120, false});
    event(u"ready"_qs);
    clock->advanceMillis(120 + 400);
    // A pale text on white, and a row whose text spills out of it (the text inside the row is
    // the overflow's consequence, so only the row is filed).
    answerSettledScreen(uR"({"v": 1, "root": [390, 844], "n": [
        {"i": 0, "n": "Column", "w": 390, "h": 844, "bg": "#FFFFFF"},
        {"i": 1, "n": "Text", "w": 100, "h": 20, "t": "disk", "ts": ["#BBBBBB", 14, 400],
         "cr": 1.9, "bg": "#FFFFFF", "s": ["/p/quorl/main.quorl", 0, 11]},
        {"i": 2, "n": "Row", "p": 0, "y": 30, "w": 100, "h": 20, "f": "F",
         "s": ["/p/quorl/main.quorl", 5, 11]},
        {"i": 3, "n": "Text", "y": 30, "w": 160, "h": 20, "t": "disk", "f": "c",
         "s": ["/p/quorl/main.quorl", 6, 11]}]})"_qs);
    const std::vector<QuorlIssue> issues = issuesOf(u"quorl/main.quorl"_qs);
    ASSERT_EQ(issues.size(), 2u);
    // Looks issues up by code, so the test does not depend on their order. A missing code gives an
    // empty issue, and the comparisons below then fail without reading past the end of the list.
    const auto issueWith = [&issues](DiagnosticCode code) {
        const auto found =
            std::find_if(issues.begin(), issues.end(),
                         [code](const QuorlIssue& issue) { return issue.code == code; });
        return found == issues.end() ? QuorlIssue() : *found;
    };
    const QuorlIssue overflow = issueWith(DiagnosticCode::overflow);
    // The Row is 100 wide and the Text in it 160, which gives the 60px of the message. "e3" comes
    // from the node's index 3, and the offset 5 checked next is the start given in the Row's own
    // source entry.
    EXPECT_EQ(overflow.message, u"Row has no room for Text e3, which spills 60px outside it");
    EXPECT_EQ(overflow.range.start.offset, 5);
    const QuorlIssue contrast = issueWith(DiagnosticCode::contrast);
    EXPECT_EQ(contrast.origin, IssueOrigin::screen);
    EXPECT_EQ(contrast.messageRu,
              u"Text \"disk\" даёт контраст 1.9:1 на фоне #FFFFFF — ниже 4.5:1, которые нужны "
              u"тексту такого размера"_qs);
}

TEST_F(PreviewPanelCoreTest, AScreenStillAnimatingIsCheckedWhenItStopsOrAtTheFourthLook)
{
    visionChecks = true;
    startPanel({u"Text \"disk\""_qs, kMain, 120, false});
    event(u"ready"_qs);
    clock->advanceMillis(120 + 400);
    // The theme fades from dark to light: the first looks catch the page's fill on its way.
    answerScreenLook(paleTextOn(u"#3A393E"_qs, 1.2));
    clock->advanceMillis(250);
    // The fill differs from the first look's, so the screen counts as moving and nothing is filed,
    // even though a contrast of 1.1 would be a finding.
    answerScreenLook(paleTextOn(u"#C3BEC6"_qs, 1.1));
    EXPECT_TRUE(issuesOf(u"quorl/main.quorl"_qs).empty()) << "a frame that still changes";
    clock->advanceMillis(250);
    answerScreenLook(paleTextOn(u"#FDF7FF"_qs, 1.5));
    clock->advanceMillis(250);
    // This look equals the one before, so the frame is checked now. The message must name #FDF7FF,
    // the fill the fade ends on, and neither of the two passed on the way.
    answerScreenLook(paleTextOn(u"#FDF7FF"_qs, 1.5));
    ASSERT_EQ(issuesOf(u"quorl/main.quorl"_qs).size(), 1u);
    EXPECT_TRUE(issuesOf(u"quorl/main.quorl"_qs)[0].message.contains(u"1.5:1 against #FDF7FF"_qs))
        << issuesOf(u"quorl/main.quorl"_qs)[0].message.toStdString();

    // A page that never stops moving is checked at its fourth look.
    const std::size_t looksBefore = commandsNamed(u"inspectScreen"_qs).size();
    // The text has not changed, so the render must be forced to start a new round of looks.
    core->renderPreview(true);
    clock->advanceMillis(120 + 400);
    for (int look = 0; look < 4; ++look) {
        if (look > 0)
            clock->advanceMillis(250);
        // The last digit changes with the look, from #FFFFF0 to #FFFFF3, so no two neighbouring
        // looks are alike. The fourth is checked regardless, which is why the issue names #FFFFF3.
        answerScreenLook(paleTextOn(u"#FFFFF" + QString::number(look), 1.6));
    }
    // After the fourth look the round is over: another 250 ms bring no fifth request. The new
    // issue has replaced the one from the first round, so there is still one.
    clock->advanceMillis(250);
    EXPECT_EQ(commandsNamed(u"inspectScreen"_qs).size(), looksBefore + 4);
    ASSERT_EQ(issuesOf(u"quorl/main.quorl"_qs).size(), 1u);
    EXPECT_TRUE(issuesOf(u"quorl/main.quorl"_qs)[0].message.contains(u"against #FFFFF3"_qs))
        << issuesOf(u"quorl/main.quorl"_qs)[0].message.toStdString();
}

TEST_F(PreviewPanelCoreTest, AnotherBrightnessIsCheckedAgainWithoutARender)
{
    visionChecks = true;
    startPanel({u"Text \"disk\""_qs, kMain, 120, false});
    event(u"ready"_qs);
    clock->advanceMillis(120 + 400);
    answerSettledScreen(paleTextOn(u"#FFFFFF"_qs, 12.6));
    EXPECT_TRUE(issuesOf(u"quorl/main.quorl"_qs).empty());
    const std::size_t rendersBefore = renders();
    const std::size_t checksBefore = commandsNamed(u"inspectScreen"_qs).size();

    // The guest can change its brightness without a new page, so the count of renders stays as it
    // was. The contrast can still change, so one new look is due within 400 ms.
    core->changeSettings([](PreviewSettings& settings) { settings.brightness = u"light"_qs; });
    clock->advanceMillis(400);
    EXPECT_EQ(renders(), rendersBefore) << "the page is not rendered again";
    ASSERT_EQ(commandsNamed(u"inspectScreen"_qs).size(), checksBefore + 1)
        << "the screen in the new brightness is checked once it settles";
    // The same text, readable at 12.6 before, now has a contrast of 1.5. An issue here proves that
    // the new look was judged afresh and the earlier clean result not kept.
    answerSettledScreen(paleTextOn(u"#FFFFFF"_qs, 1.5));
    const std::vector<QuorlIssue> issues = issuesOf(u"quorl/main.quorl"_qs);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].code, DiagnosticCode::contrast);
}

TEST_F(PreviewPanelCoreTest, ASlowTreeKeepsOnePollInFlight)
{
    startPanel({u"x"_qs, kMain, 120, true});
    event(u"ready"_qs);
    // The tree is polled every 1200 ms, so three ticks pass. As the first poll has no answer yet,
    // the other two send nothing and a slow guest is not buried in requests.
    clock->advanceMillis(1200 * 3);
    const auto asked = commandsNamed(u"inspectTree"_qs);
    ASSERT_EQ(asked.size(), 1u) << "ticks that find a poll running are dropped";
    event(u"bounds"_qs,
          mapOf({{u"requestId"_qs, fieldOf(asked[0].arguments, u"requestId"_qs)},
                 {u"tree"_qs,
                  Value::list({mapOf({{u"id"_qs, u"e1"_qs}, {u"name"_qs, u"Text"_qs}})})}}));
    ASSERT_EQ(bus.nodes().size(), 1u);
    // The answer has ended the running poll, so the next tick asks again. Were it not counted as
    // ended, polling would stop for good after the first request.
    clock->advanceMillis(1200);
    EXPECT_EQ(commandsNamed(u"inspectTree"_qs).size(), 2u);
}

// The guest draws a device's design scaled into the window and measures in the window's pixels;
// the inspector and the overlay are given the design's units, which the source is written in.
TEST_F(PreviewPanelCoreTest, TheTreeReachesTheInspectorInTheDesignsUnits)
{
    startPanel({u"x"_qs, kMain, 120, true});
    // The preset sets the design's width of 375, against which the guest's measures are scaled.
    core->choosePreset(u"iPhone SE"_qs);
    event(u"ready"_qs);
    clock->advanceMillis(1200);
    const auto asked = commandsNamed(u"inspectTree"_qs);
    ASSERT_FALSE(asked.empty());
    // Shown at half its 375 x 667 in the window.
    event(u"bounds"_qs,
          mapOf({{u"requestId"_qs, fieldOf(asked.back().arguments, u"requestId"_qs)},
                 {u"tree"_qs, Value::list({mapOf({{u"id"_qs, u"e1"_qs},
                                                   {u"name"_qs, u"Text"_qs},
                                                   {u"left"_qs, 10},
                                                   {u"top"_qs, 20},
                                                   {u"width"_qs, 100},
                                                   {u"height"_qs, 15}})})},
                 {u"root"_qs, mapOf({{u"width"_qs, 187.5}, {u"height"_qs, 333.5}})}}));
    ASSERT_EQ(bus.nodes().size(), 1u);
    const InspectorTreeNode& node = bus.nodes().front();
    // The factor is the design's width over the root's width in the window: 375 / 187.5 = 2. So
    // 10, 20, 100 and 15 become 20, 40, 200 and 30, and the root becomes 375 x 667.
    EXPECT_EQ(node.left, 20);
    EXPECT_EQ(node.top, 40);
    EXPECT_EQ(node.width, 200);
    EXPECT_EQ(node.height, 30);
    ASSERT_TRUE(bus.rootSize());
    EXPECT_EQ(bus.rootSize()->width, 375);
    EXPECT_EQ(bus.rootSize()->height, 667);
}

TEST(PreviewDesignUnits, LeavesATreeWithoutADesignWidthOrAScreenAsItIs)
{
    InspectorTreeNode node;
    node.width = 100;
    node.height = 15;
    // In each of the three cases no factor can be formed: no design width, no known screen, or a
    // screen of width 0, which would mean dividing by zero. The tree must then come through
    // unscaled.
    for (const auto& [designWidth, screen] :
         std::vector<std::pair<double, std::optional<InspectorSize>>>{
             {0, InspectorSize{187.5, 333.5}}, {375, std::nullopt}, {375, InspectorSize{0, 0}}}) {
        PreviewTree tree{{node}, {}, screen};
        inDesignUnits(tree, designWidth);
        EXPECT_EQ(tree.nodes.front().width, 100);
        // `left` was never set on the node and has to stay empty; scaling must not turn an unknown
        // place into 0.
        EXPECT_FALSE(tree.nodes.front().left) << "a node without a place gets none";
    }
}

TEST_F(PreviewPanelCoreTest, APickedElementOpensItsSourceAndIsPublished)
{
    startPanel();
    event(u"ready"_qs);
    // One pick has three effects: the editor is sent to the file and line, the edit selection
    // takes the id, and the bus publishes it. No tree was read, so the element's name is unknown
    // and shows as "?".
    event(u"selected"_qs, mapOf({{u"id"_qs, u"e9"_qs},
                                 {u"source"_qs, mapOf({{u"file"_qs, kMain}, {u"line"_qs, 4}})}}));
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0].first, u"set_code_selection"_qs);
    EXPECT_EQ(fieldOf(navigations[0].second, u"startLine"_qs), Value(4));
    EXPECT_EQ(fieldOf(navigations[0].second, u"path"_qs), Value(kMain));
    EXPECT_EQ(selection.selectedId(), u"e9"_qs);
    ASSERT_EQ(selection.nodes()->size(), 1u);
    EXPECT_EQ(selection.nodes()->at(0).name, u"?"_qs) << "an id the bus does not know";
    EXPECT_EQ(bus.selectedId(), u"e9"_qs);

    event(u"selected"_qs,
          mapOf({{u"id"_qs, u"e10"_qs}, {u"source"_qs, mapOf({{u"file"_qs, kMain}})}}));
    // Without a line there is no place to go to, so the editor stays put and the edit selection
    // keeps e9.
    EXPECT_EQ(navigations.size(), 1u) << "a source without a line opens nothing";
    EXPECT_EQ(selection.selectedId(), u"e9"_qs);
}

TEST_F(PreviewPanelCoreTest, TheInspectorBusReachesTheGuestWhileItRuns)
{
    startPanel();
    // The core binds itself to the bus when it starts. The checks call these hooks as the
    // inspector would and look for the command that reaches the guest.
    ASSERT_TRUE(bus.onHighlight);
    auto highlighting = bus.onHighlight(u"e3"_qs);
    clock->flush();
    auto highlights = commandsNamed(u"highlightElement"_qs);
    ASSERT_EQ(highlights.size(), 1u);
    EXPECT_EQ(fieldOf(highlights[0].arguments, u"id"_qs), Value(u"e3"_qs));
    EXPECT_TRUE(fieldOf(highlights[0].arguments, u"marked"_qs).isNull())
        << "the live preview outlines the selection itself";
    // In edit mode the layout overlay draws the selection: the guest only selects.
    core->setEditMode(true);
    auto editing = bus.onHighlight(u"e4"_qs);
    clock->flush();
    // Asked for again because the earlier list is a copy and would still hold one entry.
    highlights = commandsNamed(u"highlightElement"_qs);
    ASSERT_EQ(highlights.size(), 2u);
    EXPECT_EQ(fieldOf(highlights[1].arguments, u"marked"_qs), Value(false));
    core->setEditMode(false);
    auto clearing = bus.onClearCollection(u"notes"_qs);
    clock->flush();
    const auto records = commandsNamed(u"records"_qs);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(fieldOf(records[0].arguments, u"action"_qs), Value(u"clear"_qs));
    EXPECT_EQ(fieldOf(records[0].arguments, u"collection"_qs), Value(u"notes"_qs));

    // The window's bus outlives the preview: what it says of a gone preview's elements goes
    // with it, or the next project's preview would start with that element picked.
    event(u"selected"_qs, mapOf({{u"id"_qs, u"e9"_qs}}));
    ASSERT_EQ(bus.selectedId(), u"e9"_qs);
    core->dispose();
    EXPECT_FALSE(bus.onHighlight) << "nothing stays bound to a gone preview";
    EXPECT_EQ(bus.selectedId(), std::nullopt);
    EXPECT_TRUE(bus.nodes().empty());
    // Half a minute of the clock passes while the core is disposed but not yet destroyed, so
    // whatever was still timed comes due and must cope with that state.
    clock->advanceMillis(30000);
}

TEST_F(PreviewPanelCoreTest, TheGuestShowsTheSceneClocksTimeExceptWhileAFilmRenders)
{
    SceneClockController scene;
    scene.configure(10, 25);
    // services() takes the pointer when the panel starts, so this has to come first.
    sceneClock = &scene;
    startPanel();
    // Collects the full history on each call, so the expectations list the times sent since the
    // start and an unwanted extra one shows up.
    const auto sentTimes = [this] {
        QStringList times;
        for (const auto& call : commandsNamed(u"setSceneTime"_qs))
            times << testing::jsonOf(fieldOf(call.arguments, u"ms"_qs));
        return times;
    };
    readyAndRendered();
    EXPECT_EQ(sentTimes(), QStringList{u"0"_qs})
        << "the first scene shows the timeline's time, not a time of its own";
    // The clock counts in seconds and the guest in milliseconds, so 2 is sent as 2000. Starting to
    // scrub also notifies the core but keeps the time, and must not send 2000 twice.
    scene.seek(2);
    scene.beginScrub();
    clock->flush();
    EXPECT_EQ(sentTimes(), (QStringList{u"0"_qs, u"2000"_qs}))
        << "a change that keeps the time sends none";
    scene.beginRender();
    scene.endRender();
    clock->flush();
    EXPECT_EQ(sentTimes(), (QStringList{u"0"_qs, u"2000"_qs}));
    scene.seek(4.2);
    clock->flush();
    EXPECT_EQ(sentTimes(), (QStringList{u"0"_qs, u"2000"_qs, u"4200"_qs}));
    // A re-rendered scene is rebuilt at its own start: the unchanged time is sent again.
    core->update({u"Text \"edited\""_qs, kMain, 120, false});
    clock->advanceMillis(120);
    ASSERT_EQ(renders(), 2u);
    rendered();
    EXPECT_EQ(sentTimes(), (QStringList{u"0"_qs, u"2000"_qs, u"4200"_qs, u"4200"_qs}));
    // The scene clock is a local and dies before TearDown() resets the core, so dispose() must cut
    // the tie. The seek after it proves this: the list stays at 4 entries.
    core->dispose();
    scene.seek(1);
    clock->flush();
    EXPECT_EQ(sentTimes().size(), 4) << "a gone preview follows the clock no more";
}

TEST_F(PreviewPanelCoreTest, TheScenesSoundIsMixedByTheGuestAndPlaysWithTheClock)
{
    SceneClockController scene;
    scene.configure(4, 30);
    sceneClock = &scene;
    // The test keeps its own share of the player, so the recorded calls can still be read after
    // the core was disposed.
    auto player = std::make_shared<timeline_testing::RecordingPreviewPlayer>();
    previewAudio = player;
    startPanel();
    readyAndRendered();
    // The mix is asked for only after the page has been quiet for a while, and 1600 ms are enough
    // for that.
    clock->advanceMillis(1600);
    // A quiet moment after the render: the guest is asked for the whole scene's mix.
    const auto asked = commandsNamed(u"sceneAudio"_qs);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(fieldOf(asked[0].arguments, u"fromMs"_qs), Value(0));
    // The scene was configured with a length of 4 seconds, so the range asked for runs from 0 to
    // 4000 ms.
    EXPECT_EQ(fieldOf(asked[0].arguments, u"toMs"_qs), Value(4000));
    const Value wav = fieldOf(asked[0].arguments, u"path"_qs);
    ASSERT_TRUE(wav.isString());
    // The core chooses the path and the guest answers with the same one; the player is then told
    // to load that file.
    event(u"sceneAudio"_qs, mapOf({{u"requestId"_qs, fieldOf(asked[0].arguments, u"requestId"_qs)},
                                   {u"path"_qs, wav},
                                   {u"seconds"_qs, 4.0},
                                   {u"tracks"_qs, 1}}));
    EXPECT_EQ(player->calls, QStringList{u"load "_qs + wav.toString()});

    scene.seek(1);
    scene.setPlaying(true);
    clock->flush();
    ASSERT_FALSE(player->calls.isEmpty());
    // Playing starts at the clock's place, 1 second, which the player is given as 1000 ms. Only
    // the last call is compared, as the seek before it may lead to calls of its own.
    EXPECT_EQ(player->calls.last(), u"play 1000"_qs) << player->calls.join(u", ").toStdString();
    scene.setPlaying(false);
    clock->flush();
    EXPECT_EQ(player->calls.last(), u"pause"_qs);

    // An edit of the page makes the mix stale: it is asked for again after the next render.
    core->update({u"Text \"edited\""_qs, kMain, 120, false});
    clock->advanceMillis(120);
    rendered();
    clock->advanceMillis(1600);
    EXPECT_EQ(commandsNamed(u"sceneAudio"_qs).size(), 2u);
    // Has to come before the body ends, since the scene clock is a local that the core follows.
    core->dispose();
    EXPECT_EQ(player->calls.last(), u"stop"_qs) << "a gone preview stops the sound";
}

TEST_F(PreviewPanelCoreTest, DisposingWhileTheGuestStartsEndsTheNewGuest)
{
    // With the answer held back, startPanel() returns while the engine is still being created, and
    // the core is disposed in that state. The answer released afterwards reaches a core that is
    // over, and must lead neither to a shutdown command nor to a log line.
    plugin.holdAnswers(u"createEngine"_qs);
    startPanel();
    core->dispose();
    plugin.release(u"createEngine"_qs);
    clock->flush();
    EXPECT_EQ(plugin.argumentsOf(u"shutdownEngine"_qs).size(), 0u)
        << "the panel is gone; its guest is ended by the plug-in's own teardown";
    EXPECT_TRUE(core->statusLog().isEmpty());
}

// The guest's text-metrics reply: its measures are JSON text; what does not read as an object is
// no answer, and a refusal is passed on as an error map.
TEST(TextMetricsReplyTest, TheMeasuresAreDecodedAndAnythingElseIsNoAnswer)
{
    struct Case {
        const char* name;
        Value reply;
        Value expected;
    };
    const Value measured = mapOf({{u"units"_qs, u"scene"_qs}, {u"results"_qs, Value::list()}});
    // The first row also shows that the reply is unwrapped: its requestId does not appear in the
    // expected value, only the decoded measures do.
    for (const Case& row :
         {Case{"measures",
               mapOf({{u"requestId"_qs, 1},
                      {u"metrics"_qs, u"{\"units\":\"scene\","
                                      u"\"results\":[]}"_qs}}),
               measured},
          Case{"a refusal", mapOf({{u"error"_qs, u"preview not rendered yet"_qs}}),
               mapOf({{u"error"_qs, u"preview not rendered yet"_qs}})},
          Case{"broken JSON", mapOf({{u"metrics"_qs, u"{units"_qs}}), Value()},
          Case{"JSON that is no object", mapOf({{u"metrics"_qs, u"[1]"_qs}}), Value()},
          Case{"no measures", mapOf({{u"requestId"_qs, 1}}), Value()},
          Case{"no reply", Value(), Value()}}) {
        SCOPED_TRACE(row.name);
        // Both sides are compared as JSON text, so a failure prints something readable. An
        // encoding that fails becomes an empty string and the comparison can still be made.
        EXPECT_EQ(encodeJson(decodeTextMetricsReply(row.reply)).value_or(QString()),
                  encodeJson(row.expected).value_or(QString()));
    }
}

} // namespace
} // namespace quorl
