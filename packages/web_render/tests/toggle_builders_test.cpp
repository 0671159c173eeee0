/*
 * Checks the node trees made for checkboxes, radios, switches, sliders and the Cupertino controls.
 * With a fixed value the result is a drawing alone, a span whose classes carry kind and state.
 * With a value bound to a variable, a real input comes first inside that span, and bindings link
 * it to the variable. The tests compare either a full dump or single attributes and styles of the
 * built nodes.
 */
#include "web_render/toggle_builders.h"

#include "builder_test_support.h"

namespace quorl::testing {
namespace {

using ToggleBuildersTest = BuilderTest;

// None of these values is bound to a variable, so no input element appears, even in the rows that
// have an onChanged handler.
TEST_F(ToggleBuildersTest, FixedValuesAreOnlyDrawn)
{
    // The rows without onChanged carry rctl-dis. A tristate checkbox with no value is drawn as
    // mixed, but an explicit false is drawn as unchecked. The slider has min equal to max, and its
    // span is written as 1 instead of 0; its value of 0.5 is kept although it lies below min.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Switch value:true activeColor:red",
         u"span [class=rctl rctl-sw rctl-on rctl-dis]\n  span [class=rctl-box]\n"},
        {u"Checkbox tristate:true onChanged:(v) {}",
         u"span [class=rctl rctl-cb rctl-mix]\n  span [class=rctl-box]\n"},
        {u"Checkbox tristate:true value:false", u"span [class=rctl rctl-cb rctl-dis]\n  span "
                                                u"[class=rctl-box]\n"},
        {u"Radio value:a groupValue:a onChanged:(v) {} activeColor:'#ff0000'",
         u"span [class=rctl rctl-rd rctl-on] {--rctl-active: #ff0000}\n  span [class=rctl-box]\n"},
        {u"Slider value:0.5 min:1 max:1",
         u"span [class=rctl rctl-sl rctl-dis] {--rctl-val: 0.5; --rctl-min: 1; --rctl-span: 1}\n"
         u"  span [class=rctl-box]\n    span [class=rctl-fill]\n    span [class=rctl-knob]\n"},
    };
    for (const auto& [markup, expected] : cases)
        EXPECT_EQ(dump(build(QString::fromUtf16(markup))), QString::fromUtf16(expected))
            << QString::fromUtf16(markup).toStdString();
}

TEST_F(ToggleBuildersTest, BoundControlsGetAnInputOverTheDrawing)
{
    // The variable is true, yet the outer span has no rctl-on: once there is an input, the checked
    // state is carried by the input.
    EXPECT_EQ(dump(build(u"@agree:true\nCheckbox value:$agree onChanged:(v) {agree = v}"_qs)),
              u"span [class=rctl rctl-cb]\n"
              u"  input [type=checkbox; class=rctl-in; checked=checked] bind(attribute checked "
              u"flag) bind(event change bool)\n"
              u"  span [class=rctl-box]\n"_qs);

    WebNode* radio =
        build(u"@plan:'b'\nRadio value:a groupValue:$plan onChanged:(v) {plan = v}"_qs);
    // The input is the first child, ahead of the box that is drawn, and the lookups below depend
    // on that order.
    WebNode* input = radio->children.at(0);
    EXPECT_TRUE(input->attributes.value(u"name").startsWith(u"rg_"_qs));
    EXPECT_EQ(input->attributes.value(u"value"), u"a"_qs);
    EXPECT_FALSE(input->attributes.contains(u"checked"));
    // The wrapper turns the shared variable into a yes or no for this one radio. With plan at b,
    // comparing it with a gives false, which is why no checked attribute was written above.
    EXPECT_EQ(input->bindings.at(0).valueWrapper, u"($1 === 'a')"_qs);
    // Radios bound to the same expression text share a group, whatever object holds it.
    WebNode* first = build(u"@plan:'b'\nRadio value:a groupValue:{plan} onChanged:(v) {}"_qs);
    WebNode* second = build(u"@plan:'b'\nRadio value:b groupValue:{plan} onChanged:(v) {}"_qs);
    EXPECT_EQ(first->children.at(0)->attributes.value(u"name"),
              second->children.at(0)->attributes.value(u"name"));

    // The step is the range divided by the divisions, (10 - 0) / 4 = 2.5, and the span is max
    // minus min, 10. The value appears twice, as a style variable for the drawing and as the value
    // of the input, and each has its own binding.
    WebNode* slider =
        build(u"@v:3\nSlider value:$v min:0 max:10 divisions:4 onChanged:(x) {v = x}"_qs);
    EXPECT_EQ(
        dump(slider),
        u"span [class=rctl rctl-sl] {--rctl-val: 3; --rctl-min: 0; --rctl-span: 10} "
        u"bind(style --rctl-val)\n"
        u"  input [type=range; class=rctl-in; min=0; max=10; step=2.5; value=3] {width: "
        u"100%; accent-color: var(--primary, #6750a4)} bind(attribute value prop) bind(event "
        u"input number)\n"
        u"  span [class=rctl-box]\n    span [class=rctl-fill]\n    span [class=rctl-knob]\n"_qs);
    // The text x is not a number, so the input starts at min, which is 2. There is no onChanged
    // either, and the input is disabled although its value is bound.
    WebNode* textValue = build(u"@v:'x'\nSlider value:$v min:2 max:4"_qs);
    EXPECT_EQ(textValue->children.at(0)->attributes.value(u"value"), u"2"_qs);
    EXPECT_EQ(textValue->children.at(0)->attributes.value(u"disabled"), u"disabled"_qs);

    WebNode* toggle = build(u"@on:false\nSwitch value:$on onChanged:(v) {on = v}"_qs);
    EXPECT_EQ(toggle->attributes.value(u"class"), u"rctl rctl-sw"_qs);
    EXPECT_EQ(toggle->children.at(0)->attributes.value(u"role"), u"switch"_qs);
}

TEST_F(ToggleBuildersTest, CupertinoSliderAndActivityIndicator)
{
    // A value of 1.7 is past the end of the track, and both the fill and the knob stop at 100%.
    WebNode* slider = build(u"CupertinoSlider value:1.7"_qs);
    EXPECT_EQ(slider->children.at(0)->styles.value(u"width"), u"100%"_qs);
    EXPECT_EQ(slider->children.at(1)->styles.value(u"left"), u"100%"_qs);

    WebNode* spinner = build(u"CupertinoActivityIndicator"_qs);
    EXPECT_EQ(spinner->styles.value(u"width"), u"20px"_qs);
    // An ASSERT, because the lines below take the first, second and last child and would read
    // outside an empty list.
    ASSERT_EQ(spinner->children.size(), 12u);
    const WebNode* first = spinner->children.front();
    EXPECT_EQ(first->styles.value(u"width"), u"2.5px"_qs);
    EXPECT_EQ(first->styles.value(u"height"), u"5.5px"_qs);
    EXPECT_EQ(first->styles.value(u"opacity"), u"0.25"_qs);
    // 10px is half of the 20px spinner, so the blades turn about its centre.
    EXPECT_EQ(first->styles.value(u"transform-origin"), u"50% 10px"_qs);
    // Opacity rises evenly from 0.25 to 1 over 12 blades, in 11 steps of 0.75 / 11. The second
    // blade therefore has 0.25 + 0.06818..., and the text is compared to its last digit.
    EXPECT_EQ(spinner->children[1]->styles.value(u"opacity"), u"0.3181818181818182"_qs);
    EXPECT_EQ(spinner->children.back()->styles.value(u"opacity"), u"1"_qs);
    // The blades are 30 degrees apart, so the twelfth stands at 11 * 30 = 330.
    EXPECT_EQ(spinner->children.back()->styles.value(u"transform"),
              u"translateX(-50%) rotate(330deg)"_qs);
}

} // namespace
} // namespace quorl::testing
