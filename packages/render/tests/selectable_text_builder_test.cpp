// "SelectableText" through the page pipeline: where its text comes from, the style's text
// transform, and the caret parameters handed to the view.

#include "element_test_support.h"

#include "toolkit/widgets/selectable_text.h"

namespace quorl::testing {
namespace {

class SelectableTextBuilderTest : public ElementsTest {
protected:
    // The returned reference points into the view on screen and not into the local vector, so it
    // may be used after the call, but a caller should fetch it again after the next show().
    const tk::SelectableText::Props& shown() const
    {
        const std::vector<const tk::SelectableText*> views = viewsOf<tk::SelectableText>();
        // An ASSERT needs a void function, so this only records the failure; at(0) then throws if
        // there is no view, where [0] would read past the end.
        EXPECT_EQ(views.size(), 1u);
        return views.at(0)->props();
    }
};

TEST_F(SelectableTextBuilderTest, TheTextIsTheFirstValueElseDataAndTakesTheTransform)
{
    struct Case {
        const char* markup;
        const char* text;
    };
    // An unnamed value wins over `data`, a number is shown as its text, no value gives an empty
    // text, and the transform changes the text itself: 'loud' arrives as "LOUD".
    for (const Case& row :
         {Case{"SelectableText 'first' data:'second'", "first"},
          Case{"SelectableText data:'second'", "second"}, Case{"SelectableText 42", "42"},
          Case{"SelectableText", ""},
          Case{"SelectableText 'loud'\n  #style textTransform:'uppercase'", "LOUD"}}) {
        SCOPED_TRACE(row.markup);
        show(QString::fromUtf8(row.markup));
        EXPECT_EQ(shown().text.toPlainText(), QString::fromUtf8(row.text));
    }
}

TEST_F(SelectableTextBuilderTest, TheCaretParametersReachTheView)
{
    show(u"SelectableText 'x' showCursor:true cursorWidth:3 cursorRadius:1.5 "
         u"cursorColor:'#FF0000FF' "
         "maxLines:2 textScaleFactor:1.5 key:'t'"_qs);
    const tk::SelectableText::Props& props = shown();
    EXPECT_TRUE(props.showCursor);
    EXPECT_EQ(props.cursorWidth, 3.0);
    EXPECT_EQ(props.cursorRadius, 1.5);
    EXPECT_EQ(props.cursorColor, tk::Color(0xFF0000FF));
    EXPECT_EQ(props.maxLines, 2);
    // Checked with ASSERT because the next line reads through the scaler.
    ASSERT_TRUE(props.textScaler);
    EXPECT_EQ(props.textScaler->factor, 1.5);
    EXPECT_TRUE(props.key);

    // Without parameters the caret width falls back to 2, while the radius stays unset.
    show(u"SelectableText 'x'"_qs);
    EXPECT_FALSE(shown().showCursor);
    EXPECT_EQ(shown().cursorWidth, 2.0);
    EXPECT_FALSE(shown().cursorRadius);
}

} // namespace
} // namespace quorl::testing
