// The stateful text fields behind "TextField": the two-way binding and its loop breakers, the
// member path that is shown but not written, Enter and key bindings seen before the field, and
// the word at the caret and the focus published into variables.

#include "text_input_fixture.h"

#include "toolkit/services/key_event.h"

namespace quorl::testing {
namespace {

using tk::LogicalKeyboardKey;

// Covers fields bound to a variable or an expression: who writes to whom, in what order, and when
// a published value may replace what is being typed.
class BoundFieldTest : public TextInputTest {};

TEST_F(BoundFieldTest, TypingWritesTheVariableOncePerKeyAndNeverRewritesTheField)
{
    show(u"@name:''\nTextField value:$name key:'f'"_qs);
    // Counting starts once the field is shown, so the two calls expected below are those of the
    // two typed characters and not of the first build.
    countCalls(u"name"_qs);
    tapKey(u"f"_qs);
    type(u"ab"_qs);
    EXPECT_EQ(valueOf(u"name"_qs), Value(u"ab"_qs));
    EXPECT_EQ(calls, 2);
    // A rewrite through the controller would have dropped the caret.
    EXPECT_EQ(controller().value().selectionBase, 2);
}

TEST_F(BoundFieldTest, AVariableSetElsewhereReplacesTheTextWithoutOnChanged)
{
    // The handler counts its own runs, so a call caused by the outside change would show up as 1.
    show(u"@name:'x'\n@changes:0\n"
         "TextField value:$name key:'f' onChanged:(value) {changes = changes + 1}"_qs);
    EXPECT_EQ(controller().text(), u"x"_qs);
    set(u"name"_qs, Value(u"other"_qs));
    EXPECT_EQ(controller().text(), u"other"_qs);
    EXPECT_EQ(valueOf(u"changes"_qs), Value(0));

    // The same text again moves no caret.
    tapKey(u"f"_qs);
    type(u"!"_qs);
    // The whole value is kept, not just the text, so a caret that moved would fail the comparison.
    const tk::TextEditingValue before = controller().value();
    set(u"name"_qs, Value(controller().text()));
    EXPECT_EQ(controller().value(), before);
    // The one change is the typed character; publishing the same text again added none.
    EXPECT_EQ(valueOf(u"changes"_qs), Value(1));
}

TEST_F(BoundFieldTest, OnChangedSeesTheVariableAlreadyHoldingTheText)
{
    // The handler ignores its argument and copies the variable. If it ran before the variable was
    // written, it would copy the empty string.
    show(u"@name:''\n@seen:''\nTextField value:$name key:'f' onChanged:(value) {seen = name}"_qs);
    tapKey(u"f"_qs);
    type(u"q"_qs);
    EXPECT_EQ(valueOf(u"seen"_qs), Value(u"q"_qs));
}

TEST_F(BoundFieldTest, AMemberPathIsShownAndFollowedButNotWritten)
{
    show(u"@user:[name: 'Ann']\nTextField value:$user.name key:'f'"_qs);
    EXPECT_EQ(controller().text(), u"Ann"_qs);
    tapKey(u"f"_qs);
    type(u"x"_qs);
    EXPECT_TRUE(controller().text().contains(u'x'));
    // The whole record is printed to show that typing changed neither the member nor anything else
    // in it.
    EXPECT_EQ(valueToText(valueOf(u"user"_qs)), u"{name: Ann}"_qs);

    // The variable told again with the same name (a record republished whole): the typing stays.
    const QString typed = controller().text();
    // A new map with equal contents. What counts is the text the path yields, not whether the
    // record is the same object, so the typing survives.
    auto same = std::make_shared<ValueMap>();
    same->insert(Value(u"name"_qs), Value(u"Ann"_qs));
    set(u"user"_qs, Value(same));
    EXPECT_EQ(controller().text(), typed);

    // Here the path yields a different text, and the new name replaces what was typed.
    auto user = std::make_shared<ValueMap>();
    user->insert(Value(u"name"_qs), Value(u"Bo"_qs));
    set(u"user"_qs, Value(user));
    EXPECT_EQ(controller().text(), u"Bo"_qs);
}

// A field seeded from an expression over a list, the way an inspector lists its rows: the list
// republished with the same texts keeps what is being typed; a new text for the row replaces it.
TEST_F(BoundFieldTest, AnExpressionOverARepublishedListKeepsTheTyping)
{
    show(u"@rows:[[v: 'a']]\nColumn\n  Repeat values:$rows\n    @Macros id:itemBuilder index:0\n"
         u"      TextField key:'f' value:{rows[index].v}"_qs);
    EXPECT_EQ(controller().text(), u"a"_qs);
    tapKey(u"f"_qs);
    type(u"b"_qs);
    const QString typed = controller().text();
    // Builds a new list and a new row on each call, so nothing is shared with the value published
    // before and equal texts are the only thing the field can go by.
    const auto rowsOf = [](const char16_t* text) {
        auto row = std::make_shared<ValueMap>();
        row->insert(Value(u"v"_qs), Value(QString::fromUtf16(text)));
        return Value::list({Value(row)});
    };
    set(u"rows"_qs, rowsOf(u"a"));
    // The expression yields a again, as it did before the typing, so the field is left alone.
    EXPECT_EQ(controller().text(), typed);
    set(u"rows"_qs, rowsOf(u"c"));
    EXPECT_EQ(controller().text(), u"c"_qs);
}

TEST_F(BoundFieldTest, AVariableHoldingNoTextShowsItsPrintedForm)
{
    // The number is shown by its digits, while null gives an empty field and not the word null.
    show(u"@count:42\n@none:null\nColumn\n  TextField value:$count\n  TextField value:$none"_qs);
    EXPECT_EQ(controller(0).text(), u"42"_qs);
    EXPECT_EQ(controller(1).text(), QString());
}

// Covers fields that look at keys before the text input does, and those that publish their state
// into variables.
class ControlledFieldTest : public TextInputTest {};

TEST_F(ControlledFieldTest, EnterSubmitsTheWholeTextAndShiftEnterBreaksTheLine)
{
    // With three lines allowed, a plain Enter could also mean a line break, so this shows that
    // submitOnEnter claims it and leaves Shift+Enter for the break.
    show(u"@text:''\n@sent:'none'\n"
         "TextField value:$text key:'f' maxLines:3 submitOnEnter:true "
         "onSubmitted:(value) {sent = value}"_qs);
    tapKey(u"f"_qs);
    type(u"hi"_qs);
    EXPECT_TRUE(press(LogicalKeyboardKey::enter));
    EXPECT_EQ(valueOf(u"sent"_qs), Value(u"hi"_qs));
    // Submitting left no line break behind in the text.
    EXPECT_EQ(valueOf(u"text"_qs), Value(u"hi"_qs));

    press(LogicalKeyboardKey::enter, tk::kShiftModifier);
    EXPECT_EQ(valueOf(u"text"_qs), Value(u"hi\n"_qs));
    // Still the text of the first Enter; had the second one submitted as well, it would end with a
    // line break.
    EXPECT_EQ(valueOf(u"sent"_qs), Value(u"hi"_qs));
}

TEST_F(ControlledFieldTest, EnterIsConsumedWithoutAHandler)
{
    // There is no onSubmitted here. The key must still count as handled, or it would go on to the
    // field and break the line.
    show(u"TextField key:'f' maxLines:3 submitOnEnter:true initialValue:'a'"_qs);
    tapKey(u"f"_qs);
    EXPECT_TRUE(press(LogicalKeyboardKey::enter));
    EXPECT_FALSE(controller().text().contains(u'\n'));
}

TEST_F(ControlledFieldTest, AKeyBindingFiresForExactlyItsModifiersAndOncePerPress)
{
    show(u"@hits:0\n"
         "TextField key:'f'\n"
         "  #keys 'ctrl+k':() {hits = hits + 1}"_qs);
    tapKey(u"f"_qs);
    const std::uint64_t k = LogicalKeyboardKey::letter(u'k');
    // Ctrl+Shift+K contains the modifiers of the binding and one more, which must not be enough.
    press(k, tk::kControlModifier | tk::kShiftModifier);
    EXPECT_EQ(valueOf(u"hits"_qs), Value(0));

    // Held down: one press, then repeats.
    tester.sendKeyEvent(
        {.kind = tk::KeyEventKind::down, .logical = k, .modifiers = tk::kControlModifier});
    // The events are sent one by one, because a held key consists of a down, several repeats and a
    // single up.
    tester.sendKeyEvent(
        {.kind = tk::KeyEventKind::repeat, .logical = k, .modifiers = tk::kControlModifier});
    tester.sendKeyEvent(
        {.kind = tk::KeyEventKind::repeat, .logical = k, .modifiers = tk::kControlModifier});
    tester.sendKeyEvent({.kind = tk::KeyEventKind::up, .logical = k});
    tester.pump();
    // The down event alone ran the handler; had the repeats counted, this would be 3.
    EXPECT_EQ(valueOf(u"hits"_qs), Value(1));
}

TEST_F(ControlledFieldTest, ABindingOnEnterWinsOverSubmitAndDisabledBindingsLetSubmitRun)
{
    // The placeholder switches the bindings on or off, so both halves of the test run the same
    // markup otherwise.
    const QString markup = u"@bound:0\n@sent:0\n"
                           "TextField key:'f' submitOnEnter:true "
                           "onSubmitted:(value) {sent = sent + 1}\n"
                           "  #keys enabled:%1 enter:() {bound = bound + 1}"_qs;
    show(markup.arg(u"true"_qs));
    tapKey(u"f"_qs);
    press(LogicalKeyboardKey::enter);
    EXPECT_EQ(valueOf(u"bound"_qs), Value(1));
    EXPECT_EQ(valueOf(u"sent"_qs), Value(0));

    // Showing the page again declares both variables anew, so the counts of the second half start
    // from 0.
    show(markup.arg(u"false"_qs));
    tapKey(u"f"_qs);
    press(LogicalKeyboardKey::enter);
    EXPECT_EQ(valueOf(u"bound"_qs), Value(0));
    EXPECT_EQ(valueOf(u"sent"_qs), Value(1));
}

TEST_F(ControlledFieldTest, TheWordAtTheCaretIsPublishedAfterTheFirstFrameAndOnChange)
{
    // The caret starts at the end of the text. The word wor begins after the six characters of
    // hello and the space, so its start is 6. The odd initial values show that both outputs were
    // written without any key being pressed.
    show(u"@text:'hello wor'\n@token:'unset'\n@start:-1\n"
         "TextField value:$text id:'f' token:$token tokenStart:$start"_qs);
    EXPECT_EQ(valueOf(u"token"_qs), Value(u"wor"_qs));
    EXPECT_EQ(valueOf(u"start"_qs), Value(6));

    // Inserts through the id under which the field is registered, not through the keyboard, and
    // the outputs must follow all the same.
    QuorlInputController::insert({}, u"f"_qs, u" "_qs);
    tester.pump();
    EXPECT_EQ(valueOf(u"token"_qs), Value(QString()));
    // After the space there is no word at the caret, so the token is empty and its start is the
    // caret itself, at 9 + 1 = 10.
    EXPECT_EQ(valueOf(u"start"_qs), Value(10));
    EXPECT_EQ(valueOf(u"text"_qs), Value(u"hello wor "_qs));
}

TEST_F(ControlledFieldTest, FocusIsPublishedAfterTheFirstFrameAndOnEveryChange)
{
    // The initial text must give way to false, although the focus has not changed yet. The second
    // field is there to take the focus away later.
    show(u"@has:'unset'\nColumn\n  TextField key:'f' focused:$has\n  TextField key:'g'"_qs);
    EXPECT_EQ(valueOf(u"has"_qs), Value(false));
    tapKey(u"f"_qs);
    EXPECT_EQ(valueOf(u"has"_qs), Value(true));
    tapKey(u"g"_qs);
    EXPECT_EQ(valueOf(u"has"_qs), Value(false));
}

TEST_F(ControlledFieldTest, OutputsThatAreNoVariablesAreIgnored)
{
    // Not controlled: a plain field keyed itself, with no name registered.
    show(u"TextField key:'f' token:'t' focused:true"_qs);
    EXPECT_TRUE(viewsOf<QuorlControlledField>().empty());
    EXPECT_EQ(viewsOf<tk::TextField>().size(), 1u);
}

} // namespace
} // namespace quorl::testing
