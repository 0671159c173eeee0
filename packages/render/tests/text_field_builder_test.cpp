// "TextField": the choice of mode, the keyboard by line count, the defaults that depend on other
// parameters, and the decoration's slots taken from the children.

#include "text_input_fixture.h"

#include "toolkit/cupertino/cupertino_text_field.h"
#include "toolkit/material/search_bar.h"
#include "toolkit/testing/finder.h"
#include "toolkit/widgets/autofill_group.h"

namespace quorl::testing {
namespace {

// Reads from the view tree which kind of field the builder chose, so that the tests can check the
// choice apart from its effects.
class TextFieldBuilderTest : public TextInputTest {
protected:
    enum class Mode { plain, own, bound };
    Mode mode() const
    {
        // Plain is what remains when neither of the two stateful views is in the tree.
        if (!viewsOf<QuorlBoundTextField>().empty())
            return Mode::bound;
        if (!viewsOf<QuorlOwnControllerTextField>().empty())
            return Mode::own;
        return Mode::plain;
    }
    // Independent of the mode: a bound field can be controlled or not, as the table below shows.
    bool controlled() const { return !viewsOf<QuorlControlledField>().empty(); }
};

TEST_F(TextFieldBuilderTest, TheModeFollowsTheValueAndTheControlParameters)
{
    struct Case {
        const char* markup;
        Mode mode;
        bool controlled;
        const char* text;
    };
    // An empty literal counts as no value, so the field stays plain. Other literals, an initial
    // value or an id call for a controller of the field's own. A variable or an expression binds
    // the field, and an initial value beside it is ignored. A bound field becomes controlled just
    // when a parameter such as submitOnEnter or tokenStart needs it.
    const Case cases[] = {
        {"TextField", Mode::plain, false, ""},
        {"TextField value:''", Mode::plain, false, ""},
        {"TextField value:'hi'", Mode::own, true, "hi"},
        {"TextField initialValue:'hi'", Mode::own, true, "hi"},
        {"TextField id:'name'", Mode::own, true, ""},
        {"TextField value:$v", Mode::bound, false, "x"},
        {"TextField value:$v initialValue:'ignored'", Mode::bound, false, "x"},
        {"TextField value:$v submitOnEnter:true", Mode::bound, true, "x"},
        {"TextField value:$v tokenStart:$out", Mode::bound, true, "x"},
        {"TextField value:{v + '!'}", Mode::bound, false, "x!"},
        // Keys without any valid binding make nothing controlled.
        {"TextField value:$v\n  #keys 'ctrl+nothing':() {v = ''} enter:'text'", Mode::bound, false,
         "x"},
    };
    int index = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.markup);
        // A column keyed per row, so that no field state is kept from the row before.
        show(u"@v:'x'\n@out:0\nColumn key:'%1'\n  "_qs.arg(++index) +
             QString::fromUtf8(row.markup).replace(u"\n"_qs, u"\n  "_qs));
        EXPECT_EQ(mode(), row.mode);
        EXPECT_EQ(controlled(), row.controlled);
        EXPECT_EQ(controller().text(), QString::fromUtf8(row.text));
    }
}

TEST_F(TextFieldBuilderTest, ABareFieldHasOneLineTheTextKeyboardAndItsKey)
{
    show(u"TextField key:'f'"_qs);
    const auto fields = viewsOf<tk::TextField>();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_TRUE(fields[0]->key());
    // No line count is given, so one line is the default.
    EXPECT_EQ(editable().maxLines, 1);
    EXPECT_EQ(editable().keyboardType.kind, tk::TextInputType::Kind::text);
}

TEST_F(TextFieldBuilderTest, TheKeyboardFollowsTheLineCountUnlessGiven)
{
    using Kind = tk::TextInputType::Kind;
    struct Case {
        const char* markup;
        Kind kind;
        int maxLines;
    };
    // Three lines bring the multiline keyboard. The other way round does not hold: asking for that
    // keyboard leaves the field at one line. A keyboard that is given is kept as it is.
    for (const Case& row :
         {Case{"TextField maxLines:3", Kind::multiline, 3},
          Case{"TextField maxLines:1\n  #keyboardType multiline", Kind::multiline, 1},
          Case{"TextField\n  #keyboardType emailAddress", Kind::emailAddress, 1}}) {
        SCOPED_TRACE(row.markup);
        show(QString::fromUtf8(row.markup));
        EXPECT_EQ(editable().keyboardType.kind, row.kind);
        EXPECT_EQ(editable().maxLines, row.maxLines);
    }
}

TEST_F(TextFieldBuilderTest, ReadOnlyObscuredTextCannotBeSelected)
{
    // Selection is off by default just when the text is both obscured and read-only. Obscured text
    // that can be edited stays selectable, and an explicit parameter wins over the default.
    show(u"TextField obscureText:true readOnly:true"_qs);
    EXPECT_FALSE(editable().enableInteractiveSelection);
    // Comes from obscureText alone; the markup does not mention dashes.
    EXPECT_EQ(editable().smartDashesType, tk::SmartDashesType::disabled);
    show(u"TextField obscureText:true"_qs);
    EXPECT_TRUE(editable().enableInteractiveSelection);
    show(u"TextField readOnly:true obscureText:true enableInteractiveSelection:true"_qs);
    EXPECT_TRUE(editable().enableInteractiveSelection);
}

TEST_F(TextFieldBuilderTest, SlotChildrenShowOnlyWithADecoration)
{
    // The id names the slot of the decoration. Without a decoration there is no slot to fill, and
    // the child is not shown in some other place instead.
    show(u"TextField\n  Text 'S' id:'suffixIcon'"_qs);
    EXPECT_TRUE(tester.findAll(tk::Finder::byText(u"S"_qs)).empty());
    show(u"TextField\n  #decoration hintText:'h'\n  Text 'S' id:'suffixIcon'"_qs);
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"S"_qs)).empty());
}

TEST_F(TextFieldBuilderTest, ALiteralValueIsNeverWrittenAnywhere)
{
    // No variable is bound, so the typed text reaches the page through onChanged alone.
    show(u"@typed:''\nTextField value:'start' key:'f' onChanged:(value) {typed = value}"_qs);
    tapKey(u"f"_qs);
    type(u"!"_qs);
    EXPECT_TRUE(controller().text().contains(u'!'));
    // Compared with the controller's text and not a fixed string, because the tap decides where
    // the caret is and so where the character lands.
    EXPECT_EQ(valueOf(u"typed"_qs), Value(controller().text()));
}

TEST_F(TextFieldBuilderTest, ACupertinoFieldFollowsItsVariableBothWays)
{
    show(u"@name:'x'\nCupertinoTextField value:$name key:'f'"_qs);
    EXPECT_EQ(controller().text(), u"x"_qs);
    tapKey(u"f"_qs);
    type(u"y"_qs);
    // First direction: typing writes the variable. Setting it from outside then replaces the text.
    EXPECT_EQ(valueOf(u"name"_qs), Value(controller().text()));
    set(u"name"_qs, Value(u"z"_qs));
    EXPECT_EQ(controller().text(), u"z"_qs);

    // The Cupertino field follows the same rules for the keyboard and for selection as the
    // Material one.
    show(u"CupertinoTextField maxLines:3 obscureText:true readOnly:true value:'unused'"_qs);
    EXPECT_EQ(editable().keyboardType.kind, tk::TextInputType::Kind::multiline);
    EXPECT_FALSE(editable().enableInteractiveSelection);
    // The padding is not given in the markup, so this is the default on all four sides.
    EXPECT_EQ(viewsOf<tk::CupertinoTextField>().at(0)->props().padding, tk::EdgeInsets::all(6));
}

TEST_F(TextFieldBuilderTest, ASearchBarGivesItsValuesToEveryStateAndReportsTyping)
{
    show(u"@typed:''\nSearchBar elevation:0 hintText:'Find' onChanged:(value) {typed = value} "
         "key:'s'"_qs);
    // A reference into the view's props, last used before the tap, which may rebuild the tree.
    const tk::SearchBar::Props& bar = viewsOf<tk::SearchBar>().at(0)->props();
    // An elevation of 0 must count as given and not be mistaken for a missing one.
    ASSERT_TRUE(bar.elevation);
    for (const tk::WidgetStates states :
         {tk::WidgetStates{}, tk::WidgetStates{tk::WidgetState::hovered},
          tk::WidgetStates{tk::WidgetState::pressed}, tk::WidgetStates{tk::WidgetState::focused}})
        EXPECT_EQ(bar.elevation->resolve(states).value_or(-1), 0.0);
    // A parameter that is not given stays unset, which leaves the choice to the search bar.
    EXPECT_FALSE(bar.backgroundColor);
    tapKey(u"s"_qs);
    type(u"ab"_qs);
    EXPECT_EQ(valueOf(u"typed"_qs), Value(u"ab"_qs));
}

TEST_F(TextFieldBuilderTest, AnAutofillGroupWrapsItsChildAndShowsNothingWithoutOne)
{
    show(u"AutofillGroup onDisposeAction:'cancel'\n  TextField"_qs);
    ASSERT_EQ(viewsOf<tk::AutofillGroup>().size(), 1u);
    EXPECT_EQ(viewsOf<tk::AutofillGroup>()[0]->props().onDisposeAction,
              tk::AutofillContextAction::cancel);
    // Without a child not even the group itself is built.
    show(u"AutofillGroup"_qs);
    EXPECT_TRUE(viewsOf<tk::AutofillGroup>().empty());
}

} // namespace
} // namespace quorl::testing
