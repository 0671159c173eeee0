/*
 * Compiles small pages of markup and checks what becomes of their motion and lifecycle elements in
 * the finished page. A test hands markup to the fixture's compile helper, then compares two
 * outcomes: the returned plan (styles, html, css, script, warnings) and the page state that stays
 * in the compiler (keyframes, scripted loops, run effects). The slot tests parse a tree and ask
 * for its loading, ready and error children directly. The last test does without the compiler and
 * holds a table of curve values against a golden file.
 */
#include "web_render/compile.h"

#include "base/number_text.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "testing/support/golden_file.h"
#include "web_render/builders/lifecycle/lifecycle_slots.h"
#include "web_render/builders/motion/animated_loop.h"
#include "web_render/css_value_parser.h"
#include "web_render/curves.h"
#include "web_render/element_read.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Animated loops, lifecycle wrappers and slots through the page compiler.
class MotionPagesTest : public WebTest {
protected:
    // Compiler and tree go into members, since tests go on reading the page state and the
    // variables after the compile. A failed compile records the error text and yields an empty
    // plan; ASSERT_TRUE cannot stand here because it needs a function returning void.
    RenderPlan compileMotion(const QString& markup)
    {
        WebCompilerOptions options;
        options.ambient = QuorlWebAmbient::build(QuorlWebAmbientInputs()).value();
        m_compiler = std::make_unique<WebCompiler>(std::move(options));
        m_root = QuorlElementParser::fromString(markup);
        Result<RenderPlan> plan = m_compiler->compilePlanRoot(m_root);
        EXPECT_TRUE(plan.has_value()) << (plan ? "" : plan.error().message.toStdString());
        return plan ? std::move(*plan) : RenderPlan();
    }

    // Keeps order and repeats, so comparing the result with a one-entry list also proves that
    // there was no second warning.
    static QStringList motionWarningCodes(const RenderPlan& plan)
    {
        QStringList texts;
        for (const CompileWarning& warning : plan.warnings)
            texts.append(warning.code);
        return texts;
    }

    // Replaced by each compileMotion call. A test that compiles more than once has to copy what it
    // needs from page() before the next call.
    std::unique_ptr<WebCompiler> m_compiler;
};

TEST_F(MotionPagesTest, ALoopReadByStylesBecomesKeyframes)
{
    // The start value 0.25 falls between the sampled steps 0, 0.1, ... 1, so a sample left behind
    // in the variable could not pass for it in the check further down.
    const RenderPlan plan =
        compileMotion(u"@t:0.25\nAnimated loop:true value:$t\n  AnimatedOpacity opacity:$t\n"
                      u"    Text 'pulse'"_qs);
    const WebPageState& page = m_compiler->page();
    ASSERT_EQ(page.keyframes.size(), 1u);
    EXPECT_EQ(page.keyframes.front().first, u"rk0"_qs);
    const QString& body = page.keyframes.front().second;
    // One block for every ten percent, both ends included: 0, 10, ... 100 makes 11.
    EXPECT_EQ(body.count(u"% {"), 11) << body.toStdString();
    EXPECT_TRUE(body.startsWith(u"0% { opacity: 0.0; } 10% { opacity: 0.1; }"_qs))
        << body.toStdString();
    EXPECT_TRUE(body.endsWith(u"100% { opacity: 1.0; }"_qs));
    const WebNode& node = *plan.root;
    // The markup sets no duration and no curve, so 600ms and linear are the defaults.
    EXPECT_EQ(node.styles.value(u"animation"), u"rk0 600ms linear infinite"_qs);
    EXPECT_FALSE(node.styles.contains(u"animation-delay"));
    EXPECT_TRUE(node.attributes.contains(u"data-quorl-loop"));
    EXPECT_TRUE(plan.pageCss.contains(u"@keyframes rk0 { 0% { opacity: 0.0; }"_qs));
    // A keyframe loop brings this watcher call into the script; the scripted loop tested below
    // must not have it.
    EXPECT_TRUE(plan.js.contains(u"_loopWatch();"_qs)) << plan.js.toStdString();
    EXPECT_EQ(ElementRead::varAt(*m_root, u"t"_qs)->value(), Value(0.25))
        << "sampling gives the variable its value back";
    EXPECT_TRUE(plan.warnings.empty());
}

TEST_F(MotionPagesTest, LoopTimingCurvesAndPause)
{
    struct LoopCase {
        const char16_t* params;
        const char16_t* animation;
        const char16_t* delay;
        const char16_t* playState;
    };
    // Whole seconds are written in s, other durations in ms: 2000 gives 2s, 1500 gives 1500ms. A
    // negative delay is legal CSS and starts the loop that far in, here 250ms into its 600ms
    // round.
    const LoopCase cases[] = {
        {u"duration:2000", u"rk0 2s linear infinite", u"", u""},
        {u"duration:1500 delay:0", u"rk0 1500ms linear infinite", u"", u""},
        {u"delay:-250", u"rk0 600ms linear infinite", u"-250ms", u""},
        {u"paused:true", u"rk0 600ms linear infinite", u"", u"paused"},
    };
    for (const LoopCase& loop : cases) {
        SCOPED_TRACE(QString::fromUtf16(loop.params).toStdString());
        const RenderPlan plan = compileMotion(u"@t:0\nAnimated loop:true value:$t "_qs +
                                              QString::fromUtf16(loop.params) +
                                              u"\n  AnimatedOpacity opacity:$t\n    Text 'a'"_qs);
        EXPECT_EQ(plan.root->styles.value(u"animation"), QString::fromUtf16(loop.animation));
        EXPECT_EQ(plan.root->styles.value(u"animation-delay"), QString::fromUtf16(loop.delay));
        EXPECT_EQ(plan.root->styles.value(u"animation-play-state"),
                  QString::fromUtf16(loop.playState));
        // paused:true is known at build time, so it belongs in the styles alone; a binding would
        // have the script manage a value that cannot change.
        for (const Binding& binding : plan.root->bindings)
            EXPECT_NE(binding.name, u"animation-play-state"_qs) << "a fixed pause is not bound";
    }

    // "linear" samples like no curve; another curve bends the samples.
    const auto body = [&](const QString& curve) {
        // Each call compiles a fresh page, so the front entry belongs to this loop. The text is
        // returned by value because the next call replaces the compiler.
        compileMotion(u"@t:0\nAnimated loop:true value:$t "_qs + curve +
                      u"\n  AnimatedOpacity opacity:$t\n    Text 'a'"_qs);
        return m_compiler->page().keyframes.front().second;
    };
    EXPECT_EQ(body(u"curve:linear"_qs), body(QString()));
    // The keyframe stays at 50% while its value bends: the sample is the curve at 0.5, trimmed to
    // match the text in the css.
    EXPECT_TRUE(body(u"curve:easeIn"_qs)
                    .contains(u"50% { opacity: "_qs +
                              CssValueParser::trim(WebCurves::curveValue(u"easeIn"_qs, 0.5))));

    // A pause that follows a variable is bound.
    const RenderPlan bound =
        compileMotion(u"@t:0\n@hold:false\nColumn\n  Animated loop:true value:$t paused:$hold\n"
                      u"    AnimatedOpacity opacity:$t\n      Text 'a'\n"
                      u"  ElevatedButton onPressed:{hold = !hold}\n    Text 'stop'"_qs);
    // The button flips hold, so the pause can change in the browser and the property has to turn
    // up in the script.
    EXPECT_TRUE(bound.js.contains(u"animation-play-state"_qs)) << bound.js.toStdString();
}

TEST_F(MotionPagesTest, ReadsThatStylesCannotCarryMakeAScriptedLoop)
{
    // Text {t} shows the number itself, and keyframes animate styles, not text content. The whole
    // loop therefore moves to the script, its fading child included, and the compiler warns about
    // it.
    const RenderPlan plan = compileMotion(
        u"@t:0\nAnimated loop:true value:$t duration:1000 delay:500 curve:easeOut\n"
        u"  Column\n    AnimatedOpacity opacity:$t\n      Text 'fade'\n    Text {t}"_qs);
    EXPECT_EQ(motionWarningCodes(plan), QStringList{u"web_scripted_loop"_qs});
    EXPECT_TRUE(m_compiler->page().keyframes.empty()) << "no element of the loop gets keyframes";
    ASSERT_EQ(m_compiler->page().scriptedLoops.size(), 1u);
    // Times stay in milliseconds, the curve goes over by name, and paused is null since the markup
    // sets none. The expected text stops after the first letter of the element id, so the test
    // does not depend on the rest.
    EXPECT_TRUE(plan.js.contains(u"window.__quorlLoop({dur: 1000, curve: 'easeOut', delay: 500, "
                                 u"paused: null, el: 'r"_qs))
        << plan.js.toStdString();
    // On each frame the loop stores its value in the page state, under the variable's script name.
    EXPECT_TRUE(plan.js.contains(u"onFrame: function (_x) { state.t_0 = _x; }});"_qs));
    EXPECT_TRUE(plan.js.contains(u"window.__quorlLoop = function"_qs));
    EXPECT_FALSE(plan.js.contains(u"_loopWatch();"_qs));
}

TEST_F(MotionPagesTest, StillReadersAndLoopsWithoutValueGetNoAnimation)
{
    struct StillCase {
        const char16_t* markup;
    };
    // The first loop drives a variable that no element reads; the second has no variable to drive.
    // Neither leaves anything to animate, and neither counts as a mistake, so no warning is
    // expected.
    const StillCase cases[] = {
        {u"@t:0\nAnimated loop:true value:$t\n  AnimatedOpacity opacity:0.5\n    Text 'a'"},
        {u"Animated loop:true\n  AnimatedOpacity opacity:0.5\n    Text 'a'"},
        // A deeper element whose parameter is the loop variable itself keeps its build-time style.
        {u"@t:0\nAnimated loop:true value:$t\n  Center\n    AnimatedOpacity opacity:$t\n"
         u"      Text 'a'"},
    };
    for (const StillCase& still : cases) {
        SCOPED_TRACE(QString::fromUtf16(still.markup).toStdString());
        const RenderPlan plan = compileMotion(QString::fromUtf16(still.markup));
        EXPECT_TRUE(m_compiler->page().keyframes.empty());
        EXPECT_TRUE(m_compiler->page().scriptedLoops.empty());
        EXPECT_TRUE(plan.warnings.empty());
    }
    // The argument is in milliseconds. Multiples of 1000, zero included, come out in seconds; -250
    // is no whole second, so it stays in ms and keeps its sign.
    EXPECT_EQ(cssSeconds(3000), u"3s"_qs);
    EXPECT_EQ(cssSeconds(0), u"0s"_qs);
    EXPECT_EQ(cssSeconds(-250), u"-250ms"_qs);
}

TEST_F(MotionPagesTest, TwoReadersShareTheLoopsTiming)
{
    // Both readers sit below a Column, so they use expressions: a bare $t at that depth keeps its
    // build-time style, as the last still case above shows, and would give no keyframes.
    const RenderPlan plan =
        compileMotion(u"@t:0\nAnimated loop:true value:$t duration:800\n  Column\n"
                      u"    AnimatedOpacity opacity:{t * 1}\n      Text 'a'\n"
                      u"    AnimatedOpacity opacity:{1 - t}\n      Text 'b'"_qs);
    const WebPageState& page = m_compiler->page();
    // Names are numbered in the order of the readers. Each needs keyframes of its own because one
    // opacity rises from 0 to 1 while the other falls from 1 to 0.
    ASSERT_EQ(page.keyframes.size(), 2u);
    EXPECT_EQ(page.keyframes[0].first, u"rk0"_qs);
    EXPECT_EQ(page.keyframes[1].first, u"rk1"_qs);
    const QString html = plan.html;
    EXPECT_TRUE(html.contains(u"animation: rk0 800ms linear infinite"_qs)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"animation: rk1 800ms linear infinite"_qs));
}

TEST_F(MotionPagesTest, LifecycleWrappersRunTheirBody)
{
    // Two wrappers have a body to run, the third has none. Initializes draws its first child
    // alone, so 'dropped' must be missing from the html.
    const RenderPlan plan = compileMotion(
        u"@n:0\n@m:0\nColumn\n  Initializes run:() {n = n + 1}\n    Text 'first'\n"
        u"    Text 'dropped'\n  Subscribes run:() {m = n * 2}\n    Text '{m}'\n  Initializes\n    Text 'plain'"_qs);
    ASSERT_EQ(m_compiler->page().runEffects.size(), 2u);
    EXPECT_TRUE(plan.html.contains(u"first"_qs));
    EXPECT_FALSE(plan.html.contains(u"dropped"_qs));
    // Dropping the second child raises no warning. The single one comes from the wrapper without
    // run: and says that there is nothing to execute and the content is just drawn.
    ASSERT_EQ(plan.warnings.size(), 1u);
    EXPECT_EQ(plan.warnings.front().message,
              u"Initializes: нет `run:` — выполнять нечего, содержимое просто нарисовано"_qs);
    // Once: registered under no key; on change: under the keys it reads.
    EXPECT_TRUE(plan.js.contains(u"_on([], () => { state.n_0 = R$op.add(state.n_0, 1); });"_qs))
        << plan.js.toStdString();
    // n_0 is read and becomes the key; m_1 is merely written and stays out of the list.
    EXPECT_TRUE(
        plan.js.contains(u"_on(['n_0'], () => { state.m_1 = R$op.mul(state.n_0, 2); });"_qs));
}

TEST_F(MotionPagesTest, LifecycleSlotsOfADataElement)
{
    // The first Column holds two traps: the id error is used twice, and the id other names no
    // slot. The second Column has no ids.
    parse(u"@loaded:false\n@failed:false\nColumn\n  Text 'wait' id:loading\n"
          u"  Row\n    Text 'data'\n  Text 'one' id:error\n  Text 'two' id:error\n"
          u"  Text 'other' id:other\nColumn\n  Text 'a'\n  Text 'b'"_qs);
    const auto& tops = m_root->childElements();
    // Counted from the end, so the variable declarations ahead of the two Columns do not matter to
    // the index.
    const QuorlElementRef data = tops[tops.size() - 2];
    const std::unique_ptr<LifecycleSlots> slots = lifecycleSlots(*data);
    ASSERT_TRUE(slots);
    EXPECT_EQ(ElementRead::strAt(*slots->loading, Value(std::int64_t(0))), u"wait"_qs);
    EXPECT_EQ(slots->ready->name(), u"Row"_qs) << "the unnamed child is the ready slot";
    // Of two children with the same slot id, the later one wins.
    EXPECT_EQ(ElementRead::strAt(*slots->error, Value(std::int64_t(0))), u"two"_qs);
    EXPECT_FALSE(lifecycleSlots(*tops.back())) << "children without ids name no slot";
}

TEST_F(MotionPagesTest, ClientSlotsAreToggledByTheirData)
{
    // Not compileMotion, which would put the throwaway page into m_root, where this test still
    // needs the slots' tree and its variables.
    WebCompilerOptions options;
    options.ambient = QuorlWebAmbient::build(QuorlWebAmbientInputs()).value();
    WebCompiler compiler(std::move(options));
    parse(u"@loaded:false\n@failed:false\nColumn\n  Text 'wait' id:loading\n"
          u"  Row id:ready\n    Text 'data'\n  Text 'oops' id:error"_qs);
    const QuorlElementRef data = m_root->childElements().back();
    const std::unique_ptr<LifecycleSlots> slots = lifecycleSlots(*data);
    ASSERT_TRUE(slots);
    // Outside a page compile there is no page state: compile one page first for its state.
    ASSERT_TRUE(compiler.compilePlanRoot(QuorlElementParser::fromString(u"Text 'x'"_qs)));
    WebNode* box = clientLifecycleSlots(compiler, *slots, ElementRead::varAt(*m_root, u"loaded"_qs),
                                        ElementRead::varAt(*m_root, u"failed"_qs));
    ASSERT_EQ(box->children.size(), 3u);
    // With display contents the wrapper makes no box of its own, so the slots lay out as if they
    // stood directly in its parent.
    EXPECT_EQ(box->styles.value(u"display"), u"contents"_qs);
    // Both variables start as false, so at build time loading is the visible slot and ready is
    // hidden.
    EXPECT_FALSE(box->children[0]->styles.value(u"display") == u"none");
    EXPECT_EQ(box->children[1]->styles.value(u"display"), u"none"_qs);
    // Hiding overwrites the row's own display with none, so the toggle keeps the original value
    // for each node; the styles alone could no longer tell it.
    const WebLifecycleToggle& toggle = compiler.page().lifecycleToggles.back();
    EXPECT_EQ(toggle.displays.value(toggle.readyNode), std::optional<QString>(u"flex"_qs))
        << "the ready row is shown again as a flex box";
}

// Every named curve at 1,001 points, for the motion runtime to agree with
// (tests/js/motion_runtime.test.cjs).
TEST(MotionCurvesTest, ReferenceTableForTheScriptTwin)
{
    // Rows of the golden file follow this order. The last name belongs to no curve, which pins the
    // answer for unknown names as well.
    static const char16_t* const kNames[] = {u"linear",
                                             u"ease",
                                             u"easeIn",
                                             u"easeInSine",
                                             u"easeInQuad",
                                             u"easeInCubic",
                                             u"easeInQuart",
                                             u"easeInQuint",
                                             u"easeInExpo",
                                             u"easeInCirc",
                                             u"easeInBack",
                                             u"easeOut",
                                             u"easeOutSine",
                                             u"easeOutQuad",
                                             u"easeOutCubic",
                                             u"easeOutQuart",
                                             u"easeOutQuint",
                                             u"easeOutExpo",
                                             u"easeOutCirc",
                                             u"easeOutBack",
                                             u"easeInOut",
                                             u"easeInOutSine",
                                             u"easeInOutQuad",
                                             u"easeInOutCubic",
                                             u"easeInOutQuart",
                                             u"easeInOutQuint",
                                             u"easeInOutExpo",
                                             u"easeInOutCirc",
                                             u"easeInOutBack",
                                             u"fastOutSlowIn",
                                             u"slowMiddle",
                                             u"fastLinearToSlowEaseIn",
                                             u"linearToEaseOut",
                                             u"easeInToLinear",
                                             u"decelerate",
                                             u"bounceOut",
                                             u"bounceIn",
                                             u"bounceInOut",
                                             u"elasticIn",
                                             u"elasticOut",
                                             u"elasticInOut",
                                             u"fastEaseInToSlowEaseOut",
                                             u"easeInOutCubicEmphasized",
                                             u"noSuchCurve"};
    QString table = u"# curve\tvalues at t = 0, 0.001, ..., 1\n"_qs;
    for (const char16_t* name : kNames) {
        QStringList values;
        // An integer counter divided by 1000.0 lands exactly on 0, 0.5 and 1; adding up steps of
        // 0.001 would drift by rounding.
        for (int i = 0; i <= 1000; ++i)
            values.append(
                formatShortestDouble(WebCurves::curveValue(QString::fromUtf16(name), i / 1000.0)));
        table += QString::fromUtf16(name) + u'\t' + values.join(u' ') + u'\n';
    }
    expectGoldenText(QStringLiteral(WEB_RENDER_TEST_DATA "/curve_reference.tsv"), table);
}

} // namespace
} // namespace quorl::testing
