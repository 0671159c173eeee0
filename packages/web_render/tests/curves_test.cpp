/*
 * Checks the easing curves, the builders that turn animated elements into nodes with CSS
 * transitions, the default builder table and the wrapper that passes on filling. The curve tests
 * call WebCurves directly with names and Values. The builder tests take the longer path: markup is
 * parsed, the name of its first element is looked up in the register, and the node that the
 * builder makes is compared as a text dump. Those dumps include the order of the styles, so a
 * changed default or order shows up in many expected strings.
 */
#include "web_render/animated_builders.h"
#include "web_render/curves.h"
#include "web_render/web_register.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

TEST(WebCurvesTest, CurveValues)
{
    // Each of these curves has to start at 0 and end at 1, even easeInOutBack, which leaves that
    // range on the way.
    for (const char16_t* name :
         {u"ease", u"easeIn", u"easeOut", u"easeInOutBack", u"fastOutSlowIn", u"slowMiddle"}) {
        EXPECT_DOUBLE_EQ(WebCurves::curveValue(QString::fromUtf16(name), 0), 0);
        EXPECT_DOUBLE_EQ(WebCurves::curveValue(QString::fromUtf16(name), 1), 1);
    }
    // Exact equality is meant here: the oscillation of an elastic curve must leave no remainder at
    // its resting end.
    EXPECT_EQ(WebCurves::curveValue(u"elasticOut"_qs, 1), 1);
    EXPECT_EQ(WebCurves::curveValue(u"elasticIn"_qs, 0), 0);
    // At 0.5 the bounce is in its second arc: 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625.
    // Decelerate gives 1 - (1 - 0.5)^2 = 0.75. An unknown name falls back to easeOut.
    EXPECT_DOUBLE_EQ(WebCurves::curveValue(u"bounceOut"_qs, 0.5), 0.765625);
    EXPECT_DOUBLE_EQ(WebCurves::curveValue(u"linear"_qs, 0.3), 0.3);
    EXPECT_DOUBLE_EQ(WebCurves::curveValue(u"decelerate"_qs, 0.5), 0.75);
    EXPECT_DOUBLE_EQ(WebCurves::curveValue(u"noSuchCurve"_qs, 0.5),
                     WebCurves::curveValue(u"easeOut"_qs, 0.5));
    // The two segments of the emphasized curve meet at the middle point.
    const double before = WebCurves::curveValue(u"easeInOutCubicEmphasized"_qs, 0.166666 - 1e-9);
    // One sample lies 1e-9 below the join and the other right on it. Both must be within 1e-6 of
    // 0.4, so the curve has no jump there.
    const double after = WebCurves::curveValue(u"easeInOutCubicEmphasized"_qs, 0.166666);
    EXPECT_NEAR(before, 0.4, 1e-6);
    EXPECT_NEAR(after, 0.4, 1e-6);
    // The cubic tracks the CSS curve: ease at 0.5 is close to 0.8024.
    EXPECT_NEAR(WebCurves::curveValue(u"ease"_qs, 0.5), 0.8024, 1e-3);
}

TEST(WebCurvesTest, Easings)
{
    // bounceOut and decelerate have values in curveValue but become plain ease as CSS text, the
    // same as a null value.
    EXPECT_EQ(WebCurves::easing(Value(u"bounceOut")), u"ease"_qs);
    EXPECT_EQ(WebCurves::easing(Value(u"decelerate")), u"ease"_qs);
    EXPECT_EQ(WebCurves::easing(Value()), u"ease"_qs);
    EXPECT_EQ(WebCurves::easing(Value(u"easeInOut")), u"ease-in-out"_qs);
    EXPECT_EQ(WebCurves::easing(Value(u"linear")), u"linear"_qs);
    EXPECT_EQ(WebCurves::easing(Value(u"easeInBack")),
              u"cubic-bezier(0.6, -0.28, 0.735, 0.045)"_qs);
    // Halves round away from zero, so -2.5 gives -3. Text and infinity give no duration, which
    // leaves the choice of a default to the caller.
    EXPECT_EQ(WebCurves::durationMsOf(Value(250.6)), 251);
    EXPECT_EQ(WebCurves::durationMsOf(Value(-2.5)), -3);
    EXPECT_EQ(WebCurves::durationMsOf(Value(Duration::fromMilliseconds(1500))), 1500);
    EXPECT_EQ(WebCurves::durationMsOf(Value(u"300")), std::nullopt);
    EXPECT_EQ(WebCurves::durationMsOf(Value(std::numeric_limits<double>::infinity())),
              std::nullopt);
}

class AnimatedBuildersTest : public WebTest {
protected:
    // The dump of the node the registered builder makes of the first top-level element.
    QString built(const QString& markup)
    {
        parse(markup);
        QuorlElement& element = *top(0);
        // The cast gives null for an unknown name and also for a table entry of another builder
        // type. The expectation reports that, and the checks below then return empty text, so the
        // caller's comparison fails without a null pointer being used.
        const auto* builder =
            dynamic_cast<const WebWidgetBuilder*>(m_register.find(element.name()));
        EXPECT_NE(builder, nullptr);
        WebNode* node = builder ? builder->build(m_nodes, element, nullptr) : nullptr;
        return node ? dumpWebTree(*node) : QString();
    }

    WebRegister m_register = WebRegister::defaults();
};

TEST_F(AnimatedBuildersTest, Transitions)
{
    // The delay is written only when there is one: 100 appears after the curve, while 0.4 is 0 in
    // whole milliseconds and leaves no trace. Without parameters the transition lasts 300ms with
    // ease.
    EXPECT_EQ(built(u"AnimatedContainer duration:500 curve:easeInOut delay:100"_qs),
              u"div {transition: all 500ms ease-in-out 100ms}\n"_qs);
    EXPECT_EQ(built(u"AnimatedContainer"_qs), u"div {transition: all 300ms ease}\n"_qs);
    EXPECT_EQ(built(u"AnimatedContainer duration:'300' delay:0.4"_qs),
              u"div {transition: all 300ms ease}\n"_qs);
    EXPECT_EQ(built(u"AnimatedContainer duration:-100"_qs),
              u"div {transition: all -100ms ease}\n"_qs);
}

TEST_F(AnimatedBuildersTest, Builders)
{
    struct BuildCase {
        const char16_t* markup;
        const char16_t* dump;
    };
    // Opacity keeps the form of its value, so 1.0 stays 1.0 while the default is written as 1. For
    // AnimatedSwitcher a duration of 300 leaves just the class, and 400 adds an inline
    // animation-duration. A scale of 1 produces no transform style, although transform is still
    // listed in the transition.
    const BuildCase cases[] = {
        {u"AnimatedOpacity opacity:0.5", u"div {opacity: 0.5; transition: opacity 300ms ease}\n"},
        {u"AnimatedOpacity opacity:1.0", u"div {opacity: 1.0; transition: opacity 300ms ease}\n"},
        {u"AnimatedOpacity", u"div {opacity: 1; transition: opacity 300ms ease}\n"},
        {u"Animation scale:1 opacity:0.5",
         u"div {opacity: 0.5; transition: opacity 300ms ease, transform 300ms ease}\n"},
        {u"AnimatedSwitcher duration:300 switchInCurve:ease", u"div [class=rfadein]\n"},
        {u"AnimatedSwitcher duration:400", u"div [class=rfadein] {animation-duration: 400ms}\n"},
        {u"RotationTransition turns:0.25",
         u"div {display: inline-block; transform: rotate(0.25turn)}\n"},
        {u"SlideTransition x:-1", u"div {transform: translate(calc(-1 * 100%), calc(0 * 100%))}\n"},
        {u"AnimatedPositioned top:8 left:'4'",
         u"div {position: absolute; transition: all 300ms ease; top: 8px; left: 4px}\n"},
        {u"AnimatedContainer color:#ff0000 width:10\n  #padding all 4",
         u"div {transition: all 300ms ease; width: 10px; background: #ff0000; padding: 4px}\n"},
    };
    for (const BuildCase& testCase : cases) {
        EXPECT_EQ(built(QString::fromUtf16(testCase.markup)), QString::fromUtf16(testCase.dump))
            << QString::fromUtf16(testCase.markup).toStdString();
    }
}

TEST_F(AnimatedBuildersTest, ReactiveValuesBecomeStyleBindings)
{
    // With a decoration the colour is not read for the static style, but it is still bound.
    EXPECT_EQ(built(u"@c:'#fff'\n@w:3\nAnimatedContainer color:$c width:{w * 2}\n  #decoration "
                    u"color:#000000"_qs),
              u"div {transition: all 300ms ease; width: 6px; background: #000000} "
              u"bind(style background color) bind(style width px)\n"_qs);
}

TEST(WebRegisterTest, DefaultTable)
{
    const WebRegister table = WebRegister::defaults();
    // The count is exact, so adding or removing a row of the default table means changing it here
    // too.
    EXPECT_EQ(table.size(), 141);
    ASSERT_NE(table.find(u"SizedBox.expand"_qs), nullptr);
    EXPECT_EQ(table.find(u"SizedBox.expand"_qs)->className(), u"SizedBoxExpandWebBuilder"_qs);
    // Several names can share one builder class, but each entry still reports the name it was
    // registered under.
    EXPECT_EQ(table.find(u"SelectableText"_qs)->className(), u"TextWebBuilder"_qs);
    EXPECT_EQ(table.find(u"SelectableText"_qs)->name(), u"SelectableText"_qs);
    EXPECT_EQ(table.find(u"Column"_qs)->kind(), WebBuilder::Kind::multi);
    EXPECT_EQ(table.find(u"Form"_qs)->kind(), WebBuilder::Kind::multi);
    EXPECT_EQ(table.find(u"FadeTransition"_qs)->className(), u"FadeTransitionWebBuilder"_qs);
    EXPECT_EQ(table.find(u"CupertinoActionSheetAction"_qs)->className(),
              u"CupertinoActionWebBuilder"_qs);
    // Every row of the table has its builder.
    for (const QString& name : table.names())
        EXPECT_FALSE(table.find(name)->isPending()) << name.toStdString();
    EXPECT_EQ(table.find(u"Scaffold"_qs), nullptr);
    EXPECT_EQ(table.find(u"Tooltip"_qs)->className(), u"PassthroughWebBuilder"_qs);
    // Casting to a reference throws std::bad_cast when the entry has another type, so no separate
    // null check follows.
    const auto& radio = dynamic_cast<const WebControlBuilder&>(*table.find(u"Radio"_qs));
    EXPECT_EQ(radio.config().coercion, std::nullopt);
    EXPECT_EQ(radio.config().valueParameter, u"groupValue"_qs);
    const auto& slider = dynamic_cast<const WebControlBuilder&>(*table.find(u"Slider"_qs));
    EXPECT_EQ(slider.config().coercion, u"number"_qs);
    EXPECT_FALSE(table.find(u"AnimatedSwitcher"_qs)->isPending());
}

TEST(WebNodeTest, FillWrapper)
{
    WebNodeArena nodes;
    WebNode* empty = fillWrapper(nodes, {}, nullptr);
    EXPECT_EQ(dumpWebTree(*empty), u"div\n"_qs);

    WebNode* child = nodes.make(u"span"_qs);
    // The wrapper takes over both fill flags from its child and becomes a grid. The minmax(0, 1fr)
    // tracks let the child shrink below its content size instead of pushing the wrapper wider or
    // taller.
    child->fillsWidth = true;
    child->fillsHeight = true;
    WebNode* wrapper = fillWrapper(nodes, {}, child);
    EXPECT_EQ(dumpWebTree(*wrapper),
              u"div fillsWidth fillsHeight {display: grid; grid-template-rows: minmax(0, 1fr); "
              u"grid-template-columns: minmax(0, 1fr)}\n  span fillsWidth fillsHeight\n"_qs);

    // A fixed width of its own stops the wrapper from filling in that direction, while the height
    // flag still passes through. The size of 2 shows that no grid styles were added next to the
    // caller's display: flex.
    OrderedTextMap styles;
    styles.set(u"display"_qs, u"flex"_qs);
    styles.set(u"width"_qs, u"10px"_qs);
    WebNode* sized = fillWrapper(nodes, styles, child);
    EXPECT_FALSE(sized->fillsWidth);
    EXPECT_TRUE(sized->fillsHeight);
    EXPECT_EQ(sized->styles.size(), 2u);
}

} // namespace
} // namespace quorl::testing
