/*
 * Drives the editor model as a view and an agent would, with pointer presses, keys, input-method
 * text, navigation operations and outside file changes, and checks the caret, text, folds, scroll
 * offsets and replies that follow. The fixture puts the model on an in-memory file system and a
 * fixed-pitch measurer, so the pixel positions can be worked out by hand. show() opens a text with
 * a marked caret and marked() reads the state back in the same notation. Tests that need dialogs,
 * a folder watch, project state or a definition finder replace the fixture's model with one built
 * for them. Asynchronous work is carried forward by finishing tasks and advancing a test clock.
 */
#include "base/value_map.h"
#include "code_editor/agent_diagnostic_lines.h"
#include "code_editor/code_editor_model.h"
#include "code_editor/diagnostics_hub.h"
#include "code_editor/document_watch_hub.h"
#include "code_editor/editor_tool_slots.h"
#include "code_editor_test_support.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/project_history.h"

#include "analyzer/analysis_result.h"
#include "toolkit/services/clipboard.h"
#include "watch/fake_folder_watch.h"

#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

using code_editor_test::CodeEditorEngineTest;
using code_editor_test::finishTask;
using code_editor_test::RecordingFileSystem;

// Keeps the text in memory, so a test can preset what a paste finds and see whether a copy changed
// it.
class ModelTestClipboard final : public tk::Clipboard {
public:
    void setText(const QString& text) override { held = text; }
    QString text() const override { return held; }
    QString held;
};

// Characters 10 wide, lines 20 high, a view of 400 x 200.
class CodeEditorModelTest : public CodeEditorEngineTest {
protected:
    // Runs after the members are built, so the file is there for the test bodies but not yet while
    // the first model is constructed.
    CodeEditorModelTest() { files.memory.putFile(u"/p/a.quorl"_s, u"first\nsecond\n"_s); }

    std::unique_ptr<CodeEditorModel> makeModel(bool readOnly = false)
    {
        auto made = std::make_unique<CodeEditorModel>(CodeEditorModel::Options{
            .documents = {&files, u"/p"_s, nullptr, {}},
            .measurer = std::make_unique<FixedPitchLineMeasurer>(10, 20),
            .readOnly = readOnly,
            .diagnosticsHub = &hub,
            .mcpService = &mcp,
            .clipboard = [this] { return &clipboard; },
            .onSaveStatus =
                [this](bool hasError, bool hasPath, bool isDirty) {
                    // Keeps the whole sequence of reports, because one test checks those in
                    // between and not just the last.
                    saveStatuses.push_back({hasError, hasPath, isDirty});
                },
        });
        // At 20 a line the view shows 10 lines; tests that depend on the extents set the size
        // again on the models they build.
        made->setViewportSize(400, 200);
        made->setFocused(true);
        return made;
    }
    // Opens a file holding `text` (with "|" where the caret goes).
    void show(const QString& marked, QString path = QString())
    {
        // A new name for each call (doc1, doc2 and so on) lets the cases of a loop start from a
        // file without earlier edits or undo steps.
        if (path.isEmpty())
            path = u"/p/doc%1.quorl"_s.arg(++shown);
        QString text = marked;
        const qsizetype bar = text.indexOf(u'|');
        // All bars are removed but the first one alone places the caret, so a test text cannot
        // contain a bar of its own.
        text.remove(u'|');
        files.memory.putFile(path, text);
        finishTask(*clock, model->loadFile(path));
        if (bar >= 0) {
            const QString before = text.left(bar);
            const int line = int(before.count(u'\n'));
            model->document().setCursor({line, int(bar - before.lastIndexOf(u'\n') - 1)});
        }
    }
    QString text() const { return model->document().text(); }
    // The text with "|" at the primary caret.
    QString marked() const
    {
        QStringList lines = model->document().lines().toList();
        // Further carets are not drawn, so tests with several compare text() or the cursor list
        // instead.
        const DocPosition caret = model->document().cursor();
        lines[caret.line].insert(caret.column, u'|');
        return lines.join(u'\n');
    }
    bool press(const EditorKey& key) { return model->handleKey(key); }
    // Lets the model's own tasks (a dialog, a reload) finish.
    void runCodeEditorUntilIdle()
    {
        // One settled task can start another, as a reload that follows a dialog's answer does; the
        // fixed number of rounds gives such chains room and still ends.
        for (int i = 0; i < 20; ++i)
            finishTask(*clock, model->settled());
    }
    Value nav(const QString& op, std::initializer_list<std::pair<const char16_t*, Value>> fields)
    {
        Value args = Value::map();
        // A field that is left out stays absent from the map, which is how the tests reach the
        // replies about required arguments.
        for (const auto& [name, value] : fields)
            args.toMap()->insert(Value(name), value);
        return finishTask(*clock, model->handleNav(op, args));
    }
    static QString errorOf(const Value& reply)
    {
        const Value* error = reply.toMap()->find(Value(u"error"));
        // A reply without an error gives an empty string, so an empty result here means the
        // operation was accepted.
        return error ? error->toString() : QString();
    }

    struct SaveStatus {
        bool hasError = false;
        bool hasPath = false;
        bool isDirty = false;
    };
    std::vector<SaveStatus> saveStatuses;
    int shown = 0;
    RecordingFileSystem files;
    DiagnosticsHub hub;
    EditorToolSlots mcp;
    ModelTestClipboard clipboard;
    // Declared last because makeModel() hands out pointers to the members above. They are
    // constructed before the model and destroyed after it.
    std::unique_ptr<CodeEditorModel> model = makeModel();
};

// ---- Geometry on the fixed-pitch measurer

TEST_F(CodeEditorModelTest, GutterGrowsByOneDigitAtTenLines)
{
    // The width is the number of digits times 10, plus 24: one digit for 9 lines, two for 10 and
    // six for 100000.
    EditorMeasurer& measurer = model->measurer();
    EXPECT_EQ(measurer.gutterWidth(9), 10 + 24);
    EXPECT_EQ(measurer.gutterWidth(10), 20 + 24);
    EXPECT_EQ(measurer.gutterWidth(100000), 60 + 24);
}

TEST_F(CodeEditorModelTest, IndentationTakesTheFilesOwnWidthAndGapsPushLaterColumns)
{
    EditorMeasurer& measurer = model->measurer();
    EXPECT_EQ(measurer.xFromCol(u"  ab"_s, 2), 20) << "two leading spaces, two columns";
    EXPECT_EQ(measurer.xFromCol(u"  ab"_s, 3), 30);
    EXPECT_EQ(measurer.xFromCol(u"    ab"_s, 4), measurer.xFromCol(u"xxxxab"_s, 4));
    EXPECT_EQ(measurer.xFromCol(u"\tab"_s, 1), 10);
    // The gap sits before column 10: column 9 stays at 90, and column 10 moves from 100 to 115, so
    // the gap is 15 wide. In the other direction 116 - 15 = 101 falls in column 10.
    const std::vector<int> gap{10};
    const QString line = u"color: #ffffff;"_s;
    EXPECT_EQ(measurer.xFromCol(line, 9, gap, kInlineGapWidth), 90);
    EXPECT_EQ(measurer.xFromCol(line, 10, gap, kInlineGapWidth), 115);
    EXPECT_EQ(measurer.colFromX(line, gap, 116), 10);
    // x = 24 is 2.4 columns, which gives column 2.
    EXPECT_EQ(measurer.colFromX(u"  ab"_s, {}, 24), 2);
    EXPECT_EQ(measurer.indentEdgeX(2), 20);
}

TEST_F(CodeEditorModelTest, HorizontalExtentIsZeroWhenTheLongestLineFitsAnd21WhenOneOver)
{
    // The text area is 400 - (gutter 34 + 6) = 360 wide: 36 columns.
    show(QString(36, u'x') + u"\nshort"_s);
    EXPECT_EQ(model->maxHorizontalScrollExtent(), 0);
    // 37 columns are 370 wide, 10 more than the text area, and a line that overflows adds 20
    // beyond its end. In a view of 410 the area is 370 and the line just fits, so the 20 go as
    // well; at 409 it is one short, which gives 1 + 20 = 21.
    show(QString(36, u'x') + u"y\nshort"_s, u"/p/wide.quorl"_s);
    EXPECT_EQ(model->maxHorizontalScrollExtent(), 10 + 20);
    model->setViewportSize(410, 200);
    EXPECT_EQ(model->maxHorizontalScrollExtent(), 0);
    model->setViewportSize(409, 200);
    EXPECT_EQ(model->maxHorizontalScrollExtent(), 21);
    model->scrollBy(0, 500, true);
    EXPECT_EQ(model->horizontalOffset(), 21) << "Shift with the wheel scrolls sideways, bounded";
    model->scrollBy(-900, 0, false);
    EXPECT_EQ(model->horizontalOffset(), 0);
}

TEST_F(CodeEditorModelTest, ClicksWithin399MsOnOneLineCountAndAt400MsStartAgain)
{
    show(u"alpha beta\ngamma"_s);
    // 75 is column 7, and "beta" begins at column 6.
    const double x = model->textLeft() + 75; // in "beta"
    model->pointerDown(x, 5, false, false, Duration::fromMilliseconds(1000));
    model->pointerUp();
    model->pointerDown(x, 5, false, false, Duration::fromMilliseconds(1399));
    model->pointerUp();
    EXPECT_EQ(model->clickCount(), 2);
    EXPECT_EQ(model->document().selectedText(), u"beta"_s);
    // 1798 is 399 ms after the second press but 798 ms after the first, so the time is measured
    // from the press before and not from the start of the series.
    model->pointerDown(x, 5, false, false, Duration::fromMilliseconds(1798));
    model->pointerUp();
    EXPECT_EQ(model->document().selectedText(), u"alpha beta"_s) << "the third selects the line";
    model->pointerDown(x, 5, false, false, Duration::fromMilliseconds(2198));
    model->pointerUp();
    EXPECT_EQ(model->clickCount(), 1) << "a fourth quick press is a first one";
    model->pointerDown(x, 5, false, false, Duration::fromMilliseconds(2598));
    EXPECT_EQ(model->clickCount(), 1) << "400 ms apart";
    model->pointerUp();
    model->pointerDown(x, 25, false, false, Duration::fromMilliseconds(2600));
    EXPECT_EQ(model->clickCount(), 1) << "another line";
    model->pointerUp();

    // A word with a space after it is selected without the space.
    const double inAlpha = model->textLeft() + 25;
    // More than a second after the last press, so this begins a new series; x = 25 lies in column
    // 2 of "alpha".
    model->pointerDown(inAlpha, 5, false, false, Duration::fromMilliseconds(4000));
    model->pointerUp();
    model->pointerDown(inAlpha, 5, false, false, Duration::fromMilliseconds(4100));
    model->pointerUp();
    EXPECT_EQ(model->document().selectedText(), u"alpha"_s);
}

TEST_F(CodeEditorModelTest, OnlyAFoldableLinesToggleColumnFolds)
{
    show(u"Page\n  Column\n    Text\nPlain"_s);
    model->pointerDown(5, 5, false, false, Duration::fromMilliseconds(10));
    EXPECT_EQ(model->visibleLines(), (std::vector<int>{0, 3})) << "the block under Page folds";
    model->pointerDown(5, 5, false, false, Duration::fromMilliseconds(1000));
    EXPECT_EQ(model->visibleLines().size(), 4u);
    model->pointerDown(5, 65, false, false, Duration::fromMilliseconds(2000));
    EXPECT_EQ(model->visibleLines().size(), 4u) << "a line that cannot fold does not";
    EXPECT_EQ(model->document().cursor(), (DocPosition{3, 0}));
}

TEST_F(CodeEditorModelTest, ACaretMovedIntoAFoldOpensIt)
{
    show(u"|Page\n  Column\n    Text\nPlain"_s);
    model->toggleFold(0);
    ASSERT_EQ(model->visibleLines(), (std::vector<int>{0, 3}));
    // goToLine() counts from 1, so 3 means line index 2, the innermost line of the folded block.
    model->goToLine(3);
    EXPECT_EQ(model->visibleLines(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(model->document().cursor(), (DocPosition{2, 0}));
    model->goToLine(1);
    model->toggleFold(0);
    press(EditorKey::of(EditorKeyCode::down));
    EXPECT_EQ(model->visibleLines().size(), 4u) << "an arrow into the fold opens it too";
}

TEST_F(CodeEditorModelTest, ControlDragSelectsAColumnOnEveryNonEmptyLine)
{
    show(u"l0\n0123456789\nabc\n\n0123456789\n01234"_s);
    const double left = model->textLeft();
    model->pointerDown(left + 80, 25, true, false, Duration::fromMilliseconds(10));
    model->pointerMove(left + 30, 105);
    model->pointerUp();
    const auto& cursors = model->document().cursors();
    ASSERT_EQ(cursors.size(), 4u) << "the empty line gets no cursor";
    // The first position is where the pointer ended and the second where it was pressed. Both are
    // clamped to the line: "abc" has 3 columns, so 8 becomes 3, and "01234" has 5, so 8 becomes 5.
    EXPECT_EQ(cursors[0], (CursorState{{1, 3}, {1, 8}}));
    EXPECT_EQ(cursors[1], (CursorState{{2, 3}, {2, 3}})) << "clamped to a short line";
    EXPECT_EQ(cursors[2], (CursorState{{4, 3}, {4, 8}}));
    EXPECT_EQ(cursors[3], (CursorState{{5, 3}, {5, 5}}));
    model->pointerDown(left - 30, 5, false, false, Duration::fromMilliseconds(900));
    EXPECT_EQ(model->document().cursor(), (DocPosition{0, 0})) << "a press on the gutter";
    // Six lines of 20 end at 120, so y = 900 is far below the text and is clamped to line index 5.
    model->pointerDown(left + 10, 900, false, false, Duration::fromMilliseconds(2000));
    EXPECT_EQ(model->document().cursor().line, 5) << "below the last line";
}

// ---- Keys

TEST_F(CodeEditorModelTest, DeleteLineKeysAndTheIgnoredControlK)
{
    struct Case {
        const char* name;
        EditorKey key;
        bool handled;
        const char16_t* after;
    };
    // A deleted line leaves the caret in the same column of the line that moves up, hence "th|ree"
    // for column 2. Ctrl+Delete takes the rest of the word, here the "o", and Ctrl+D moves the
    // caret to the copy. Ctrl+K must be reported as unhandled, so that it can go on to someone
    // else, and must leave text and caret alone.
    const Case cases[] = {
        {"Ctrl+Y", EditorKey::ctrl(u'y'), true, u"one\nth|ree"},
        {"Ctrl+Shift+K", EditorKey::ctrl(u'k', true), true, u"one\nth|ree"},
        {"Ctrl+Backspace", EditorKey::of(EditorKeyCode::backspace).withControl(), true,
         u"one\nth|ree"},
        {"Ctrl+K", EditorKey::ctrl(u'k'), false, u"one\ntw|o\nthree"},
        {"Ctrl+Delete", EditorKey::of(EditorKeyCode::del).withControl(), true, u"one\ntw|\nthree"},
        {"Ctrl+D", EditorKey::ctrl(u'd'), true, u"one\ntwo\ntw|o\nthree"},
    };
    for (const Case& c : cases) {
        show(u"one\ntw|o\nthree"_s);
        EXPECT_EQ(press(c.key), c.handled) << c.name;
        EXPECT_EQ(marked(), QString::fromUtf16(c.after)) << c.name;
    }
}

TEST_F(CodeEditorModelTest, ControlHomeAndEndGoToTheDocumentsEdgesAsControlUpAndDownDo)
{
    struct Case {
        const char* name;
        EditorKey key;
        const char16_t* after;
    };
    // The caret starts on the middle line and inside a word, so a key that stopped at the edge of
    // the line or the word would not give these results.
    const Case cases[] = {
        {"Ctrl+End", EditorKey::of(EditorKeyCode::end).withControl(), u"one\ntwo\nthree|"},
        {"Ctrl+Home", EditorKey::of(EditorKeyCode::home).withControl(), u"|one\ntwo\nthree"},
        {"Ctrl+Down", EditorKey::of(EditorKeyCode::down).withControl(), u"one\ntwo\nthree|"},
        {"Ctrl+Up", EditorKey::of(EditorKeyCode::up).withControl(), u"|one\ntwo\nthree"},
    };
    for (const Case& c : cases) {
        show(u"one\ntw|o\nthree"_s);
        EXPECT_TRUE(press(c.key)) << c.name;
        EXPECT_EQ(marked(), QString::fromUtf16(c.after)) << c.name;
    }
    show(u"one\ntw|o\nthree"_s);
    EditorKey selecting = EditorKey::of(EditorKeyCode::end).withControl();
    selecting.shift = true;
    press(selecting);
    EXPECT_EQ(model->document().selectedText(), u"o\nthree"_s) << "Ctrl+Shift+End selects";
}

TEST_F(CodeEditorModelTest, PairsOverTypingAndQuotesByTheCharacterBefore)
{
    struct Case {
        const char* name;
        const char16_t* before;
        const char16_t* typed;
        const char16_t* after;
    };
    // The character before the caret decides about quotes: a letter or digit gets a single mark,
    // as in an apostrophe, and a space gets a pair. A closer or quote that already stands after
    // the caret is stepped over instead of doubled. A bracket typed over a selection replaces it
    // and does not wrap it.
    const Case cases[] = {
        {"open a pair", u"f|", u"(", u"f(|)"},
        {"over-type the closer", u"f(|)", u")", u"f()|"},
        {"quote after a letter", u"a|", u"'", u"a'|"},
        {"quote after a digit", u"7|", u"\"", u"7\"|"},
        {"quote after a space", u"a |", u"'", u"a '|'"},
        {"quote before a quote", u"x = |\"", u"\"", u"x = \"|"},
        {"bracket over a selection", u"a|bc", u"[", u"a[|]c"},
        {"plain letter", u"a|", u"b", u"ab|"},
    };
    for (const Case& c : cases) {
        show(QString::fromUtf16(c.before));
        // The marked text can place a caret but no range, so this case is picked out by the word
        // "selection" in its name, and "b" is selected by hand. Renaming the case would leave it
        // without its selection.
        if (std::string_view(c.name).find("selection") != std::string_view::npos)
            model->document().setSelection({{0, 1}, {0, 2}});
        EXPECT_TRUE(press(EditorKey::typed(QString::fromUtf16(c.typed)))) << c.name;
        EXPECT_EQ(marked(), QString::fromUtf16(c.after)) << c.name;
    }
}

TEST_F(CodeEditorModelTest, BackspaceTakesAPairOnlyWithOneCaretBetweenIt)
{
    show(u"f(|)"_s);
    press(EditorKey::of(EditorKeyCode::backspace));
    EXPECT_EQ(marked(), u"f|"_s);
    show(u"f()|"_s);
    press(EditorKey::of(EditorKeyCode::backspace));
    EXPECT_EQ(marked(), u"f(|"_s);
    // Both carets stand between the halves of a pair. Taking the pairs would leave just the line
    // break, while taking one character at each caret leaves both closers.
    show(u"(|)\n()"_s);
    model->document().addCursorAt({1, 1});
    press(EditorKey::of(EditorKeyCode::backspace));
    EXPECT_EQ(text(), u")\n)"_s) << "two carets: one character each";
    // A repeat deletes like a press.
    show(u"abc|"_s);
    EditorKey repeat = EditorKey::of(EditorKeyCode::backspace);
    // Two presses marked as repeats remove two characters, so "abc" becomes "a".
    repeat.repeat = true;
    press(repeat);
    press(repeat);
    EXPECT_EQ(marked(), u"a|"_s);
}

TEST_F(CodeEditorModelTest, ReadOnlyViewsMoveTheCaretButTakeNoEdits)
{
    // Replaces the fixture's editable model before the file is opened, so that show() loads it
    // into the read-only one.
    model = makeModel(true);
    show(u"ab|c"_s);
    EXPECT_FALSE(press(EditorKey::typed(u"x"_s)));
    EXPECT_FALSE(press(EditorKey::of(EditorKeyCode::enter)));
    EXPECT_FALSE(press(EditorKey::of(EditorKeyCode::backspace)));
    EXPECT_FALSE(press(EditorKey::of(EditorKeyCode::tab)));
    EXPECT_TRUE(press(EditorKey::of(EditorKeyCode::left)));
    EXPECT_TRUE(press(EditorKey::of(EditorKeyCode::end)));
    // Ctrl+Y is still reported as handled in a read-only view but may delete nothing. Left and End
    // take the caret from column 2 to 1 and then to 3, and the final check finds the text whole.
    EXPECT_TRUE(press(EditorKey::ctrl(u'y')));
    EXPECT_EQ(marked(), u"abc|"_s);
}

TEST_F(CodeEditorModelTest, EscapeDropsExtraCaretsThenClosesTheFindBar)
{
    show(u"one|\ntwo"_s);
    model->openSearch();
    model->setFocused(true);
    // An extra caret and an open find bar are present together, so the test can tell which of the
    // two an Escape takes first.
    model->document().addCursorAt({1, 0});
    EXPECT_TRUE(press(EditorKey::of(EditorKeyCode::escape)));
    EXPECT_EQ(model->document().cursorCount(), 1);
    EXPECT_TRUE(model->searchOpen()) << "the first Escape only drops the carets";
    EXPECT_TRUE(press(EditorKey::of(EditorKeyCode::escape)));
    EXPECT_FALSE(model->searchOpen());
}

TEST_F(CodeEditorModelTest, NoTabMeansEveryKeyGoesOn)
{
    // No file has been opened at this point; the fixture just put one on the disk.
    EXPECT_FALSE(press(EditorKey::of(EditorKeyCode::escape)));
    EXPECT_FALSE(press(EditorKey::typed(u"a"_s)));
}

TEST_F(CodeEditorModelTest, InputMethodTextIsTypedOnceAndPreEditNeverEntersTheDocument)
{
    show(u"x|"_s);
    // The first argument is the committed text and the second the pre-edit. An accent that waits
    // for its letter arrives as a pre-edit alone.
    model->handleTextInput(QString(), u"´"_s);
    EXPECT_EQ(model->preedit(), u"´"_s);
    EXPECT_EQ(text(), u"x"_s) << "the pre-edit is drawn, not typed";
    EXPECT_FALSE(model->document().isDirty());
    model->handleTextInput(u"é"_s, QString());
    EXPECT_EQ(marked(), u"xé|"_s);
    EXPECT_TRUE(model->preedit().isEmpty());
    model->handleTextInput(QString(), u"ni"_s);
    // A new pre-edit replaces the one before it, so "ni" and the character that follows it never
    // stand side by side.
    model->handleTextInput(QString(), u"你"_s);
    model->handleTextInput(u"你好("_s, QString());
    EXPECT_EQ(marked(), u"xé你好(|"_s) << "a long commit goes in as it is, without pairs";
    // One undo takes back the commit of three characters. Had the pre-edits been recorded as well,
    // the text would not be back at "xé" after a single step.
    model->document().undo();
    EXPECT_EQ(text(), u"xé"_s) << "the pre-edits left no undo step";
    model->setFocused(false);
    model->handleTextInput(u"z"_s, QString());
    EXPECT_EQ(text(), u"xé"_s) << "no focus, no input";
}

TEST_F(CodeEditorModelTest, ClipboardCopiesOnlySelectionsAndPastesLinePerCaret)
{
    show(u"a|\nb\nc"_s);
    clipboard.held = u"keep"_s;
    press(EditorKey::ctrl(u'c'));
    EXPECT_EQ(clipboard.held, u"keep"_s) << "no selection, no copy";
    model->document().addCursorAt({1, 1});
    model->document().addCursorAt({2, 1});
    clipboard.held = u"1\n2\n3"_s;
    press(EditorKey::ctrl(u'v'));
    EXPECT_EQ(text(), u"a1\nb2\nc3"_s);
    // Selecting all leaves one selection over the whole text, and the cut puts it on the clipboard
    // with its line breaks.
    press(EditorKey::ctrl(u'a'));
    press(EditorKey::ctrl(u'x'));
    EXPECT_EQ(clipboard.held, u"a1\nb2\nc3"_s);
    EXPECT_EQ(text(), u""_s);
}

// ---- Find, replace, go to line

TEST_F(CodeEditorModelTest, ReplaceAllReplacesTheShownMatchesAsOneStep)
{
    show(u"Foo foo FOO\nfoo"_s);
    model->openSearch(true);
    FindBarModel& bar = *model->search();
    // Four matches for "f.o" include "Foo" and "FOO", so this toggle has to switch the matching of
    // case off; the next one makes the query a pattern.
    bar.toggleMatchCase();
    bar.toggleRegex();
    bar.editQuery(u"f.o"_s);
    EXPECT_EQ(model->searchMatches().size(), 4u);
    // The view hears of the replacement's first character, which takes the field's hint away.
    int notices = 0;
    // The subscription is held in a local, so counting lasts for the rest of the test. The counter
    // is read after each change of the replacement and not after the replacing itself.
    const Subscription counting = model->addListener([&notices] { ++notices; });
    bar.setReplacement(u"$"_s);
    EXPECT_EQ(notices, 1);
    bar.setReplacement(u"$1"_s);
    bar.setReplacement(u"$1"_s);
    EXPECT_EQ(notices, 2) << "only a change tells";
    // In a pattern replacement "$1" could stand for a captured group; here it has to come out as
    // the two characters.
    bar.replaceAll();
    EXPECT_EQ(text(), u"$1 $1 $1\n$1"_s) << "the matches under the toggles, taken literally";
    model->document().undo();
    EXPECT_EQ(text(), u"Foo foo FOO\nfoo"_s) << "one undo step";
    bar.editQuery(u"zzz"_s);
    // The text alone would not reveal an edit that replaces nothing, so the version is compared
    // too.
    const quint64 versionBefore = model->document().textVersion();
    bar.replaceAll();
    EXPECT_EQ(model->document().textVersion(), versionBefore) << "no match: nothing recorded";
    model->document().undo();
    EXPECT_EQ(text(), u"Foo foo FOO\nfoo"_s) << "and no step to undo";
}

// A view rebuilds on the model's notices: the last one of a change of file comes once the file's
// document is the model's, or the status row goes on naming the file before. Reads take time, as
// a disk's do.
TEST_F(CodeEditorModelTest, TheLastNoticeOfAChangeOfFileComesWithItsDocument)
{
    files.memory.putFile(u"/p/b.json"_s, u"{}\n"_s);
    finishTask(*clock, model->loadFile(u"/p/a.quorl"_s));
    // Set after the first load, so that file is there at once and the switches below meet the slow
    // reads.
    files.readTime = Duration::fromMilliseconds(5);
    std::vector<std::optional<QString>> noticed;
    // Stores the path the document has at the moment of each notice, which is what a view
    // rebuilding then would show.
    const Subscription recording =
        model->addListener([&] { noticed.push_back(model->document().path()); });
    struct Step {
        const char* name;
        QString path;
        bool open;
    };
    // The steps build on one another: the first opens the second tab, and the other two switch
    // between the tabs that are then open.
    const Step steps[] = {
        {"a file not open yet", u"/p/b.json"_s, false},
        {"back to an open tab", u"/p/a.quorl"_s, true},
        {"the other open tab", u"/p/b.json"_s, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        noticed.clear();
        if (step.open)
            model->tabs().setActive(model->tabs().indexOf(step.path));
        else
            model->tabs().openFile(step.path);
        // Until the switch is over: the file read, the document the model's, its tasks done.
        for (int i = 0; i < 4; ++i) {
            clock->advanceMillis(5);
            code_editor_test::runCodeEditorUntil(*clock, [] { return true; });
        }
        ASSERT_EQ(model->document().path(), step.path);
        // back() on an empty vector is undefined, so the test stops here if no notice came.
        ASSERT_FALSE(noticed.empty());
        EXPECT_EQ(noticed.back(), step.path);
    }
}

TEST_F(CodeEditorModelTest, TheShownFileRenamedInTheTreeStaysSavedUnderItsNewName)
{
    model->tabs().openFile(u"/p/a.quorl"_s);
    runCodeEditorUntilIdle();
    // The tree moves the file on the disk, tells the editor, then opens the new name.
    files.memory.putFile(u"/p/c.quorl"_s, u"first\nsecond\n"_s);
    // The editor hears of the rename before the new name is opened; the open tab can then take the
    // new path instead of losing its file.
    model->fileRenamed(u"/p/a.quorl"_s, u"/p/c.quorl"_s);
    model->tabs().openFile(u"/p/c.quorl"_s);
    runCodeEditorUntilIdle();
    EXPECT_EQ(model->document().path(), u"/p/c.quorl"_s);
    // Without this check the loop below would pass even if nothing had been reported.
    ASSERT_FALSE(saveStatuses.empty());
    // No report of a file without a path in between: the header would show no save state.
    for (const SaveStatus& status : saveStatuses)
        EXPECT_TRUE(status.hasPath);
    EXPECT_FALSE(saveStatuses.back().isDirty);
}

TEST_F(CodeEditorModelTest, OpeningTheBarWithAWordSelectsItsFirstOccurrence)
{
    show(u"word x\ny word|"_s);
    // Selects "word" in the second line, while the expected selection is on the first: the bar
    // goes to the first match in the document and not to the one that gave the query.
    model->document().setSelection({{1, 2}, {1, 6}});
    model->openSearch();
    EXPECT_EQ(model->search()->query(), u"word"_s);
    EXPECT_EQ(model->document().selection(), (DocSelection{{0, 0}, {0, 4}}));
    model->closeSearch();
    // A selection that spans a line break is not taken as a query, so the earlier "word" has to
    // come back.
    model->document().setSelection({{0, 0}, {1, 2}});
    model->openSearch();
    EXPECT_EQ(model->search()->query(), u"word"_s) << "two lines: the last query comes back";
}

TEST_F(CodeEditorModelTest, GoToLineClampsCallersAndTheBarRefusesPastTheEnd)
{
    QString lines;
    for (int i = 1; i <= 120; ++i)
        lines += u"line %1\n"_s.arg(i);
    lines.chop(1);
    show(lines);
    model->document().setCursor({5, 3});
    model->openGoToLine();
    // One past the end: the bar closes but the caret stays at the position set above, whereas
    // goToLine(999) further down is clamped to the last line.
    model->submitGoToLine(u"121"_s);
    EXPECT_FALSE(model->goToLineOpen());
    EXPECT_EQ(model->document().cursor(), (DocPosition{5, 3}));
    model->openGoToLine();
    model->submitGoToLine(u"120"_s);
    EXPECT_EQ(model->document().cursor(), (DocPosition{119, 0}));
    EXPECT_GT(model->scrollOffset(), 0) << "scrolled into view";
    // Lines count from 1, so 0 is below the range and is clamped to the first line.
    model->goToLine(0);
    EXPECT_EQ(model->document().cursor(), (DocPosition{0, 0}));
    model->goToLine(999);
    EXPECT_EQ(model->document().cursor().line, 119);
}

// ---- Agents

TEST_F(CodeEditorModelTest, NavigationRepliesClampTruncateAndPreferThePath)
{
    show(u"a\nb\nc\nd\ne"_s, u"/p/five.quorl"_s);
    files.memory.putFile(u"/p/other.quorl"_s, u"x\ny"_s);
    Value reply = nav(u"open_tab"_s, {{u"path", Value(u"other.quorl")}, {u"line", Value(0)}});
    EXPECT_EQ(reply.toMap()->value(Value(u"activeLine")), Value(1));
    EXPECT_EQ(reply.toMap()->value(Value(u"path")), Value(u"/p/other.quorl"));
    // The two arguments name different tabs: five.quorl was opened first and has index 0, so index
    // 1 would be other.quorl. The path wins.
    reply = nav(u"focus_tab"_s, {{u"path", Value(u"/p/five.quorl")}, {u"index", Value(1)}});
    EXPECT_EQ(reply.toMap()->value(Value(u"path")), Value(u"/p/five.quorl"));
    EXPECT_EQ(model->document().path(), u"/p/five.quorl"_s);
    reply = nav(u"goto_line"_s, {{u"line", Value(2.9)}});
    EXPECT_EQ(reply.toMap()->value(Value(u"line")), Value(2));
    reply = nav(u"set_code_selection"_s, {{u"startLine", Value(0)}, {u"endLine", Value(10000)}});
    EXPECT_EQ(reply.toMap()->value(Value(u"selectedText")), Value(u"a\nb\nc\nd\ne"));
    EXPECT_EQ(errorOf(nav(u"focus_tab"_s, {{u"index", Value(7)}})), u"index out of range"_s);
    EXPECT_EQ(errorOf(nav(u"goto_line"_s, {})), u"line is required"_s);
    EXPECT_EQ(errorOf(nav(u"open_tab"_s, {{u"path", Value(u"missing.quorl")}})),
              u"file not found: missing.quorl"_s);
    EXPECT_EQ(errorOf(nav(u"spin"_s, {})), u"unknown op: spin"_s);
    // A number given as a string is refused and not parsed.
    EXPECT_EQ(errorOf(nav(u"goto_line"_s, {{u"line", Value(u"3")}})), u"line must be a number"_s);
}

TEST_F(CodeEditorModelTest, AgentPathsOutsideTheWorkspaceAreRefused)
{
    // The file exists, so the refusals below cannot come from a missing file. The loop tries both
    // ways out of the project: an absolute path and one that climbs with "..".
    files.memory.putFile(u"/elsewhere/secret.quorl"_s, u"s"_s);
    for (const char16_t* path : {u"/elsewhere/secret.quorl", u"../elsewhere/secret.quorl"}) {
        const Value reply = nav(u"open_tab"_s, {{u"path", Value(path)}});
        EXPECT_FALSE(errorOf(reply).isEmpty()) << QString::fromUtf16(path).toStdString();
    }
    // A refused open must leave no tab behind, and the write that follows has to be refused by the
    // same boundary.
    EXPECT_TRUE(model->tabs().isEmpty());
    const Result<void> written =
        finishTask(*clock, model->applyAgentWrite(u"/elsewhere/secret.quorl"_s, u"x"_s));
    EXPECT_FALSE(written);
}

TEST_F(CodeEditorModelTest, AnAgentWriteToAnOpenFileIsOneUndoableEditWrittenAtOnce)
{
    show(u"old"_s, u"/p/w.quorl"_s);
    const Result<void> written = finishTask(*clock, model->applyAgentWrite(u"w.quorl"_s, u"new"_s));
    EXPECT_TRUE(written);
    // Reads the in-memory disk directly, without saving first, to show that the agent's write
    // reached it by itself. The undo afterwards changes the buffer back to the old text.
    EXPECT_EQ(finishTask(*clock, files.memory.readFile(u"/p/w.quorl"_s)).value_or(QString()),
              u"new"_s);
    model->document().undo();
    EXPECT_EQ(text(), u"old"_s);
}

TEST_F(CodeEditorModelTest, AgentFindingsNeverReachTheHubOrTheActiveEditorReply)
{
    show(u"a\nb"_s, u"/p/sub/f.quorl"_s);
    // Inside the project a file is named by its path relative to /p; outside it, by its bare file
    // name.
    EXPECT_EQ(model->hubFileFor(u"/p/sub/f.quorl"_s), u"sub/f.quorl"_s);
    EXPECT_EQ(model->hubFileFor(u"/q/g.quorl"_s), u"g.quorl"_s);
    const Value reply = model->activeEditorReply();
    const Value file = reply.toMap()->value(Value(u"activeFile"));
    EXPECT_EQ(file.toMap()->value(Value(u"path")), Value(u"/p/sub/f.quorl"));
    EXPECT_EQ(reply.toMap()->value(Value(u"openFiles")).toList()->size(), 1u);
    // The cursor's line counts from 1, as goto_line takes it.
    (void)nav(u"goto_line"_s, {{u"line", Value(2)}});
    const Value cursor = model->activeEditorReply()
                             .toMap()
                             ->value(Value(u"activeFile"))
                             .toMap()
                             ->value(Value(u"cursor"));
    EXPECT_EQ(cursor.toMap()->value(Value(u"line")), Value(2));
    // The inner braces hold offset, line and column, with the line counted from 0. The warning
    // stands first on purpose, since the output is expected to begin with the error.
    const std::vector<Diagnostic> findings{
        {DiagnosticSeverity::warning, {{0, 1, 0}, {1, 1, 1}}, u"w"_s, u"ml:style"_s, {}},
        {DiagnosticSeverity::error, {{2, 1, 0}, {3, 1, 1}}, u"e"_s, u"unknown_param"_s, {}}};
    const QStringList lines = agentDiagnosticLines(findings, u"/p/f"_s);
    ASSERT_EQ(lines.size(), 2);
    // Line index 1 is printed as 2 while column 0 stays 0.
    EXPECT_EQ(lines[0], u"/p/f:2:0 error [unknown_param] — e"_s);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// Answers the model's questions at once from preset flags and notes what was asked, so a test can
// check both the question and its effect. A test sets the flags before it causes the question. The
// question after a failed save gets an empty string as its answer.
class AnsweringDialogs final : public CodeEditorDialogs {
public:
    Task<bool> askReloadAfterExternalChange(QString fileName) override
    {
        asked << fileName;
        co_return reload;
    }
    Task<QString> askAfterSaveFailure(QString label, QString error) override
    {
        asked << label + u": "_s + error;
        co_return QString();
    }
    Task<bool> askKeepAfterFileLost(QString fileName, QString error) override
    {
        // An empty error means that the file is gone, and any other that it could not be read; the
        // prefix lets a test tell the two apart.
        asked << (error.isEmpty() ? u"lost "_s : u"unreadable "_s) + fileName;
        co_return keep;
    }
    QStringList asked;
    bool reload = false;
    bool keep = true;
};

TEST_F(CodeEditorModelTest, AFileChangedOnDiskUnderUnsavedEditsAsksBeforeReloading)
{
    AnsweringDialogs dialogs;
    for (const bool reload : {false, true}) {
        // A new model for each round, so the second answer does not meet tabs or edits from the
        // first. Each round also uses a file of its own.
        model = std::make_unique<CodeEditorModel>(CodeEditorModel::Options{
            .documents = {&files, u"/p"_s, nullptr, {}},
            .measurer = std::make_unique<FixedPitchLineMeasurer>(10, 20),
            .dialogs = &dialogs,
        });
        model->setFocused(true);
        dialogs.reload = reload;
        dialogs.asked.clear();
        const QString path = reload ? u"/p/reload.txt"_s : u"/p/keep.txt"_s;
        show(u"disk|"_s, path);
        press(EditorKey::typed(u"!"_s));
        // Changes the disk behind the model's back while the buffer holds the unsaved "disk!".
        files.memory.putFile(path, u"changed elsewhere"_s);
        // Opening the active file again reads the disk.
        finishTask(*clock, model->loadFile(path));
        runCodeEditorUntilIdle();
        // mid(3) drops the leading "/p/". Comparing the whole list also shows that the question
        // was asked exactly once.
        EXPECT_EQ(dialogs.asked, QStringList{path.mid(3)});
        EXPECT_EQ(text(), reload ? u"changed elsewhere"_s : u"disk!"_s);
        EXPECT_EQ(model->document().isDirty(), !reload) << "kept edits stay unsaved";
    }
}

TEST_F(CodeEditorModelTest, UndoTakesBackATypedWordInOneStep)
{
    show(u"|end"_s);
    // The space ends the first word and is undone with it: the first undo takes "two" and leaves
    // "one " before "end", the second takes the rest.
    for (const char16_t* key : {u"o", u"n", u"e", u" ", u"t", u"w", u"o"})
        press(EditorKey::typed(QString::fromUtf16(key)));
    EXPECT_EQ(text(), u"one twoend"_s);
    press(EditorKey::ctrl(u'z'));
    EXPECT_EQ(text(), u"one end"_s);
    press(EditorKey::ctrl(u'z'));
    EXPECT_EQ(text(), u"end"_s);
}

// The project's watch reaches the open buffer: an outside append reloads a clean buffer, asks over
// unsaved edits (and nothing writes over the other program's text meanwhile), and a deleted file
// is said; closing its tab then writes nothing back.
TEST_F(CodeEditorModelTest, AnOutsideChangeReachesTheBufferThroughTheProjectWatch)
{
    FakeFolderWatcher watcher;
    DocumentWatchHub watchHub{watcher, u"/p"_s};
    AnsweringDialogs dialogs;
    model = std::make_unique<CodeEditorModel>(CodeEditorModel::Options{
        .documents = {&files, u"/p"_s, &watchHub, {}},
        .measurer = std::make_unique<FixedPitchLineMeasurer>(10, 20),
        .dialogs = &dialogs,
    });
    model->setFocused(true);
    const QString path = u"/p/pages/notes.txt"_s;
    // Does what another program would: the file changes first, then the watcher reports it, and
    // the 500 ms let a delayed reaction run. The file has to exist already, because its present
    // text is read without a check.
    const auto appendOutside = [&](const QString& added) {
        files.memory.putFile(path, *files.memory.fileText(path) + added);
        watcher.emitChange(u"/p"_s, FolderChangeKind::Modified, path);
        clock->advanceMillis(500);
        runCodeEditorUntilIdle();
    };
    show(u"one\n|"_s, path);

    appendOutside(u"two\n"_s);
    EXPECT_EQ(text(), u"one\ntwo\n"_s) << "a clean buffer reloads";
    EXPECT_TRUE(dialogs.asked.isEmpty());

    press(EditorKey::typed(u"!"_s));
    appendOutside(u"three\n"_s);
    EXPECT_EQ(dialogs.asked, QStringList{u"notes.txt"_s});
    // Gives a delayed save of the edited buffer time to happen, so that an overwrite would show in
    // the file.
    clock->advanceMillis(3000);
    runCodeEditorUntilIdle();
    EXPECT_EQ(files.memory.fileText(path), u"one\ntwo\nthree\n"_s) << "no overwrite";
    EXPECT_EQ(text(), u"one\n!two\n"_s) << "the caret stays where it was";

    dialogs.asked.clear();
    // Set before the removal is reported; with this answer the tab is closed instead of keeping
    // the lost file's text.
    dialogs.keep = false;
    files.memory.remove(path);
    watcher.emitChange(u"/p"_s, FolderChangeKind::Removed, path);
    clock->advanceMillis(500);
    runCodeEditorUntilIdle();
    EXPECT_EQ(dialogs.asked, QStringList{u"lost notes.txt"_s});
    EXPECT_EQ(model->tabs().count(), 0);
    clock->advanceMillis(3000);
    // Disposing comes after another wait, so neither a delayed write nor one made while closing
    // may bring the file back.
    finishTask(*clock, model->dispose());
    EXPECT_FALSE(files.memory.fileText(path).has_value()) << "the closed tab wrote nothing back";
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

TEST_F(CodeEditorModelTest, RememberedTabsSkipDeletedFilesAndRememberedLinesAreClamped)
{
    ProjectHistory history;
    EditorProjectState state(files, history);
    QString hundred;
    for (int i = 0; i < 100; ++i)
        hundred += u"row\n"_s;
    files.memory.putFile(u"/p/one.txt"_s, hundred);
    files.memory.putFile(u"/p/two.txt"_s, hundred);
    // gone.txt is never created, so restoring has to drop the middle entry. Index 2 then lies past
    // the two tabs that are left and becomes 1.
    state.view().openTabs = {u"/p/one.txt"_s, u"/p/gone.txt"_s, u"/p/two.txt"_s};
    state.view().activeTabIndex = 2;
    state.view().scrollTopLines = {{u"/p/one.txt"_s, 5}, {u"/p/two.txt"_s, 100000}};
    model = std::make_unique<CodeEditorModel>(CodeEditorModel::Options{
        .documents = {&files, u"/p"_s, nullptr, {}},
        .measurer = std::make_unique<FixedPitchLineMeasurer>(10, 20),
        .projectState = &state,
    });
    model->setViewportSize(400, 200);
    finishTask(*clock, model->restoreTabsFromProjectState());
    EXPECT_EQ(model->tabs().paths(), (QStringList{u"/p/one.txt"_s, u"/p/two.txt"_s}));
    EXPECT_EQ(model->tabs().activeIndex(), 1) << "index 2 is past the shortened list";
    EXPECT_EQ(state.view().openTabs, model->tabs().paths()) << "the deleted file is forgotten";
    EXPECT_EQ(model->scrollOffset(), model->maxScrollExtent()) << "clamped to the extent";
    model->tabs().setActive(0);
    finishTask(*clock, model->settled());
    EXPECT_EQ(model->scrollOffset(), 100) << "line 5 of 20-pixel lines";
    // 333 is no multiple of 20, so an offset rebuilt from the remembered line would come back as
    // 320. The same model returns to 333, while the project state stores the line, 333 / 20 = 16.
    model->jumpTo(333);
    model->tabs().setActive(1);
    finishTask(*clock, model->settled());
    model->tabs().setActive(0);
    finishTask(*clock, model->settled());
    EXPECT_EQ(model->scrollOffset(), 333) << "the exact offset within one view";
    EXPECT_EQ(state.view().scrollTopLines[u"/p/one.txt"_s], 16);
    state.dispose();
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

TEST_F(CodeEditorModelTest, RememberedScrollLinesStayBoundedAndKeepTheOpenTabs)
{
    ProjectHistory history;
    EditorProjectState state(files, history);
    // Starts 40 entries above the bound, so some have to go once the model remembers a line. The
    // numbers are padded to four digits, which makes the first name f0000.txt, the file opened
    // below.
    for (std::size_t i = 0; i < CodeEditorModel::kMaxRememberedScrollLines + 40; ++i)
        state.view().scrollTopLines[u"/p/old/f%1.txt"_s.arg(i, 4, 10, QChar(u'0'))] = 3;
    model = std::make_unique<CodeEditorModel>(CodeEditorModel::Options{
        .documents = {&files, u"/p"_s, nullptr, {}},
        .measurer = std::make_unique<FixedPitchLineMeasurer>(10, 20),
        .projectState = &state,
    });
    model->setViewportSize(400, 200);
    QString text;
    for (int i = 0; i < 100; ++i)
        text += u"row\n"_s;
    files.memory.putFile(u"/p/old/f0000.txt"_s, text);
    files.memory.putFile(u"/p/zz.txt"_s, text);
    finishTask(*clock, model->loadFile(u"/p/old/f0000.txt"_s));
    finishTask(*clock, model->loadFile(u"/p/zz.txt"_s));
    model->jumpTo(200);
    // Going back to the first file is what makes zz.txt the file just left and its line
    // remembered.
    finishTask(*clock, model->loadFile(u"/p/old/f0000.txt"_s));
    const auto& lines = state.view().scrollTopLines;
    EXPECT_EQ(lines.size(), CodeEditorModel::kMaxRememberedScrollLines);
    EXPECT_EQ(lines.at(u"/p/zz.txt"_s), 10) << "the file just left is remembered";
    // f0000.txt is one of the old entries but has an open tab, so the trimming must pass over it.
    EXPECT_TRUE(lines.contains(u"/p/old/f0000.txt"_s)) << "an open tab's line is kept";
    state.dispose();
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

TEST_F(CodeEditorModelTest, ControlGGoesToTheDefinitionTheAnalysisKnows)
{
    std::vector<int> askedAt;
    // The finder returns this variable by way of a reference, so resetting it later makes the same
    // model find no definition.
    std::optional<SourceRange> answer = SourceRange::point({.offset = 1, .line = 0, .column = 1});
    model = std::make_unique<CodeEditorModel>(CodeEditorModel::Options{
        .documents = {&files, u"/p"_s, nullptr, {}},
        .measurer = std::make_unique<FixedPitchLineMeasurer>(10, 20),
        .findDefinition =
            [&](const AnalysisResult&, const QString& text, int offset) {
                EXPECT_EQ(text, u"ab\ncdef\n"_s);
                askedAt.push_back(offset);
                return answer;
            },
    });
    model->setViewportSize(400, 200);
    model->setFocused(true);
    files.memory.putFile(u"/p/def.quorl"_s, u"ab\ncdef\n"_s);
    finishTask(*clock, model->loadFile(u"/p/def.quorl"_s));
    model->document().setCursor({1, 3});
    ASSERT_FALSE(model->document().analysisResult()) << "analysis waits 200 ms after loading";
    EXPECT_TRUE(press(EditorKey::ctrl(u'g')));
    EXPECT_TRUE(askedAt.empty()) << "nothing is asked before the first analysis";
    // 250 ms is past the 200 ms delay, so the first analysis can run.
    clock->advanceMillis(250);
    runCodeEditorUntilIdle();
    ASSERT_TRUE(model->document().analysisResult());
    // "ab" and its line break take 3 characters and "cdef" has 4, so column 99 becomes 4 and the
    // offset 7.
    EXPECT_EQ(model->offsetFromPosition({1, 99}), 3 + 4) << "the column is clamped to its line";
    EXPECT_TRUE(press(EditorKey::ctrl(u'g')));
    EXPECT_EQ(askedAt, std::vector<int>{3 + 3});
    EXPECT_EQ(model->document().cursor(), (DocPosition{0, 1}));

    answer.reset();
    model->document().setCursor({1, 2});
    press(EditorKey::ctrl(u'g'));
    EXPECT_EQ(model->document().cursor(), (DocPosition{1, 2})) << "no definition: no move";

    // With the find bar open, Control+G goes to the next match instead.
    model->openSearch();
    press(EditorKey::ctrl(u'g'));
    // The two entries are the jump that found a definition and the one that found none; the press
    // with the find bar open adds no third.
    EXPECT_EQ(askedAt.size(), 2u);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

TEST_F(CodeEditorModelTest, AnAgentWriteThatTheDiskRefusesFailsAndTheBufferKeepsTheText)
{
    show(u"old"_s, u"/p/locked/w.quorl"_s);
    // Comes after show(), so the file is stored and loaded normally and the agent's write is the
    // first to be refused.
    files.memory.failWritesUnder(u"/p/locked"_s);
    const Result<void> written =
        finishTask(*clock, model->applyAgentWrite(u"locked/w.quorl"_s, u"new"_s));
    EXPECT_FALSE(written) << "the agent hears that nothing reached the disk";
    // The agent's text stays in the buffer as an unsaved edit, while the file keeps "old", so
    // nothing the agent wrote is lost.
    EXPECT_EQ(text(), u"new"_s);
    EXPECT_TRUE(model->document().isDirty());
    EXPECT_EQ(files.memory.fileText(u"/p/locked/w.quorl"_s), u"old"_s);
    // A file that is not open fails the same way.
    files.memory.putFile(u"/p/locked/other.quorl"_s, u"x"_s);
    // There is no buffer for this file, so the refused write can be seen in the result alone.
    EXPECT_FALSE(finishTask(*clock, model->applyAgentWrite(u"locked/other.quorl"_s, u"y"_s)));
}

} // namespace
} // namespace quorl
