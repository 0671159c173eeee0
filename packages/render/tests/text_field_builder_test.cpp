// "TextField": the choice of mode, the keyboard by line count, the defaults that depend on other
// parameters, and the decoration's slots taken from the children.

#include "text_input_fixture.h"

#include "toolkit/testing/finder.h"

namespace quorl::testing {
namespace {

class TextFieldBuilderTest : public TextInputTest {
protected:
    enum class Mode { plain, own, bound };
    Mode mode() const
    {
        if (!viewsOf<QuorlBoundTextField>().empty())
            return Mode::bound;
        if (!viewsOf<QuorlOwnControllerTextField>().empty())
            return Mode::own;
        return Mode::plain;
    }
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
    show(u"TextField obscureText:true readOnly:true"_qs);
    EXPECT_FALSE(editable().enableInteractiveSelection);
    EXPECT_EQ(editable().smartDashesType, tk::SmartDashesType::disabled);
    show(u"TextField obscureText:true"_qs);
    EXPECT_TRUE(editable().enableInteractiveSelection);
    show(u"TextField readOnly:true obscureText:true enableInteractiveSelection:true"_qs);
    EXPECT_TRUE(editable().enableInteractiveSelection);
}

TEST_F(TextFieldBuilderTest, SlotChildrenShowOnlyWithADecoration)
{
    show(u"TextField\n  Text 'S' id:'suffixIcon'"_qs);
    EXPECT_TRUE(tester.findAll(tk::Finder::byText(u"S"_qs)).empty());
    show(u"TextField\n  #decoration hintText:'h'\n  Text 'S' id:'suffixIcon'"_qs);
    EXPECT_FALSE(tester.findAll(tk::Finder::byText(u"S"_qs)).empty());
}

TEST_F(TextFieldBuilderTest, ALiteralValueIsNeverWrittenAnywhere)
{
    show(u"@typed:''\nTextField value:'start' key:'f' onChanged:(value) {typed = value}"_qs);
    tapKey(u"f"_qs);
    type(u"!"_qs);
    EXPECT_TRUE(controller().text().contains(u'!'));
    EXPECT_EQ(valueOf(u"typed"_qs), Value(controller().text()));
}

} // namespace
} // namespace quorl::testing
