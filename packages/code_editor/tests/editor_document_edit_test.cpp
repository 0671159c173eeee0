/*
 * Checks what edits do to text and cursors, and how they are recorded. The first fixture runs
 * tables of cases: it sets a fresh document from a notation string, applies one operation and
 * compares the notation that comes out. The second loads a small file and watches the frame around
 * an edit: undo steps, the dirty mark, the text version and notifications. The last tests measure
 * how much memory the undo steps share with the present text.
 */
#include "code_editor/editor_document.h"
#include "code_editor/undo_stack.h"
#include "code_editor_test_support.h"
#include "doc_notation.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace quorl {
namespace {

using code_editor_test::CodeEditorEngineTest;
using code_editor_test::finishTask;
using code_editor_test::notationOf;
using code_editor_test::parseNotation;
using code_editor_test::setNotation;

using Operation = std::function<void(EditorDocument&)>;

// Both strings use the notation with "|", "[" and "]", so a case fails on a wrong cursor as well
// as on wrong text.
struct EditCase {
    const char* name;
    QString before;
    Operation operation;
    QString after;
};

// Goes through insertAtCursor, which copies indentation when the text is a single line feed. The
// lambda keeps just the pointer, so the text must outlive the operation; the literals passed here
// do.
Operation typing(const char16_t* text)
{
    return [text](EditorDocument& d) { d.insertAtCursor(QString::fromUtf16(text)); };
}

// Goes through replaceSelection, which adds no indentation and can share out its lines among
// several cursors.
Operation pasting(const char16_t* text)
{
    return [text](EditorDocument& d) { d.replaceSelection(QString::fromUtf16(text)); };
}

// Leaves the document as setNotation made it, for cases about what setting the cursors does by
// itself, such as merging overlapping selections.
Operation nothing()
{
    return [](EditorDocument&) {};
}

class EditorDocumentEditTest : public CodeEditorEngineTest {
protected:
    void runCases(const std::vector<EditCase>& cases)
    {
        for (const EditCase& c : cases) {
            SCOPED_TRACE(c.name);
            // A fresh document for each case, without a file system, so no text, cursor or undo
            // step carries over and nothing reaches a disk. The step and the dirty mark that
            // setNotation leaves behind do not matter, as the notation shows neither.
            EditorDocument document{EditorDocumentContext()};
            setNotation(document, c.before);
            c.operation(document);
            EXPECT_EQ(notationOf(document), c.after);
        }
    }
};

TEST_F(EditorDocumentEditTest, TypingAndPastingAtEveryCursorState)
{
    // Enter copies just the blanks to the left of the caret: in "  |  foo" the new line gets two
    // spaces, and the two that stood after the caret follow them, so "foo" keeps its four. A paste
    // gives one line to each cursor when the numbers match, as with three lines at three cursors;
    // with two cursors each gets all three lines.
    runCases({
        {"Enter copies the indentation before the caret", u"  fo|o\nbar"_s, typing(u"\n"),
         u"  fo\n  |o\nbar"_s},
        {"Enter inside the indentation copies only what stands before the caret", u"  |  foo"_s,
         typing(u"\n"), u"  \n  |  foo"_s},
        {"Enter before a space keeps that space after the copied indentation", u"  foo| bar"_s,
         typing(u"\n"), u"  foo\n  | bar"_s},
        {"Enter replaces a selection", u"  a[bc]d"_s, typing(u"\n"), u"  a\n  |d"_s},
        {"typing a multi-line text adds no indentation", u"  a|b"_s, typing(u"x\ny"),
         u"  ax\ny|b"_s},
        {"two carets on one line each get the character", u"a|b|c"_s, typing(u"x"), u"ax|bx|c"_s},
        {"typing over selections at two cursors", u"[ab]c [de]f"_s, typing(u"x"), u"x|c x|f"_s},
        {"a selection made backwards is replaced too", u"]ab[c"_s, typing(u"x"), u"x|c"_s},
        {"three lines pasted at three cursors go one to each", u"|a\n|b\n|c"_s, pasting(u"x\ny\nz"),
         u"x|a\ny|b\nz|c"_s},
        {"three lines pasted at two cursors go whole to each", u"|a\n|b"_s, pasting(u"x\ny\nz"),
         u"x\ny\nz|a\nx\ny\nz|b"_s},
        {"a pasted line feed carries no indentation", u"  fo|o"_s, pasting(u"\n"), u"  fo\n|o"_s},
        {"a paste replaces the selection", u"a[bc]d"_s, pasting(u"XY"), u"aXY|d"_s},
        {"Tab inserts two spaces", u"a|b"_s, [](EditorDocument& d) { d.insertTab(); }, u"a  |b"_s},
        {"Tab replaces a selection with two spaces", u"[ab]c"_s,
         [](EditorDocument& d) { d.insertTab(); }, u"  |c"_s},
        {"setText keeps the cursors clamped into the new text", u"abc|def"_s,
         [](EditorDocument& d) { d.setText(u"ab"_s); }, u"ab|"_s},
    });
}

TEST_F(EditorDocumentEditTest, DeletionsAtEveryCursorState)
{
    // Counts in characters as a reader sees them, not in UTF-16 code units: a surrogate pair, or a
    // letter with its combining mark, is two units but goes in one step.
    auto backspace = [](EditorDocument& d) { d.deleteBackward(); };
    auto del = [](EditorDocument& d) { d.deleteForward(); };
    // Deletions at several cursors must shift the later ones on the same line: in "[ab]c|d" the
    // plain caret goes from column 3 to column 1 when "ab" disappears. At a line's end the word
    // and character deletions join the next line, while deleteToLineEnd stops there.
    runCases({
        {"Backspace at the document start changes nothing", u"|ab"_s, backspace, u"|ab"_s},
        {"Backspace removes a surrogate pair whole", u"a\U0001F600|b"_s, backspace, u"a|b"_s},
        {"Backspace removes a letter with its combining mark", u"ae\u0301|b"_s, backspace,
         u"a|b"_s},
        {"Backspace at column 0 joins the line to the one above", u"ab\n|cd"_s, backspace,
         u"ab|cd"_s},
        {"Backspace deletes just the selection", u"a[bc]d"_s, backspace, u"a|d"_s},
        {"Backspace at two carets", u"ab|cd|e"_s, backspace, u"a|c|e"_s},
        {"Delete removes the next character", u"a|\U0001F600b"_s, del, u"a|b"_s},
        {"Delete at a line's end joins the next line", u"ab|\ncd"_s, del, u"ab|cd"_s},
        {"Delete at the end of the last line changes nothing", u"ab|"_s, del, u"ab|"_s},
        {"word backward deletes the word before the caret", u"foo bar|"_s,
         [](EditorDocument& d) { d.deleteWordBackward(); }, u"foo |"_s},
        {"word backward at a line start joins the lines", u"ab\n|cd"_s,
         [](EditorDocument& d) { d.deleteWordBackward(); }, u"ab|cd"_s},
        {"word forward deletes the word and its spaces", u"|foo  bar"_s,
         [](EditorDocument& d) { d.deleteWordForward(); }, u"|bar"_s},
        {"word forward at a line's end joins the lines", u"ab|\ncd"_s,
         [](EditorDocument& d) { d.deleteWordForward(); }, u"ab|cd"_s},
        {"delete to line end", u"ab|cd\nef"_s, [](EditorDocument& d) { d.deleteToLineEnd(); },
         u"ab|\nef"_s},
        {"delete to line end at the end does not join", u"ab|\nef"_s,
         [](EditorDocument& d) { d.deleteToLineEnd(); }, u"ab|\nef"_s},
        {"deleteSelection keeps collapsed carets where they are", u"[ab]c|d"_s,
         [](EditorDocument& d) { d.deleteSelection(); }, u"|c|d"_s},
        {"a selection over several lines", u"a[b\ncd\ne]f"_s, backspace, u"a|f"_s},
    });
}

TEST_F(EditorDocumentEditTest, LineOperations)
{
    // A selection that ends at column 0 still counts its last line: in "[a\n]b" both lines get two
    // spaces, and both ends move from column 0 to 2 with the text.
    auto indent = [](EditorDocument& d) { d.indentLines(); };
    // Takes away at most two leading spaces and no tab. A caret at column 0 stays there instead of
    // going negative.
    auto dedent = [](EditorDocument& d) { d.dedentLines(); };
    // Removes the markers when the touched lines all have one and adds them otherwise. A blank
    // line has none, so "// a", a blank line and "// b" get another marker each. A plain caret
    // goes on to the next line, if there is one, with its column clamped: from column 4 it lands
    // at column 3 of "bar".
    auto comment = [](EditorDocument& d) { d.toggleComment(); };
    // The selected lines move as one block and the cursor ends go with them. On the first line
    // there is nothing to swap with, so text and caret stay.
    auto up = [](EditorDocument& d) { d.moveLineUp(); };
    auto down = [](EditorDocument& d) { d.moveLineDown(); };
    // The caret keeps its column as far as the line that takes the place allows: column 2 of "two"
    // becomes column 1 of "x". After the last line is deleted it goes to the line above.
    auto deleteLine = [](EditorDocument& d) { d.deleteLine(); };
    // A plain caret copies its line and ends up in the lower copy. Two carets on "abc" give three
    // lines, with one caret in each of the two new ones. A selection copies just its own text and
    // leaves a caret behind the copy.
    auto duplicate = [](EditorDocument& d) { d.duplicateLine(); };
    runCases({
        {"indent moves the cursor ends with the text", u"[ab]c\nd"_s, indent, u"  [ab]c\nd"_s},
        {"indent takes the last line of a selection ending at column 0", u"[a\n]b\nc"_s, indent,
         u"  [a\n  ]b\nc"_s},
        {"indent indents blank lines too", u"[a\n\nb]"_s, indent, u"  [a\n  \n  b]"_s},
        {"dedent removes two spaces", u"    a|b"_s, dedent, u"  a|b"_s},
        {"dedent removes a single space", u" |a"_s, dedent, u"|a"_s},
        {"dedent leaves a tab", u"\t|a"_s, dedent, u"\t|a"_s},
        {"dedent keeps the caret at column 0", u"|  a"_s, dedent, u"|a"_s},
        {"comment goes after the indentation and the caret walks down", u"  fo|o\nbar"_s, comment,
         u"  // foo\nbar|"_s},
        {"uncomment removes the marker and one space", u"  // fo|o\nbar"_s, comment,
         u"  foo\nbar|"_s},
        {"uncomment of // without a space removes the slashes only", u"//fo|o"_s, comment,
         u"fo|o"_s},
        {"a blank line makes the set count as uncommented", u"[// a\n\n// b]"_s, comment,
         u"// [// a\n// \n// // b]"_s},
        {"moveLineUp on line 0 moves nothing", u"|a\nb"_s, up, u"|a\nb"_s},
        {"moveLineUp swaps with the line above", u"a\nb|\nc"_s, up, u"b|\na\nc"_s},
        {"a block of lines moves up as a whole", u"a\n[b\nc]"_s, up, u"[b\nc]\na"_s},
        {"moveLineDown on the last line moves nothing", u"a\nb|"_s, down, u"a\nb|"_s},
        {"moveLineDown swaps with the line below", u"a|\nb\nc"_s, down, u"b\na|\nc"_s},
        {"deleteLine on the only line empties it", u"ab|c"_s, deleteLine, u"|"_s},
        {"deleteLine leaves the caret on the next line at its clamped column", u"one\ntw|o\nx"_s,
         deleteLine, u"one\nx|"_s},
        {"deleteLine of the last line goes to the new last line", u"ab\ncd|"_s, deleteLine,
         u"ab|"_s},
        {"deleteLine with a selection over two lines", u"a\n[b\nc]\nd"_s, deleteLine, u"a\nd|"_s},
        {"duplicateLine copies the line below", u"a|b\nc"_s, duplicate, u"ab\na|b\nc"_s},
        {"two carets on one line duplicate it twice", u"a|b|c"_s, duplicate, u"abc\na|bc\nab|c"_s},
        {"duplicateLine of a selection inserts the copy after it", u"[ab]c"_s, duplicate,
         u"abab|c"_s},
        {"duplicating a selected line feed inserts a line break", u"  a[\n]b"_s, duplicate,
         u"  a\n\n|b"_s},
    });
}

TEST_F(EditorDocumentEditTest, CursorMovesAndMerges)
{
    // On a selection this does not jump to its start: the caret of "[abc]d" goes from column 3 to
    // 2 and the selection collapses there.
    auto left = [](EditorDocument& d) { d.moveCursorLeft(); };
    auto right = [](EditorDocument& d) { d.moveCursorRight(); };
    // Switches between two targets: from column 6 of a line indented by four it goes to 4, from 4
    // to 0 and from 0 to 4 again.
    auto home = [](EditorDocument& d) { d.moveCursorToSmartLineStart(); };
    // Brackets pair by their order, so "[abcd[e]fgh]" is not a nested pair but the ranges 0 to 5
    // and 4 to 8. They overlap and become one from 0 to 8. Ranges that merely touch stay apart,
    // and so does a plain caret inside a selection.
    runCases({
        {"touching selections stay apart", u"[abcde][fgh]"_s, nothing(), u"[abcde][fgh]"_s},
        {"overlapping selections merge", u"[abcd[e]fgh]"_s, nothing(), u"[abcdefgh]"_s},
        {"a caret inside a selection is not merged", u"[ab|cd]"_s, nothing(), u"[ab|cd]"_s},
        {"left collapses a selection at the moved caret", u"[abc]d"_s, left, u"ab|cd"_s},
        {"left at column 0 goes to the end of the line above", u"ab\n|c"_s, left, u"ab|\nc"_s},
        {"left passes a surrogate pair whole", u"a\U0001F600|b"_s, left, u"a|\U0001F600b"_s},
        {"right passes a combining mark whole", u"a|e\u0301b"_s, right, u"ae\u0301|b"_s},
        {"right at a line's end goes to the next line", u"a|\nb"_s, right, u"a\n|b"_s},
        {"right at the document end stays", u"a|"_s, right, u"a|"_s},
        {"two carets moving onto one merge", u"a|\n|b"_s,
         [](EditorDocument& d) { d.moveCursorToDocStart(); }, u"|a\nb"_s},
        {"up lands on the start of a split character", u"a\U0001F600b\nab|c"_s,
         [](EditorDocument& d) { d.moveCursorUp(); }, u"a|\U0001F600b\nabc"_s},
        {"up on line 0 keeps the column", u"ab|c"_s, [](EditorDocument& d) { d.moveCursorUp(); },
         u"ab|c"_s},
        {"down to a shorter line clamps and keeps no goal column", u"abc|\na\nabc"_s,
         [](EditorDocument& d) {
             // The wanted column is not remembered: from column 3 the first move clamps to 1 on
             // the short line, and the second stays at 1 although the third line has room for 3.
             d.moveCursorDown();
             d.moveCursorDown();
         },
         u"abc\na\na|bc"_s},
        {"smart Home goes to the indentation first", u"    ab|cd"_s, home, u"    |abcd"_s},
        {"smart Home from the indentation goes to column 0", u"    |abcd"_s, home, u"|    abcd"_s},
        {"smart Home from column 0 goes to the indentation", u"|    abcd"_s, home, u"    |abcd"_s},
        {"smart End goes after the last non-space", u"|ab  "_s,
         [](EditorDocument& d) { d.moveCursorToSmartLineEnd(); }, u"ab|  "_s},
        {"smart End from there goes to the line end", u"ab|  "_s,
         [](EditorDocument& d) { d.moveCursorToSmartLineEnd(); }, u"ab  |"_s},
        {"shift+right extends the selection", u"a|bc"_s,
         [](EditorDocument& d) { d.moveCursorRight(true); }, u"a[b]c"_s},
        {"word right lands after the spaces", u"|foo  bar"_s,
         [](EditorDocument& d) { d.moveCursorWordRight(); }, u"foo  |bar"_s},
        {"word left lands at the word start", u"foo  bar|"_s,
         [](EditorDocument& d) { d.moveCursorWordLeft(); }, u"foo  |bar"_s},
        {"document end", u"|a\nbc"_s, [](EditorDocument& d) { d.moveCursorToDocEnd(); },
         u"a\nbc|"_s},
        {"all occurrences, also inside a longer word", u"fo|o bar foo foobar"_s,
         [](EditorDocument& d) { d.selectAllOccurrences(); }, u"[foo] bar [foo] [foo]bar"_s},
        {"all occurrences of a selection across lines", u"[a\nb] a\nb"_s,
         [](EditorDocument& d) { d.selectAllOccurrences(); }, u"[a\nb] [a\nb]"_s},
        {"all occurrences without a word changes nothing", u"a |  b"_s,
         [](EditorDocument& d) { d.selectAllOccurrences(); }, u"a |  b"_s},
        {"reduce to the primary cursor", u"a|b|c"_s,
         [](EditorDocument& d) { d.reduceToPrimaryCursor(); }, u"a|bc"_s},
        {"addCursorAt clamps into the text", u"a|b"_s,
         [](EditorDocument& d) {
             d.addCursorAt({5, 9});
         },
         u"a|b|"_s},
    });
}

// A caret placed between the two code units of a surrogate pair (setCursor does not move it to
// a character boundary) never splits the character: no edit leaves half a pair in the text.
TEST_F(EditorDocumentEditTest, ACaretInsideASurrogatePairNeverSplitsIt)
{
    const QString emoji = u"\U0001F600"_s;
    // Puts the mark between the two code units. parseNotation takes it out again, so the document
    // holds the whole pair, at columns 1 and 2, with the caret at column 2.
    const QString inside = u"a"_s + emoji[0] + u"|"_s + emoji[1] + u"b"_s;
    // The caret at column 2 is moved to an edge of the character before the edit. Typing goes back
    // to column 1, so the "x" lands before the emoji; the selection from 0 to 2 grows to column 3,
    // and "b" alone is left.
    runCases({
        {"Backspace removes the whole character", inside,
         [](EditorDocument& d) { d.deleteBackward(); }, u"a|b"_s},
        {"Delete removes the whole character", inside, [](EditorDocument& d) { d.deleteForward(); },
         u"a|b"_s},
        {"typing goes before the character", inside, typing(u"x"), u"ax|\U0001F600b"_s},
        {"a selection ending inside takes the whole character",
         u"[a"_s + emoji[0] + u"]"_s + emoji[1] + u"b"_s,
         [](EditorDocument& d) { d.deleteSelection(); }, u"|b"_s},
    });
}

TEST_F(EditorDocumentEditTest, SelectedTextJoinsEverySelectionInListOrder)
{
    EditorDocument document{EditorDocumentContext()};
    setNotation(document, u"[ab]c\nd[e\nf]g |h"_s);
    // The first line feed joins the two selections, the second is part of the selected "e\nf". The
    // plain caret before "h" adds nothing, not even an empty line, although it counts as a cursor.
    EXPECT_EQ(document.selectedText(), u"ab\ne\nf"_s);
    EXPECT_TRUE(document.hasSelection());
    EXPECT_EQ(document.cursorCount(), 3);
}

// ---- The edit frame: undo steps, the dirty mark, notifications

class EditorDocumentFrameTest : public CodeEditorEngineTest {
protected:
    // The listener is added after the load has finished, so the count starts at 0 and holds no
    // notification from loading.
    EditorDocumentFrameTest()
    {
        files.putFile(path, u"  a\n b\n\tc"_s);
        EXPECT_TRUE(finishTask(*clock, document.loadFile(path)));
        subscription = document.addListener([this] { ++notifications; });
    }

    InMemoryEditorFileSystem files;
    const QString root = u"/p"_s;
    const QString path = u"/p/page.quorl"_s;
    // Stands below the file system and the root because its context is built from them, and above
    // the subscription, which is therefore destroyed before the document.
    EditorDocument document{EditorDocumentContext{&files, root, nullptr, {}}};
    int notifications = 0;
    Subscription subscription;
};

TEST_F(EditorDocumentFrameTest, EditsThatFindNothingStillRecordAStepAndDirtyTheDocument)
{
    // The caret is at the start, so there is nothing to remove, yet the edit runs through the
    // whole frame: one step, the dirty mark and one notification. The next test has operations
    // that leave the frame early.
    document.deleteBackward();
    EXPECT_EQ(document.text(), u"  a\n b\n\tc"_s);
    EXPECT_TRUE(document.isDirty());
    EXPECT_EQ(document.history().undoCount(), 1);
    EXPECT_EQ(notifications, 1);
}

TEST_F(EditorDocumentFrameTest, OperationsThatStopAfterTheirStepStayCleanAndSilent)
{
    struct Case {
        const char* name;
        DocPosition caret;
        Operation operation;
        int steps;
    };
    // The first three record their step before they find that there is nothing to do, and then
    // leave without the dirty mark or a notification. deleteSelection looks first and records no
    // step at all.
    const Case cases[] = {
        {"dedent of a tab-indented line", {2, 1}, [](EditorDocument& d) { d.dedentLines(); }, 1},
        {"moveLineUp on line 0", {0, 0}, [](EditorDocument& d) { d.moveLineUp(); }, 1},
        {"moveLineDown on the last line", {2, 0}, [](EditorDocument& d) { d.moveLineDown(); }, 1},
        {"deleteSelection without a selection",
         {0, 0},
         [](EditorDocument& d) { d.deleteSelection(); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one document, so steps add up from case to case; the check uses the
        // difference.
        const int stepsBefore = document.history().undoCount();
        document.setCursor(c.caret);
        // Reset after setCursor, because moving the caret notifies the listeners as well.
        notifications = 0;
        c.operation(document);
        EXPECT_FALSE(document.isDirty());
        EXPECT_EQ(notifications, 0);
        EXPECT_EQ(document.history().undoCount() - stepsBefore, c.steps);
    }
}

TEST_F(EditorDocumentFrameTest, CaretMovesDoNoTextWorkAndRecordNoStep)
{
    int textChanges = 0;
    // Text listeners are separate from the general ones: the four caret moves below reach the
    // general listener once each and this one not at all.
    Subscription textListener = document.addTextListener([&] { ++textChanges; });
    const quint64 version = document.textVersion();
    document.moveCursorDown();
    document.moveCursorRight(true);
    document.setCursor({2, 1});
    document.addCursorAt({0, 0});
    EXPECT_EQ(textChanges, 0);
    EXPECT_EQ(document.textVersion(), version);
    EXPECT_EQ(notifications, 4);
    EXPECT_EQ(document.history().undoCount(), 0);
    EXPECT_FALSE(document.isDirty());

    document.insertAtCursor(u"x"_s);
    EXPECT_EQ(textChanges, 1);
    EXPECT_GT(document.textVersion(), version);
}

// ---- Undo

TEST_F(EditorDocumentFrameTest, ATypedRunIsOneUndoStep)
{
    const QString original = document.text();
    // Sends the text through typeCharacter one character at a time, like a keyboard.
    // insertAtCursor would not do here, since its calls are not joined into a run.
    const auto type = [&](const QString& text) {
        for (const QChar character : text)
            document.typeCharacter(QString(character));
    };
    struct Case {
        const char* name;
        std::function<void()> edit;
        // The text after each undo, the last one the original.
        QStringList afterUndos;
    };
    // A new step begins where a letter follows something that is not a letter. "f(x), y" thus
    // falls into "f(", "x), " and "y", and the undos leave "f(x), ", then "f(", then the original.
    // In the first case the space belongs to "hello", so three spaces precede the "a" after one
    // undo.
    const Case cases[] = {
        {"a word with the space after it, then the next word",
         [&] { type(u"hello world"_s); },
         {u"hello   a\n b\n\tc"_s, original}},
        {"marks after a word stay with it",
         [&] { type(u"f(x), y"_s); },
         {u"f(x),   a\n b\n\tc"_s, u"f(  a\n b\n\tc"_s, original}},
        {"a pause ends the run",
         [&] {
             type(u"ab"_s);
             // A pause of exactly this length is enough to end the run; a longer one is not
             // needed.
             clock->advanceMillis(EditorDocument::typedRunPause.inMilliseconds());
             type(u"cd"_s);
         },
         {u"ab  a\n b\n\tc"_s, original}},
        {"a caret move ends the run",
         [&] {
             type(u"ab"_s);
             // Left and right bring the caret back to where it was, yet the run is over: the move
             // itself ends it, not a changed position.
             document.moveCursorLeft();
             document.moveCursorRight();
             type(u"cd"_s);
         },
         {u"ab  a\n b\n\tc"_s, original}},
        {"a paste is a step of its own",
         [&] {
             type(u"ab"_s);
             // The paste closes the run before it and does not take in the typing after it, so the
             // three parts need three undos.
             document.replaceSelection(u"cd"_s);
             type(u"ef"_s);
         },
         {u"abcd  a\n b\n\tc"_s, u"ab  a\n b\n\tc"_s, original}},
        {"a line break is a step of its own",
         [&] {
             type(u"ab"_s);
             document.typeCharacter(u"\n"_s);
             type(u"cd"_s);
         },
         {u"ab\n  a\n b\n\tc"_s, u"ab  a\n b\n\tc"_s, original}},
        {"typing at several cursors",
         [&] {
             // A second cursor does not split the run: both letters at both places go with one
             // undo.
             document.addCursorAt({1, 0});
             type(u"xy"_s);
         },
         {original}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The undos of the case before brought the original text back, so column 0 is again the
        // place where the expected strings start.
        document.setCursor({0, 0});
        c.edit();
        for (const QString& expected : c.afterUndos) {
            document.undo();
            EXPECT_EQ(document.text(), expected);
        }
        EXPECT_EQ(document.text(), original);
        // Lets the pause run out so that the first letter of the next case cannot join a run of
        // this one.
        clock->advanceMillis(EditorDocument::typedRunPause.inMilliseconds());
    }
}

TEST_F(EditorDocumentFrameTest, UndoRightAfterLoadingDoesNothing)
{
    // Loading records no step, so undo has nothing to go back to, not even an empty text. It
    // neither notifies nor marks the document dirty.
    document.undo();
    EXPECT_EQ(notifications, 0);
    EXPECT_FALSE(document.isDirty());
}

TEST_F(EditorDocumentFrameTest, UndoRestoresTextAndSelectionsAndLeavesTheDocumentDirty)
{
    document.setSelection({{0, 2}, {1, 1}});
    document.insertAtCursor(u"x"_s);
    ASSERT_EQ(document.text(), u"  xb\n\tc"_s);
    document.undo();
    EXPECT_EQ(document.text(), *document.savedText());
    EXPECT_EQ(document.cursors(), (std::vector<CursorState>{{{1, 1}, {0, 2}}}));
    EXPECT_TRUE(document.isDirty());
}

TEST_F(EditorDocumentFrameTest, RedoBringsBackTheCaretMovedBeforeTheUndo)
{
    document.insertAtCursor(u"x"_s);
    document.moveCursorToDocEnd();
    document.undo();
    document.redo();
    EXPECT_EQ(document.text(), u"x  a\n b\n\tc"_s);
    EXPECT_EQ(document.cursor(), (DocPosition{2, 2}));
}

TEST_F(EditorDocumentFrameTest, ANewEditAfterUndoLosesTheRedo)
{
    document.insertAtCursor(u"x"_s);
    document.undo();
    // A new step empties the redo list, so the redo below finds nothing and the "y" stays.
    document.insertAtCursor(u"y"_s);
    const QString text = document.text();
    document.redo();
    EXPECT_EQ(document.text(), text);
    EXPECT_EQ(document.history().redoCount(), 0);
}

TEST_F(EditorDocumentFrameTest, OnlyTheLast200EditsCanBeUndone)
{
    // insertAtCursor records a step for each call. The 201st pushes out the oldest, so after 200
    // undos one "x" is left that cannot be taken back; one more undo changes nothing and stays
    // silent.
    for (int i = 0; i < 201; ++i)
        document.insertAtCursor(u"x"_s);
    for (int i = 0; i < 200; ++i)
        document.undo();
    EXPECT_EQ(document.text(), u"x  a\n b\n\tc"_s);
    const int before = notifications;
    document.undo();
    EXPECT_EQ(document.text(), u"x  a\n b\n\tc"_s);
    EXPECT_EQ(notifications, before);
    EXPECT_EQ(document.history().redoCount(), 200);
}

TEST_F(EditorDocumentFrameTest, UndoStepsShareTheLinesTheyDidNotChange)
{
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many << u"line %1"_s.arg(i);
    document.setText(many.join(u'\n'));
    document.setCursor({500, 0});
    document.insertAtCursor(u"x"_s);
    const DocumentLines& now = document.lines();
    int shared = 0;
    int chunks = 0;
    document.history().forEachStep([&](const EditOp& op) {
        // Picks the step taken before the "x" went in. The step of setText is passed over, as its
        // text was the fixture's three lines.
        if (op.before.lines.size() == 1000) {
            shared = now.sharedChunksWith(op.before.lines);
            chunks = op.before.lines.chunkCount();
        }
    });
    EXPECT_EQ(shared, chunks - 1);
}

TEST_F(EditorDocumentFrameTest, UndoStepsOfAHugeLineKeepTheirBytesWithinTheBudget)
{
    // Every step of an edit to a line of a minified file holds a copy of that line: the oldest
    // steps go once the copies pass the budget, and the newest can still be undone.
    const QString huge(8 << 20, u'a');
    document.setText(huge);
    for (int i = 0; i < 24; ++i) {
        document.setCursor({0, i});
        document.insertAtCursor(u"x"_s);
    }
    qsizetype held = 0;
    const DocumentLines* newer = &document.lines();
    std::vector<const DocumentLines*> steps;
    document.history().forEachStep([&](const EditOp& op) { steps.push_back(&op.before.lines); });
    // Goes from the newest step to the oldest and compares each with the one after it, so that
    // lines shared by neighbours are not counted twice.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        held += (*step)->bytesNotSharedWith(*newer);
        newer = *step;
    }
    // Allows two more copies of the line beyond the budget: the size times two bytes for a
    // character, times two.
    EXPECT_LE(held, UndoStack::maxBytes + huge.size() * 2 * 2);
    EXPECT_GE(document.history().undoCount(), 2);
    EXPECT_LT(document.history().undoCount(), 24);
    // Dropping starts at the old end, so the last insertion can still be undone: 24 letters become
    // 23.
    document.undo();
    EXPECT_EQ(document.text().count(u'x'), 23);
}

TEST(DocumentLinesTest, BytesNotSharedCountOnlyWhatAnEditCopied)
{
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many << u"line %1"_s.arg(i);
    const DocumentLines before = DocumentLines::fromList(many);
    // A copy shares its content with the original until one of them changes, hence the 0 below.
    DocumentLines after = before;
    EXPECT_EQ(before.bytesNotSharedWith(after), 0);
    after.set(500, u"changed"_s);
    // The old line 500 is the only string the edit left behind.
    EXPECT_EQ(before.bytesNotSharedWith(after), u"line 500"_s.size() * 2);
    EXPECT_EQ(after.bytesNotSharedWith(before), u"changed"_s.size() * 2);
}

} // namespace
} // namespace quorl
