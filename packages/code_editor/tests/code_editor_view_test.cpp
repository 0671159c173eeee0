/*
 * Drives the editor's views through a ViewTester and checks what a user would see: texts,
 * positions and pixels, and the state of the model behind them. The fixture joins an in-memory
 * file system, a diagnostics hub and a model, and shows them in a themed editor. After typing,
 * tapping or loading, a test has to settle, since results arrive over several turns of the Qt
 * event loop and of fake time. A test that replaces the model also shows the view again, because
 * the widget is given its model when it is made. The outline, search and status bar views are
 * tested without the fixture; the folder search reads real files on a worker, so its tests wait in
 * real time.
 */
#include "async/event_waits.h"
#include "code_editor/code_editor_model.h"
#include "code_editor/code_editor_widget.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/editor_tab_strip.h"
#include "code_editor/file_outline_widget.h"
#include "code_editor/image_file_view.h"
#include "code_editor/search_results_widget.h"
#include "code_editor/status_bar_widget.h"
#include "design_tokens/quorl_editor_theme.h"
#include "editor_core/in_memory_editor_file_system.h"
#include "editor_ui/l10n/editor_localizations.h"

#include "analyzer/document_analyzer.h"
#include "engine/fake_clock.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/fake_clipboard.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/app_root.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/interactive_viewer.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/text_views.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

// The text of the view goldens: indentation with guides, folds, a bracket pair, a selection
// from the end of a line across an empty line, and search matches.
const QString kSample = QString::fromUtf16(uR"sample(Page
  Column
    Text "hello (world)"
      size: 14

    Button "Go"
      onTap: (x) => x
plain line with hello and hello
)sample");

// The shown editor and its model point into this fixture. A test shows the editor first and then
// loads files, so that the load, the rebuild and the focus go through the view. showEditor() is
// enough for text, caret and keys; whatever opens a dialog or a menu needs showEditorPage().
class CodeEditorViewTest : public ::testing::Test {
protected:
    // The model holds the addresses of `files` and `hub` and a callback that writes to `revealed`,
    // so it must not be used after the fixture is gone. Models made later in the same test share
    // all three: a file put for one case is still there for the next. The clipboard is looked up
    // when it is used, not when the model is made.
    std::shared_ptr<CodeEditorModel> makeModel()
    {
        return std::make_shared<CodeEditorModel>(CodeEditorModel::Options{
            .documents = {&files, u"/p"_s, nullptr, {}},
            .measurer =
                std::make_unique<ParagraphLineMeasurer>(editorTextStyle(13, u"monospace"_s)),
            .diagnosticsHub = &hub,
            .clipboard = [] { return tk::Binding::current().clipboard(); },
            .reveal = [this](const QString& path) { revealed << path; },
        });
    }
    // Twenty turns of the event loop with 1 ms of fake time each. Several turns are needed because
    // one result can start the next step; the 20 ms in all stay well below the 265 ms after which
    // the caret hides and the 300 ms a search waits.
    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            tester.pump(Duration::fromMilliseconds(1));
        }
    }
    // Shows the editor without a navigator around it, so there is no overlay here for dialogs or
    // menus. The texts are held by address and must outlive the view, which the shared language
    // objects do.
    void showEditor(const QuorlEditorTheme& theme, const EditorLocalizations& texts)
    {
        tester.pumpView(EditorThemeScope::wrap(
            theme, tk::make<EditorLocalizationsScope>(
                       {.texts = &texts, .child = tk::make<CodeEditorWidget>({.model = model})})));
        settle();
    }
    // The text has to be in `files` before the load starts, since the model reads it from there.
    // The result of the load is dropped, and settle() gives it the turns to finish; the opened
    // file is the active document afterwards.
    void open(const QString& path, const QString& text)
    {
        files.putFile(path, text);
        (void)model->loadFile(path);
        settle();
    }

    // The editor as the first page of a navigator, whose overlay takes its dialogs and menus.
    void showEditorPage(const EditorLocalizations& texts,
                        std::function<void()> onToggleProblems = {},
                        std::optional<tk::Size> size = {})
    {
        auto editor = tk::make<CodeEditorWidget>(
            {.model = model, .onToggleProblems = std::move(onToggleProblems)});
        // The builder captures the finished editor view, so each build of the page returns the
        // same view with the same model and callback.
        auto page = std::make_shared<tk::PageRoute>(tk::PageRoute::Options{
            .builder = [editor](tk::BuildContext&, const tk::AnimationPtr&) { return editor; }});
        tester.pumpView(
            EditorThemeScope::wrap(
                QuorlEditorTheme::dark(),
                tk::make<EditorLocalizationsScope>(
                    {.texts = &texts,
                     .child = tk::make<tk::AppRoot>({.child = tk::make<tk::Navigator>(
                                                         {.key = tk::valueKey(Value(++pages)),
                                                          .initialRoutes = {std::move(page)}})})})),
            size);
        settle();
    }
    // Long enough for a dialog's or a menu's transition.
    void settleTransitions()
    {
        // Twenty steps of 20 ms make 400 ms. They are small steps instead of one jump so that the
        // frames and events in the middle of a transition are run too.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            tester.pump(Duration::fromMilliseconds(20));
        }
    }
    // Numbers the navigators: each showEditorPage() call keys its navigator with the next value,
    // 1, 2 and so on, so a second page shown in one test never has the key of the first.
    int pages = 0;
    // The Text view showing exactly `text` (not the RichText it builds).
    static tk::Finder label(const QString& text)
    {
        return tk::Finder::byPredicate(u"label \""_s + text + u'"', [text](const tk::Element& e) {
            return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
        });
    }
    // Meant for a text that is on screen once, such as a dialog's button. The active file's name
    // stands in the status row as well, so tabs are located with centerOfTab().
    tk::Offset centerOf(const QString& text) const
    {
        return tester.globalRect(label(text)).center();
    }
    // A tab's label in the strip (the status row shows the active one's too).
    static tk::Finder tab(const QString& name)
    {
        return tk::Finder::descendant(tk::Finder::byType<EditorTabsWidget>(), label(name));
    }
    tk::Offset centerOfTab(const QString& name) const
    {
        return tester.globalRect(tab(name)).center();
    }
    // The view bar's segments are named by their labels.
    static tk::Finder viewSegment(FileView view)
    {
        // Every view other than source maps to the Preview key: FileView::image finds
        // "segment:Preview", and so would FileView::binary.
        return tk::Finder::byKey(
            Value(view == FileView::source ? u"segment:Source"_s : u"segment:Preview"_s));
    }
    // Looks through the whole view, so a text counts wherever it stands. Checks that depend on the
    // place use a finder limited to one widget or compare rectangles.
    bool shows(const QString& text) const
    {
        return !tester.findAll(tk::Finder::byText(text)).empty();
    }

    // The order of these fields matters. The tester comes first, so its binding exists before
    // anything that uses it, and `model` comes last, because its initializer calls makeModel(),
    // which takes the addresses of `files` and `hub`. Destruction runs the other way round, so the
    // fixture lets go of the model before the objects it points to.
    tk::ViewTester tester{{.size = {560, 260}}};
    InMemoryEditorFileSystem files;
    DiagnosticsHub hub;
    QStringList revealed;
    std::shared_ptr<CodeEditorModel> model = makeModel();
};

// Builds one state that shows many decorations at once and compares its picture with a stored one
// for each palette. The model is made anew for the second palette, so the search and cursors left
// by the first do not leak into it.
TEST_F(CodeEditorViewTest, RowsMatchTheirGoldensInBothPalettes)
{
    for (const auto* theme : {&QuorlEditorTheme::dark(), &QuorlEditorTheme::light()}) {
        model = makeModel();
        showEditor(*theme, EditorLocalizations::english());
        open(u"/p/sample.quorl"_s, kSample);
        EditorDocument& doc = model->document();
        doc.setCursor({2, 17}); // right after the "(" of "(world)"
        model->openSearch();
        model->search()->editQuery(u"hello"_s);
        model->search()->navigateNext();
        doc.setCursors({CursorState::at({2, 17}), {{5, 2}, {3, 14}}});
        // The golden shows an editor without focus, so the picture must be taken after this and
        // after one more 16 ms frame.
        model->setFocused(false);
        tester.pump(Duration::fromMilliseconds(16));
        // The palettes are told apart by address, which works because dark() returns a reference
        // to the same object on each call.
        const QString name =
            theme == &QuorlEditorTheme::dark() ? u"code_rows_dark"_s : u"code_rows_light"_s;
        const tk::GoldenResult result =
            tk::matchesGolden(tester.captureImage(), QStringLiteral(CODE_EDITOR_GOLDEN_DIR), name);
        EXPECT_TRUE(result.matches) << qPrintable(result.message);
    }
}

// Beside a preview and a chat the editor is about 400 px wide: the find bar's fields give way
// so that its counter and buttons, the close button last, stay on screen in both languages.
TEST_F(CodeEditorViewTest, TheFindBarFitsANarrowEditor)
{
    for (const EditorLocalizations* texts :
         {&EditorLocalizations::english(), &EditorLocalizations::russian()}) {
        model = makeModel();
        // 400 px is the whole width of the window here, so the right edges below can be compared
        // with it directly.
        showEditorPage(*texts, {}, tk::Size{400, 260});
        open(u"/p/narrow.quorl"_s, kSample);
        // The replace row is opened too, as the "replace all" label checked at the end belongs to
        // it.
        model->openSearch(true);
        settle();
        // The sample does not contain "nowhere", so the counter shows its "no matches" text, which
        // has a different length in each language.
        model->search()->editQuery(u"nowhere"_s);
        settle();
        ASSERT_TRUE(shows(texts->text(u"searchNoMatches"))) << texts->localeName().toStdString();
        // An overflow does not throw: it is collected as an issue of the tester, so the test has
        // to turn each issue into a failure itself.
        for (const tk::Issue& issue : tester.issues())
            ADD_FAILURE() << issue.message.toStdString();
        // The row would report its overflow; the replace toggle stands just before the close.
        EXPECT_LE(tester.globalRect(label(u"▴"_s)).right, 376.0)
            << texts->localeName().toStdString();
        EXPECT_LE(tester.globalRect(label(texts->text(u"searchReplaceAll"))).right, 400.0);
    }
}

// Follows typed text from the binding to the document. Composed text that is not yet committed
// stays in the model's preedit and leaves the document alone; a commit inserts at the caret and
// clears the preedit.
TEST_F(CodeEditorViewTest, KeysAndInputMethodTextReachTheDocumentThroughTheView)
{
    showEditor(QuorlEditorTheme::dark(), EditorLocalizations::russian());
    open(u"/p/typed.txt"_s, u"ab\n"_s);
    ASSERT_TRUE(model->focused()) << "the editor takes the focus when shown";
    // A loaded file starts with the caret at its beginning. End moves it behind "ab", which is why
    // the commit gives "ab日本" and not "日本ab".
    EXPECT_TRUE(tester.sendKey(tk::LogicalKeyboardKey::end));
    tester.binding().handleTextInput({.preedit = u"ё"_s});
    settle();
    EXPECT_EQ(model->preedit(), u"ё"_s);
    EXPECT_EQ(model->document().text(), u"ab\n"_s);
    tester.binding().handleTextInput({.commit = u"日本"_s});
    settle();
    EXPECT_EQ(model->document().text(), u"ab日本\n"_s);
    EXPECT_TRUE(model->preedit().isEmpty());
    // What the input method is told about the editor: several lines, but no prediction and no
    // automatic capitals, which would alter code. The caret's rectangle lies right of the text's
    // left edge because the caret stands behind four characters.
    const tk::TextInputState& state = tester.binding().textInputState();
    EXPECT_TRUE(state.active);
    EXPECT_TRUE(state.multiline);
    EXPECT_FALSE(state.predictive);
    EXPECT_FALSE(state.autoCapitalize);
    EXPECT_GT(state.caretRect.left, model->textLeft());
}

// Ctrl+/ comments the line out whether the platform gives the key's text as "/", as the control
// code U+001F (X11 with Control held) or not at all.
TEST_F(CodeEditorViewTest, CtrlSlashCommentsTheLineWhateverTextThePlatformGivesTheKey)
{
    // The three texts are alternatives for the same key press, and each starts from an uncommented
    // line. With a shared model the second press would find the line already commented.
    for (const QString& text : {u"/"_s, u"\x1f"_s, QString()}) {
        SCOPED_TRACE(text.toStdString());
        model = makeModel();
        showEditor(QuorlEditorTheme::dark(), EditorLocalizations::english());
        open(u"/p/page.quorl"_s, u"Text 'a'\n"_s);
        const auto press = [&] {
            tk::KeyEvent slash{.logical = u'/', .character = text,
                               .modifiers = tk::kControlModifier};
            // The press must report itself as handled. The same event is then sent as a release,
            // so the key does not remain down for what follows.
            EXPECT_TRUE(tester.sendKeyEvent(slash));
            slash.kind = tk::KeyEventKind::up;
            tester.sendKeyEvent(slash);
            settle();
        };
        press();
        EXPECT_EQ(model->document().text(), u"// Text 'a'\n"_s);
    }
}

// Compares the number of text rebuilds before and after two changes of the caret. The counter is
// read after open() has settled, so the load's own rebuilds do not count.
TEST_F(CodeEditorViewTest, ABlinkRepaintsTheCaretLayerAlone)
{
    showEditor(QuorlEditorTheme::dark(), EditorLocalizations::english());
    open(u"/p/blink.txt"_s, u"text\n"_s);
    ASSERT_TRUE(model->caretShown());
    const int rebuildsBefore = model->textEmissions();
    // The caret was last reset during open() at the latest, so at least 270 ms have passed since
    // then, just over the 265 ms. The next step brings the total to at least 800 ms, when the
    // caret is back.
    tester.pump(Duration::fromMilliseconds(270));
    EXPECT_FALSE(model->caretShown()) << "hidden 265 ms after a reset";
    tester.pump(Duration::fromMilliseconds(530));
    EXPECT_TRUE(model->caretShown());
    EXPECT_EQ(model->textEmissions(), rebuildsBefore) << "a blink is not a document change";
}

// The files are opened in the order a, b, c, so c is active when the menu opens on b. An action
// that used the active tab instead would fail: "Close to the Left" would leave c alone, and "Copy
// Path" would give c's path.
TEST_F(CodeEditorViewTest, TheTabMenuActsOnTheTabItOpenedOn)
{
    struct Case {
        QString item;
        QStringList tabsAfter;
    };
    const Case cases[] = {
        {u"Close Others"_s, {u"/p/b.txt"_s}},
        {u"Close to the Left"_s, {u"/p/b.txt"_s, u"/p/c.txt"_s}},
        {u"Close to the Right"_s, {u"/p/a.txt"_s, u"/p/b.txt"_s}},
        {u"Close All"_s, {}},
        {u"Close"_s, {u"/p/a.txt"_s, u"/p/c.txt"_s}},
        {u"Copy Path"_s, {u"/p/a.txt"_s, u"/p/b.txt"_s, u"/p/c.txt"_s}},
        {u"Show in file manager"_s, {u"/p/a.txt"_s, u"/p/b.txt"_s, u"/p/c.txt"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        model = makeModel();
        // `revealed` belongs to the fixture and not to the model, so paths from an earlier case
        // would stay in it.
        revealed.clear();
        showEditorPage(EditorLocalizations::english(), {}, tk::Size{560, 560});
        for (const QString& name : {u"a"_s, u"b"_s, u"c"_s})
            open(u"/p/%1.txt"_s.arg(name), name + u"\n"_s);
        tester.tapAt(centerOfTab(u"b.txt"_s), tk::kSecondaryButton);
        settleTransitions();
        // "Close Saved" is chosen by no case, so it can serve as the sign that the menu is open,
        // before the tap and after it.
        ASSERT_TRUE(shows(u"Close Saved"_s)) << "the menu is open";
        // label() compares the whole text, so "Close" does not also find "Close Others" or "Close
        // All".
        tester.tap(label(c.item));
        settleTransitions();
        EXPECT_FALSE(shows(u"Close Saved"_s)) << "choosing closes the menu";
        EXPECT_EQ(model->tabs().paths(), c.tabsAfter);
        if (c.item == u"Copy Path") {
            EXPECT_EQ(tester.clipboard().text(), u"/p/b.txt"_s);
        }
        // Checked in each case, not only for the file manager item: the other items must leave the
        // list empty.
        EXPECT_EQ(revealed,
                  c.item == u"Show in file manager" ? QStringList{u"/p/b.txt"_s} : QStringList());
    }
}

TEST_F(CodeEditorViewTest, PressesOnATabSelectCloseAndDragItToAnotherPlace)
{
    showEditorPage(EditorLocalizations::english());
    for (const QString& name : {u"a"_s, u"b"_s, u"c"_s, u"d"_s})
        open(u"/p/%1.txt"_s.arg(name), name + u"\n"_s);
    tester.tap(tab(u"a.txt"_s));
    settle();
    EXPECT_EQ(model->document().path(), u"/p/a.txt"_s);
    // The middle button closes the tab under the pointer, here d, while a is the active one and
    // stays so.
    tester.tapAt(centerOfTab(u"d.txt"_s), tk::kMiddleButton);
    settle();
    EXPECT_EQ(model->tabs().paths(), (QStringList{u"/p/a.txt"_s, u"/p/b.txt"_s, u"/p/c.txt"_s}));

    // Tab 0 dropped on tab 2 goes to its place; the active tab keeps its path.
    const tk::Offset from = centerOfTab(u"a.txt"_s);
    // dragFrom() takes the way to go, not the end point, hence the difference of the two centers.
    // Tab a starts at index 0 and ends at index 2, and b and c each move one place to the left.
    tester.dragFrom(from, centerOfTab(u"c.txt"_s) - from);
    settle();
    EXPECT_EQ(model->tabs().paths(), (QStringList{u"/p/b.txt"_s, u"/p/c.txt"_s, u"/p/a.txt"_s}));
    EXPECT_EQ(model->tabs().activeTab()->path, u"/p/a.txt"_s);
    // Dropped on itself, it stays.
    const tk::Offset b = centerOfTab(u"b.txt"_s);
    // Six pixels keep the pointer within tab b. Tab a is still active afterwards, so the press
    // that began the drag did not select b.
    tester.dragFrom(b, {6, 0});
    settle();
    EXPECT_EQ(model->tabs().paths(), (QStringList{u"/p/b.txt"_s, u"/p/c.txt"_s, u"/p/a.txt"_s}));
    EXPECT_EQ(model->tabs().activeTab()->path, u"/p/a.txt"_s) << "a drag is not a selection";
}

// Without a tab and without the welcome page of the editor's layout, the editor says the layout
// did not load, in the editor's language.
TEST_F(CodeEditorViewTest, AnEditorWithoutTabsOrItsLayoutSaysSoInItsLanguage)
{
    showEditor(QuorlEditorTheme::dark(), EditorLocalizations::english());
    EXPECT_TRUE(shows(u"chrome/components/editor_empty.quorl — the layout did not load"_s));
    showEditor(QuorlEditorTheme::dark(), EditorLocalizations::russian());
    EXPECT_TRUE(shows(u"chrome/components/editor_empty.quorl — вёрстка не загрузилась"_s));
}

// Makes an edit, changes the file behind the editor's back and loads the path again, which raises
// the question. Each answer has its own outcome: reloading replaces the edit with the disk's text,
// keeping leaves "!mine" as it was typed.
TEST_F(CodeEditorViewTest, AFileChangedOnDiskAsksInTheEditorsLanguage)
{
    struct Case {
        QString button;
        QString textAfter;
    };
    for (const Case& c : {Case{u"Перезагрузить"_s, u"from disk\n"_s},
                          Case{u"Оставить мою версию"_s, u"!mine\n"_s}}) {
        SCOPED_TRACE(c.button.toStdString());
        model = makeModel();
        showEditorPage(EditorLocalizations::russian());
        open(u"/p/notes.txt"_s, u"mine\n"_s);
        // The caret is still at the start of the loaded file, so the "!" goes before "mine".
        tester.binding().handleTextInput({.commit = u"!"_s});
        settle();
        // The question is about edits that could be lost, so the test stops here if the edit is
        // not pending any more.
        ASSERT_TRUE(model->document().isDirty());
        files.putFile(u"/p/notes.txt"_s, u"from disk\n"_s);
        (void)model->loadFile(u"/p/notes.txt"_s);
        settle();
        ASSERT_TRUE(shows(u"Файл изменён извне"_s));
        EXPECT_TRUE(
            shows(u"\"notes.txt\" был изменён другой программой.\nПерезагрузить? Несохранённые "
                  u"изменения будут потеряны."_s));
        tester.tap(label(c.button));
        settleTransitions();
        EXPECT_FALSE(shows(u"Файл изменён извне"_s));
        EXPECT_EQ(model->document().text(), c.textAfter);
    }
}

TEST_F(CodeEditorViewTest, AFailedAutosaveAsksBeforeItsTabCloses)
{
    showEditorPage(EditorLocalizations::english());
    files.putFile(u"/locked/a.txt"_s, u"text\n"_s);
    // Only writes under this folder fail. The file can still be loaded, edited and shown, and the
    // failure appears when save() runs.
    files.failWritesUnder(u"/locked"_s);
    (void)model->loadFile(u"/locked/a.txt"_s);
    settle();
    tester.binding().handleTextInput({.commit = u"!"_s});
    settle();
    (void)model->save();
    settle();
    ASSERT_TRUE(model->document().saveError().has_value());
    (void)model->requestCloseTab(0);
    settle();
    ASSERT_TRUE(shows(u"File save failed"_s));
    const QStringList order{u"Discard changes"_s, u"Cancel"_s, u"Retry"_s};
    // Any position on screen is greater than -1, so the first button always passes; each later one
    // must stand to the right of the one before it.
    double lastX = -1;
    for (const QString& button : order) {
        EXPECT_GT(centerOf(button).dx, lastX) << qPrintable(button);
        lastX = centerOf(button).dx;
    }
    tester.tap(label(u"Cancel"_s));
    settleTransitions();
    // The same close is asked for twice. Cancel must leave the tab and its failed save in place,
    // so that the second request raises the question again and can be answered by discarding.
    EXPECT_EQ(model->tabs().count(), 1) << "cancel keeps the tab";
    (void)model->requestCloseTab(0);
    settle();
    tester.tap(label(u"Discard changes"_s));
    settleTransitions();
    EXPECT_TRUE(model->tabs().isEmpty());
}

// The editor's questions are answered by keyboard as by pointer: the focus starts on the choice
// that loses nothing (Enter pressed without reading keeps the edits and the tab), Tab walks on
// to the others.
TEST_F(CodeEditorViewTest, TheEditorsQuestionsAnswerByKeyboardStartingOnTheChoiceThatLosesNothing)
{
    using Key = tk::LogicalKeyboardKey;
    // Settles after each key, because Tab has to have moved the focus before Enter arrives; the
    // longer wait comes once, when the last key may have closed the dialog.
    const auto press = [&](const std::vector<std::uint64_t>& keys) {
        for (const std::uint64_t key : keys) {
            tester.sendKey(key);
            settle();
        }
        settleTransitions();
    };

    struct ChangeCase {
        const char* name;
        std::vector<std::uint64_t> keys;
        QString textAfter;
    };
    // Enter alone takes the choice focused at the start, which keeps the edit. One Tab moves to
    // the other choice, so the pair shows where the focus begins and also that it can move.
    const ChangeCase changeCases[] = {
        {"Enter keeps my version", {Key::enter}, u"!mine\n"_s},
        {"Tab then Enter reloads", {Key::tab, Key::enter}, u"from disk\n"_s}};
    for (const ChangeCase& c : changeCases) {
        SCOPED_TRACE(c.name);
        model = makeModel();
        showEditorPage(EditorLocalizations::english());
        open(u"/p/notes.txt"_s, u"mine\n"_s);
        tester.binding().handleTextInput({.commit = u"!"_s});
        settle();
        files.putFile(u"/p/notes.txt"_s, u"from disk\n"_s);
        (void)model->loadFile(u"/p/notes.txt"_s);
        // Waits out the opening transition before keys are sent, since the answer depends on the
        // dialog already having the focus.
        settleTransitions();
        ASSERT_TRUE(shows(u"File changed externally"_s));
        press(c.keys);
        EXPECT_FALSE(shows(u"File changed externally"_s));
        EXPECT_EQ(model->document().text(), c.textAfter);
    }

    model = makeModel();
    showEditorPage(EditorLocalizations::english());
    files.putFile(u"/locked/a.txt"_s, u"text\n"_s);
    files.failWritesUnder(u"/locked"_s);
    (void)model->loadFile(u"/locked/a.txt"_s);
    settle();
    tester.binding().handleTextInput({.commit = u"!"_s});
    settle();
    (void)model->save();
    settle();
    (void)model->requestCloseTab(0);
    settleTransitions();
    ASSERT_TRUE(shows(u"File save failed"_s));
    press({Key::enter});
    EXPECT_FALSE(shows(u"File save failed"_s));
    // The tab and the edited text are both checked: had Enter discarded the changes, the tab would
    // be gone, and had it reloaded, the "!" would be missing.
    EXPECT_EQ(model->tabs().count(), 1) << "Enter answers Cancel, not Discard changes";
    EXPECT_EQ(model->document().text(), u"!text\n"_s);
}

// An SVG is a picture and also text, so it has two views and a bar to switch between them. A plain
// text file has one view and no bar.
TEST_F(CodeEditorViewTest, TheViewBarOffersAFilesViewsInTheirOrder)
{
    showEditorPage(EditorLocalizations::english());
    files.putFile(u"/p/logo.svg"_s, u"<svg xmlns='http://www.w3.org/2000/svg'/>"_s);
    (void)model->loadFile(u"/p/logo.svg"_s);
    settle();
    // Both rectangles are measured before the tap, while the preview is the active view, and the
    // preview's segment has to be the left one.
    const tk::Rect preview = tester.globalRect(viewSegment(FileView::image));
    const tk::Rect source = tester.globalRect(viewSegment(FileView::source));
    ASSERT_FALSE(preview.isEmpty());
    EXPECT_LT(preview.center().dx, source.center().dx) << "Preview, then Source";
    EXPECT_EQ(preview.width(), 110);
    EXPECT_EQ(preview.height(), 26);
    EXPECT_FALSE(model->showsText()) << "an SVG opens in its preview";
    tester.tap(viewSegment(FileView::source));
    settle();
    EXPECT_TRUE(model->showsText());

    open(u"/p/plain.txt"_s, u"text\n"_s);
    EXPECT_TRUE(tester.findAll(viewSegment(FileView::source)).empty())
        << "a file with one view has no bar";
    // Sets the binary view by hand on a file that is text, which brings up the notice without
    // needing a file with unreadable content.
    model->setView(u"/p/plain.txt"_s, FileView::binary);
    settle();
    EXPECT_TRUE(shows(u"Not a text file — there is nothing to show it with"_s));
    EXPECT_TRUE(shows(u"plain.txt"_s));
}

// The counter is raised by the callback alone. One tap lands on the number and one on the sign, so
// a total of 2 means that each part of the group reacts, and each exactly once.
TEST_F(CodeEditorViewTest, TheProblemCountsAreOneTapTargetOnlyWithAToggle)
{
    int toggles = 0;
    showEditorPage(EditorLocalizations::english(), [&toggles] { ++toggles; });
    open(u"/p/a.txt"_s, u"text\n"_s);
    EXPECT_TRUE(model->focused()) << "the editor takes the focus on a navigator's page";
    EXPECT_FALSE(shows(u"⚠"_s)) << "no problems, no group";
    QuorlIssue warning{.file = u"a.txt"_s,
                       .range = {},
                       .severity = DiagnosticSeverity::warning,
                       .code = DiagnosticCode::unknownVariable,
                       .message = u"w"_s,
                       .messageRu = std::nullopt,
                       .origin = IssueOrigin::analyzer,
                       .fixes = {}};
    // The hub names the file relative to the project, "a.txt" for /p/a.txt under the root /p. The
    // same warning is passed twice, which is enough for a count of 2.
    hub.publish(IssueOrigin::analyzer, u"a.txt"_s, {warning, warning});
    settle();
    ASSERT_TRUE(shows(u"2"_s)) << "the row follows the hub";
    tester.tap(label(u"2"_s));
    tester.tap(label(u"⚠"_s));
    EXPECT_EQ(toggles, 2);
}

// Makes a PNG of one colour, filled up with zero bytes to `paddedTo`. The single colour compresses
// well, so 800×600 fits easily into 245760 bytes. With 0, or a value below the encoded size,
// nothing is added.
QByteArray pngOf(int width, int height, qsizetype paddedTo = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFF3366CC);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Bytes after the image's end leave its header, and so its size, as they are.
    if (paddedTo > bytes.size())
        bytes.append(QByteArray(paddedTo - bytes.size(), '\0'));
    return bytes;
}

TEST(ImageFileCaptionTest, SizeFileSizeAndName)
{
    struct Case {
        QByteArray bytes;
        QString path;
        QString caption;
    };
    // The unit changes at 1048576 bytes. One byte less is still given in KB and rounds up to
    // "1024.0 KB", while 245760 / 1024 is exactly 240.0. Bytes that are no image have no
    // dimensions to show, and 12 of them round to "0.0 KB".
    const Case cases[] = {
        {pngOf(800, 600, 245760), u"/p/photo.png"_s, u"800×600 · 240.0 KB · photo.png"_s},
        {pngOf(2, 1, 1048575), u"/p/a.png"_s, u"2×1 · 1024.0 KB · a.png"_s},
        {pngOf(2, 1, 1048576), u"/p/a.png"_s, u"2×1 · 1.0 MB · a.png"_s},
        {QByteArray("not an image"), u"/p/odd.png"_s, u"0.0 KB · odd.png"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imageFileCaption(c.bytes, c.path), c.caption) << qPrintable(c.caption);
}

TEST_F(CodeEditorViewTest, AFileWithoutTextSaysWhy)
{
    // Made by hand instead of by makeModel() to set a limit of 1 << 20 bytes, which is 1 MiB. The
    // large case can then be just one byte over the limit.
    model = std::make_shared<CodeEditorModel>(CodeEditorModel::Options{
        .documents = {.fileSystem = &files,
                      .projectRoot = u"/p"_s,
                      .watchHub = nullptr,
                      .providers = {},
                      .maxFileBytes = 1 << 20},
        .measurer = std::make_unique<ParagraphLineMeasurer>(editorTextStyle(13, u"monospace"_s)),
    });
    showEditorPage(EditorLocalizations::english());
    struct Case {
        const char* name;
        QString path;
        QByteArray bytes;
        QString notice;
    };
    const Case cases[] = {
        {"larger than the limit", u"/p/big.txt"_s, QByteArray((1 << 20) + 1, 'a'),
         u"Larger than 1 MiB — not opened, so nothing in it changes"_s},
        {"no text", u"/p/data.bin"_s, QByteArray("a\xff\xfe\x00b", 5),
         u"Not a text file — there is nothing to show it with"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put as bytes and not as text: 0xFF and 0xFE cannot occur in valid UTF-8, and a QString
        // would not carry them unchanged.
        files.putBytes(c.path, c.bytes);
        (void)model->loadFile(c.path);
        settle();
        EXPECT_TRUE(shows(c.notice));
    }
}

TEST_F(CodeEditorViewTest, ARuntimeIssueUnderlinesItsLineLikeAFinding)
{
    showEditorPage(EditorLocalizations::english());
    open(u"/p/a.txt"_s, u"first line\n    second line\nthird line\n"_s);
    // Where the error colour shows, by row of pixels.
    const auto errorRows = [&] {
        // Captured at scale 1, so that a row of pixels is one unit of the layout and can be
        // compared with lineHeight() below.
        const QImage image = tester.captureImage(1.0);
        const QRgb error = QuorlEditorTheme::dark().colors().error.value();
        // Each channel may differ by up to 39, because the edges of a thin wave are blended with
        // the background and do not have the exact error colour.
        const auto near = [](int a, int b) { return std::abs(a - b) < 40; };
        std::set<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (near(qRed(pixel), qRed(error)) && near(qGreen(pixel), qGreen(error)) &&
                    near(qBlue(pixel), qBlue(error)))
                    rows.insert(y);
            }
        }
        return rows;
    };
    // Nothing in the error colour may be on screen before an issue is published; otherwise the
    // rows found later could belong to something else.
    ASSERT_TRUE(errorRows().empty());
    // The running page's error names a position on a line: the line is underlined from its
    // first character, one row further down for the next line.
    const auto reportAt = [&](SourceLocation at) {
        // Publishing for the same origin and file again takes the place of the earlier issue. The
        // second measurement relies on it: if the first wave were still there, the topmost row
        // would not move.
        hub.publish(IssueOrigin::runtime, u"a.txt"_s,
                    {QuorlIssue{.file = u"a.txt"_s,
                                .range = SourceRange::point(at),
                                .severity = DiagnosticSeverity::error,
                                .code = DiagnosticCode::unknownVariable,
                                .message = u"boom"_s,
                                .messageRu = std::nullopt,
                                .origin = IssueOrigin::runtime,
                                .fixes = {}}});
        settle();
        return errorRows();
    };
    const std::set<int> second = reportAt({.offset = 12, .line = 1, .column = 1});
    ASSERT_FALSE(second.empty()) << "the runtime issue is not underlined";
    // The set is sorted, so its first and last values are the top and bottom rows of the wave. A
    // difference of 4 allows five rows of pixels, too few for underlines on two lines.
    EXPECT_LE(*second.rbegin() - *second.begin(), 4) << "a wave under one row";
    const std::set<int> third = reportAt({.offset = 27, .line = 2, .column = 0});
    ASSERT_FALSE(third.empty());
    EXPECT_NEAR(*third.begin() - *second.begin(), model->lineHeight(), 1.5);
}

TEST_F(CodeEditorViewTest, AnImageFileShowsItsPictureZoomableSixteenTimesWithItsCaption)
{
    showEditorPage(EditorLocalizations::english());
    files.putBytes(u"/p/photo.png"_s, pngOf(800, 600, 245760));
    (void)model->loadFile(u"/p/photo.png"_s);
    settle();
    EXPECT_FALSE(model->showsText());
    ASSERT_TRUE(shows(u"800×600 · 240.0 KB · photo.png"_s));
    const auto* viewer = dynamic_cast<const tk::InteractiveViewer*>(
        &tester.element(tk::Finder::byType<tk::InteractiveViewer>())->view());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->props().maxScale, 16);

    // The content is four dots, which would do as plain text. The notice about a missing player
    // therefore comes from the file's name and not from its bytes.
    files.putFile(u"/p/clip.mp4"_s, u"...."_s);
    (void)model->loadFile(u"/p/clip.mp4"_s);
    settle();
    EXPECT_TRUE(shows(u"No player in this build — the file cannot be played here"_s));
}

TEST(FileOutlineTest, NamedElementsInPreOrderWithQuotedTextsAndLines)
{
    tk::ViewTester tester; // the engine the analyzer runs on
    // Lines are counted from zero. The Box is nested in the first Text, so in pre-order it comes
    // before the second Text, although that one is less deep: the depths run 0, 1, 2, 3, 2, 1.
    const AnalysisResult analysis = QuorlDocumentAnalyzer().analyze(
        u"Page\n  Column\n    Text \"hello\"\n      Box\n    Text 12\n  Row\n"_s);
    const std::vector<OutlineRow> rows = outlineRowsOf(analysis);
    struct Expected {
        QString name;
        std::optional<QString> detail;
        std::optional<int> line;
        int depth;
    };
    const Expected expected[] = {
        // The analysis gives the containers here no source range: they show no line.
        {u"Page"_s, std::nullopt, std::nullopt, 0},
        {u"Column"_s, std::nullopt, std::nullopt, 1},
        {u"Text"_s, u"\"hello\""_s, 2, 2},
        {u"Box"_s, std::nullopt, 3, 3},
        {u"Text"_s, std::nullopt, 4, 2},
        {u"Row"_s, std::nullopt, 5, 1},
    };
    // Stops the test on a different count, since the loop below uses one index for both lists.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].detail, expected[i].detail) << "a number is no detail";
        EXPECT_EQ(rows[i].line, expected[i].line);
        EXPECT_EQ(rows[i].depth, expected[i].depth);
        EXPECT_EQ(rows[i].color, tk::Color(0xFF569CD6));
    }
}

TEST(FileOutlineTest, RowsIndentByLevelAndTapsReportTheirLine)
{
    tk::ViewTester tester{{.size = {300, 200}}};
    auto analysis = std::make_shared<const AnalysisResult>(QuorlDocumentAnalyzer().analyze(
        u"Page\n  Column\n    Text \"hi\"\n      Box\n    Text 12\n  Row\n"_s));
    const std::vector<OutlineRow> rows = outlineRowsOf(*analysis);
    ASSERT_GE(rows.size(), 3u);
    ASSERT_FALSE(rows[0].line) << "this document's first row has no source range";
    ASSERT_EQ(rows[2].line, 2);
    std::vector<int> selected;
    const auto show = [&](std::shared_ptr<const AnalysisResult> result,
                          const EditorLocalizations& texts) {
        tester.pumpView(EditorThemeScope::wrap(
            QuorlEditorTheme::dark(),
            tk::make<EditorLocalizationsScope>(
                {.texts = &texts,
                 .child = tk::make<FileOutlineWidget>(
                     {.analysis = std::move(result),
                      .onSelectLine = [&selected](int line) { selected.push_back(line); }})})));
    };
    const auto textAt = [&tester](const QString& text) {
        return tester.globalRect(tk::Finder::byPredicate(u"text"_s, [text](const tk::Element& e) {
            return dynamic_cast<const tk::Text*>(&e.view()) && e.view().shownText() == text;
        }));
    };
    show(analysis, EditorLocalizations::english());
    EXPECT_FALSE(textAt(u"STRUCTURE"_s).isEmpty());
    const tk::Rect page = tester.globalRect(tk::Finder::byKey(Value(u"outline:0"_s)));
    const tk::Rect textRow = tester.globalRect(tk::Finder::byKey(Value(u"outline:2"_s)));
    EXPECT_FALSE(page.isEmpty());
    // Rows are indented 12 + 16 per level: 44 two levels deep.
    EXPECT_GT(textAt(u"Page"_s).left - page.left, 12) << "after the indent and the kind mark";
    // The column has depth 1 and the text depth 2, so two levels of 16 separate the labels. The
    // base indent of 12 and the kind mark are the same in both rows and cancel out.
    EXPECT_EQ(textAt(u"Text \"hi\""_s).left - textAt(u"Page"_s).left, 2 * 16);
    tester.tap(tk::Finder::byKey(Value(u"outline:2"_s)));
    // Tapped after the row with a line. The list then still holds the single 2, so this tap
    // reported nothing, not even a default such as 0.
    tester.tap(tk::Finder::byKey(Value(u"outline:0"_s)));
    EXPECT_EQ(selected, std::vector<int>{2}) << "a row without a line takes no tap";
    EXPECT_GT(textRow.top, page.top);

    // No analysis at all and the analysis of an empty text are different states with different
    // messages, so they are shown one after the other.
    show(nullptr, EditorLocalizations::russian());
    EXPECT_FALSE(textAt(u"Нет данных"_s).isEmpty());
    show(std::make_shared<const AnalysisResult>(QuorlDocumentAnalyzer().analyze(QString())),
         EditorLocalizations::english());
    EXPECT_FALSE(textAt(u"Empty file"_s).isEmpty());
}

// Follows one search from typing to the chosen match, then folds a file, enters a broken pattern
// and closes the panel. The steps build on each other: each starts from the query and the results
// the one before has left.
TEST(SearchResultsWidgetTest, SearchesTheFolderAndHandsOnTheChosenMatch)
{
    QTemporaryDir folder;
    const auto put = [&folder](const QString& name, const QByteArray& bytes) {
        // Creates the parent folder first, as opening a QFile for writing does not make one. The
        // file is closed when the lambda ends, so its bytes are on disk before the search starts.
        QDir().mkpath(QFileInfo(folder.filePath(name)).absolutePath());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put(u"a.txt"_s, "aaaa\n");
    put(u"sub/b.txt"_s, "first\n        x aa\n");
    put(u".git/c.txt"_s, "aa\n");
    tk::ViewTester tester{{.size = {360, 300}}};
    std::vector<std::pair<QString, int>> chosen;
    int closes = 0;
    tester.pumpView(EditorThemeScope::wrap(
        QuorlEditorTheme::dark(),
        tk::make<SearchResultsWidget>(
            {.rootPath = folder.path(),
             .onResultSelected = [&chosen](const QString& path,
                                           int line) { chosen.emplace_back(path, line); },
             .onClose = [&closes] { ++closes; }})));
    tester.pump();
    // Gives an empty string while there is no status line, so the waiting loop can call it at any
    // time.
    const auto status = [&tester] {
        const std::vector<tk::Element*> found = tester.findAll(tk::Finder::descendant(
            tk::Finder::byKey(Value(u"search:status"_s)), tk::Finder::byType<tk::Text>()));
        return found.empty() ? QString() : found.front()->view().shownText().value_or(QString());
    };
    // The files are read on a worker: waits (in real time) for the answer.
    const auto settle = [&tester, &status] {
        // Passes the 300 ms of fake time after which a changed query is searched, then alternates
        // real waiting for the worker with short frames. The deadline of ten real seconds keeps a
        // lost answer from hanging the test.
        tester.pump(Duration::fromMilliseconds(300));
        QDeadlineTimer deadline(10'000);
        while (status() == u"Searching…" && !deadline.hasExpired()) {
            processEventsOrWait(20);
            tester.pump(Duration::fromMilliseconds(1));
        }
    };
    tester.binding().handleTextInput({.commit = u"aa"_s});
    tester.pump();
    EXPECT_EQ(status(), u"No matches"_s) << "nothing searched in the first 300 ms";
    tester.pump(Duration::fromMilliseconds(300));
    EXPECT_EQ(status(), u"Searching…"_s);
    settle();
    // Matches may overlap: "aaaa" has "aa" at columns 0, 1 and 2, which makes three, and sub/b.txt
    // adds one. The "aa" under .git is not counted.
    EXPECT_EQ(status(), u"4 matches in 2 files"_s);
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"sub/b.txt"_s)).empty())
        << "relative to the root";
    EXPECT_TRUE(tester.findAll(tk::Finder::byText(u".git/c.txt"_s)).empty());
    const QString b = folder.filePath(u"sub/b.txt"_s);
    tester.tap(tk::Finder::byKey(Value(u"search:match:%1:1:10"_s.arg(b))));
    ASSERT_EQ(chosen.size(), 1u);
    // The callback receives the full path, while the header shows it relative to the root.
    EXPECT_EQ(chosen[0], std::make_pair(b, 1));
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"x aa"_s)).empty())
        << "the indentation is trimmed";

    // A tap on a file's header folds its matches.
    tester.tap(tk::Finder::byKey(Value(u"search:file:"_s + b)));
    tester.pump();
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"search:match:%1:1:10"_s.arg(b)))).empty());

    tester.tap(tk::Finder::byKey(Value(u"search:regex"_s)));
    // An opening bracket without its partner makes the pattern invalid. The results of the last
    // valid query must disappear with it, not stay beside the error.
    tester.binding().handleTextInput({.commit = u"("_s});
    settle();
    EXPECT_EQ(status(), u"Invalid regex"_s);
    EXPECT_TRUE(tester.findAll(tk::Finder::byKey(Value(u"search:file:"_s + b))).empty());

    tester.sendKey(tk::LogicalKeyboardKey::escape);
    EXPECT_EQ(closes, 1);
}

TEST(StatusBarWidgetTest, ShowsFilePositionProblemsProductAndVersion)
{
    struct Case {
        const char* name;
        StatusBarWidget::Props props;
        const EditorLocalizations* texts;
        QStringList shown;
    };
    // Line and column are passed from zero and shown from one, so 9 and 4 become 10 and 5. A count
    // of zero hides its sign and number together, and a version is shown only when its build
    // number is given too, which is why the last case has none.
    const Case cases[] = {
        {"a clean file at the start",
         {.fileName = u"main.quorl"_s},
         &EditorLocalizations::english(),
         {u"main.quorl"_s, u"Ln 1, Col 1"_s, u"QUORL"_s}},
        {"no file, problems, a version",
         {.line = 9,
          .column = 4,
          .errorCount = 2,
          .warningCount = 5,
          .version = u"1.4.0"_s,
          .buildNumber = u"212"_s},
         &EditorLocalizations::russian(),
         {u"Стр 10, Стб 5"_s, u"⊗"_s, u"2"_s, u"⚠"_s, u"5"_s, u"QUORL"_s, u"Версия 1.4.0 (212)"_s}},
        {"a dirty file, a version without its build",
         {.fileName = u"a.json"_s, .dirty = true, .warningCount = 1, .version = u"1.4.0"_s},
         &EditorLocalizations::english(),
         {u"● a.json"_s, u"Ln 1, Col 1"_s, u"⚠"_s, u"1"_s, u"QUORL"_s}},
    };
    tk::ViewTester tester{{.size = {560, 24}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tester.pumpView(EditorThemeScope::wrap(
            QuorlEditorTheme::dark(),
            tk::make<EditorLocalizationsScope>(
                {.texts = c.texts, .child = tk::make<StatusBarWidget>(c.props)})));
        QStringList shown;
        for (tk::Element* element : tester.findAll(tk::Finder::byType<tk::Text>()))
            shown << element->view().shownText().value_or(QString());
        // Compares the whole list of texts in order, so a text too many or in the wrong place
        // fails as well as a missing one.
        EXPECT_EQ(shown, c.shown);
    }
}

} // namespace
} // namespace quorl
namespace quorl {
namespace {

// Matches found after the list was empty are painted, not only laid out.
TEST(SearchResultsWidgetTest, PaintsTheMatchesThatArriveAfterAnEmptyList)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(u"a.quorl"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Text 'x'\n  Text 'y'\n");
    // The QFile lives to the end of the test, so it has to be closed here for its buffered bytes
    // to reach the disk before the worker reads them.
    file.close();
    tk::ViewTester tester{{.size = {300, 270}}};
    tester.pumpView(EditorThemeScope::wrap(
        QuorlEditorTheme::dark(), tk::make<SearchResultsWidget>({.rootPath = folder.path()})));
    tester.pump();
    // The file was made from a path inside the folder, and fileName() returns that whole path,
    // which is what the header's key contains.
    const tk::Finder header = tk::Finder::byKey(Value(u"search:file:"_s + file.fileName()));
    tester.binding().handleTextInput({.commit = u"Text"_s});
    tester.pump(Duration::fromMilliseconds(300));
    QDeadlineTimer deadline(10'000);
    // Waits for the header to exist among the elements. This says only that the results were
    // built; the pixels below show whether they were painted.
    while (tester.findAll(header).empty() && !deadline.hasExpired()) {
        processEventsOrWait(20);
        tester.pump(Duration::fromMilliseconds(1));
    }
    ASSERT_FALSE(tester.findAll(header).empty());
    tester.pump();

    // The highlighted hits ("Text" on the warning background) stand below the file's header.
    const tk::Rect headerRect = tester.globalRect(header);
    const QImage image = tester.captureImage(1.0);
    const QRgb warning = QuorlEditorTheme::dark().colors().warning.value();
    const auto near = [](int a, int b) { return std::abs(a - b) < 40; };
    int highlighted = 0;
    // Starts at the header's lower edge, so that nothing in the header or the search field above
    // it can count as a highlighted match.
    for (int y = int(headerRect.bottom); y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (near(qRed(pixel), qRed(warning)) && near(qGreen(pixel), qGreen(warning)) &&
                near(qBlue(pixel), qBlue(warning)))
                ++highlighted;
        }
    }
    // Two words on the warning background cover far more than 20 pixels, while a few stray blended
    // ones stay below that.
    EXPECT_GT(highlighted, 20) << "the matches were laid out but not painted";
}

// Checks that positions in a very long line come from pieces of fixed width. A column's x is the
// start of its piece, column times pitch, plus its place inside the piece scaled to the piece's
// share, so the cost does not depend on the length of the line before it.
TEST_F(CodeEditorViewTest, ALongLineIsMeasuredInPiecesAndOnlyThePiecesInViewAreNamed)
{
    ParagraphLineMeasurer measurer(editorTextStyle(13, u"monospace"_s));
    const double pitch = measurer.piecePitch();
    QString line;
    // Each round adds 21 characters, so the loop stops at 3145737: 3072 full pieces of 1024 and a
    // last one with 9 characters.
    while (line.size() < 3 * 1024 * 1024)
        line += u"alpha beta = (gamma) "_s;
    // A column's x is its piece's start plus its place in the piece, so it grows with the column
    // and never needs the whole line laid out.
    double last = -1;
    // The columns around 1024 cross the border between the first two pieces, where a wrong scale
    // would make x jump back or stand still. The last column is the caret's place behind the final
    // character.
    for (const int column :
         {0, 1, 1023, 1024, 1025, 500'000, int(line.size()) - 1, int(line.size())}) {
        const double x = measurer.caretX(line, column);
        EXPECT_GT(x, last) << column;
        last = x;
    }
    const int piece = 700 * kLinePieceLength;
    const double scale = measurer.pieceScale(line, piece);
    EXPECT_NEAR(scale, 1.0, 0.1);
    // Rebuilds the result by hand: the piece's start plus column 5 of that piece laid out as a
    // line of its own, times the scale.
    EXPECT_DOUBLE_EQ(measurer.caretX(line, piece + 5),
                     piece * pitch + measurer.caretX(line.mid(piece, kLinePieceLength), 5) * scale);
    // A piece fills its share: its last column meets the next piece's first.
    EXPECT_NEAR(measurer.caretX(line.mid(piece, kLinePieceLength), kLinePieceLength) * scale,
                kLinePieceLength * pitch, 1e-6);
    // A line's end lies at the end of its last piece.
    const int lastPiece = int((line.size() - 1) / kLinePieceLength) * kLinePieceLength;
    // The last piece is not full, so it is not stretched to a share and no scale appears here. The
    // "- 1" above matters for a length that is an exact multiple: its end belongs to the last full
    // piece, not to an empty one after it.
    EXPECT_DOUBLE_EQ(measurer.caretX(line, int(line.size())),
                     lastPiece * pitch +
                         measurer.caretX(line.mid(lastPiece), int(line.size()) - lastPiece));
    // Wide characters are narrowed to their pieces' shares, so columns still grow with x.
    const QString wide =
        QString(3 * kLinePieceLength, QChar(0x4E2D)) + line.first(2 * kLinePieceLength);
    last = -1;
    // The wide characters end at column 3072 and Latin text follows, so the last two columns also
    // cover the change from one kind of piece to the other.
    for (const int column : {0, 1000, 1024, 2047, 2048, 3072, 3100}) {
        const double x = measurer.caretX(wide, column);
        EXPECT_GT(x, last) << column;
        last = x;
    }
    // Column 2048 begins a piece, so its x is the plain product, however wide the characters
    // before it are.
    EXPECT_DOUBLE_EQ(measurer.caretX(wide, 2048), 2048 * pitch);
    // A short line is laid out whole, as before.
    const QString shortLine = u"alpha beta"_s;
    // An end of 0 means that there are no pieces to pick from and the line is laid out as a whole.
    EXPECT_EQ(longLinePiecesInView(int(shortLine.size()), pitch, 0, 800).to, 0);

    struct Case {
        int length;
        double left;
        double right;
        int from;
        int to;
    };
    const double width = 1024 * 10.0;
    // One piece is 10240 wide here. A view in piece 0 takes pieces 0 and 1, and a view in piece 5
    // takes 4 to 6, ending at column 7 * 1024: one neighbour is added on each side. A view far
    // behind the text falls back to the last piece, 97, and its left neighbour, with the end held
    // at the length. A line of exactly kLongLineLength still counts as short.
    for (const Case& c : {
             Case{100'000, 0, 800, 0, 2 * 1024},
             Case{100'000, 5 * width + 10, 5 * width + 810, 4 * 1024, 7 * 1024},
             Case{100'000, 1e9, 1e9 + 800, 96 * 1024, 100'000},
             Case{kLongLineLength, 0, 800, 0, 0},
         }) {
        const LinePieces view = longLinePiecesInView(c.length, 10.0, c.left, c.right);
        EXPECT_EQ(view.from, c.from) << c.left;
        EXPECT_EQ(view.to, c.to) << c.left;
    }
}

} // namespace
} // namespace quorl
