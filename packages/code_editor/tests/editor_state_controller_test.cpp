/*
 * Drives an EditorStateController and a CodeEditorModel together over an in-memory file system and
 * checks what passes between them: actions, commands, view requests, reveals, file notices and
 * analysis results. A test attaches the model, calls the controller, lets the started work run to
 * its end on the test clock, and then reads tabs, document text or stored files. Attachment is one
 * to one, and several tests break it from either side to see that neither object keeps a pointer
 * to the other. The fixture's files, dialogs and picker answers are shared by the models it makes,
 * so edits saved by one model are seen by the next.
 */
#include "code_editor/code_editor_model.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/editor_state_controller.h"
#include "code_editor_test_support.h"

#include "analyzer/analysis_result.h"
#include "plugin_manager/testing/fake_backend.h"

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

using code_editor_test::CodeEditorEngineTest;
using code_editor_test::finishTask;
using code_editor_test::RecordingFileSystem;

// Counts the questions; a failed save is never answered.
class CountingDialogs final : public CodeEditorDialogs {
public:
    Task<bool> askReloadAfterExternalChange(QString) override
    {
        ++asked;
        co_return false;
    }
    Task<QString> askAfterSaveFailure(QString, QString) override
    {
        ++asked;
        co_return u"cancel"_s;
    }
    Task<bool> askKeepAfterFileLost(QString, QString) override
    {
        ++asked;
        co_return true;
    }
    // One total for the three questions, so a test that expects 0 rules out all of them at once.
    int asked = 0;
};

// A model over files under /p with characters 10 wide, lines 20 high and a view of 400 x 200,
// attached to `controller`.
class EditorStateControllerTest : public CodeEditorEngineTest {
protected:
    // Runs after the members are initialised, which lets makeModel() pass the addresses of `files`
    // and `dialogs`.
    EditorStateControllerTest()
    {
        files.memory.putFile(u"/p/a.quorl"_s, u"first\nsecond\n"_s);
        files.memory.putFile(u"/p/b.quorl"_s, u"other\n"_s);
        model = makeModel();
    }

    // The model comes back with no controller; attaching is left to the test, since several of
    // them check what happens before or without it. Each call gives a separate model over the same
    // `files` and `dialogs`.
    std::unique_ptr<CodeEditorModel> makeModel()
    {
        auto made = std::make_unique<CodeEditorModel>(CodeEditorModel::Options{
            .documents = {&files, u"/p"_s, nullptr, {}},
            .measurer = std::make_unique<FixedPitchLineMeasurer>(10, 20),
            .dialogs = &dialogs,
        });
        // The height of 200 enters the scroll offset expected by the reveal test.
        made->setViewportSize(400, 200);
        made->setFocused(true);
        return made;
    }
    void open(const QString& path) { finishTask(*clock, model->loadFile(path)); }
    // Controller calls such as closeCurrentTab() hand back no task to wait for, so a test waits
    // for the work they started through the model instead.
    void settle() { finishTask(*clock, model->settled()); }

    RecordingFileSystem files;
    CountingDialogs dialogs;
    int picks = 0;
    // The picker's next answer, read when the picker runs, so a test can change it between two
    // openFolder() calls. No value stands for a cancelled dialog.
    std::optional<QString> picked;
    QStringList foldersOpened;
    EditorStateController controller{{
        .onFolderOpened = [this](const QString& folder) { foldersOpened << folder; },
        .pickDirectory = [this]() -> Task<Result<std::optional<QString>>> {
            ++picks;
            co_return picked;
        },
    }};
    // Declared last and so destroyed first, while the controller, dialogs and files it points to
    // still exist.
    std::unique_ptr<CodeEditorModel> model;
};

TEST_F(EditorStateControllerTest, MarkupActionsReachTheAttachedEditorAndOthersAreRefused)
{
    model->attachStateController(&controller);
    open(u"/p/a.quorl"_s);
    EXPECT_FALSE(controller.handleAction(u"editor:save"_s));
    EXPECT_EQ(model->tabs().count(), 1);
    // True means the action was accepted, not that the tab is gone; the tab list is read only
    // after settle().
    EXPECT_TRUE(controller.handleAction(u"editor:close-tab"_s));
    settle();
    EXPECT_TRUE(model->tabs().isEmpty());
    EXPECT_TRUE(controller.handleAction(u"editor:open-folder"_s));
    // Nothing waits between the action and this check, so the picker has already been called when
    // handleAction() returns.
    EXPECT_EQ(picks, 1);
}

TEST_F(EditorStateControllerTest, OpeningAFolderTellsTheCreatorOnlyWhenOneWasChosen)
{
    int notices = 0;
    const Subscription listening = controller.addListener([&notices] { ++notices; });
    picked = std::nullopt;
    finishTask(*clock, controller.openFolder());
    // An empty path counts as no choice, just like no value: neither the callback nor the
    // listeners hear of it.
    picked = QString();
    finishTask(*clock, controller.openFolder());
    EXPECT_EQ(notices, 0) << "a cancelled pick notifies nobody";
    EXPECT_TRUE(foldersOpened.isEmpty());
    picked = u"/work/site"_s;
    finishTask(*clock, controller.openFolder());
    EXPECT_EQ(foldersOpened, QStringList{u"/work/site"_s});
    EXPECT_EQ(notices, 1);

    int ownWay = 0;
    // With onOpenFolder set, openFolder() runs that callback; this controller is given no
    // pickDirectory at all.
    EditorStateController studio({.onOpenFolder = [&ownWay]() -> Task<> {
        ++ownWay;
        co_return;
    }});
    finishTask(*clock, studio.openFolder());
    EXPECT_EQ(ownWay, 1);
    EXPECT_EQ(picks, 3) << "the creator's own way asks no dialog";
}

TEST_F(EditorStateControllerTest, ViewRequestsWaitForAnEditorAndTheLaterNameWins)
{
    files.memory.putFile(u"/p/logo.svg"_s, u"<svg/>"_s);
    // No editor is attached yet, so these requests are kept by path. The second one for logo.svg
    // replaces "source" with "image", leaving one entry for that file.
    controller.openFileInView(u"/p/logo.svg"_s, u"source"_s);
    controller.openFileInView(u"/p/logo.svg"_s, u"image"_s);
    controller.openFileInView(u"/p/a.quorl"_s, u"hologram"_s);
    model->attachStateController(&controller);
    EXPECT_TRUE(model->tabs().isEmpty()) << "queued requests open no file";
    EXPECT_EQ(model->viewFor(u"/p/logo.svg"_s), FileView::image);
    EXPECT_EQ(model->viewFor(u"/p/a.quorl"_s), FileView::source) << "unknown names are skipped";
    // Attaching took the queue over, so a later editor would not get the same requests again.
    EXPECT_TRUE(controller.takePendingViews().empty());

    // Attached, a request opens the file in that view.
    controller.openFileInView(u"/p/logo.svg"_s, u"source"_s);
    settle();
    EXPECT_EQ(model->tabs().paths(), QStringList{u"/p/logo.svg"_s});
    EXPECT_TRUE(model->showsText());
    controller.openFileInView(u"/p/logo.svg"_s, u"image"_s);
    settle();
    EXPECT_FALSE(model->showsText()) << "the active file switches its view";
}

TEST_F(EditorStateControllerTest, AGoneEditorEmptiesEverySlotSoLaterViewRequestsQueue)
{
    model->attachStateController(&controller);
    open(u"/p/a.quorl"_s);
    finishTask(*clock, model->dispose());
    model.reset();
    EXPECT_FALSE(controller.hasEditor());
    // Of these four calls only the view request leaves a trace, as it can wait for the next
    // editor. The others have nobody to act on and must not reach the destroyed model.
    controller.openFileInView(u"/p/a.quorl"_s, u"binary"_s);
    controller.notifyFileDeleted(u"/p/a.quorl"_s);
    controller.executeCommand(u"save"_s);
    controller.closeCurrentTab();
    EXPECT_EQ(controller.takePendingViews(),
              (std::map<QString, QString>{{u"/p/a.quorl"_s, u"binary"_s}}));

    // A controller that goes first leaves the editor unattached.
    model = makeModel();
    {
        // Destroyed at the closing brace while the model lives on. The model has to forget it by
        // then, or stateController() would return a dangling pointer.
        EditorStateController shortLived;
        model->attachStateController(&shortLived);
        EXPECT_EQ(model->stateController(), &shortLived);
    }
    EXPECT_EQ(model->stateController(), nullptr);
    finishTask(*clock, model->dispose());
}

TEST_F(EditorStateControllerTest, AttachingAnotherControllerDetachesTheFirst)
{
    // A local, so it goes before the fixture's model, which is still attached to it at the end of
    // the test.
    EditorStateController second;
    model->attachStateController(&controller);
    model->attachStateController(&second);
    EXPECT_FALSE(controller.hasEditor());
    EXPECT_TRUE(second.hasEditor());
    open(u"/p/a.quorl"_s);
    controller.closeCurrentTab();
    EXPECT_EQ(model->tabs().count(), 1) << "the first controller reaches nobody now";
    second.closeCurrentTab();
    settle();
    EXPECT_TRUE(model->tabs().isEmpty());
}

TEST_F(EditorStateControllerTest, ASecondEditorTakesTheControllerAndTheFirstLetsGoOfIt)
{
    // A screen rebuilt with a new code editor attaches it while the old one is still there.
    std::unique_ptr<CodeEditorModel> second = makeModel();
    model->attachStateController(&controller);
    second->attachStateController(&controller);
    EXPECT_EQ(model->stateController(), nullptr);
    EXPECT_EQ(second->stateController(), &controller);

    // The old one going leaves the new one attached.
    finishTask(*clock, model->dispose());
    // The first model no longer owns the attachment, so its end must not clear slots that now lead
    // to the second.
    model.reset();
    EXPECT_TRUE(controller.hasEditor());
    second->attachStateController(nullptr);
    EXPECT_FALSE(controller.hasEditor());
    finishTask(*clock, second->dispose());
}

TEST_F(EditorStateControllerTest, RenamingTheActiveFileKeepsItsPlaceDirtyMarkAndUndo)
{
    model->attachStateController(&controller);
    open(u"/p/a.quorl"_s);
    open(u"/p/b.quorl"_s);
    // Opening b.quorl made it the active file; going back to index 0 makes the rename hit the
    // active document while another tab shows whether the order holds.
    model->tabs().setActive(0);
    settle();
    // Compared by address after the rename: a document loaded anew could have the same text but
    // would have lost its undo steps.
    EditorDocument* before = &model->document();
    model->document().insertAtCursor(u"x"_s);
    controller.notifyFileRenamed(u"/p/a.quorl"_s, u"/p/renamed.quorl"_s);
    settle();
    EXPECT_EQ(model->tabs().paths(), (QStringList{u"/p/renamed.quorl"_s, u"/p/b.quorl"_s}));
    EXPECT_EQ(model->tabs().activeIndex(), 0);
    EXPECT_TRUE(model->tabs().tabs()[0].isDirty);
    EXPECT_EQ(&model->document(), before) << "the same document, with its history";
    EXPECT_EQ(model->document().path(), u"/p/renamed.quorl"_s);
    // The only edit was the inserted "x", so one undo must give back the text as loaded, even
    // though the path changed in between.
    model->document().undo();
    EXPECT_EQ(model->document().text(), u"first\nsecond\n"_s);
    finishTask(*clock, model->dispose());
}

TEST_F(EditorStateControllerTest, RevealFindsTheSnippetsFirstLineAndCentresIt)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += (i == 119 || i == 150 ? u"  target here"_s : u"line"_s) + u'\n';
    files.memory.putFile(u"/p/long.quorl"_s, text);
    model->attachStateController(&controller);
    struct Case {
        QString snippet;
        int line;
    };
    // The first snippet is found only without its outer spaces: it ends in two, while the line has
    // a single one after "target". An empty or absent snippet leads to the top of the file.
    for (const Case& c : {Case{u"  target  "_s, 119}, Case{QString(), 0}, Case{u"absent"_s, 0}}) {
        SCOPED_TRACE(c.snippet.toStdString());
        // Scroll and cursor are moved away first, so that an expected 0 cannot be left over from
        // the start or the previous case. In the first case no file is open yet and the reveal
        // also opens it.
        model->jumpTo(500);
        model->document().setCursor({7, 2});
        controller.revealInFile(u"/p/long.quorl"_s, c.snippet);
        settle();
        EXPECT_EQ(model->document().cursor(), (DocPosition{c.line, 0}));
        // The line's middle at the view's middle: 119 x 20 - 200 / 2 + 20 / 2.
        EXPECT_EQ(model->scrollOffset(), c.line == 0 ? 0 : 2290);
    }
}

TEST_F(EditorStateControllerTest, CommandsActOnTheActiveDocumentAndUnknownOnesDoNothing)
{
    model->attachStateController(&controller);
    struct Case {
        QString id;
        QString text;
    };
    // The caret is at the start of a freshly opened file, so each command works on "first". An
    // unknown id must leave the text as it was.
    const Case cases[] = {
        {u"duplicateLine"_s, u"first\nfirst\nsecond\n"_s},
        {u"deleteLine"_s, u"second\n"_s},
        {u"indentLines"_s, u"  first\nsecond\n"_s},
        {u"toggleChat"_s, u"first\nsecond\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        // Written again for each case, because the edits of the case before may have been saved to
        // it.
        files.memory.putFile(u"/p/a.quorl"_s, u"first\nsecond\n"_s);
        model = makeModel();
        model->attachStateController(&controller);
        open(u"/p/a.quorl"_s);
        controller.executeCommand(c.id);
        EXPECT_EQ(model->document().text(), c.text);
        finishTask(*clock, model->dispose());
    }
    // The last case changed nothing, so the file still has its two lines for the checks below.
    model = makeModel();
    model->attachStateController(&controller);
    open(u"/p/a.quorl"_s);
    controller.executeCommand(u"openReplace"_s);
    EXPECT_TRUE(model->searchOpen());
    EXPECT_TRUE(model->replaceMode());
    controller.goToOutlineLine(1);
    EXPECT_EQ(model->document().cursor(), (DocPosition{1, 0}))
        << "the outline's line 1 is the second";
}

TEST_F(EditorStateControllerTest, ClosingADirtyTabWhoseAutosaveNeverFailedAsksNothing)
{
    model->attachStateController(&controller);
    open(u"/p/a.quorl"_s);
    model->document().insertAtCursor(u"x"_s);
    // Without a dirty tab the rest would pass without testing anything, so the test stops here.
    ASSERT_TRUE(model->tabs().tabs()[0].isDirty);
    controller.closeCurrentTab();
    settle();
    EXPECT_TRUE(model->tabs().isEmpty());
    EXPECT_EQ(dialogs.asked, 0);
    finishTask(*clock, model->settled());
    // A missing file reads as an empty string and fails the comparison instead of throwing.
    EXPECT_EQ(files.memory.fileText(u"/p/a.quorl"_s).value_or(QString()), u"xfirst\nsecond\n"_s)
        << "the closed tab's edits are written";
}

TEST_F(EditorStateControllerTest, ADeletedFilesTabClosesWithoutWritingItsEditsBack)
{
    model->attachStateController(&controller);
    open(u"/p/a.quorl"_s);
    open(u"/p/b.quorl"_s);
    model->tabs().setActive(0);
    settle();
    model->document().insertAtCursor(u"unsaved "_s);
    // The file goes before the notice, as with a deletion that has already happened; any write
    // after this would bring it back.
    files.memory.remove(u"/p/a.quorl"_s);
    controller.notifyFileDeleted(u"/p/a.quorl"_s);
    settle();
    // Gives a delayed save time to fire, had the closed tab left one behind.
    clock->advanceMillis(3000);
    settle();
    EXPECT_EQ(model->tabs().paths(), QStringList{u"/p/b.quorl"_s});
    EXPECT_FALSE(files.memory.fileText(u"/p/a.quorl"_s).has_value())
        << "releasing the buffer does not create the file again";
    // Disposal is another moment when edits could be written, so the file is looked for once more
    // afterwards.
    finishTask(*clock, model->dispose());
    EXPECT_FALSE(files.memory.fileText(u"/p/a.quorl"_s).has_value());
}

TEST_F(EditorStateControllerTest, RelativePathsResolveAgainstTheScannedFolder)
{
    model->attachStateController(&controller);
    EXPECT_EQ(model->resolveProjectPath(u"pages/home.quorl"_s), u"/p/pages/home.quorl"_s);
    // Set after attaching, yet the next lookup uses it: the scanned root "/tree" takes the place
    // of the model's own folder "/p". The tree has no children, so the resolved path need not
    // exist in it.
    controller.setDirectoryScanner([] {
        return std::optional<FileEntry>(FileEntry{.name = u"tree"_s,
                                                  .path = u"/tree"_s,
                                                  .isDir = true,
                                                  .children = {},
                                                  .isExpanded = true});
    });
    EXPECT_EQ(model->resolveProjectPath(u"pages/home.quorl"_s), u"/tree/pages/home.quorl"_s);
}

// An agent whose analysis finds one thing on line 2.
class AnalysingBackend final : public testing::FakeBackend {
public:
    AnalysingBackend()
        : FakeBackend(u"local"_s)
    {}
    Task<AgentAnalysisResult> analyzeCurrentFile() override
    {
        ++analyses;
        co_return AgentAnalysisResult{.diagnostics = {{.message = u"looks odd"_s, .line = 2}}};
    }
    int analyses = 0;
};

TEST_F(EditorStateControllerTest, TheAgentsFindingsJoinTheAnalysisTwoSecondsAfterAChange)
{
    // The model keeps pointers to both locals but is destroyed later, with the fixture. It is
    // therefore disposed at the end of the test, while they still exist.
    AnalysingBackend agent;
    DiagnosticsHub hub;
    model = std::make_unique<CodeEditorModel>(CodeEditorModel::Options{
        .documents = {&files, u"/p"_s, nullptr, {}},
        .measurer = std::make_unique<FixedPitchLineMeasurer>(10, 20),
        .diagnosticsHub = &hub,
        .agent = [&agent]() -> AgentInterface* { return &agent; },
    });
    model->attachStateController(&controller);
    files.memory.putFile(u"/p/notes.txt"_s, u"plain\n"_s);
    open(u"/p/notes.txt"_s);
    EXPECT_FALSE(model->agentAnalysisScheduled()) << "only markup is analysed by the agent";
    open(u"/p/a.quorl"_s);
    model->document().insertAtCursor(u"x"_s);
    // The two steps make 3800 ms since the first edit but only 1900 ms since the second, so a wait
    // that did not restart would already have run the agent.
    clock->advanceMillis(1900);
    model->document().insertAtCursor(u"y"_s);
    clock->advanceMillis(1900);
    EXPECT_EQ(agent.analyses, 0) << "each change starts the wait again";
    // The analyzer's result and the autosave notify too; each restarts the wait.
    clock->advanceMillis(5000);
    finishTask(*clock, model->settled());
    // Exactly one pass, however often the wait was started again.
    ASSERT_EQ(agent.analyses, 1);
    const EditorStateController::AnalysisRef analysis = controller.analysis().value();
    ASSERT_TRUE(analysis);
    ASSERT_FALSE(analysis->diagnostics.empty());
    // The agent's findings come after the analyzer's own, so the last entry is the one to check.
    const Diagnostic& finding = analysis->diagnostics.back();
    EXPECT_EQ(finding.code, u"ml:agent"_s);
    EXPECT_EQ(finding.range.start.line, 1);
    EXPECT_EQ(finding.message, u"looks odd"_s);
    for (const QuorlIssue& issue : hub.forFile(u"a.quorl"_s))
        EXPECT_FALSE(issue.message == u"looks odd") << "the hub never sees the agent's findings";

    // Switching files cancels a pending pass.
    model->document().insertAtCursor(u"z"_s);
    EXPECT_TRUE(model->agentAnalysisScheduled());
    open(u"/p/notes.txt"_s);
    // Longer than the two seconds, so a pass left over from a.quorl would have raised the count.
    clock->advanceMillis(2100);
    EXPECT_EQ(agent.analyses, 1);
    finishTask(*clock, model->dispose());
}

} // namespace
} // namespace quorl
