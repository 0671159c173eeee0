// The studio's panes on an offscreen tester: the problems strip's height and its list, the file
// tree's refusals and its delete question, and quick open from the typed query to the opened
// file.

#include "async/event_waits.h"
#include "editor/studio/code_with_problems.h"
#include "editor/studio/file_tree_widget.h"
#include "editor/studio/pane_focus_ring.h"
#include "editor/studio/quick_open_overlay.h"

#include "code_editor/diagnostics_hub.h"
#include "design_tokens/quorl_colors.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/local_editor_file_system.h"
#include "editor_core/project_history.h"
#include "editor_core/project_service.h"
#include "fs/files.h"
#include "project/project_manifest.h"
#include "studio_test_support.h"
#include "watch/fake_folder_watch.h"

#include "toolkit/painting/paint.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/build_context.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::make;

// The view in the editor's theme, without a navigator, so that each show replaces it.
tk::ViewPtr themed(tk::ViewPtr child)
{
    return EditorThemeScope::wrap(QuorlEditorTheme::dark(), make<tk::AppRoot>({.child = child}));
}

// The tester's page: the view in the editor's theme, on a navigator for the dialogs.
tk::ViewPtr page(tk::ViewPtr child)
{
    // The builder captures the child by value, because the route may call it for later frames,
    // long after this function has returned.
    auto route = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
        .builder = [child](tk::BuildContext&, const tk::AnimationPtr&) { return child; }});
    return EditorThemeScope::wrap(
        QuorlEditorTheme::dark(),
        make<tk::AppRoot>({.child = make<tk::Navigator>({.initialRoutes = {std::move(route)}})}));
}

// Looks for a substring in the text of the elements that report some, so a short needle is met by
// longer labels too: "quorl" is found in "home.quorl" as well as in the folder's own row. Elements
// that show no text are tested first, before their text is dereferenced.
bool shows(const tk::ViewTester& tester, const QString& text)
{
    return !tester
                .findAll(tk::Finder::byPredicate(u"label"_qs,
                                                 [text](const tk::Element& e) {
                                                     return e.view().shownText() &&
                                                            e.view().shownText()->contains(text);
                                                 }))
                .empty();
}

// Builds a warning that starts and ends on one line. Columns and the diagnostic code keep their
// defaults, so a test that depends on another severity or on a code sets it on the returned issue.
QuorlIssue issueAt(const QString& file, int line, const QString& message)
{
    QuorlIssue issue;
    issue.file = file;
    issue.range.start.line = line;
    issue.range.end.line = line;
    issue.severity = DiagnosticSeverity::warning;
    issue.message = message;
    return issue;
}

// ---- The problems strip

class ProblemsStripTest : public ::testing::Test {
protected:
    // Puts the code and its strip in a box exactly `paneHeight` high at the top left of the 1000
    // by 1000 tester, so the height under test does not depend on the window's. `open` and
    // `stored` are read while the view is built: changing `open` later has no effect until show is
    // called again.
    void show(double stored, double paneHeight)
    {
        tester.pumpView(themed(make<tk::Align>(
            {.alignment = tk::Alignment::topLeft(),
             .child = make<tk::SizedBox>(
                 {.width = 800,
                  .height = paneHeight,
                  .child = make<CodeWithProblems>(
                      {.code = make<tk::SizedBox>({.key = tk::valueKey(Value(u"code"_qs))}),
                       .hub = &hub,
                       .problemsOpen = open,
                       .problemsHeight = stored,
                       .onHeightChanged = [this](double height) { keptHeight = height; },
                       .onOpenIssue = [this](const QuorlIssue& issue) { opened = issue.file; },
                       .onRevealData = [this](const QuorlIssue& issue) { revealed = issue.message; },
                       .onClose = [this] { closed = true; }})})})));
        tester.pump();
    }

    // The strip and its grip take what the code leaves of the pane.
    double stripHeight(double paneHeight) const
    {
        // Measured from the code view rather than from the strip, so it still works when there is
        // no strip to find: a code view 544 high in a pane of 744 gives 200, and one that fills
        // the pane gives 0.
        return paneHeight - tester.globalRect(tk::Finder::byKey(Value(u"code"_qs))).height();
    }

    tk::ViewTester tester{{.size = {1000, 1000}}};
    DiagnosticsHub hub;
    bool open = true;
    // Empty until the pane reports a height, which tells "nothing reported" apart from a reported
    // zero.
    std::optional<double> keptHeight;
    QString opened;
    std::optional<QString> revealed;
    bool closed = false;
};

TEST_F(ProblemsStripTest, TheStoredHeightIsClampedToThePaneAtEveryLayout)
{
    // The strip is at least 120 high and at most two thirds of the pane: 50 is raised to 120, 900
    // in a pane of 600 is cut to 400, and 200 in 744 stays. In a pane of 150 the two limits cross,
    // as two thirds is 100, and the upper one wins over the minimum.
    const struct {
        double stored;
        double pane;
        double shown;
    } cases[] = {{50, 744, 120}, {900, 600, 400}, {200, 744, 200}, {200, 150, 100}};
    // The cases share one tester, so each show updates a view that is already there. The height
    // must therefore follow the new values and not what an earlier case left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " in " << c.pane);
        show(c.stored, c.pane);
        EXPECT_DOUBLE_EQ(stripHeight(c.pane), c.shown);
    }
}

TEST_F(ProblemsStripTest, DraggingTheGripResizesWithinTheClampAndKeepsTheHeight)
{
    show(200, 744);
    // The grip is the line just above the strip.
    const tk::Rect code = tester.globalRect(tk::Finder::byKey(Value(u"code"_qs)));
    // Two pixels below the code's bottom edge lands on the grip. A negative y drags upwards, which
    // makes the strip taller: 200 plus 100 is the 300 expected below, less what the slop takes,
    // hence the tolerance of 12.
    tester.dragFrom({400, code.bottom + 2}, {0, -100});
    tester.pump();
    ASSERT_TRUE(keptHeight);
    // The drag starts once the pointer passed the slop; what it moved past that counts.
    EXPECT_NEAR(*keptHeight, 300, 12);
    // Far past two thirds of the pane the strip stops there.
    show(*keptHeight, 744);
    const tk::Rect before = tester.globalRect(tk::Finder::byKey(Value(u"code"_qs)));
    tester.dragFrom({400, before.bottom + 2}, {0, -600});
    tester.pump();
    ASSERT_TRUE(keptHeight);
    // Two thirds of 744 is 496. The drag asks for about 900, so the clamp swallows the slop and
    // the value can be compared exactly, unlike after the first drag.
    EXPECT_DOUBLE_EQ(*keptHeight, 496);
}

TEST_F(ProblemsStripTest, TheListFollowsTheHubAndAClosedStripLeavesTheCodeAlone)
{
    show(200, 744);
    EXPECT_FALSE(shows(tester, u"Unknown colour"_qs));
    // Published after the view was built, so the list has to listen to the hub; a list read once
    // while building would stay empty here.
    hub.publish(IssueOrigin::analyzer, u"quorl/home.quorl"_qs,
                {issueAt(u"quorl/home.quorl"_qs, 4, u"Unknown colour"_qs)});
    tester.pump();
    EXPECT_TRUE(shows(tester, u"Unknown colour"_qs)) << "a new problem shows without a rebuild";

    tester.tap(tk::Finder::byKey(Value(u"problems:close"_qs)));
    EXPECT_TRUE(closed) << "the strip's close button reaches the pane";

    // Whether the strip is open is the owner's to say. The tap above left `open` as it was, so the
    // test turns it off and builds again, while the issue is still in the hub.
    open = false;
    show(200, 744);
    // Zero means that the grip has gone along with the strip, since both are counted in this
    // height.
    EXPECT_DOUBLE_EQ(stripHeight(744), 0);
    EXPECT_FALSE(shows(tester, u"Unknown colour"_qs));
}

TEST_F(ProblemsStripTest, DataIsOfferedOnlyWhereTheCatalogueRevealsAndReachesThePane)
{
    show(300, 744);
    // This issue has no code set, so it stands for the rows without a reveal target. It stays
    // published under its own file while the second one is added under another.
    QuorlIssue without = issueAt(u"quorl/home.quorl"_qs, 4, u"Unknown colour"_qs);
    hub.publish(IssueOrigin::analyzer, u"quorl/home.quorl"_qs, {without});
    tester.pump();
    EXPECT_TRUE(shows(tester, u"Unknown colour"_qs));
    EXPECT_TRUE(tester.findAll(tk::Finder::byText(u"Data"_qs)).empty())
        << "an issue whose row names no reveal target offers no Data";
    QuorlIssue withTarget = issueAt(u"quorl/orders.quorl"_qs, 2, u"No fixture"_qs);
    // The code is what the catalogue is asked about, and this one has a reveal target there. It is
    // what earns the issue its Data button.
    withTarget.code = DiagnosticCode::collectionNoFixture;
    hub.publish(IssueOrigin::analyzer, u"quorl/orders.quorl"_qs, {withTarget});
    tester.pump();
    // The button's key carries the issue's file, line and code in its wire form, so the test taps
    // the button of this very issue. Changing how the strip builds its keys means changing this
    // string too.
    const QString dataKey = u"problems:data:quorl/orders.quorl:2:0:"_qs +
                            wireCode(DiagnosticCode::collectionNoFixture);
    ASSERT_EQ(tester.findAll(tk::Finder::byKey(Value(dataKey))).size(), 1u);
    tester.tap(tk::Finder::byKey(Value(dataKey)));
    ASSERT_TRUE(revealed);
    EXPECT_EQ(*revealed, u"No fixture"_qs);
}

TEST(ProblemsOrderTest, ErrorsFirstThenByFileThenLine)
{
    std::vector<QuorlIssue> issues = {issueAt(u"b.quorl"_qs, 3, u"w-b3"_qs),
                                      issueAt(u"a.quorl"_qs, 9, u"w-a9"_qs),
                                      issueAt(u"a.quorl"_qs, 2, u"w-a2"_qs)};
    // The error is added last and sits in the file that sorts last, so nothing but its severity
    // can bring it to the front.
    QuorlIssue error = issueAt(u"z.quorl"_qs, 1, u"e-z1"_qs);
    error.severity = DiagnosticSeverity::error;
    issues.push_back(error);
    QStringList order;
    for (const QuorlIssue& issue : problemsInPanelOrder(issues))
        order << issue.message;
    EXPECT_EQ(order, (QStringList{u"e-z1"_qs, u"w-a2"_qs, u"w-a9"_qs, u"w-b3"_qs}));
}

// ---- The file tree and quick open on a real folder

class StudioFolderTest : public ::testing::Test {
protected:
    // The files are written before the project is opened, so they are already there when the
    // services first look. A failed ASSERT in SetUp keeps the test body from running, so the tests
    // may take an open project for granted.
    void SetUp() override
    {
        ASSERT_TRUE(projectDir.isValid());
        // The tests compare paths as strings. The temporary folder may be reached through a
        // symbolic link, as on macOS, and without the canonical form the same file could then have
        // two spellings.
        root = QDir(projectDir.path()).canonicalPath();
        write(u"quorl/home.quorl"_qs, u"Column\n  Text 'welcome home'\n"_qs);
        write(u"quorl/about.quorl"_qs, u"Text 'about'\n"_qs);
        write(u"data/items.json"_qs, u"[]\n"_qs);
        write(u"notes.txt"_qs, u"skipped by the filter\n"_qs);
        write(u".git/config"_qs, u"skipped always\n"_qs);
        bool opened = false;
        // The coroutine takes all it needs as parameters and captures nothing. Parameters live in
        // the coroutine's frame, but captures would live in the lambda object, a temporary that is
        // gone at the end of this statement, while the task may still be suspended. The task is
        // kept in `opening` until the wait below is over.
        auto opening = [](EditorProjectState& state, QString path, bool* done) -> Task<> {
            auto switching = state.setProjectRoot(path, RememberProject::No);
            co_await std::move(switching);
            *done = true;
        }(state, root, &opened);
        runUntil([&] { return opened; });
        ASSERT_TRUE(opened);
    }

    QString at(const QString& relative) const { return root + u'/' + relative; }

    // Makes the parent folders first, so a test can name a nested path directly. The ASSERT leaves
    // this helper and not the test that called it: a failed write is reported, but the caller runs
    // on.
    void write(const QString& relative, const QString& text)
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        ASSERT_TRUE(writeTextFileAtomically(at(relative), text).has_value());
    }

    // Pumps the tester and the thread's events (the file worker's answers) until `done`.
    void runUntil(const std::function<bool()>& done)
    {
        // Running out of time is not reported here; the loop just ends. Callers check their
        // condition, or what follows from it, afterwards. A condition that already holds returns
        // at once without a frame.
        QDeadlineTimer deadline(10'000);
        while (!done() && !deadline.hasExpired()) {
            // Order within a turn: the events bring in results, the pump builds them into the view
            // and moves the tester's time on by 10 ms, and then the post-frame callbacks run.
            // Nothing else in this fixture runs the callbacks queued in `frames`, so without that
            // step whatever waits for one would wait until the deadline.
            processEventsOrWait(10);
            tester.pump(Duration::fromMilliseconds(10));
            frames.runFrame();
        }
    }

    // Mounts the tree on a page with a navigator, which the delete question needs, and returns
    // once both top folders are listed, so that tests can tap rows straight away. The callbacks
    // record into the fixture's lists. `unsaved` is read through a function, so a test may still
    // fill it after the tree is shown.
    void showTree()
    {
        tester.pumpView(page(make<FileTreeWidget>(
            {.config = {
                 .rootPath = root,
                 .endings = {u".quorl"_qs, u".json"_qs},
                 .onFileOpened = [this](const QString& path) { openedFiles << path; },
                 .onFileDeleted = [this](const QString& path) { deleted << path; },
                 .onFileRenamed = [this](const QString& from,
                                         const QString& to) { renamed << from + u" -> "_qs + to; }},
             .fileSystem = &files,
             .projectService = &service,
             .frames = &frames,
             .projectState = &state,
             .unsavedFiles = [this] { return unsaved; }})));
        runUntil([&] { return shows(tester, u"quorl"_qs) && shows(tester, u"data"_qs); });
    }

    // Rows are keyed by absolute path; this takes the path relative to the project and adds the
    // root.
    tk::Finder row(const QString& relative) const
    {
        return tk::Finder::byKey(Value(u"tree:"_qs + at(relative)));
    }

    // A caret blinks in a text field, so the frames never settle: time passes in steps.
    void pumpFor(int millis)
    {
        // Whole steps of 50 ms: 500 makes ten pumps, 120 makes two and so passes 100 ms, and less
        // than 50 passes no time at all.
        for (int i = 0; i < millis / 50; ++i)
            tester.pump(Duration::fromMilliseconds(50));
    }

    // The first text field on the page, or null when there is none; the quick open test finds its
    // query field this way too. The pointer leads into the element's present view, which a rebuild
    // may replace, so it is fetched again after pumping instead of being kept.
    const tk::EditableText* renameField() const
    {
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::EditableText>()))
            return dynamic_cast<const tk::EditableText*>(&element->view());
        return nullptr;
    }

    tk::ViewTester tester{{.size = {400, 600}}};
    QTemporaryDir projectDir;
    QString root;
    // A folder of its own for the project history, apart from the project: a projects.json inside
    // the project would pass the tree's filter and appear as a row.
    QTemporaryDir userFolder;
    ProjectHistory history{{userFolder.filePath(u"projects.json"_qs)}};
    LocalEditorFileSystem files;
    // The order of these members matters. They are constructed from top to bottom and destroyed in
    // reverse, and the state refers to `files` and `history` above it, as the service below refers
    // to the state, `files` and `watcher`.
    EditorProjectState state{files, history};
    FakeFolderWatcher watcher;
    ProjectService service{state, files, watcher};
    studio_test::FakeFrames frames;
    QStringList openedFiles;
    QStringList deleted;
    QStringList renamed;
    QStringList unsaved;
};

TEST_F(StudioFolderTest, TheTreeListsWhatTheFilterKeepsAndOpensFoldersAndFiles)
{
    showTree();
    // This name has neither of the two endings given to the tree. The wait in showTree has already
    // seen the listing arrive, so a missing row means it was filtered and not that it is still to
    // come.
    EXPECT_FALSE(shows(tester, u"notes.txt"_qs));
    EXPECT_FALSE(shows(tester, u".git"_qs));
    EXPECT_FALSE(shows(tester, u"home.quorl"_qs)) << "folders start closed";
    tester.tap(row(u"quorl"_qs));
    tester.pump();
    ASSERT_TRUE(shows(tester, u"home.quorl"_qs));
    EXPECT_EQ(state.view().expandedPaths, QStringList{at(u"quorl"_qs)})
        << "the open folders are kept with the project";
    // One tap does two things, both checked: the file is handed to the callback and it becomes the
    // selection kept in the project state.
    tester.tap(row(u"quorl/home.quorl"_qs));
    tester.pump();
    EXPECT_EQ(openedFiles, QStringList{at(u"quorl/home.quorl"_qs)});
    EXPECT_EQ(state.view().selectedFile, at(u"quorl/home.quorl"_qs));
}

// F6 reaches the tree as one pane of a window; the keys alone then walk it, open and close its
// folders and open a file; leaving and coming back finds the focus where it was.
TEST_F(StudioFolderTest, TheKeyboardAloneReachesTheTreeWalksItAndOpensAFile)
{
    PaneFocusRing ring;
    tk::FocusNodePtr other = std::make_shared<tk::FocusNode>();
    tester.pumpView(page(make<tk::Column>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::stretch,
         .children = {
             make<tk::Expanded>(
                 {.child = ring.wrap(
                      u"tree"_qs,
                      make<FileTreeWidget>(
                          {.config = {.rootPath = root,
                                      .endings = {u".quorl"_qs, u".json"_qs},
                                      .onFileOpened =
                                          [this](const QString& path) { openedFiles << path; }},
                           .fileSystem = &files,
                           .projectService = &service,
                           .frames = &frames,
                           .projectState = &state}))}),
             // A pane with nothing that takes the focus is passed over.
             ring.wrap(u"empty"_qs, make<tk::SizedBox>({.height = 20})),
             ring.wrap(u"other"_qs, make<tk::Focus>({.child = make<tk::SizedBox>({.height = 20}),
                                                     .focusNode = other})),
         }})));
    runUntil([&] { return shows(tester, u"quorl"_qs) && shows(tester, u"data"_qs); });
    // The stops give the order of the ring, and their names must match those given to wrap. What
    // move returns is an index into this list, not a count of steps.
    const std::vector<PaneFocusRing::Stop> stops{
        {.name = u"tree"_qs}, {.name = u"empty"_qs}, {.name = u"other"_qs}};
    ASSERT_EQ(ring.move(stops, 1), 0);
    tester.pump();
    EXPECT_EQ(ring.focusedIndex(stops), 0);
    // The tree holding the keys shows it: a ring on the row the arrows act on (the first one
    // while nothing is selected), gone once the keys are elsewhere.
    const QString focusRing = tk::colorText(QuorlColors::dark().borderFocus);
    EXPECT_TRUE(tester.dumpDisplayList().contains(focusRing));

    using Key = tk::LogicalKeyboardKey;
    // Also expects that something handled the key. The pump after each key lets the next one act
    // on the rows as they then stand, for instance on a folder that has just opened.
    const auto press = [&](std::uint64_t key) {
        EXPECT_TRUE(tester.sendKey(key));
        tester.pump();
    };
    // Folders and files are walked in the order of the rows: data, quorl and, once quorl is open,
    // about.quorl and home.quorl below it. The expected selections all follow from this.
    press(Key::arrowDown);
    EXPECT_EQ(state.view().selectedFile, at(u"data"_qs)) << "the first row";
    press(Key::arrowDown);
    EXPECT_EQ(state.view().selectedFile, at(u"quorl"_qs));
    press(Key::arrowRight);
    EXPECT_TRUE(shows(tester, u"home.quorl"_qs)) << "Right opens a closed folder";
    press(Key::arrowRight);
    EXPECT_EQ(state.view().selectedFile, at(u"quorl/about.quorl"_qs)) << "and steps into it";
    // One row down from about.quorl is home.quorl, which Enter then opens.
    press(Key::arrowDown);
    press(Key::enter);
    EXPECT_EQ(openedFiles, QStringList{at(u"quorl/home.quorl"_qs)});
    press(Key::arrowLeft);
    EXPECT_EQ(state.view().selectedFile, at(u"quorl"_qs)) << "Left steps out to the folder";
    press(Key::arrowLeft);
    EXPECT_FALSE(shows(tester, u"home.quorl"_qs)) << "and then closes it";
    EXPECT_TRUE(state.view().expandedPaths.isEmpty());

    ASSERT_EQ(ring.move(stops, 1), 2) << "past the empty pane";
    tester.pump();
    EXPECT_TRUE(other->hasPrimaryFocus());
    EXPECT_FALSE(tester.dumpDisplayList().contains(focusRing));
    ASSERT_EQ(ring.move(stops, 1), 0) << "around the ring";
    tester.pump();
    EXPECT_EQ(ring.focusedIndex(stops), 0);
    // The selection was left on the quorl folder before the focus went away. Up from there is
    // data, so this also shows that the tree kept its row in the meantime.
    press(Key::arrowUp);
    EXPECT_EQ(state.view().selectedFile, at(u"data"_qs)) << "the tree's keys work again";
    ASSERT_EQ(ring.move(stops, -1), 2) << "back from the first pane to the last";
    tester.pump();
    EXPECT_TRUE(other->hasPrimaryFocus());
}

// When the focus is in none of the panes (a dialog closed over a view that went away, a click on
// something that takes no focus), F6 and Shift+F6 go on from the pane the focus was in last, by
// key or by pointer, not from either end of the ring.
TEST(PaneFocusRingTest, WithNoPaneFocusedItCountsFromThePaneEnteredLast)
{
    // The numbers below are indexes into `stops`: header 0, tree 1, right 2 and problems 3.
    // Problems is nested inside right, and `outside` belongs to no pane.
    tk::ViewTester tester{{.size = {400, 300}}};
    PaneFocusRing ring;
    const auto focusable = [] { return std::make_shared<tk::FocusNode>(); };
    const tk::FocusNodePtr inHeader = focusable();
    const tk::FocusNodePtr inTree = focusable();
    const tk::FocusNodePtr inRight = focusable();
    const tk::FocusNodePtr inProblems = focusable();
    const tk::FocusNodePtr outside = focusable();
    const auto box = [](const tk::FocusNodePtr& node) {
        return make<tk::Focus>({.child = make<tk::SizedBox>({.height = 20}), .focusNode = node});
    };
    tester.pumpView(page(make<tk::Column>(
        {.children = {
             ring.wrap(u"header"_qs, box(inHeader)),
             ring.wrap(u"tree"_qs, box(inTree)),
             // The problems strip is a pane inside the right one.
             ring.wrap(u"right"_qs,
                       make<tk::Column>({.children = {box(inRight),
                                                      ring.wrap(u"problems"_qs, box(inProblems))}})),
             box(outside),
         }})));
    const std::vector<PaneFocusRing::Stop> stops{{.name = u"header"_qs},
                                                 {.name = u"tree"_qs},
                                                 {.name = u"right"_qs},
                                                 {.name = u"problems"_qs}};
    // Focusing a node that no pane wraps leaves the ring without a current pane, which
    // focusedIndex reports as -1. What the ring remembers of the last pane must survive this.
    const auto loseFocus = [&] {
        outside->requestFocus();
        tester.pump();
        ASSERT_EQ(ring.focusedIndex(stops), -1);
    };

    loseFocus();
    EXPECT_EQ(ring.move(stops, -1), 3) << "before any pane was entered: from the end";
    tester.pump();

    ASSERT_EQ(ring.move(stops, 1), 0) << "around to the header";
    tester.pump();
    ASSERT_EQ(ring.move(stops, 1), 1);
    tester.pump();
    EXPECT_TRUE(inTree->hasPrimaryFocus());
    loseFocus();
    // The tree, 1, was entered last, so one back is 0. Counting from the end of the ring, as in
    // the first move above, would give 3 instead.
    EXPECT_EQ(ring.move(stops, -1), 0) << "back from the tree is the header";
    tester.pump();
    EXPECT_TRUE(inHeader->hasPrimaryFocus());

    // A click into the problems strip, not the ring, put the focus there last.
    inProblems->requestFocus();
    // The pump comes before the focus is lost again, so that the ring gets to see this focus,
    // which no call to move announced.
    tester.pump();
    loseFocus();
    // A focus in the problems lies within the right pane too, and the inner pane is the one that
    // counts: from 3 one back is 2. Had the right pane counted, the answer would be 1.
    EXPECT_EQ(ring.move(stops, -1), 2) << "back from the problems is the right pane";
    tester.pump();
    EXPECT_TRUE(inRight->hasPrimaryFocus());
    loseFocus();
    // The move before this one entered the right pane itself, so the count now starts from 2 and
    // one forward is 3, the pane nested inside it.
    EXPECT_EQ(ring.move(stops, 1), 3) << "forward from the right pane is its problems strip";
}

// A pane whose entry is its first text input (the chat, whose mode switch and history stand
// above its message field) is entered there, so that what is typed after F6 is the message.
TEST(PaneFocusRingTest, APaneEnteredAtItsTextInputTakesTheTypingThere)
{
    tk::ViewTester tester{{.size = {400, 300}}};
    PaneFocusRing ring;
    const tk::FocusNodePtr modeButton = std::make_shared<tk::FocusNode>();
    const tk::FocusNodePtr inTree = std::make_shared<tk::FocusNode>();
    // The field's text lives in this controller, so the test can read what was typed without
    // looking for the field.
    tk::TextEditingController message;
    tester.pumpView(themed(make<tk::Column>(
        {.children = {
             ring.wrap(u"tree"_qs, make<tk::Focus>({.child = make<tk::SizedBox>({.height = 20}),
                                                    .focusNode = inTree})),
             ring.wrap(u"chat"_qs,
                       make<tk::Column>(
                           {.children = {make<tk::Focus>({.child = make<tk::SizedBox>({.height = 20}),
                                                          .focusNode = modeButton}),
                                         make<tk::SizedBox>(
                                             {.width = 200,
                                              .height = 24,
                                              .child = make<tk::EditableText>(
                                                  {.controller = &message})})}})),
         }})));
    std::vector<PaneFocusRing::Stop> stops{{.name = u"tree"_qs}, {.name = u"chat"_qs}};
    // An entry of its own takes the place of the usual one for this stop. It answers whether it
    // found a field to focus, which the last check of this test uses on a pane that has none.
    stops[1].enter = [&ring] { return ring.focusFirstTextInput(u"chat"_qs); };
    ASSERT_EQ(ring.move(stops, 1), 0);
    tester.pump();
    ASSERT_EQ(ring.move(stops, 1), 1);
    tester.pump();
    EXPECT_FALSE(modeButton->hasFocus()) << "the first control is passed over for the field";
    // Text goes in through the binding, as from an input method, and not to a field the test
    // picked. It therefore arrives in `message` only if the focus really is in the field.
    tester.binding().handleTextInput(tk::TextInputEdit{.commit = u"hello"_qs});
    tester.pump();
    EXPECT_EQ(message.text(), u"hello"_qs);
    EXPECT_FALSE(ring.focusFirstTextInput(u"tree"_qs)) << "a pane without a field has no such entry";
}

// A pane is entered again where its focus was, unless Tab can no longer reach that node: the
// code editor's text with no tab left stands behind the welcome page, whose first control F6
// then reaches.
TEST(PaneFocusRingTest, AFocusThatTabCanNoLongerReachIsNotWhereThePaneIsEnteredAgain)
{
    tk::ViewTester tester{{.size = {400, 300}}};
    PaneFocusRing ring;
    const tk::FocusNodePtr text = std::make_shared<tk::FocusNode>();
    const tk::FocusNodePtr welcomeButton = std::make_shared<tk::FocusNode>();
    const tk::FocusNodePtr inTree = std::make_shared<tk::FocusNode>();
    // Both versions use the same `text` node around the pane's content. With no tab open the node
    // is still mounted, but skipped by Tab, and a button stands inside it. The node the ring
    // remembers thus still exists, and its being mounted is not enough to tell the two cases
    // apart.
    const auto show = [&](bool tabsOpen) {
        tester.pumpView(themed(make<tk::Column>(
            {.children = {
                 ring.wrap(u"tree"_qs, make<tk::Focus>({.child = make<tk::SizedBox>({.height = 20}),
                                                        .focusNode = inTree})),
                 ring.wrap(u"right"_qs,
                           make<tk::Focus>(
                               {.child = tabsOpen ? make<tk::SizedBox>({.height = 20})
                                                  : make<tk::Focus>(
                                                        {.child = make<tk::SizedBox>({.height = 20}),
                                                         .focusNode = welcomeButton}),
                                .focusNode = text,
                                .skipTraversal = !tabsOpen})),
             }})));
        tester.pump();
    };
    const std::vector<PaneFocusRing::Stop> stops{{.name = u"tree"_qs}, {.name = u"right"_qs}};
    show(true);
    text->requestFocus();
    tester.pump();
    // Leaving the pane by the ring, and not by focusing the tree directly, tests that the ring
    // remembers where the focus was when it comes back.
    ASSERT_EQ(ring.move(stops, -1), 0);
    tester.pump();
    ASSERT_TRUE(inTree->hasPrimaryFocus());
    ASSERT_EQ(ring.move(stops, 1), 1);
    tester.pump();
    EXPECT_TRUE(text->hasPrimaryFocus()) << "the text, where the pane's focus was";

    ASSERT_EQ(ring.move(stops, -1), 0);
    tester.pump();
    // The page changes while the focus is in the tree, so the right pane is still remembered by
    // its text node when the ring returns to it.
    show(false);
    ASSERT_EQ(ring.move(stops, 1), 1);
    tester.pump();
    EXPECT_TRUE(welcomeButton->hasPrimaryFocus()) << "the welcome page's control, not the text";
}

TEST_F(StudioFolderTest, AScreenMadeByAnotherProgramAppearsOnceTheWatchIsQuiet)
{
    showTree();
    // The file must be on disk before the change is announced: the fake watcher reports just what
    // it is told, and the tree then lists the real folder.
    write(u"pricing.quorl"_qs, u"Text 'pricing'\n"_qs);
    watcher.emitChange(root, FolderChangeKind::Created, at(u"pricing.quorl"_qs));
    // Checked before time is pumped or events are processed, so a row here could not have come
    // from the batch.
    EXPECT_FALSE(shows(tester, u"pricing.quorl"_qs))
        << "the watch's batch waits for its quiet time";
    runUntil([&] { return shows(tester, u"pricing.quorl"_qs); });
    EXPECT_TRUE(shows(tester, u"pricing.quorl"_qs));
}

TEST_F(StudioFolderTest, ARenameOntoATakenNameIsRefusedAndLosesNothing)
{
    showTree();
    tester.tap(row(u"quorl"_qs));
    tester.pump();
    tester.tap(row(u"quorl/about.quorl"_qs));
    tester.pump();
    tester.tap(tk::Finder::byKey(Value(u"tree:rename"_qs)));
    tester.pump();
    const tk::EditableText* field = renameField();
    ASSERT_TRUE(field);
    // Submits the name straight through the field's callback, so this test is about the rename
    // itself; the typing and the keys are tested with F2 below.
    field->props().onSubmitted(u"home.quorl"_qs);
    // Waits for either outcome, so a rename that wrongly went through ends the wait at once and
    // fails the checks below, instead of using up the ten seconds.
    runUntil([&] { return shows(tester, u"already exists"_qs) || !renamed.isEmpty(); });
    EXPECT_TRUE(shows(tester, u"“home.quorl” already exists in this folder."_qs));
    EXPECT_TRUE(renamed.isEmpty());
    // Both ends are checked: the file that had the name keeps its text, and the one to be renamed
    // is still there. A file that cannot be read gives an empty string, which fails the comparison
    // too.
    EXPECT_EQ(readTextFile(at(u"quorl/home.quorl"_qs)).value_or(QString()),
              u"Column\n  Text 'welcome home'\n"_qs);
    EXPECT_TRUE(QFileInfo::exists(at(u"quorl/about.quorl"_qs)));

    // The field stays open for another name.
    field = renameField();
    ASSERT_TRUE(field);
    field->props().onSubmitted(u"team.quorl"_qs);
    runUntil([&] { return !renamed.isEmpty(); });
    EXPECT_EQ(renamed,
              QStringList{at(u"quorl/about.quorl"_qs) + u" -> "_qs + at(u"quorl/team.quorl"_qs)});
    EXPECT_TRUE(QFileInfo::exists(at(u"quorl/team.quorl"_qs)));
}

// Renaming the folder that holds the entry document takes project.json along, so the project
// still opens at its entry; the manifest the service holds says the same.
TEST_F(StudioFolderTest, RenamingTheEntrysFolderRewritesTheManifest)
{
    // The project was opened in SetUp without this file, so the service has to read it again
    // before the tree is shown.
    write(u"project.json"_qs, u"{\"title\": \"Shop\", \"entry\": \"quorl/home.quorl\"}\n"_qs);
    bool reloaded = false;
    // As in SetUp, the coroutine is given its service and its flag as parameters, since captures
    // would not outlive the lambda.
    auto reloading = [](ProjectService& project, bool* done) -> Task<> {
        auto reading = project.reload();
        co_await std::move(reading);
        *done = true;
    }(service, &reloaded);
    runUntil([&] { return reloaded; });
    // Fatal when there is no manifest, because the wait further down dereferences it on each turn.
    ASSERT_TRUE(service.manifest().value());

    showTree();
    tester.tap(row(u"quorl"_qs));
    tester.pump();
    tester.tap(tk::Finder::byKey(Value(u"tree:rename"_qs)));
    tester.pump();
    const tk::EditableText* field = renameField();
    ASSERT_TRUE(field);
    field->props().onSubmitted(u"src"_qs);
    // The file is written on the file worker; the service takes the manifest once it hears so.
    // No frame is drawn meanwhile: the field the rename ended stays in the tree until the next
    // one, and the focus moving back to the tree still reaches it.
    QDeadlineTimer deadline(10'000);
    // A loop of its own instead of runUntil, which would pump the tester and run the post-frame
    // callbacks on each turn.
    while (service.manifest().value()->entry != u"src/home.quorl"_qs && !deadline.hasExpired())
        processEventsOrWait(10);
    tester.pump();
    // The whole text is compared. The title survives, the folder part of the entry goes from quorl
    // to src with the file name kept, and the manifest is written out anew in its own layout, with
    // the empty configurations list that the input did not have.
    EXPECT_EQ(readTextFile(at(u"project.json"_qs)).value_or(QString()),
              u"{\n  \"title\": \"Shop\",\n  \"entry\": \"src/home.quorl\",\n"
              u"  \"configurations\": []\n}\n"_qs);
    EXPECT_TRUE(QFileInfo::exists(at(u"src/home.quorl"_qs)));
    EXPECT_EQ(service.manifest().value()->entry, u"src/home.quorl"_qs);
}

TEST_F(StudioFolderTest, DeletingAFolderAsksNamingUnsavedChangesThenDeletesIt)
{
    showTree();
    unsaved = {at(u"quorl/home.quorl"_qs)};
    // The tap selects the folder for the delete button and opens it as well. The last check relies
    // on the second part: the deleted folder has to leave the list of open folders.
    tester.tap(row(u"quorl"_qs));
    tester.pump();
    tester.tap(tk::Finder::byKey(Value(u"tree:delete"_qs)));
    // Gives the dialog half a second to appear, in steps.
    pumpFor(500);
    EXPECT_TRUE(shows(tester, u"Unsaved changes in home.quorl will be lost."_qs))
        << "the question names the changes it loses";
    EXPECT_TRUE(QFileInfo::exists(at(u"quorl"_qs))) << "nothing goes before the answer";
    tester.tap(tk::Finder::byKey(Value(u"tree:confirm-delete"_qs)));
    // The deletion is reported through the callback, so the wait is for that; the checks after it
    // then look at the disk and the project state.
    runUntil([&] { return !deleted.isEmpty(); });
    EXPECT_EQ(deleted, QStringList{at(u"quorl"_qs)});
    EXPECT_FALSE(QFileInfo::exists(at(u"quorl"_qs)));
    EXPECT_TRUE(state.view().expandedPaths.isEmpty());
}

// F2 on the row the keys chose puts its name in a field that takes what is typed next: Enter
// renames the file, Escape leaves the name as it was and gives the keys back to the tree.
TEST_F(StudioFolderTest, F2RenamesTheChosenRowByKeyboardAlone)
{
    PaneFocusRing ring;
    tester.pumpView(page(ring.wrap(
        u"tree"_qs,
        make<FileTreeWidget>(
            {.config = {.rootPath = root,
                        .endings = {u".quorl"_qs, u".json"_qs},
                        .onFileRenamed = [this](const QString& from,
                                                const QString& to) { renamed << from + u" -> "_qs + to; }},
             .fileSystem = &files,
             .projectService = &service,
             .frames = &frames,
             .projectState = &state}))));
    runUntil([&] { return shows(tester, u"quorl"_qs) && shows(tester, u"data"_qs); });
    const std::vector<PaneFocusRing::Stop> stops{{.name = u"tree"_qs}};
    ASSERT_EQ(ring.move(stops, 1), 0);
    tester.pump();
    using Key = tk::LogicalKeyboardKey;
    // Down to data, down to quorl, Right to open it and Right again to step onto its first file,
    // about.quorl.
    for (const std::uint64_t key : {Key::arrowDown, Key::arrowDown, Key::arrowRight, Key::arrowRight})
        EXPECT_TRUE(tester.sendKey(key));
    tester.pump();
    ASSERT_EQ(state.view().selectedFile, at(u"quorl/about.quorl"_qs));

    // Escape first: nothing changes and the arrows walk the tree again.
    EXPECT_TRUE(tester.sendKey(tk::platformKey(Qt::Key_F2)));
    pumpFor(200);
    ASSERT_TRUE(renameField());
    // Typed before Escape so that there is a changed name to throw away; with an untouched field
    // the check would prove less.
    tester.binding().handleTextInput({.commit = u"gone"_qs});
    EXPECT_TRUE(tester.sendKey(Key::escape));
    pumpFor(200);
    EXPECT_FALSE(renameField());
    EXPECT_TRUE(QFileInfo::exists(at(u"quorl/about.quorl"_qs)));
    // Down moves from about.quorl to home.quorl, which shows both that the tree has the keys again
    // and that the selection stayed. The Up after it returns to about.quorl, the file the second
    // half renames.
    EXPECT_TRUE(tester.sendKey(Key::arrowDown));
    tester.pump();
    EXPECT_EQ(state.view().selectedFile, at(u"quorl/home.quorl"_qs));
    EXPECT_TRUE(tester.sendKey(Key::arrowUp));
    tester.pump();

    // The name without its ending is selected, so the typed name replaces it.
    EXPECT_TRUE(tester.sendKey(tk::platformKey(Qt::Key_F2)));
    pumpFor(200);
    // With "about" selected in about.quorl, typing "team" gives team.quorl, as expected below. If
    // the whole name were selected, the ending would be lost.
    tester.binding().handleTextInput({.commit = u"team"_qs});
    EXPECT_TRUE(tester.sendKey(Key::enter));
    runUntil([&] { return !renamed.isEmpty(); });
    EXPECT_EQ(renamed,
              QStringList{at(u"quorl/about.quorl"_qs) + u" -> "_qs + at(u"quorl/team.quorl"_qs)});
    EXPECT_TRUE(QFileInfo::exists(at(u"quorl/team.quorl"_qs)));
}

TEST_F(StudioFolderTest, QuickOpenOpensTheBestFileForTheQueryAndClosesFirst)
{
    // The overlay's callbacks all write into this one list, so it records their order as well as
    // whether they ran.
    QStringList events;
    tester.pumpView(page(make<tk::SizedBox>({})));
    // The overlay is opened from an element on the page, which puts it under the page's navigator;
    // an empty box is enough for that.
    tk::Element* anchor = tester.element(tk::Finder::byType<tk::SizedBox>());
    ASSERT_TRUE(anchor);
    tk::RouteFuture closed = showQuickOpen(*anchor, [&](std::function<void()> close) {
        return std::make_unique<QuickOpenSearch>(
            files, std::vector<QuickOpenCommand>{{u"Save"_qs, u"Ctrl+S"_qs, u"editor:save"_qs}},
            QuickOpenSearch::Callbacks{
                .close =
                    [&events, close] {
                        // Noted before the overlay's own close function runs, so the entry marks
                        // the moment closing was asked for.
                        events << u"close"_qs;
                        close();
                    },
                .runCommand = [&](const QString& action) { events << action; },
                .openFileAtLine =
                    [&](const QString& path, int line) {
                        // The path is written relative to the project, which keeps the expected
                        // text free of the temporary folder's name. The line follows the colon.
                        events << QDir(root).relativeFilePath(path) + u":"_qs +
                                      QString::number(line);
                    },
                .goToLine = [&](int line) { events << u"line "_qs + QString::number(line); }},
            root);
    });
    pumpFor(500);
    const tk::EditableText* query = renameField();
    ASSERT_TRUE(query) << "the overlay shows its query field";
    query->props().onChanged(u"home"_qs);
    // The results come in after the query changed, so the test waits for their heading before it
    // submits; submitting earlier could find nothing to open.
    runUntil([&] { return shows(tester, u"Files"_qs); });
    EXPECT_TRUE(shows(tester, u"quorl/home.quorl"_qs));
    // Fetched again because the pumping in between may have rebuilt the field with new callbacks.
    query = renameField();
    ASSERT_TRUE(query);
    query->props().onSubmitted(u"home"_qs);
    pumpFor(1000);
    EXPECT_EQ(events, (QStringList{u"close"_qs, u"quorl/home.quorl:0"_qs}));
    EXPECT_TRUE(tester.findAll(tk::Finder::byType<tk::EditableText>()).empty())
        << "the overlay is gone";
}

} // namespace
} // namespace quorl
