// The code editor's panel elements placed by markup: parameters into their views, markup
// callbacks out of them.

#include "data_element_harness.h"

#include "editor_builders/panel_elements.h"
#include "render/action_intents.h"

#include "code_editor/editor_state_controller.h"
#include "code_editor/file_outline_widget.h"
#include "code_editor/search_results_widget.h"
#include "code_editor/status_bar_widget.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "analyzer/document_analyzer.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_core/project_history.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/element.h"
#include "toolkit/widgets/layout_views.h"

#include <QFile>
#include <QTemporaryDir>

namespace quorl::testing {
namespace {

// Registers the search, outline and status bar builders and wraps each document in the dark theme
// and an editor state provider. Requests to go to a line end up in linesGone, where tests read
// them.
class PanelElementsTest : public DataElementHarness {
protected:
    PanelElementsTest()
    {
        registerBuilder(std::make_shared<QuorlSearchResultsBuilder>());
        // The builder shares this notifier with the fixture, so a test can publish an analysis
        // after the document is shown.
        registerBuilder(std::make_shared<QuorlFileOutlineBuilder>(analysis));
        registerBuilder(
            std::make_shared<QuorlStatusBarBuilder>(ApplicationBuildInfo{u"1.4.0"_qs, u"88"_qs}));
        wrap = [this](tk::ViewPtr document) {
            return EditorThemeScope::wrap(
                QuorlEditorTheme::dark(),
                tk::make<EditorStateProvider>(
                    {.controller = &controller, .child = std::move(document)}));
        };
        controller.attach({.goToLine = [this](int line) { linesGone << line; }}, {});
    }
    // The document goes while what its elements reach is alive (a fixture that gives them more
    // unmounts it in its own destructor too).
    ~PanelElementsTest() override { unmount(); }

    // Swaps the document for an empty box and pumps, so its elements are gone before the objects
    // they use. A derived fixture's members are destroyed before this class's destructor body
    // runs, which is why its own destructor has to call this as well.
    void unmount()
    {
        tester.pumpView(tk::make<tk::SizedBox>({}));
        tester.pump();
    }

    std::shared_ptr<AnalysisNotifier> analysis = std::make_shared<AnalysisNotifier>();
    EditorStateController controller;
    QList<int> linesGone;
};

TEST_F(PanelElementsTest, SearchResultsPassTheirCallbacksAndNeverSearchAnEmptyRoot)
{
    // An empty rootPath must arrive as no root at all, and onClose gets a text where a callback is
    // expected.
    show(
        u"@chosen:''\n"
        u"SearchResults rootPath:'' filter:'.quorl' "
        u"onResultSelected:(path, line) {chosen = path + ':' + line} onClose:'not a callback'\n"_qs);
    const auto& panel = static_cast<const SearchResultsWidget&>(
        tester.element(tk::Finder::byType<SearchResultsWidget>())->view());
    EXPECT_EQ(panel.props().rootPath, std::nullopt);
    EXPECT_EQ(panel.props().filter, u".quorl"_qs);
    // A plain text leaves the close action unset.
    EXPECT_FALSE(panel.props().onClose);
    ASSERT_TRUE(panel.props().onResultSelected);
    panel.props().onResultSelected(u"/p/quorl/main.quorl"_qs, 4);
    EXPECT_EQ(value(u"chosen"_qs), Value(u"/p/quorl/main.quorl:4"_qs));
}

TEST_F(PanelElementsTest, AnOutlineRowOnLineIndexFourGoesToLineFive)
{
    // Before an analysis is published the outline has only its placeholder text.
    show(u"FileOutline\n"_qs);
    EXPECT_EQ(shownTexts(), QStringList{u"No data"_qs});
    // Rows: Page (no line), Column 1, Text "hi" 2, Box 3, Text 12 on line index 4.
    analysis->setValue(std::make_shared<const AnalysisResult>(QuorlDocumentAnalyzer().analyze(
        u"Page\n  Column\n    Text \"hi\"\n      Box\n    Text 12\n"_qs)));
    tester.pump();
    // The row's line index 4 counts from zero while goToLine counts from one, hence the 5 below.
    tester.tap(tk::Finder::byKey(Value(u"outline:4"_qs)));
    EXPECT_EQ(linesGone, QList<int>{5});
}

TEST_F(PanelElementsTest, AStatusBarWithoutParametersStartsAtTheFirstLine)
{
    show(u"StatusBar\n"_qs);
    const QString shown = shownTexts().join(u'|');
    EXPECT_TRUE(shown.contains(u"Ln 1"_qs)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"1.4.0"_qs)) << shown.toStdString();

    show(u"StatusBar line:9 column:3 fileName:'main.quorl' isDirty:true errorCount:2 "
         u"warningCount:1\n"_qs);
    const QString filled = shownTexts().join(u'|');
    EXPECT_TRUE(filled.contains(u"Ln 10"_qs)) << filled.toStdString();
    EXPECT_TRUE(filled.contains(u"main.quorl"_qs)) << filled.toStdString();
    // The error count is looked up as a text of its own, because a 2 in the joined string could
    // come from another part of the bar.
    EXPECT_TRUE(shownTexts().contains(u"2"_qs)) << filled.toStdString();
}

TEST_F(PanelElementsTest, TheCodeEditorsWelcomePageIsTheEditorsScreen)
{
    QStringList asked;
    // The loader below captures this by reference, so changing it later changes the answer without
    // registering the builder again.
    std::optional<QString> screen = u"GestureDetector key:'open' onTap:'editor:close-tab'\n"
                                    u"  Text 'Open a folder to start'\n"_qs;
    registerBuilder(std::make_shared<QuorlCodeEditorBuilder>(CodeEditorElementServices{
        .loadChromeMarkup = [&](QString key) -> Task<std::optional<QString>> {
            asked << key;
            co_return screen;
        }}));
    show(u"CodeEditor\n"_qs, {900, 300});
    tester.pump();
    EXPECT_EQ(asked, QStringList{u"chrome/components/editor_empty"_qs});
    EXPECT_TRUE(shownTexts().contains(u"Open a folder to start"_qs))
        << shownTexts().join(u'|').toStdString();

    // A screen that cannot be shown gives the native page.
    screen = std::nullopt;
    // The new key stands for a new element, so the loader is asked again and now gets nothing.
    show(u"CodeEditor key:'again'\n"_qs, {900, 300});
    tester.pump();
    EXPECT_TRUE(shownTexts().join(u'|').contains(u"the layout did not load"_qs))
        << shownTexts().join(u'|').toStdString();
}

// The shipped welcome page over a project whose ".quorl/recent_files.json" lists three files,
// one of them since deleted.
class WelcomePageRecentFilesTest : public PanelElementsTest {
protected:
    WelcomePageRecentFilesTest()
    {
        // The project's files are in place before the root is set and the editor is shown, since
        // the recent list is read from them.
        files.putFolder(u"/p"_qs);
        files.putFile(u"/p/quorl/main.quorl"_qs, u"Text 'main'\n"_qs);
        files.putFile(u"/p/data/items.json"_qs, u"[]\n"_qs);
        // The saved list holds paths relative to the project root; the project state gives them
        // back as absolute ones, such as /p/data/items.json.
        files.putFile(u"/p/.quorl/recent_files.json"_qs,
                      uR"({"files": ["gone.quorl", "quorl/main.quorl", "data/items.json"]})"_qs);
        // The page comes from the real content directory on disk, while the project lives in
        // memory. ASSERT macros return from their function and cannot be used in a constructor, so
        // a failed open is reported by EXPECT and the rest still runs.
        QFile shipped(QStringLiteral(QUORL_SEALED_CONTENT_DIR
                                     "/quorl/chrome/components/editor_empty.quorl"));
        EXPECT_TRUE(shipped.open(QIODevice::ReadOnly));
        screen = QString::fromUtf8(shipped.readAll());
        registerBuilder(std::make_shared<QuorlCodeEditorBuilder>(CodeEditorElementServices{
            .fileSystem = &files,
            .projectState = [this] { return &state; },
            .projectRoot = [] { return u"/p"_qs; },
            .loadChromeMarkup = [this](QString key) -> Task<std::optional<QString>> {
                // Other keys get no markup, so the welcome page is the one screen that comes from
                // here.
                co_return key == u"chrome/components/editor_empty" ? std::optional(screen)
                                                                   : std::nullopt;
            }}));
        bool opened = false;
        // This coroutine captures nothing and takes what it needs as parameters: the lambda object
        // is gone after this statement, while parameters live on in the coroutine's frame.
        auto opening = [](EditorProjectState& project, bool* done) -> Task<> {
            auto switching = project.setProjectRoot(u"/p"_qs, RememberProject::No);
            *done = co_await std::move(switching);
        }(state, &opened);
        // Setting the root is asynchronous, so frames are pumped until it reports done, with 20
        // turns as the limit so that a failure cannot hang the test.
        for (int turn = 0; turn < 20 && !opened; ++turn)
            tester.pump(Duration::fromMilliseconds(16));
        EXPECT_TRUE(opened);
        show(u"CodeEditor\n"_qs, {900, 400});
        settle();
    }
    // The editor saves its scroll position into the project state as it goes.
    ~WelcomePageRecentFilesTest() override { unmount(); }

    // Six frames of 16 ms, a fixed amount of time for file work to finish and its result to be
    // drawn.
    void settle()
    {
        for (int frame = 0; frame < 6; ++frame)
            tester.pump(Duration::fromMilliseconds(16));
    }
    QString shown() const { return shownTexts().join(u'|'); }
    // Rows are keyed by the path as the list file writes it, relative to the project.
    tk::Finder row(const QString& path) const
    {
        return tk::Finder::byKey(Value(u"recent-file:"_qs + path));
    }

    // The order of these members matters: history takes its path from userFolder, and state is
    // built from files and history.
    QTemporaryDir userFolder;
    ProjectHistory history{{userFolder.filePath(QStringLiteral("projects.json"))}};
    InMemoryEditorFileSystem files;
    EditorProjectState state{files, history};
    QString screen;
};

TEST_F(WelcomePageRecentFilesTest, ATapOpensARecentFileAndAFileThatIsGoneLeavesTheList)
{
    // A row shows the file name and then its folder; gone.quorl lies in the root and so has no
    // folder text.
    EXPECT_TRUE(shown().contains(u"Recent files|gone.quorl|main.quorl|quorl|items.json|data"_qs))
        << shown().toStdString();

    // Opening a file that does not exist removes its row and keeps the welcome page on screen.
    tester.tap(row(u"gone.quorl"_qs));
    settle();
    EXPECT_FALSE(shown().contains(u"gone.quorl"_qs)) << shown().toStdString();
    EXPECT_TRUE(shown().contains(u"Recent files|main.quorl|quorl|items.json"_qs))
        << "still the welcome page: " << shown().toStdString();
    // The entry has to leave the saved list as well, or it would be back the next time the project
    // is read.
    EXPECT_FALSE(files.fileText(u"/p/.quorl/recent_files.json"_qs)
                     .value_or(QString())
                     .contains(u"gone.quorl"_qs));

    tester.tap(row(u"data/items.json"_qs));
    settle();
    EXPECT_FALSE(shown().contains(u"Recent files"_qs)) << shown().toStdString();
    EXPECT_TRUE(shown().contains(u"items.json"_qs)) << "its tab: " << shown().toStdString();
    // Opening a file moves it to the front, so items.json now stands before main.quorl.
    EXPECT_EQ(state.recentFiles().files().value(),
              (QStringList{u"/p/data/items.json"_qs, u"/p/quorl/main.quorl"_qs}));
}

TEST_F(WelcomePageRecentFilesTest, TabReachesTheRecentFilesAndEnterOpensOne)
{
    // Tab: "Open a folder…", then the rows in their order; Enter on the third stop.
    for (int stop = 0; stop < 3; ++stop) {
        tester.sendKey(tk::LogicalKeyboardKey::tab);
        tester.pump();
    }
    tester.sendKey(tk::LogicalKeyboardKey::enter);
    settle();
    EXPECT_FALSE(shown().contains(u"Recent files"_qs)) << shown().toStdString();
    // main.quorl moved to the front. gone.quorl stays in the list, because an entry is dropped
    // when opening it fails and nobody tried to open it here.
    EXPECT_EQ(state.recentFiles().files().value(),
              (QStringList{u"/p/quorl/main.quorl"_qs, u"/p/gone.quorl"_qs,
                           u"/p/data/items.json"_qs}));
}

TEST_F(WelcomePageRecentFilesTest, AnOpenRequestForAPathOutOfTheProjectOpensNothing)
{
    for (const QString& path : {u"../etc/passwd"_qs, u"/etc/passwd"_qs}) {
        // The file exists, and /p/../etc/passwd leads to it as well, so a request that opens
        // nothing was refused for its path and not for a missing file.
        files.putFile(u"/etc/passwd"_qs, u"root\n"_qs);
        (void)QuorlActionIntent::invoke(*tester.element(row(u"quorl/main.quorl"_qs)),
                                        u"editor:open-recent:"_qs + path);
        settle();
        EXPECT_TRUE(shown().contains(u"Recent files"_qs)) << path.toStdString();
    }
}

TEST_F(PanelElementsTest, TheCodeEditorOpensItsFileAndReportsTheActiveFile)
{
    InMemoryEditorFileSystem files;
    files.putFolder(u"/p"_qs);
    files.putFile(u"/p/main.quorl"_qs, u"Text 'hi'\n"_qs);
    // Only a file system and a root are given: a file named in the markup opens without a project
    // state or a welcome page.
    registerBuilder(std::make_shared<QuorlCodeEditorBuilder>(
        CodeEditorElementServices{.fileSystem = &files, .projectRoot = [] { return u"/p"_qs; }}));
    show(u"@active:''\n"
         u"CodeEditor filePath:'/p/main.quorl' onActiveFileChanged:(path) {active = path} "
         u"onSave:'not a callback'\n"_qs,
         {900, 300});
    // Opening the file takes several frames; only then does the callback write the path to active.
    for (int frame = 0; frame < 4; ++frame)
        tester.pump(Duration::fromMilliseconds(16));
    EXPECT_EQ(value(u"active"_qs), Value(u"/p/main.quorl"_qs));
    EXPECT_TRUE(shownTexts().join(u'|').contains(u"main.quorl"_qs))
        << shownTexts().join(u'|').toStdString();
}

} // namespace
} // namespace quorl::testing
