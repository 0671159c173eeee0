// "MapValue": the table of cases, the default, where the input and the output come from, and the
// kind of write at each step, counted by listener calls on the output.

#include "element_test_support.h"

#include "element_parser/expressions/subscribe_variable.h"

#include "toolkit/widgets/text_views.h"

namespace quorl::testing {
namespace {

// Shows a MapValue element on a small page and checks what it leaves in its output variable, both
// the value and the number of notifications. A test declares the variables in the markup, changes
// an input through variable() and reads the output back, with or without pumping a frame in
// between. countCalls() is called after the page is shown, so calls leaves out the write made at
// creation and counts only the later ones.
class MapValueTest : public ElementsTest {
protected:
    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        return quorlVariableOf(root->params().value(Value(name)));
    }
    // Counts the listener calls of the variable from now on.
    void countCalls(const QString& name)
    {
        // The fixture keeps the listener in m_counter. The count is not set back to zero here, so
        // a second call in one test would go on from the old number.
        m_counter = makeQuorlListener([this] { ++calls; });
        variable(name)->addListener(m_counter);
    }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const tk::RichText* paragraph : viewsOf<tk::RichText>())
            texts << paragraph->props().text.toPlainText();
        return texts;
    }

    int calls = 0;

private:
    QuorlListener m_counter;
};

TEST_F(MapValueTest, WritesTheCaseOfTheInputElseTheDefault)
{
    struct Case {
        const char* name;
        const char* markup;
        Value written;
    };
    // The input is matched by its printed form: 2.0 finds "2.0" and not "2", and null finds
    // "null". Without a match the default is written, else the first case, else null. A matching
    // case whose value is null counts as no match, so "1":@none gives 'fallback'.
    const Case cases[] = {
        {"a literal input picks its case",
         "MapValue 2 to:$out \"1\":'one' \"2\":'two' \"3\":'three'", Value(u"two"_qs)},
        {"a variable input picks its case",
         "MapValue value:$two to:$out \"1\":'one' \"2\":'two' \"3\":'three'", Value(u"two"_qs)},
        {"positional input and output", "MapValue $two $out '1':'one' '2':'two'", Value(u"two"_qs)},
        {"a member path input", "MapValue value:$user.kind to:$out \"admin\":1 \"guest\":2",
         Value(2)},
        {"an expression input", "MapValue value:{two + 1} to:$out \"3\":'three'",
         Value(u"three"_qs)},
        {"null without a null case takes the default",
         "MapValue value:$none to:$out \"1\":'one' default:'fallback'", Value(u"fallback"_qs)},
        {"null with a null case takes it", "MapValue value:$none to:$out \"null\":'nothing'",
         Value(u"nothing"_qs)},
        {"no default: the first case", "MapValue 9 to:$out \"1\":'one' \"2\":'two'",
         Value(u"one"_qs)},
        {"an empty table and no default: null", "MapValue 9 to:$out", Value()},
        {"a double keeps its point", "MapValue 2.0 to:$out \"2\":'int' \"2.0\":'double'",
         Value(u"double"_qs)},
        {"a boolean by its printed form", "MapValue true to:$out \"false\":'no' \"true\":'yes'",
         Value(u"yes"_qs)},
        {"a null case value takes the default",
         "MapValue 1 to:$out \"1\":@none \"2\":'two' default:'fallback'", Value(u"fallback"_qs)},
        {"cases of the map object follow the named ones",
         "MapValue 3 to:$out \"1\":'one'\n  #map \"3\":'three'", Value(u"three"_qs)},
        {"a map case met again takes the later value",
         "MapValue 9 to:$out \"1\":'one'\n  #map \"1\":'uno'", Value(u"uno"_qs)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Every row gets the same variables, whether it uses them or not. As out starts as
        // 'unset', a written null can be told from no write at all.
        show(u"@out:'unset'\n@two:2\n@none:null\n@user:[kind: 'guest']\n"_qs +
             QString::fromUtf8(row.markup) + u"\n  Text 'child'"_qs);
        EXPECT_EQ(variable(u"out"_qs)->value(), row.written);
        EXPECT_EQ(shownTexts(), (QStringList{u"child"_qs}));
    }
}

TEST_F(MapValueTest, AnOutputDeclaredOnTheElementIsReadByItsChild)
{
    // Here to:@label declares the output on the element itself. The child shows 'Open' in the
    // first frame, so the value is there by the time the child is built.
    show(u"@status:'open'\n"
         "MapValue value:$status to:@label \"open\":'Open' \"closed\":'Closed'\n"
         "  Text {label}"_qs);
    EXPECT_EQ(shownTexts(), (QStringList{u"Open"_qs}));
    variable(u"status"_qs)->setValue(Value(u"closed"_qs));
    tester.pump();
    EXPECT_EQ(shownTexts(), (QStringList{u"Closed"_qs}));
}

TEST_F(MapValueTest, AnOutputThatIsNoVariableGetsNothingAndTheChildIsShown)
{
    // The output is the plain string 'out', not $out; a string that happens to equal a variable's
    // name is not looked up.
    show(u"@out:'unset'\nMapValue 1 to:'out' \"1\":'one'\n  Text 'child'"_qs);
    EXPECT_EQ(variable(u"out"_qs)->value(), Value(u"unset"_qs));
    EXPECT_EQ(shownTexts(), (QStringList{u"child"_qs}));
}

TEST_F(MapValueTest, WritesSilentlyWhenCreatedAndNotifiesWhenTheInputChanges)
{
    show(u"@in:1\n@out:'unset'\n@outside:'x'\n"
         "Column\n"
         "  Text {outside}\n"
         "  MapValue value:$in to:$out \"1\":'one' \"2\":'two' \"3\":'two'"_qs);
    EXPECT_EQ(variable(u"out"_qs)->value(), Value(u"one"_qs));
    countCalls(u"out"_qs);

    variable(u"in"_qs)->setValue(Value(2));
    // Checked before the pump: the write happens inside setValue(), through the input's listener.
    // The pump after it must not write a second time, so calls stays at 1.
    EXPECT_EQ(variable(u"out"_qs)->value(), Value(u"two"_qs));
    EXPECT_EQ(calls, 1);
    tester.pump();
    EXPECT_EQ(calls, 1);

    // Another input with the same result: an equal write notifies nobody.
    variable(u"in"_qs)->setValue(Value(3));
    tester.pump();
    EXPECT_EQ(calls, 1);

    // A rebuild for a reason of its own, with the same input and output, writes nothing.
    variable(u"outside"_qs)->setValue(Value(u"y"_qs));
    tester.pump();
    EXPECT_EQ(calls, 1);
}

TEST_F(MapValueTest, ARebuildWithAnotherInputValueNotifies)
{
    show(u"@a:1\n@out:'unset'\n"
         "MapValue value:{a * 10} to:$out \"10\":'ten' \"20\":'twenty'\n"
         "  Text 'child'"_qs);
    EXPECT_EQ(variable(u"out"_qs)->value(), Value(u"ten"_qs));
    countCalls(u"out"_qs);
    // The input is an expression: a = 1 gives 10 and 'ten', a = 2 gives 20 and 'twenty'. The
    // output is read after the pump, once the element has been rebuilt with the new value.
    variable(u"a"_qs)->setValue(Value(2));
    tester.pump();
    EXPECT_EQ(variable(u"out"_qs)->value(), Value(u"twenty"_qs));
    EXPECT_EQ(calls, 1);
}

TEST_F(MapValueTest, StopsWritingOnceRemoved)
{
    show(u"@in:1\n@shown:true\n@out:'unset'\n"
         "Column\n"
         "  MapValue value:$in to:$out if:{shown} \"1\":'one' \"2\":'two'"_qs);
    variable(u"shown"_qs)->setValue(Value(false));
    tester.pump();
    // No pump is needed after this write. A listener left behind by the removed element would put
    // 'two' in the output at once, as a write to a mapped variable does while the element is
    // mounted.
    variable(u"in"_qs)->setValue(Value(2));
    EXPECT_EQ(variable(u"out"_qs)->value(), Value(u"one"_qs));
}

} // namespace
} // namespace quorl::testing
