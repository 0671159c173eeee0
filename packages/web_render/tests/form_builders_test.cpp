/*
 * Builds form controls from markup and checks the HTML they become: a bare input or textarea when
 * nothing surrounds it, or a wrapper with the input as first child and a label, icon or helper row
 * after it. Some tests compare the whole printed node, others pick out single styles, attributes
 * or bindings, so child positions matter as much as the values. Validation rules and counter
 * updates are checked as the data written on the nodes, not by running them in a browser.
 */
#include "web_render/form_builders.h"

#include "builder_test_support.h"

namespace quorl::testing {
namespace {

using FormBuildersTest = BuilderTest;

// Declarations that open both plain fields' styles, in printed order. The second argument of each
// var() applies when the theme leaves that variable unset.
const QString kInputBase = u"box-sizing: border-box; width: 100%; font-family: inherit; "
                           u"background: transparent; outline: none; margin: 0; border: none; "
                           u"font-size: var(--text-bodyLarge-size, 16px); line-height: 1.5; "
                           u"color: var(--textPrimary, #0F172A)"_qs;
// The line is an inset shadow shifted up by 1px, so it shows along the bottom edge and takes no
// room in the layout, as a border would.
const QString kUnderline = u"inset 0 -1px 0 0 var(--border, rgba(0,0,0,0.42))"_qs;

TEST_F(FormBuildersTest, BareAndUnderlinedFields)
{
    EXPECT_EQ(dump(build(u"TextField"_qs)),
              u"input [type=text; class=rfield] {"_qs + kInputBase + u"; padding: 0}\n"_qs);
    // The form variant adds vertical padding and uses the same line at rest, on focus and on
    // error, because no decoration sets other borders.
    EXPECT_EQ(dump(build(u"TextFormField"_qs)),
              u"input [type=text; class=rfield] {"_qs + kInputBase +
                  u"; padding: 12px 0px; box-shadow: "_qs + kUnderline +
                  u"; border-radius: 0; --rfield-focus: "_qs + kUnderline +
                  u"; --rfield-error: "_qs + kUnderline + u"}\n"_qs);
}

TEST_F(FormBuildersTest, GeometryOfDecorations)
{
    struct GeometryCase {
        const char* name;
        const char16_t* markup;
        const char16_t* padding;
    };
    // Dense takes 4px off the top and bottom of an outlined field (16 to 12); an underlined field
    // with a label loses 8px above and 4px below (24 and 8 to 16 and 4). With an outline, a
    // content padding of 10 stays 10 vertically but becomes 14 horizontally.
    const GeometryCase cases[] = {
        {"outlinedWithLabel", u"TextField\n  #decoration labelText:Name\n    #border outline",
         u"16px 16px"},
        {"outlinedDense",
         u"TextField\n  #decoration labelText:Name isDense:true\n    #border outline",
         u"12px 16px"},
        {"underlineWithLabel", u"TextField\n  #decoration labelText:Name", u"24px 0px 8px 0px"},
        {"underlineDense", u"TextField\n  #decoration labelText:Name isDense:true",
         u"16px 0px 4px 0px"},
        {"filled", u"TextField\n  #decoration filled:true", u"12px 16px"},
        {"contentPadding",
         u"TextField\n  #decoration\n    #border outline\n    #contentPadding all 10",
         u"10px 14px"},
    };
    for (const GeometryCase& testCase : cases) {
        WebNode* node = build(QString::fromUtf16(testCase.markup));
        // Padding sits on the wrapper when the field has one and on the input itself otherwise, so
        // the check first finds out which node was returned.
        const WebNode* box = node->tag == u"div" ? node : nullptr;
        const OrderedTextMap& styles = box ? box->styles : node->styles;
        EXPECT_EQ(styles.value(u"padding"), QString::fromUtf16(testCase.padding)) << testCase.name;
    }
    WebNode* outlined = build(u"TextField\n  #decoration labelText:Name\n    #border outline"_qs);
    EXPECT_EQ(outlined->attributes.value(u"class"), u"rfield-box"_qs);
    EXPECT_EQ(outlined->styles.value(u"box-shadow"),
              u"inset 0 0 0 1px var(--border, rgba(0,0,0,0.38))"_qs);
    EXPECT_EQ(outlined->styles.value(u"border-radius"), u"4px"_qs);
    const WebNode* input = outlined->children.at(0);
    EXPECT_EQ(input->attributes.value(u"class"), u"rfield rfield-lab"_qs);
    EXPECT_EQ(input->attributes.value(u"placeholder"), u" "_qs);
    // The wrapper already carries the padding, so the input inside has none and the space is not
    // counted twice.
    EXPECT_EQ(input->styles.value(u"padding"), u"0"_qs);
    EXPECT_EQ(outlined->children.at(1)->attributes.value(u"data-quorl-label"), QString());
    EXPECT_EQ(build(u"TextField\n  #decoration filled:true"_qs)->styles.value(u"background"),
              u"var(--backgroundElevated, rgba(0,0,0,0.04))"_qs);
}

TEST_F(FormBuildersTest, InputKindsAndBrowserHints)
{
    struct HintCase {
        const char16_t* markup;
        const char16_t* expected;
    };
    // minLines wins over maxLines for the rows. Obscured text wins over both several lines and the
    // email keyboard, since a password needs an input of that type. The password hint becomes
    // current-password only when the text is obscured, and of two hints the first is used. A
    // newline action prints no enterkeyhint.
    const HintCase cases[] = {
        {u"TextField maxLines:3", u"textarea [rows=3; class=rfield]"},
        {u"TextField maxLines:3 minLines:2", u"textarea [rows=2; class=rfield]"},
        {u"TextField maxLines:3 obscureText:true", u"input [type=password; class=rfield]"},
        {u"TextField\n  #keyboardType emailAddress", u"input [type=email; class=rfield]"},
        {u"TextField obscureText:true\n  #keyboardType emailAddress",
         u"input [type=password; class=rfield]"},
        {u"TextField obscureText:true\n  #autofillHints password",
         u"input [type=password; autocomplete=current-password; class=rfield]"},
        {u"TextField\n  #autofillHints password", u"[type=text; autocomplete=password;"},
        {u"TextField\n  #autofillHints email username", u"[type=text; autocomplete=email;"},
        {u"TextField textInputAction:newline", u"input [type=text; class=rfield]"},
        {u"TextField textInputAction:next", u"input [type=text; enterkeyhint=next; class=rfield]"},
        {u"TextField textCapitalization:none", u"[type=text; autocapitalize=off;"},
        {u"TextField textCapitalization:words", u"[type=text; autocapitalize=words;"},
    };
    for (const HintCase& testCase : cases) {
        const QString line = dump(build(QString::fromUtf16(testCase.markup)));
        // The expected text is a fragment: one that ends in a bracket also pins the end of the
        // attribute list, while one that ends in a semicolon leaves the rest open.
        EXPECT_TRUE(line.contains(QString::fromUtf16(testCase.expected)))
            << QString::fromUtf16(testCase.markup).toStdString() << ": " << line.toStdString();
    }
}

TEST_F(FormBuildersTest, CounterHelperAndErrorTexts)
{
    WebNode* bound = build(u"@text:'abc'\nTextField value:$text maxLength:20"_qs);
    ASSERT_EQ(bound->attributes.value(u"data-quorl-field"), QString());
    const WebNode* input = bound->children.at(0);
    EXPECT_EQ(input->attributes.value(u"maxlength"), u"20"_qs);
    EXPECT_EQ(input->attributes.value(u"value"), u"abc"_qs);
    EXPECT_EQ(input->bindings.at(0).target, BindTarget::value);
    // The counter is the second child of the row beneath the input.
    const WebNode* count = bound->children.at(1)->children.at(1);
    EXPECT_EQ(count->text, u"3/20"_qs);
    // In the wrapper $1 stands for the bound value, and the || '' makes a null value count as
    // length 0. The build itself has already counted 'abc', which gives the 3/20 above.
    EXPECT_EQ(count->bindings.at(0).valueWrapper, u"(($1) || '').length + '/20'"_qs);

    WebNode* fixed = build(u"TextField initialValue:abc maxLength:20"_qs);
    EXPECT_EQ(fixed->children.at(1)->children.at(1)->text, u"0/20"_qs);
    EXPECT_TRUE(fixed->children.at(1)->children.at(1)->bindings.empty());

    // Setting counterText here removes the counter, and with nothing left below the input no
    // wrapper is built.
    EXPECT_EQ(build(u"TextField maxLength:20\n  #decoration counterText:''"_qs)->tag, u"input"_qs);

    // The error takes the helper's place: the printed row holds the error text and no trace of the
    // helper.
    WebNode* both = build(u"TextField\n  #decoration helperText:Help errorText:Wrong"_qs);
    EXPECT_EQ(dump(both->children.at(1)),
              u"div [data-quorl-sub=] {display: flex; justify-content: space-between; gap: 8px; "
              u"font-size: 12px; line-height: 16px}\n  span [data-quorl-error=] {color: "
              u"var(--error, #B3261E); padding-top: 4px} text=\"Wrong\"\n"_qs);
}

TEST_F(FormBuildersTest, FormFieldsCarryTheirRules)
{
    WebNode* field =
        build(u"TextFormField name:email\n  #validators\n    #isEmpty\n    #minLength 3 "
              u"'Too short'"_qs);
    ASSERT_EQ(field->children.size(), 2u);
    const WebNode* input = field->children.at(0);
    EXPECT_EQ(input->attributes.value(u"name"), u"email"_qs);
    // Rules are stored as JSON, one array per validator with its name first and its arguments
    // after it. The number stays a number, so 3 has no quotes.
    EXPECT_EQ(input->attributes.value(u"data-quorl-rules"),
              u"[[\"isEmpty\"],[\"minLength\",3,\"Too short\"]]"_qs);
    // With no error yet, the row still holds its error element, hidden by display: none, so that a
    // message has a place to appear.
    EXPECT_EQ(dump(field->children.at(1)),
              u"div [data-quorl-sub=] {display: flex; justify-content: space-between; gap: 8px; "
              u"font-size: 12px; line-height: 16px}\n  span [data-quorl-error=] {display: none; "
              u"color: var(--error, #B3261E); padding-top: 4px}\n"_qs);
}

TEST_F(FormBuildersTest, IconSlotNeedsAnIconId)
{
    WebNode* icon = child();
    WebNode* withId = build(u"TextField\n  Icon search id:prefixIcon"_qs, icon);
    EXPECT_EQ(withId->attributes.value(u"class"), u"rfield-box"_qs);
    // The icon comes after the input among the children; order -1 makes it show in front.
    EXPECT_EQ(withId->children.at(1)->styles.value(u"order"), u"-1"_qs);
    // Without the id the icon is given no slot, and the result is a bare input even though a child
    // was passed.
    EXPECT_EQ(build(u"TextField\n  Icon search"_qs, child())->tag, u"input"_qs);
}

TEST_F(FormBuildersTest, CupertinoFieldAndForm)
{
    EXPECT_EQ(dump(build(u"CupertinoTextField"_qs)),
              u"div {display: flex; align-items: center; min-height: 36px; padding: 7px 10px; "
              u"border: 0.5px solid #c7c7cc; border-radius: 8px; background: #ffffff; color: "
              u"#c7c7cc; font-size: 17px}\n  span text=\"\"\n"_qs);
    // display: contents gives the form no box of its own, so its children take part in the
    // parent's layout. novalidate turns off the browser's own checks, and return false stops the
    // native submit from leaving the page.
    EXPECT_EQ(dump(buildMulti(u"Form"_qs, {})),
              u"form [novalidate=novalidate; onsubmit=return false] {display: contents}\n"_qs);
}

} // namespace
} // namespace quorl::testing
