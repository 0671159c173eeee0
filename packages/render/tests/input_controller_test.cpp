// The ambient "input" API over named text fields: which field answers, what insert and
// replaceToken write, calls that do nothing, and the fields of one runtime scope kept from
// another's calls.

#include "text_input_fixture.h"

#include "render/ambient_scope.h"

#include "element_parser/expressions/invocable.h"

#include "toolkit/testing/finder.h"

namespace quorl::testing {
namespace {

TEST(QuorlTokenAtTest, TheWordEndsAtTheCaretAndStartsAfterWhitespace)
{
    struct Case {
        const char* text;
        int caret;
        int start;
        const char* token;
    };
    // The caret is first limited to the text: 99 in "abc" counts as the end and gives the whole
    // word, and -3 counts as 0 and gives an empty token. In "hello wor" the search goes back from
    // 9 to the space at 5, so the token starts at 6.
    for (const Case& row :
         {Case{"hello wor", 9, 6, "wor"}, Case{"hello ", 6, 6, ""}, Case{"abc", 99, 0, "abc"},
          Case{"a\tb\ncd", 6, 4, "cd"}, Case{"a\rbc", 3, 2, "b"}, Case{"", 0, 0, ""},
          Case{"ab cd", -3, 0, ""}}) {
        SCOPED_TRACE(row.text);
        const auto [start, token] = quorlTokenAt(QString::fromUtf8(row.text), row.caret);
        EXPECT_EQ(start, row.start);
        EXPECT_EQ(token, QString::fromUtf8(row.token));
    }
}

class InputApiTest : public TextInputTest {
protected:
    // Calls input.<operation>(arguments...) on the API of the scope (the default one if null).
    void call(const QString& operation, ValueList arguments, QuorlAmbientScope* scope = nullptr)
    {
        const Value api = scope ? scope->resolve(u"input"_qs) : QuorlAmbient::peek(u"input"_qs);
        // A failed assertion in this helper only leaves call(); the test that called it carries on
        // with its own checks.
        ASSERT_TRUE(api.isMap());
        const Value* function = api.toMap()->find(Value(operation));
        ASSERT_TRUE(function);
        auto invocable = function->hostAs<QuorlInvocable>();
        ASSERT_TRUE(invocable);
        // The result must be truthy even for a call that does nothing, since the test with unknown
        // names and missing arguments comes through here too.
        EXPECT_TRUE(invocable->invoke(arguments, {}));
        // Runs one frame, so that fields mount and bound variables follow before the test looks.
        // The focus tests count on exactly one frame passing per call.
        tester.pump();
    }
};

TEST_F(InputApiTest, TheOperationsComeInTheirOrder)
{
    (void)QuorlRegister::instance();
    const Value api = QuorlAmbient::peek(u"input"_qs);
    ASSERT_TRUE(api.isMap());
    QStringList names;
    // The names are gathered in the map's own iteration order, so registering the operations in
    // another order fails the test as surely as a missing one.
    for (const auto& [name, function] : *api.toMap())
        names << name.toString();
    EXPECT_EQ(names, (QStringList{u"focus"_qs, u"blur"_qs, u"insert"_qs, u"replaceToken"_qs}));
}

TEST_F(InputApiTest, UnknownNamesAndIncompleteCallsDoNothing)
{
    show(u"@text:'ab'\nTextField value:$text id:'f'"_qs);
    countCalls(u"text"_qs);
    call(u"insert"_qs, {Value(u"nobody"_qs), Value(u"x"_qs)});
    call(u"insert"_qs, {Value(u"f"_qs)});
    // The number 3 is not turned into text: an argument of the wrong type is treated like a
    // missing one, and the field keeps 'ab'.
    call(u"replaceToken"_qs, {Value(u"f"_qs), Value(3)});
    call(u"focus"_qs, {Value(7)});
    call(u"blur"_qs, {});
    EXPECT_EQ(controller().text(), u"ab"_qs);
    EXPECT_EQ(calls, 0);
}

TEST_F(InputApiTest, InsertAppendsWithoutASelectionAndTheBoundVariableFollowsOnce)
{
    show(u"@text:'ab'\nTextField value:$text id:'f'"_qs);
    countCalls(u"text"_qs);
    call(u"insert"_qs, {Value(u"f"_qs), Value(u"cd"_qs)});
    EXPECT_EQ(controller().text(), u"abcd"_qs);
    // The caret moves behind the inserted text: two old characters plus two new ones make 4.
    EXPECT_EQ(controller().value().selectionBase, 4);
    EXPECT_EQ(valueOf(u"text"_qs), Value(u"abcd"_qs));
    EXPECT_EQ(calls, 1);
}

TEST_F(InputApiTest, ReplaceTokenReplacesTheWordBeforeTheCaretAndKeepsWhatFollows)
{
    show(u"TextField initialValue:'ab cdef' id:'f'"_qs);
    // The caret stands between d and e, so the token is "cd", from 3 to 5. Putting "xy" there
    // keeps "ef" and leaves the caret at 3 + 2 = 5.
    controller().setSelection(5, 5);
    call(u"replaceToken"_qs, {Value(u"f"_qs), Value(u"xy"_qs)});
    EXPECT_EQ(controller().text(), u"ab xyef"_qs);
    EXPECT_EQ(controller().value().selectionBase, 5);

    // After a space the token is empty: the text goes in at the caret.
    controller().setSelection(3, 3);
    call(u"replaceToken"_qs, {Value(u"f"_qs), Value(u"-"_qs)});
    EXPECT_EQ(controller().text(), u"ab -xyef"_qs);
}

TEST_F(InputApiTest, TheLaterOfTwoSameNamedFieldsAnswersThenTheEarlierAgain)
{
    show(u"@second:true\nColumn\n  TextField id:'f' initialValue:'one'\n"
         "  TextField id:'f' initialValue:'two' if:{second}"_qs);
    call(u"insert"_qs, {Value(u"f"_qs), Value(u"!"_qs)});
    EXPECT_EQ(controller(0).text(), u"one"_qs);
    EXPECT_EQ(controller(1).text(), u"two!"_qs);

    set(u"second"_qs, Value(false));
    // With the second field gone the name falls back to the first, which never received the "!",
    // so its text becomes "one?".
    call(u"insert"_qs, {Value(u"f"_qs), Value(u"?"_qs)});
    EXPECT_EQ(controller(0).text(), u"one?"_qs);
}

TEST_F(InputApiTest, FocusAndBlurMoveTheKeyboard)
{
    // The field writes its focus state into the bound variable, so reading has shows where the
    // keyboard is.
    show(u"@has:false\nTextField id:'f' focused:$has"_qs);
    call(u"focus"_qs, {Value(u"f"_qs)});
    EXPECT_EQ(valueOf(u"has"_qs), Value(true));
    call(u"blur"_qs, {Value(u"f"_qs)});
    EXPECT_EQ(valueOf(u"has"_qs), Value(false));
}

// "shown = true; input.focus('f')": the field mounts in the frame after the call and takes the
// keyboard then; a field of the name mounted frames later does not.
TEST_F(InputApiTest, AFieldTheSameChangeShowsTakesTheFocusWhenItMounts)
{
    show(u"@shown:false\n@has:false\nColumn\n  TextField id:'f' focused:$has if:{shown}"_qs);
    // The variable is set directly, without a frame, so focus is called while the field does not
    // exist yet; the frame inside call() then mounts it.
    variable(u"shown"_qs)->setValue(Value(true));
    call(u"focus"_qs, {Value(u"f"_qs)});
    EXPECT_EQ(valueOf(u"has"_qs), Value(true));

    show(u"@shown:false\n@has:false\nColumn\n  TextField id:'g' focused:$has if:{shown}"_qs);
    // Here the frame inside call() passes with no field of that name, so the request has lapsed by
    // the time the next line shows one.
    call(u"focus"_qs, {Value(u"g"_qs)});
    set(u"shown"_qs, Value(true));
    EXPECT_EQ(valueOf(u"has"_qs), Value(false));
}

TEST_F(InputApiTest, AScopedApiReachesOnlyItsScopesFieldsAndTheDefaultOneReachesAll)
{
    QuorlAmbientScope projectScope;
    QuorlAmbientScope otherScope;
    QuorlInputController::registerApi(&projectScope, u"project"_qs);
    QuorlInputController::registerApi(&otherScope, u"other"_qs);
    parse(u"TextField id:'f' initialValue:'a'"_qs);
    root->setScopeId(u"project"_qs);
    resize({400, 300});

    // The one field goes from 'a' to 'ab' to 'abc': the call from the other scope adds nothing,
    // the project's own adds b and the default API adds c.
    call(u"insert"_qs, {Value(u"f"_qs), Value(u"x"_qs)}, &otherScope);
    EXPECT_EQ(controller().text(), u"a"_qs);
    call(u"insert"_qs, {Value(u"f"_qs), Value(u"b"_qs)}, &projectScope);
    EXPECT_EQ(controller().text(), u"ab"_qs);
    call(u"insert"_qs, {Value(u"f"_qs), Value(u"c"_qs)});
    EXPECT_EQ(controller().text(), u"abc"_qs);
}

TEST_F(InputApiTest, ADocumentInAScopeReachesOnlyItsScopesFieldsThroughTheDefaultApi)
{
    tk::TextEditingController editorField(u"editor"_qs);
    QuorlInputController::attach(u"shared"_qs, {}, &editorField, nullptr, {});
    // One tap runs both inserts, the one out of reach first. The b arriving in 'mine' proves that
    // the callback ran and that the refused insert did not stop it.
    parse(u"Column\n  TextField id:'mine' initialValue:'a'\n"
          "  ElevatedButton key:'b' onPressed:() {input.insert('shared', '!'); "
          "input.insert('mine', 'b')}\n    Text 'Go'"_qs);
    root->setScopeId(u"project"_qs);
    resize({400, 300});
    tester.tap(tk::Finder::byKey(Value(u"b"_qs)));
    tester.pump();
    EXPECT_EQ(controller().text(), u"ab"_qs);
    EXPECT_EQ(editorField.text(), u"editor"_qs);

    // The application's own call reaches it.
    call(u"insert"_qs, {Value(u"shared"_qs), Value(u"!"_qs)});
    EXPECT_EQ(editorField.text(), u"editor!"_qs);
    // The table was given a pointer to a local controller, so the entry has to go before the
    // controller does.
    QuorlInputController::detach(u"shared"_qs, &editorField);
}

TEST(InputControllerTableTest, ReattachingTheSameControllerLeavesOneEntryAtTheEnd)
{
    tk::ViewTester tester;
    tk::TextEditingController first(u"1"_qs);
    tk::TextEditingController second(u"2"_qs);
    QuorlInputController::attach(u"n"_qs, {}, &first, nullptr, {});
    QuorlInputController::attach(u"n"_qs, {}, &second, nullptr, {});
    // Attaching first again moves it behind second, so it answers next. If its old entry had
    // stayed, one detach would not be enough to remove it from the table.
    QuorlInputController::attach(u"n"_qs, {}, &first, nullptr, {});
    QuorlInputController::insert({}, u"n"_qs, u"!"_qs);
    EXPECT_EQ(first.text(), u"1!"_qs);
    QuorlInputController::detach(u"n"_qs, &first);
    QuorlInputController::insert({}, u"n"_qs, u"?"_qs);
    EXPECT_EQ(second.text(), u"2?"_qs);
    QuorlInputController::detach(u"n"_qs, &second);
    // No entry is left under the name, so this insert changes nothing and the text stays "2?".
    QuorlInputController::insert({}, u"n"_qs, u"?"_qs);
    EXPECT_EQ(second.text(), u"2?"_qs);
}

} // namespace
} // namespace quorl::testing
