// EditableText: the desktop editing keys by grapheme cluster and word, undo with coalesced
// typing, grapheme-counted maximum length, input-method pre-edit and commit, the clipboard
// intents and menu, pointer selection, the caret's blink on the fake clock, the render object's
// one-paragraph-per-line shaping and scrolling, and hostile input.

#include "layout_test_support.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/editable_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/fake_clipboard.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/editable_text.h"
#include "toolkit/widgets/editable_text_client.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/text_editing_controller.h"
#include "toolkit/widgets/text_selection_menu.h"
#include "toolkit/widgets/text_undo_history.h"
#include "toolkit/widgets/text_views.h"

#include "engine/fake_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tk {
namespace {

// A family: man, woman, girl joined by zero-width joiners (8 UTF-16 units, one grapheme).
const QString kFamily = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
// "e" with a combining acute accent (2 units, one grapheme).
const QString kAcuteE = QStringLiteral("e\u0301");

// Fixture around one field in an overlay. Keys, input-method text and pointers go in through the
// tester, and the results are read from the controller, the list of changes or the render box. The
// input helpers pump a frame, so checks see the updated view. A test may call show() again: the
// controller, the focus node and the recorded changes outlive the old field, so a test has to
// reset what it does not want to carry over.
class EditableTextTest : public ::testing::Test {
protected:
    // Shows a field (in an overlay, where its menu opens) and gives it focus.
    void show(EditableText::Props props, bool focus = true)
    {
        // The controller, the node and the style replace whatever the test passed. A test's own
        // onChanged is kept, and then nothing is recorded in changes.
        props.controller = &controller;
        props.focusNode = node;
        props.style = TextStyle{.fontFamily = kInterFamily, .fontSize = 16};
        if (!props.onChanged)
            props.onChanged = [this](const QString& text) { changes.push_back(text); };
        // The builder captures props by value, because it runs after show() has let go of its
        // parameter.
        page =
            std::make_shared<OverlayEntry>(OverlayEntry::Options{.builder = [props](BuildContext&) {
                return make<Align>(
                    {.alignment = Alignment::topLeft(),
                     .child = make<SizedBox>({.width = 200, .child = make<EditableText>(props)})});
            }});
        // A fresh tree: the overlay keeps the entries it started with.
        tester.pumpView(make<SizedBox>({}));
        tester.pumpView(make<Overlay>({.initialEntries = {page}}));
        if (focus) {
            // Focus is requested after the pump that mounts the field, and one more frame lets the
            // field react to it.
            node->requestFocus();
            tester.pump();
        }
    }
    // Writes to the controller directly, which is no user edit and raises no onChanged. Equal base
    // and extent make a caret; a base above the extent makes a backward selection.
    void setValue(const QString& text, int base, int extent)
    {
        controller.setValue({.text = text, .selectionBase = base, .selectionExtent = extent});
        tester.pump();
    }
    // Commits the whole string in one input event, as an input method would, and not as one key
    // press per character.
    void type(const QString& text)
    {
        tester.binding().handleTextInput({.commit = text});
        tester.pump();
    }
    // Gives whether the key was handled, as known before the frame is pumped. Some tests use this
    // to tell a key that was taken from one that found no receiver.
    bool key(std::uint64_t logical, int modifiers = 0)
    {
        const bool handled = tester.sendKey(logical, 0, modifiers);
        tester.pump();
        return handled;
    }
    // show() throws the old tree away, so a pointer taken before it must be fetched again
    // afterwards.
    RenderEditable* editable() const
    {
        return dynamic_cast<RenderEditable*>(
            tester.renderBox(Finder::byPredicate(u"the editable box"_qs, [](const Element& e) {
                // The cast gives null both for an element without a render object and for one of
                // another type, so both are passed over.
                return dynamic_cast<RenderEditable*>(e.renderObject());
            })));
    }
    // Matches the label only below an open menu. The same word inside the field does not count,
    // and with the menu closed nothing is found.
    static Finder menuItem(const QString& label)
    {
        return Finder::descendant(
            Finder::byType<TextSelectionMenu>(),
            Finder::byPredicate(u"menu item " + label, [label](const Element& e) {
                return dynamic_cast<const Text*>(&e.view()) && e.view().shownText() == label;
            }));
    }
    Rect fieldRect() const { return tester.globalRect(Finder::byType<EditableText>()); }

    // Declared before the tester, so the views let go of them before they go.
    TextEditingController controller;
    FocusNodePtr node = std::make_shared<FocusNode>();
    ViewTester tester;
    OverlayEntryPtr page;
    // The texts given to onChanged, oldest first.
    std::vector<QString> changes;
};

// One row of the table below: the starting value, the keys pressed in order with their modifiers,
// and the value expected after the last key. Positions count UTF-16 units, not graphemes.
struct EditingCase {
    const char* name;
    QString text;
    int base;
    int extent;
    std::vector<std::pair<std::uint64_t, int>> keys;
    QString expectedText;
    int expectedBase;
    int expectedExtent;
};

TEST_F(EditableTextTest, EditingKeysActOnGraphemesAndWords)
{
    using K = LogicalKeyboardKey;
    const int ctrl = kControlModifier;
    const int shift = kShiftModifier;
    // The letter a takes units 0 to 1, the family 1 to 9 and b 9 to 10, so one step over the
    // family moves the caret by 8.
    const QString family2 = u"a"_qs + kFamily + u"b"_qs; // a, family, b
    // The accented e takes units 3 to 5, after the three letters of "caf".
    const QString accented = u"caf"_qs + kAcuteE + u" ok"_qs;
    // Word moves stop at different ends: in "one two three", ctrl+right from 3 goes to the end of
    // "two" at 7, while ctrl+left from 13 goes to the start of "three" at 8. The case that
    // collapses to the right starts with base 4 and extent 1, which shows that the end is the
    // larger offset and not the extent.
    const std::vector<EditingCase> cases = {
        {"left over a ZWJ sequence", family2, 9, 9, {{K::arrowLeft, 0}}, family2, 1, 1},
        {"right over a ZWJ sequence", family2, 1, 1, {{K::arrowRight, 0}}, family2, 9, 9},
        {"backspace removes the whole family", family2, 9, 9, {{K::backspace, 0}}, u"ab"_qs, 1, 1},
        {"delete removes the whole family", family2, 1, 1, {{K::del, 0}}, u"ab"_qs, 1, 1},
        {"backspace removes e with its accent",
         accented,
         5,
         5,
         {{K::backspace, 0}},
         u"caf ok"_qs,
         3,
         3},
        {"left passes the combining mark", accented, 5, 5, {{K::arrowLeft, 0}}, accented, 3, 3},
        {"shift extends by graphemes",
         family2,
         0,
         0,
         {{K::arrowRight, shift}, {K::arrowRight, shift}},
         family2,
         0,
         9},
        {"left collapses a selection to its start",
         u"hello"_qs,
         1,
         4,
         {{K::arrowLeft, 0}},
         u"hello"_qs,
         1,
         1},
        {"right collapses a selection to its end",
         u"hello"_qs,
         4,
         1,
         {{K::arrowRight, 0}},
         u"hello"_qs,
         4,
         4},
        {"ctrl+left to the word start",
         u"one two three"_qs,
         13,
         13,
         {{K::arrowLeft, ctrl}},
         u"one two three"_qs,
         8,
         8},
        {"ctrl+right to the word end",
         u"one two three"_qs,
         3,
         3,
         {{K::arrowRight, ctrl}},
         u"one two three"_qs,
         7,
         7},
        {"ctrl+shift+left extends by a word",
         u"one two"_qs,
         7,
         7,
         {{K::arrowLeft, ctrl | shift}},
         u"one two"_qs,
         7,
         4},
        {"ctrl+backspace deletes the word before",
         u"one two"_qs,
         7,
         7,
         {{K::backspace, ctrl}},
         u"one "_qs,
         4,
         4},
        {"ctrl+delete deletes the word after",
         u"one two"_qs,
         3,
         3,
         {{K::del, ctrl}},
         u"one"_qs,
         3,
         3},
        {"home and end", u"hello"_qs, 2, 2, {{K::end, 0}}, u"hello"_qs, 5, 5},
        {"shift+home selects to the start",
         u"hello"_qs,
         3,
         3,
         {{K::home, shift}},
         u"hello"_qs,
         3,
         0},
        {"backspace removes a selection", u"hello"_qs, 1, 4, {{K::backspace, 0}}, u"ho"_qs, 1, 1},
        {"backspace at the start does nothing",
         u"hi"_qs,
         0,
         0,
         {{K::backspace, 0}},
         u"hi"_qs,
         0,
         0},
        {"ctrl+a selects all", u"hello"_qs, 2, 2, {{u'a', ctrl}}, u"hello"_qs, 0, 5},
        {"a surrogate pair is one step",
         u"x\U0001F600y"_qs,
         1,
         1,
         {{K::arrowRight, 0}},
         u"x\U0001F600y"_qs,
         3,
         3},
    };
    show({});
    for (const EditingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the text and the selection together, so one field can serve all cases without a
        // case building on the one before.
        setValue(c.text, c.base, c.extent);
        for (const auto& [logical, modifiers] : c.keys)
            key(logical, modifiers);
        EXPECT_EQ(controller.text(), c.expectedText);
        EXPECT_EQ(controller.value().selectionBase, c.expectedBase);
        EXPECT_EQ(controller.value().selectionExtent, c.expectedExtent);
    }
}

TEST_F(EditableTextTest, ControllerWritesRaiseNoChangeHandlerButUserEditsDo)
{
    show({});
    controller.setText(u"from code"_qs);
    tester.pump();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(controller.value().selectionBase, -1) << "setting the text clears the selection";
    setValue(u"ab"_qs, 2, 2);
    type(u"c"_qs);
    // Neither setText nor setValue shows up in the list; the typed letter is its only entry.
    EXPECT_EQ(changes, (std::vector<QString>{u"abc"_qs}));
    key(LogicalKeyboardKey::arrowLeft);
    EXPECT_EQ(changes.size(), 1u) << "a caret move is no change of the text";
}

TEST_F(EditableTextTest, TypingCoalescesIntoUndoStepsWithinASecond)
{
    show({});
    type(u"a"_qs);
    tester.pump(quorl::Duration::fromMilliseconds(300));
    type(u"b"_qs);
    tester.pump(quorl::Duration::fromMilliseconds(300));
    type(u"c"_qs);
    // The first three letters are 300 ms apart and share one undo step. This pause of 1500 ms
    // makes d a step of its own.
    tester.pump(quorl::Duration::fromMilliseconds(1500));
    type(u"d"_qs);
    EXPECT_EQ(controller.text(), u"abcd");
    key(u'z', kControlModifier);
    EXPECT_EQ(controller.text(), u"abc") << "d was typed more than a second later";
    key(u'z', kControlModifier);
    EXPECT_EQ(controller.text(), u"") << "a, b and c were one burst";
    // With no step left, undo must change nothing, and it must not disturb the redo steps: the two
    // redos below still bring back "abc" and then "abcd".
    key(u'z', kControlModifier);
    EXPECT_EQ(controller.text(), u"");
    // Redo has two shortcuts, ctrl+shift+z here and ctrl+y for the next step.
    key(u'z', kControlModifier | kShiftModifier);
    EXPECT_EQ(controller.text(), u"abc");
    key(u'y', kControlModifier);
    EXPECT_EQ(controller.text(), u"abcd");
    EXPECT_EQ(changes.back(), u"abcd") << "undo and redo are the user's edits";
}

TEST(TextUndoHistoryTest, KeepsTheLastHundredSteps)
{
    TextUndoHistory history;
    // The reset value is the starting point and no step itself.
    history.reset({.text = u"0"_qs});
    // Records of kind other do not merge, so these make 150 separate steps.
    for (int i = 1; i <= 150; ++i)
        history.record({.text = QString::number(i)}, TextUndoHistory::EditKind::other, i);
    int undone = 0;
    std::optional<TextEditingValue> last;
    // An empty result means that no step is left and ends the loop.
    while (auto value = history.undo()) {
        last = value;
        ++undone;
    }
    EXPECT_EQ(undone, TextUndoHistory::kMaxSteps);
    // From 150, a hundred steps back lead to 50; the values 0 to 49 have been dropped.
    EXPECT_EQ(last->text, u"50");
}

TEST_F(EditableTextTest, MaxLengthCountsGraphemes)
{
    struct Case {
        const char* name;
        std::optional<int> maxLength;
        QString typed;
        QString expected;
    };
    // A family is 8 units long, so the first case keeps 24 units under a limit of 3. A limit of
    // zero or less switches the check off instead of blocking all input.
    const std::vector<Case> cases = {
        {"three emoji families fit in three", 3, kFamily + kFamily + kFamily + kFamily,
         kFamily + kFamily + kFamily},
        {"accented letters count once", 2, kAcuteE + kAcuteE + kAcuteE, kAcuteE + kAcuteE},
        {"zero means no limit", 0, u"abcdef"_qs, u"abcdef"_qs},
        {"a negative limit means no limit", -4, u"abcdef"_qs, u"abcdef"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The controller outlives each field, so the text of the last case is cleared before the
        // next field takes it over.
        controller.clear();
        show({.maxLength = c.maxLength});
        setValue({}, 0, 0);
        // The list holds one string, so the loop runs once and the text arrives as a single
        // commit. The part that fits is kept; the commit is not refused as a whole.
        for (const QString& unit : {c.typed}) // pasted at once
            type(unit);
        EXPECT_EQ(controller.text(), c.expected);
    }
    // Typing at the limit adds nothing and raises nothing.
    controller.clear();
    show({.maxLength = 2});
    setValue(u"ab"_qs, 2, 2);
    // The list still holds the edits of the cases above, so it is emptied just before the edit
    // that must raise nothing.
    changes.clear();
    type(u"c"_qs);
    EXPECT_EQ(controller.text(), u"ab");
    EXPECT_TRUE(changes.empty());
}

TEST_F(EditableTextTest, PreeditIsTheComposingRangeUntilCommitted)
{
    show({});
    setValue(u"say "_qs, 4, 4);
    tester.binding().handleTextInput({.preedit = u"ni"_qs, .preeditCursor = 2});
    tester.pump();
    EXPECT_EQ(controller.text(), u"say ni");
    // "say " is 4 units long, so the composition "ni" covers 4 to 6.
    EXPECT_EQ(controller.value().composingStart, 4);
    EXPECT_EQ(controller.value().composingEnd, 6);
    tester.binding().handleTextInput({.preedit = u"nih"_qs, .preeditCursor = 1});
    tester.pump();
    EXPECT_EQ(controller.text(), u"say nih") << "the pre-edit replaces the composition";
    // The input method counts its cursor from the start of the composition: 4 + 1 = 5.
    EXPECT_EQ(controller.value().selectionExtent, 5) << "the input method's cursor";
    tester.binding().handleTextInput({.commit = u"你好"_qs});
    tester.pump();
    EXPECT_EQ(controller.text(), u"say 你好");
    // A start of -1 means that no composition is open. The commit replaced "nih" by two
    // characters, which puts the caret at 4 + 2 = 6.
    EXPECT_EQ(controller.value().composingStart, -1);
    EXPECT_EQ(controller.value().selectionExtent, 6);
    // Cancelling a composition removes its text.
    tester.binding().handleTextInput({.preedit = u"x"_qs});
    // An event with neither pre-edit nor commit ends the composition, and its "x" goes with it.
    tester.binding().handleTextInput({});
    tester.pump();
    EXPECT_EQ(controller.text(), u"say 你好");
}

TEST_F(EditableTextTest, AReplacementRangePastTheTextIsCutToIt)
{
    show({});
    setValue(u"abc"_qs, 3, 3);
    tester.binding().handleTextInput({.commit = u"X"_qs, .replacement = std::make_pair(-100, 100)});
    tester.pump();
    // The range runs from 100 before the caret to 100 after it. With the caret at 3 that is -97 to
    // 103, cut to 0 to 3, so the whole text is replaced.
    EXPECT_EQ(controller.text(), u"X");
    setValue(u"abc"_qs, 3, 3);
    tester.binding().handleTextInput({.commit = u"Y"_qs, .replacement = std::make_pair(-1, 0)});
    tester.pump();
    // The pair holds two ends relative to the caret, not a start and a length: -1 to 0 covers the
    // "c" between 2 and 3.
    EXPECT_EQ(controller.text(), u"abY");
}

TEST_F(EditableTextTest, TheNodesKeyHandlerSeesKeysBeforeTheFieldAndNumpadEnterIsDistinct)
{
    std::vector<std::uint64_t> seen;
    node->setOnKeyEvent([&](FocusNode&, const KeyEvent& event) {
        // Only presses are recorded, so a release does not add a second entry for the same key.
        if (event.kind != KeyEventKind::down)
            return KeyEventResult::ignored;
        seen.push_back(event.logical);
        // The node submits on main Enter and lets numpad Enter through.
        return event.logical == LogicalKeyboardKey::enter ? KeyEventResult::handled
                                                          : KeyEventResult::ignored;
    });
    // Without a line limit, Enter inserts a line break when it gets as far as the field, so the
    // text shows who took the key.
    show({.maxLines = std::nullopt});
    setValue(u"ab"_qs, 2, 2);
    EXPECT_TRUE(key(LogicalKeyboardKey::enter));
    EXPECT_EQ(controller.text(), u"ab") << "the handler took main Enter";
    // Both presses come back as handled, the first by the node and this one by the field, so the
    // result alone would not tell them apart.
    EXPECT_TRUE(key(LogicalKeyboardKey::numpadEnter));
    EXPECT_EQ(controller.text(), u"ab\n") << "numpad Enter reached the field";
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{LogicalKeyboardKey::enter,
                                                LogicalKeyboardKey::numpadEnter}));
}

TEST_F(EditableTextTest, EnterSubmitsAOneLineField)
{
    std::vector<QString> submitted;
    show({.onSubmitted = [&](const QString& text) { submitted.push_back(text); }});
    setValue(u"query"_qs, 5, 5);
    key(LogicalKeyboardKey::enter);
    key(LogicalKeyboardKey::numpadEnter);
    // Both Enter keys submit, and the check after this one shows that neither puts a line break
    // into the text.
    EXPECT_EQ(submitted, (std::vector<QString>{u"query"_qs, u"query"_qs}));
    EXPECT_EQ(controller.text(), u"query");
}

TEST_F(EditableTextTest, ClipboardIntentsCopyCutAndPaste)
{
    show({});
    setValue(u"hello world"_qs, 0, 5);
    key(u'c', kControlModifier);
    EXPECT_EQ(tester.clipboard().text(), u"hello");
    // Copying leaves the selection in place, so the cut takes the same five letters.
    key(u'x', kControlModifier);
    EXPECT_EQ(controller.text(), u" world");
    // The cut leaves the caret at the start, so End moves it behind " world" before the paste.
    key(LogicalKeyboardKey::end);
    key(u'v', kControlModifier);
    EXPECT_EQ(controller.text(), u" worldhello");
    // Cut and paste raise one change each, and the copy raises none.
    EXPECT_EQ(changes, (std::vector<QString>{u" world"_qs, u" worldhello"_qs}));
}

TEST_F(EditableTextTest, ObscuredTextNeverReachesTheClipboard)
{
    show({.obscureText = true});
    setValue(u"secret"_qs, 0, 6);
    // A known text on the clipboard makes any write by copy or cut visible.
    tester.clipboard().setText(u"before"_qs);
    key(u'c', kControlModifier);
    key(u'x', kControlModifier);
    EXPECT_EQ(tester.clipboard().text(), u"before");
    EXPECT_EQ(controller.text(), u"secret") << "cut is disabled too";
    EXPECT_NE(tester.binding().textInputState().value.text, u"secret")
        << "the input method sees no hidden text";
    // The menu offers neither.
    const Rect rect = fieldRect();
    tester.tapAt(rect.center(), kSecondaryButton);
    tester.pump();
    EXPECT_TRUE(tester.findAll(menuItem(u"Copy"_qs)).empty());
    EXPECT_TRUE(tester.findAll(menuItem(u"Cut"_qs)).empty());
    // Finding Paste proves that the menu is open; without it, the two checks above would also pass
    // with no menu at all.
    EXPECT_FALSE(tester.findAll(menuItem(u"Paste"_qs)).empty());
}

TEST_F(EditableTextTest, ContextMenuCopiesAndPastes)
{
    show({});
    setValue(u"copy me"_qs, 0, 4);
    const Rect rect = fieldRect();
    // The secondary click must keep the selection, because Copy takes the first four letters
    // further down.
    tester.tapAt(rect.center(), kSecondaryButton);
    tester.pump();
    // The item under the mouse is tinted.
    auto tinted = [this] { return tester.dumpDisplayList().contains(QStringLiteral("#14000000")); };
    // Checked before the hover as well, so the tint seen later can only come from the pointer.
    EXPECT_FALSE(tinted());
    tester.hover(tester.globalRect(menuItem(u"Copy"_qs)).center());
    tester.pump();
    EXPECT_TRUE(tinted());
    tester.tap(menuItem(u"Copy"_qs));
    tester.pump();
    EXPECT_EQ(tester.clipboard().text(), u"copy");
    // Choosing an item also closes the menu.
    EXPECT_TRUE(tester.findAll(Finder::byType<TextSelectionMenu>()).empty());

    setValue(u"copy me"_qs, 7, 7);
    tester.tapAt(rect.center(), kSecondaryButton);
    tester.pump();
    tester.tap(menuItem(u"Paste"_qs));
    tester.pump();
    // The paste goes in at the caret at 7, behind the last letter.
    EXPECT_EQ(controller.text(), u"copy mecopy");
}

// A long press opens the menu; a finger's (which has no double click) also selects the word
// under it, a mouse's leaves the selection where the press put it.
TEST_F(EditableTextTest, ALongPressOpensTheMenuAndAFingerSelectsTheWord)
{
    for (const PointerDeviceKind device : {PointerDeviceKind::touch, PointerDeviceKind::mouse}) {
        SCOPED_TRACE(device == PointerDeviceKind::touch ? "touch" : "mouse");
        // A fresh field for each device, so a menu left open by the first round is gone in the
        // second.
        show({});
        setValue(u"hold words"_qs, 0, 0);
        tester.clipboard().setText(u"pasted"_qs);
        const Rect rect = fieldRect();
        // Inside "words", the second word.
        const Offset at{rect.left + rect.width() * 0.7, rect.center().dy};
        PointerEvent down;
        down.kind = PointerEventKind::down;
        down.pointer = 7;
        down.deviceKind = device;
        down.position = at;
        down.buttons = kPrimaryButton;
        down.timeStamp = quorl::Duration{tester.clock().monotonicMicros()};
        tester.sendPointer(down);
        // The button stays down for 600 ms with no other event, which makes this a long press.
        tester.pump(quorl::Duration::fromMilliseconds(600));
        // Copied from the press, so pointer, device and position agree, and only the kind, the
        // buttons and the time differ.
        PointerEvent up = down;
        up.kind = PointerEventKind::up;
        up.buttons = 0;
        up.timeStamp = quorl::Duration{tester.clock().monotonicMicros()};
        tester.sendPointer(up);
        tester.pump();
        EXPECT_FALSE(tester.findAll(menuItem(u"Paste"_qs)).empty()) << "the menu is open";
        const TextEditingValue value = controller.value();
        if (device == PointerDeviceKind::touch) {
            // "words" covers 5 to 10 in "hold words".
            EXPECT_EQ(std::pair(value.selectionBase, value.selectionExtent), std::pair(5, 10));
        } else {
            // Only a collapsed selection is asked for; where the press put the caret does not
            // matter here.
            EXPECT_EQ(value.selectionBase, value.selectionExtent) << "a mouse selects no word";
        }
    }
}

TEST_F(EditableTextTest, DoubleClickSelectsAWordAndShiftClickExtends)
{
    show({});
    setValue(u"alpha beta gamma"_qs, 0, 0);
    RenderEditable* box = editable();
    ASSERT_TRUE(box);
    const Rect field = fieldRect();
    // Offset 8 lies in the middle of "beta", which covers 6 to 10.
    const Rect inBeta = box->caretRect(8);
    // caretRect is relative to the field, while taps take positions in the window, so the field's
    // corner is added.
    const Offset betaPoint = field.topLeft() + Offset{inBeta.left, inBeta.center().dy};
    tester.tapAt(betaPoint);
    // A gap of 50 ms is short enough for the two taps to count as a double click.
    tester.pump(quorl::Duration::fromMilliseconds(50));
    tester.tapAt(betaPoint);
    tester.pump(quorl::Duration::fromMilliseconds(50));
    EXPECT_EQ(controller.value().selectionBase, 6);
    EXPECT_EQ(controller.value().selectionExtent, 10);

    const Rect gamma = box->caretRect(16);
    // A pause of half a second makes the next tap a new single click and not a third one in the
    // series.
    tester.pump(quorl::Duration::fromMilliseconds(500));
    // Shift is held through key events around the tap: down before it and up after it.
    tester.sendKeyEvent({.kind = KeyEventKind::down,
                         .physical = kUsbLeftShift,
                         .logical = LogicalKeyboardKey::shift});
    // One pixel left of the caret at the end is still over the last letter, and the nearest caret
    // position there is 16.
    tester.tapAt(field.topLeft() + Offset{gamma.left - 1, gamma.center().dy});
    tester.sendKeyEvent({.kind = KeyEventKind::up,
                         .physical = kUsbLeftShift,
                         .logical = LogicalKeyboardKey::shift});
    tester.pump(quorl::Duration::fromMilliseconds(50));
    EXPECT_EQ(controller.value().selectionBase, 6) << "shift+click keeps the base";
    EXPECT_EQ(controller.value().selectionExtent, 16);
}

TEST_F(EditableTextTest, CaretBlinksOnTheFakeClock)
{
    show({});
    setValue(u"x"_qs, 1, 1);
    auto caretShown = [this] { return editable()->look().showCursor; };
    EXPECT_TRUE(caretShown());
    // The extra 10 ms take the check past the moment the caret turns off. After another 500 ms it
    // is on again.
    tester.pump(quorl::Duration::fromMilliseconds(510));
    EXPECT_FALSE(caretShown());
    tester.pump(quorl::Duration::fromMilliseconds(500));
    EXPECT_TRUE(caretShown());
    // The two waits of 300 ms add up to more than half a second, so the caret would be hidden at
    // the check if typing did not restart the count.
    tester.pump(quorl::Duration::fromMilliseconds(300));
    type(u"y"_qs);
    tester.pump(quorl::Duration::fromMilliseconds(300));
    EXPECT_TRUE(caretShown()) << "typing restarts the blink";
    node->unfocus();
    tester.pump();
    EXPECT_FALSE(caretShown());
}

TEST_F(EditableTextTest, CaretOpacityAnimates)
{
    show({.cursorOpacityAnimates = true});
    setValue(u"x"_qs, 1, 1);
    tester.pump(quorl::Duration::fromMilliseconds(410));
    // After 410 ms the caret is part way through its fade. The wide bounds only ask for a value
    // between shown and hidden, not for a certain curve.
    const double fading = editable()->look().caret.opacity;
    EXPECT_GT(fading, 0.1);
    EXPECT_LT(fading, 0.9);
}

TEST_F(EditableTextTest, EachHardLineIsOneParagraphAndAnEditReshapesOne)
{
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    show({.maxLines = std::nullopt});
    setValue(text, 0, 0);
    RenderEditable* box = editable();
    ASSERT_TRUE(box);
    // Twenty lines that each end in a line break leave an empty line after the last break, which
    // counts too.
    EXPECT_EQ(box->lineCount(), 21);
    // Read after the first layout, so the difference below comes from the typed letter alone.
    const int shaped = box->paragraphsShaped();
    type(u"X"_qs);
    EXPECT_EQ(box->paragraphsShaped(), shaped + 1);
    EXPECT_NEAR(box->size().height, box->preferredLineHeight() * 21, 0.01);
}

TEST_F(EditableTextTest, LinesBetweenMinAndMaxAndScrollingKeepsTheCaretShown)
{
    show({.maxLines = 3, .minLines = 2});
    RenderEditable* box = editable();
    const double line = box->preferredLineHeight();
    // An empty field already takes its minimum of two lines.
    EXPECT_EQ(box->size().height, 2 * line);
    // The caret at 11 is the end of the text, on the sixth line.
    setValue(u"1\n2\n3\n4\n5\n6"_qs, 11, 11);
    EXPECT_EQ(box->size().height, 3 * line);
    // Three of the six lines fit, so the text moves up by 6 - 3 = 3 lines.
    EXPECT_NEAR(box->scrollOffset().dy, 3 * line, 0.01) << "the last line shows";

    // One line scrolls sideways.
    show({});
    setValue(QString(200, u'w'), 200, 200);
    // Fetched again, because show() has replaced the tree that held the earlier box.
    box = editable();
    EXPECT_GT(box->scrollOffset().dx, 0);
    // The caret's rectangle already includes the scrolling, so it can be compared with the visible
    // width directly.
    const Rect caret = box->caretRect(200);
    EXPECT_LE(caret.right, box->size().width + 0.01);
    EXPECT_GE(caret.left, 0);
}

TEST_F(EditableTextTest, TheCaretScrollsIntoViewInTheEnclosingScrollableWithItsPadding)
{
    ScrollController scroll;
    tester.pumpView(make<SingleChildScrollView>(
        {.options = {.controller = &scroll},
         .child = make<Column>(
             {.children = {make<SizedBox>({.height = 1000}),
                           make<SizedBox>(
                               {.width = 200,
                                .child = make<EditableText>(
                                    {.controller = &controller,
                                     .focusNode = node,
                                     .style = TextStyle{.fontFamily = kInterFamily, .fontSize = 16},
                                     .scrollPadding = EdgeInsets::all(30)})}),
                           make<SizedBox>({.height = 1000})}})}));
    EXPECT_EQ(scroll.offset(), 0);
    node->requestFocus();
    tester.pump();
    tester.pump();
    tester.pump();
    const Rect field = tester.globalRect(Finder::byType<EditableText>());
    EXPECT_GT(scroll.offset(), 0);
    // The field starts at 1000, below the visible bottom edge at 600. Scrolling stops as soon as
    // the field's bottom plus its padding of 30 reaches that edge, and does not centre the field.
    EXPECT_NEAR(field.bottom + 30, 600, 1) << "the caret and its padding just show";
    // The scrollable lets go of the controller before the controller goes.
    tester.pumpView(make<SizedBox>({}));
}

TEST_F(EditableTextTest, TheTextIsAlignedInsideTheField)
{
    // The field is 200 wide; a short text sits where its alignment puts it in that room (less
    // the 2-pixel caret), on one line and on several, and a long one-line text still scrolls
    // from its start.
    struct Case {
        const char* name;
        TextAlign align;
        std::optional<int> maxLines;
        double expectedShare; // of the free room, left of the text
    };
    for (const Case& c :
         {Case{"start", TextAlign::start, 1, 0}, Case{"centre", TextAlign::center, 1, 0.5},
          Case{"end", TextAlign::end, 1, 1}, Case{"right, several lines", TextAlign::right, 3, 1},
          Case{"centre, several lines", TextAlign::center, 3, 0.5}}) {
        SCOPED_TRACE(c.name);
        show({.textAlign = c.align, .maxLines = c.maxLines});
        setValue(u"abc"_qs, 0, 0);
        RenderEditable* box = editable();
        // The text is measured through the field's own carets, so the test holds whatever width
        // the font gives.
        const double textWidth = box->caretRect(3).left - box->caretRect(0).left;
        // An unmeasured text would be 0 wide and make the shares below meaningless, so the test
        // stops here.
        ASSERT_GT(textWidth, 10);
        const double room = box->size().width - 2 - textWidth;
        // With a text 30 wide, for example, the room is 200 - 2 - 30 = 168, and a centred text
        // starts at 84.
        EXPECT_NEAR(box->caretRect(0).left, room * c.expectedShare, 1.0);
    }
    show({.textAlign = TextAlign::center, .maxLines = 1});
    setValue(QString(80, u'w'), 0, 0);
    // Eighty wide letters leave no free room. Centring them would push the start out on the left,
    // so the text has to begin at 0.
    EXPECT_NEAR(editable()->caretRect(0).left, 0, 1.0);
}

TEST_F(EditableTextTest, HostileValuesAreTamed)
{
    // NaN and negative cursor sizes, minLines above maxLines.
    show({.maxLines = 2,
          .minLines = 5,
          .cursorWidth = std::nan(""),
          .cursorHeight = -3,
          .cursorRadius = std::nan("")});
    RenderEditable* box = editable();
    // The maximum wins over a larger minimum: two lines, not five.
    EXPECT_EQ(box->size().height, 2 * box->preferredLineHeight());
    setValue(u"ok"_qs, 2, 2);
    const Rect caret = box->caretRect(2);
    EXPECT_TRUE(caret.isFinite());
    // A width that is not a number falls back to the 2 pixels of an ordinary caret.
    EXPECT_EQ(caret.width(), 2);

    // Lone surrogates become replacement characters.
    show({});
    setValue({}, 0, 0);
    // The "a" between the two halves keeps them from forming a pair, so each is replaced on its
    // own.
    type(QString(QChar(0xD800)) + u"a"_qs + QChar(0xDC00));
    EXPECT_EQ(controller.text(), u"\uFFFDa\uFFFD");

    // A huge paste is cut and reported.
    tester.clipboard().setText(QString(5 * 1024 * 1024, u'p'));
    setValue({}, 0, 0);
    key(u'v', kControlModifier);
    EXPECT_EQ(controller.text().size(), EditableText::kMaxPasteLength);
    const std::vector<Issue> issues = tester.takeIssues();
    // The issues are taken for the first time here, so a single one also shows that the bad cursor
    // sizes and the lone surrogates above were repaired without a report.
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues.front().kind, IssueKind::Input);

    // A controller value past the text is clamped.
    controller.setValue({.text = u"ab"_qs,
                         .selectionBase = 9,
                         .selectionExtent = 40,
                         .composingStart = 5,
                         .composingEnd = 1});
    // The base of 9 is cut to the text's length of 2. The composing range, which starts at 5 and
    // ends at 1, is dropped as a whole.
    EXPECT_EQ(controller.value().selectionBase, 2);
    EXPECT_EQ(controller.value().composingStart, -1);
}

TEST_F(EditableTextTest, AFieldRemovedDuringItsOwnEventIsLeftAlone)
{
    EditableText::Props props;
    // The handler replaces the whole tree while the field is still working on the typed letter, so
    // the field must touch nothing of its own once the handler returns.
    props.onChanged = [this](const QString&) {
        tester.pumpView(make<SizedBox>({.width = 1, .height = 1}));
    };
    show(props);
    setValue({}, 0, 0);
    type(u"a"_qs);
    EXPECT_TRUE(tester.findAll(Finder::byType<EditableText>()).empty());
    // A key for the field after it went finds nothing focused.
    EXPECT_FALSE(key(LogicalKeyboardKey::backspace));
}

TEST_F(EditableTextTest, TheInputMethodLearnsCaretAndValue)
{
    show({.maxLines = std::nullopt});
    setValue(u"ab"_qs, 1, 1);
    // This refers to the binding's own state and is no copy, so it is read before the field loses
    // focus and asked for anew afterwards.
    const TextInputState& state = tester.binding().textInputState();
    EXPECT_TRUE(state.active);
    EXPECT_EQ(state.value.text, u"ab");
    EXPECT_TRUE(state.multiline);
    // The input method gets the caret in window coordinates, the same as those of fieldRect().
    EXPECT_TRUE(fieldRect().contains(state.caretRect.center()));
    node->unfocus();
    tester.pump();
    EXPECT_FALSE(tester.binding().textInputState().active);
}

} // namespace
} // namespace tk
