/*
 * Compiles small markup pages to a `RenderPlan` and checks which mechanism carries each changing
 * style: plain CSS with media or container rules, a published custom property, or a binding run by
 * the page script. Each test passes markup to `compile()` and then reads the node tree, the page
 * CSS, the script and the warnings together, since a style handled by one mechanism should be
 * missing from the others. The compiler and the parsed root outlive the call, so page state and
 * variable values can be inspected afterwards. Further tests cover repeated templates, number
 * reading, switching and animated elements, and the limits on copying and probing.
 */
#include "web_render/compile.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "web_render/element_read.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Pages whose styles follow variables, size classes and layout widths, and the layout, repeat,
// switching and animated compilers, through the page compiler.
class ResponsivePagesTest : public WebTest {
protected:
    // Each call replaces both the compiler and the root, so `m_compiler->page()` and `variable()`
    // describe the latest page only. A failed compile is recorded and gives an empty plan; a fatal
    // assertion cannot be used here because it needs a function returning void.
    RenderPlan compile(const QString& markup, WebCompilerOptions options = {})
    {
        // A test that brings its own options still gets a default ambient unless it set one.
        if (!options.ambient)
            options.ambient = QuorlWebAmbient::build(QuorlWebAmbientInputs()).value();
        m_compiler = std::make_unique<WebCompiler>(std::move(options));
        m_root = QuorlElementParser::fromString(markup);
        Result<RenderPlan> plan = m_compiler->compilePlanRoot(m_root);
        EXPECT_TRUE(plan.has_value()) << (plan ? "" : plan.error().message.toStdString());
        return plan ? std::move(*plan) : RenderPlan();
    }

    // Mostly used for failure messages, so a plan without a root gives an empty text instead of a
    // null dereference.
    static QString tree(const RenderPlan& plan)
    {
        return plan.root ? dumpWebTree(*plan.root) : QString();
    }

    // Joins each code and message as "code: message", the form the expected texts below are
    // written in.
    static QStringList warnings(const RenderPlan& plan)
    {
        QStringList texts;
        for (const CompileWarning& warning : plan.warnings)
            texts.append(warning.code + u": " + warning.message);
        return texts;
    }

    std::shared_ptr<QuorlSubscribeVariable> variable(const QString& name) const
    {
        return ElementRead::varAt(*m_root, name);
    }

    // Kept after compiling because switchers, tickers and the copy count are read from its page
    // state.
    std::unique_ptr<WebCompiler> m_compiler;
};

TEST_F(ResponsivePagesTest, FlexDirectionAndSpacingFollowTheSizeClassByMediaRules)
{
    const RenderPlan plan =
        compile(u"Flex direction:{theme.sizeClass == 'compact' ? 'vertical' : 'horizontal'} "
                u"spacing:{theme.sizeClass == 'expanded' ? 24 : 8}\n"
                u"  Text 'a'\n  Text 'b'"_qs);
    // The plain styles are those of the widest class: expanded is not compact, so the direction is
    // horizontal, and its spacing is 24.
    EXPECT_EQ(plan.root->styles.value(u"flex-direction"), u"row"_qs);
    EXPECT_EQ(plan.root->styles.value(u"gap"), u"24px"_qs);
    // Compact differs from the plain style in both properties, so both go into one rule. Medium is
    // also horizontal, so its rule below repeats only the gap.
    EXPECT_TRUE(plan.pageCss.contains(
        u"@media (max-width: 599.98px) { #r0 { flex-direction: column; gap: 8px; } }"_qs))
        << plan.pageCss.toStdString();
    EXPECT_TRUE(plan.pageCss.contains(
        u"@media (min-width: 600px) and (max-width: 1239.98px) { #r0 { gap: 8px; } }"_qs))
        << plan.pageCss.toStdString();
    EXPECT_TRUE(plan.js.isEmpty()) << "size classes need no script";

    // The same spacing in every class: no rule; another variable with the size class: no split.
    const RenderPlan still =
        compile(u"@wide:true\nFlex direction:{theme.sizeClass == 'compact' && wide ? 'vertical' : "
                u"'horizontal'} spacing:8\n  Text 'a'"_qs);
    // `wide` can change independently of the window, so the direction cannot be settled by a media
    // rule, and the fixed spacing needs none.
    EXPECT_FALSE(still.pageCss.contains(u"@media"_qs)) << still.pageCss.toStdString();
}

TEST_F(ResponsivePagesTest, StylesReadingOnlyTheSizeClassBecomeMediaStyles)
{
    // The two styles differ in opposite ways: width has a value in every class, height only in
    // medium.
    const RenderPlan plan =
        compile(u"SizedBox width:{theme.sizeClass == 'compact' ? 100 : 300} "
                u"height:{theme.sizeClass == 'medium' ? 50 : null}\n  Text 'box'"_qs);
    const QString css = plan.pageCss;
    // The widest class is the plain style; a style missing in the widest class is written for
    // the band that has it.
    EXPECT_EQ(plan.root->styles.value(u"width"), u"300px"_qs);
    // Height is null in the widest class, so the plain style must not carry it, or it would also
    // apply outside the medium band.
    EXPECT_FALSE(plan.root->styles.contains(u"height"));
    EXPECT_TRUE(css.contains(u"@media (max-width: 599.98px) { #r0 { width: 100px; } }"_qs))
        << css.toStdString();
    EXPECT_TRUE(css.contains(
        u"@media (min-width: 600px) and (max-width: 1239.98px) { #r0 { height: 50px; } }"_qs))
        << css.toStdString();
    // The media rules cover every case, so nothing is left for the script to update.
    EXPECT_TRUE(plan.root->bindings.empty());

    // A style present in the widest class and absent in a narrower one is reset there.
    const RenderPlan reset =
        compile(u"SizedBox width:{theme.sizeClass == 'compact' ? null : 300}\n  Text 'box'"_qs);
    // Leaving the width out of the compact rule would let the plain 300px through, so it has to be
    // reset explicitly.
    EXPECT_TRUE(
        reset.pageCss.contains(u"@media (max-width: 599.98px) { #r0 { width: initial; } }"_qs))
        << reset.pageCss.toStdString();
}

TEST_F(ResponsivePagesTest, StylesFollowingVariablesBecomeBindingsOrHoistedCss)
{
    // `n` is a number used in arithmetic and `on` a flag choosing between two numbers; both can be
    // expressed with `calc()`. The button changes them, so the styles must stay live.
    const RenderPlan plan =
        compile(u"@n:10\n@on:false\nColumn\n"
                u"  SizedBox width:{n * 2} height:40\n"
                u"  Opacity opacity:{on ? 1 : 0.5}\n    Text 'o'\n"
                u"  ElevatedButton onPressed:{n = n + 1; on = !on}\n    Text 'more'"_qs);
    const WebNode& box = *plan.root->children.at(0);
    // Hoisted: the width reads the published custom property and no binding is left.
    EXPECT_TRUE(box.bindings.empty());
    // With the fallback 10 this is 10 * 2 * 1px = 20px, the compiled width, so the box is right
    // before the script publishes anything.
    EXPECT_EQ(box.styles.value(u"width"), u"calc(calc(var(--v-n_0, 10) * 2) * 1px)"_qs)
        << tree(plan).toStdString();
    // Names the property this element depends on; it matches the name the script passes to
    // `_pubVar`.
    EXPECT_EQ(box.attributes.value(u"data-quorl-vars"), u"v-n_0"_qs);
    const WebNode& fade = *plan.root->children.at(1);
    // The flag is published as 0 or 1: false gives 0.5 + 0.5 * 0 = 0.5 and true gives 0.5 + 0.5 *
    // 1 = 1.
    EXPECT_EQ(fade.styles.value(u"opacity"), u"calc(0.5 + 0.5 * var(--b-on_1, 0))"_qs);
    // The script publishes the properties and holds no style effect for them.
    EXPECT_TRUE(plan.js.contains(u"_pubVar('v-n_0')"_qs)) << plan.js.toStdString();
    // Checked with both quote styles, so that a leftover width effect is found however the script
    // quotes the name.
    EXPECT_FALSE(plan.js.contains(u"setProperty(\"width\""_qs));
    EXPECT_FALSE(plan.js.contains(u"setProperty('width'"_qs));
    EXPECT_TRUE(plan.pageCss.contains(u"@property --v-n_0"_qs));
}

TEST_F(ResponsivePagesTest, SlotsMovingPartsOfOneStyleShareItThroughSlotProperties)
{
    // Both offsets land in the one `transform` style, so two separate bindings on it would
    // overwrite each other. The second element swaps the variables to show that the slot
    // properties belong to positions and not to variables.
    const RenderPlan plan =
        compile(u"@a:10\n@b:20\nColumn\n  Transform translateX:{a} translateY:{b}\n    Text 'one'\n"
                u"  Transform translateX:{b} translateY:{a}\n    Text 'two'"_qs);
    const QString dump = tree(plan);
    EXPECT_TRUE(dump.contains(u"transform: translate(var(--s0, 10px), var(--s1, 20px))}"_qs))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(u"transform: translate(var(--s0, 20px), var(--s1, 10px))}"_qs))
        << dump.toStdString();
    // One binding for each Transform: the element sets only its own part, and the `transform` text
    // itself never changes.
    EXPECT_EQ(dump.count(u"bind(style --s0 px)"_qs), 2) << dump.toStdString();
    EXPECT_EQ(dump.count(u"bind(style --s1 px)"_qs), 2) << dump.toStdString();
    // Two and not four: the second element reuses --s0 and --s1, which works because each element
    // sets its own values for them.
    EXPECT_EQ(m_compiler->page().slotVarCount, 2);
    EXPECT_TRUE(plan.pageCss.contains(u"@property --s1 "_qs));
}

TEST_F(ResponsivePagesTest, LayoutBuilderPublishesItsSizeAndScopesContainerRules)
{
    // The width is used in a comparison, in a subtraction and in a text, which need a container
    // rule, a container unit and the script in turn.
    const RenderPlan plan =
        compile(u"@w:0\n@h:0\nLayoutBuilder maxWidth:$w maxHeight:$h\n"
                u"  SizedBox width:{w < 600 ? 100 : 300} height:{w - 32}\n    Text '{w}'"_qs);
    const WebNode& builder = *plan.root;
    // Makes the builder the box that `@container` rules and `cqi` units below it are measured
    // against.
    EXPECT_EQ(builder.styles.value(u"container-type"), u"inline-size"_qs);
    // The same 0 is the first argument of the `_size` call in the script, which ties the callback
    // to this element.
    EXPECT_EQ(builder.attributes.value(u"data-quorl-size"), u"0"_qs);
    const WebNode& box = *builder.children.front();
    // The plain style is that of the widest band, where w < 600 is false; the container rule below
    // covers the narrow case.
    EXPECT_EQ(box.styles.value(u"width"), u"300px"_qs) << tree(plan).toStdString();
    // 100cqi is the container's full inline size, which is what `w` stands for here, so `w - 32`
    // follows it without a script.
    EXPECT_EQ(box.styles.value(u"height"), u"calc(100cqi - 32px)"_qs) << tree(plan).toStdString();
    EXPECT_TRUE(plan.pageCss.contains(u"@container (max-width: 599.98px)"_qs))
        << plan.pageCss.toStdString();
    // The outputs start at the widest band and are written by the size client.
    EXPECT_TRUE(
        plan.js.contains(u"_size(0, function (_w, _h) { state.w_0 = _w; state.h_1 = _h; });"_qs))
        << plan.js.toStdString();
    // The page starts with the widest-band width of 3120 as its state, although the markup
    // declares `w` as 0.
    EXPECT_TRUE(plan.js.contains(u"w_0: 3120.0"_qs)) << plan.js.toStdString();
    // The seeds are given back after the page is written.
    EXPECT_EQ(variable(u"w"_qs)->value(), Value(0));

    // Without outputs a builder adds no element.
    const RenderPlan plain = compile(u"LayoutBuilder\n  Text 'a'"_qs);
    // The only child takes the builder's place, so the root is the span of the Text.
    EXPECT_EQ(plain.root->tag, u"span"_qs);
    const RenderPlan two = compile(u"Column\n  LayoutBuilder\n    Text 'a'\n    Text 'b'"_qs);
    // Two children need a common parent, and `display: contents` gives them one that generates no
    // box of its own.
    EXPECT_EQ(two.root->children.front()->styles.value(u"display"), u"contents"_qs);
    // Only a height: a size client but no container.
    const RenderPlan tall = compile(u"@h:0\nLayoutBuilder maxHeight:$h\n  Text 'a'"_qs);
    // An inline-size container measures width only, so a height output alone gives no reason to
    // make one.
    EXPECT_FALSE(tall.root->styles.contains(u"container-type"));
    EXPECT_EQ(tall.root->attributes.value(u"data-quorl-size"), u"0"_qs);

    // A scroll offset is 0 while the page compiles and is written by the page script.
    const RenderPlan scrolled =
        compile(u"@y:5\nLayoutBuilder scrollOffset:$y\n  Text {'at ' + y}"_qs);
    // The declared 5 is replaced by 0 during the compile, which is why the text reads "at 0", and
    // it is given back afterwards.
    EXPECT_EQ(scrolled.root->attributes.value(u"data-quorl-sscroll"), u"0"_qs);
    EXPECT_TRUE(scrolled.html.contains(u">at 0<"_qs)) << scrolled.html.toStdString();
    EXPECT_TRUE(scrolled.js.contains(u"_sscroll(0, function (_y) { state.y_0 = _y; });"_qs))
        << scrolled.js.toStdString();
    EXPECT_EQ(variable(u"y"_qs)->value(), Value(5));
}

TEST_F(ResponsivePagesTest, AnInnerLayoutBuilderHidesTheOuterWidth)
{
    // One box reads both widths: `outer` chooses its width and `inner` gives its height.
    const RenderPlan plan = compile(
        u"@outer:0\n@inner:0\nLayoutBuilder maxWidth:$outer\n  LayoutBuilder maxWidth:$inner\n"
        u"    SizedBox width:{outer < 600 ? 100 : 300} height:{inner - 10}\n      Text 'box'"_qs);
    const QString dump = tree(plan);
    // The inner width is the container's; the outer one is left to the page script.
    EXPECT_TRUE(dump.contains(u"height: calc(100cqi - 10px)"_qs)) << dump.toStdString();
    // Container rules and units look at the nearest container, which is the inner builder. A rule
    // written for `outer` would test the wrong width, so this style stays a binding.
    EXPECT_TRUE(dump.contains(u"bind(style width px)"_qs)) << dump.toStdString();
    EXPECT_FALSE(plan.pageCss.contains(u"@container"_qs)) << plan.pageCss.toStdString();
}

TEST_F(ResponsivePagesTest, HoistedBranchTextsAreCheckedBeforeTheyReachCss)
{
    // The narrow branch is a text that, copied as it stands, would end its own declaration and
    // open a rule for `body`. It is reached only by trying narrow widths, since the widest band
    // takes the other branch.
    const RenderPlan plan = compile(
        u"@w:0\nLayoutBuilder maxWidth:$w\n"
        u"  SizedBox width:{w < 600 ? '1px;}body{outline:QUORLX' : 10} height:20\n    Text 'x'"_qs);
    EXPECT_FALSE(plan.css.contains(u"QUORLX"_qs)) << plan.css.toStdString();
    EXPECT_FALSE(plan.html.contains(u"QUORLX"_qs)) << plan.html.toStdString();
    // The branch text reached the check and was refused there.
    EXPECT_TRUE(warnings(plan).join(u'\n').contains(u"QUORLX"_qs))
        << warnings(plan).join(u'\n').toStdString();
}

TEST_F(ResponsivePagesTest, TheRootsBindingsStayForThePageScript)
{
    // The same `n * 2` width that is hoisted on a child element above, now placed on the page's
    // root.
    const RenderPlan plan =
        compile(u"@n:10\nSizedBox width:{n * 2}\n"
                u"  ElevatedButton onPressed:() {n = n + 1}\n    Text 'grow'"_qs);
    // The root keeps its binding and gets no list of published properties, so the script sets the
    // width directly.
    EXPECT_EQ(plan.root->bindings.size(), 1u) << tree(plan).toStdString();
    EXPECT_FALSE(plan.root->attributes.contains(u"data-quorl-vars"));
    EXPECT_TRUE(plan.js.contains(u"setProperty('width'"_qs)) << plan.js.toStdString();
}

TEST_F(ResponsivePagesTest, AWidthThatCannotBecomeCssIsFrozenWithAWarning)
{
    // The condition multiplies the width by itself instead of comparing it with a fixed number,
    // and no rule is derived from it, so the direction cannot follow the container and a warning
    // names the parameter.
    const RenderPlan plan =
        compile(u"@w:0\nLayoutBuilder maxWidth:$w\n  Flex direction:{w * w > 10 ? 'horizontal' : "
                u"'vertical'}\n    Text 'a'"_qs);
    EXPECT_TRUE(
        warnings(plan).join(u'\n').contains(u"web_frozen_read: the width behind `direction:`"_qs))
        << warnings(plan).join(u'\n').toStdString();

    // The counterpart: a plain comparison with 600 does become a container rule, with column below
    // the limit.
    const RenderPlan branch =
        compile(u"@w:0\nLayoutBuilder maxWidth:$w\n  Flex direction:{w < 600 ? 'vertical' : "
                u"'horizontal'}\n    Text 'a'"_qs);
    EXPECT_TRUE(branch.pageCss.contains(
        u"@container (max-width: 599.98px) { #r0 { flex-direction: column; } }"_qs))
        << branch.pageCss.toStdString();
}

TEST_F(ResponsivePagesTest, RepeatsCopyTheirTemplateWithinThePageBudget)
{
    // The counts cover rounding and clamping: 2.7 gives two copies, -1 gives none, and the list
    // gives one copy for each value.
    const RenderPlan plan =
        compile(u"Column\n  Repeat count:2.7\n    @Macros id:itemBuilder\n      Text {index}\n"
                u"  Repeat count:-1\n    @Macros\n      Text 'never'\n"
                u"  Repeat values:[1, 2, 3]\n    @Macros id:other\n      Text 'skipped'\n"
                u"    @Macros\n      Text {index * 10}"_qs);
    const WebNode& column = *plan.root;
    // 2 + 0 + 3 copies, all placed directly in the Column, because Repeat adds no element of its
    // own.
    ASSERT_EQ(column.children.size(), 5u) << tree(plan).toStdString();
    EXPECT_EQ(column.children[0]->attributes.value(u"data-quorl-item"), u"0"_qs);
    EXPECT_EQ(column.children[1]->attributes.value(u"data-quorl-item"), u"1"_qs);
    EXPECT_EQ(column.children[1]->text, u"1"_qs);
    // Third copy of the last Repeat: its index starts again at 0, so 2 * 10 = 20. The template
    // with `id:other` was passed over for the one without an id.
    EXPECT_EQ(column.children[4]->text, u"20"_qs);
    EXPECT_TRUE(warnings(plan).isEmpty()) << warnings(plan).join(u'\n').toStdString();

    // A template with some other id is not taken as a substitute, so nothing is built and the
    // warning says what was expected.
    const RenderPlan missing =
        compile(u"Column\n  Repeat count:2\n    @Macros id:row\n      Text 'x'"_qs);
    EXPECT_EQ(
        warnings(missing),
        QStringList{u"web_noop_action: `Repeat` without an `@Macros id:itemBuilder` template"_qs});
}

TEST_F(ResponsivePagesTest, ARepeatPastTheCopyLimitBuildsNothing)
{
    // A template of ten elements.
    const QString tenElements = u"    @Macros\n      Column\n        Text 'a'\n        Text 'b'\n"
                                u"        Text 'c'\n        Text 'd'\n        Text 'e'\n"
                                u"        Text 'f'\n        Text 'g'\n        Text 'h'\n"_qs;
    // 20000 copies of 10 elements are 200000, twice the limit. The Repeat is dropped as a whole
    // and not cut short, so the Column stays empty.
    const RenderPlan over = compile(u"Column\n  Repeat count:20000\n"_qs + tenElements);
    EXPECT_EQ(warnings(over),
              QStringList{u"web_result_limit: `Repeat` would copy its template 20000 times — 10 "
                          u"element(s) each, past the limit of 100000 copied elements a page; "
                          u"nothing was built"_qs});
    EXPECT_TRUE(over.root->children.empty());

    // The count is clamped to 1e15 before it is used, so the product with the template size, 1e16,
    // still fits a 64-bit integer.
    const RenderPlan huge = compile(u"Column\n  Repeat count:{1.5e300}\n"_qs + tenElements);
    EXPECT_TRUE(warnings(huge).join(u'\n').startsWith(
        u"web_result_limit: `Repeat` would copy its template 1000000000000000 times"_qs))
        << warnings(huge).join(u'\n').toStdString();

    // 10000 * 10 uses the limit exactly and is still allowed. The budget belongs to the page and
    // not to one Repeat, so even a single further copy is refused.
    const RenderPlan fits = compile(u"Column\n  Repeat count:10000\n"_qs + tenElements +
                                    u"  Repeat count:1\n    @Macros\n      Text 'one more'\n"_qs);
    EXPECT_EQ(fits.root->children.size(), 10000u);
    // The refused Repeat leaves the count as it was, and the one warning below is its own.
    EXPECT_EQ(m_compiler->page().copiedElements, 100000);
    EXPECT_EQ(warnings(fits).size(), 1u);
}

TEST_F(ResponsivePagesTest, ElementReadersClampAndParse)
{
    parse(u"@big:{1.5e300}\nSizedBox a:'12px' b:3.9 c:-2.5 d:'42' e:$big f:null g:{1 / 0}"_qs);
    const QuorlElement& box = *m_root->childElements().back();
    // A text must be a number as a whole: "12px" gives nothing, while "42" is read.
    EXPECT_EQ(WebCompiler::readInt(box, u"a"_qs), std::nullopt);
    EXPECT_EQ(WebCompiler::readInt(box, u"b"_qs), 3);
    // Fractions are cut towards zero, so -2.5 becomes -2 and not -3.
    EXPECT_EQ(WebCompiler::readInt(box, u"c"_qs), -2);
    EXPECT_EQ(WebCompiler::readInt(box, u"d"_qs), 42);
    // Larger values are held at 1e15 instead of overflowing the integer conversion.
    EXPECT_EQ(WebCompiler::readInt(box, u"e"_qs), std::int64_t(1e15));
    EXPECT_EQ(WebCompiler::readInt(box, u"f"_qs), std::nullopt);
    EXPECT_EQ(WebCompiler::readInt(box, u"missing"_qs), std::nullopt);
    // Only the presence of a result is checked for the division by zero, not which number it is.
    EXPECT_TRUE(WebCompiler::readInt(box, u"g"_qs).has_value());
}

TEST_F(ResponsivePagesTest, IndexedStacksAndSwitchersShowOneCase)
{
    // The first stack has a fixed index and the second follows `i`, which the button changes.
    const RenderPlan stack =
        compile(u"@i:0\nColumn\n  IndexedStack index:1.8\n    Text 'a'\n    Text 'b'\n"
                u"  IndexedStack index:$i\n    Text 'c'\n    Text 'd'\n"
                u"  ElevatedButton onPressed:{i = 1}\n    Text 'next'"_qs);
    const WebNode& fixed = *stack.root->children.at(0);
    // An indexed stack keeps every case; 1.8 shows case "1".
    ASSERT_EQ(fixed.children.size(), 2u) << tree(stack).toStdString();
    EXPECT_EQ(fixed.children[0]->styles.value(u"opacity"), u"0"_qs);
    EXPECT_EQ(fixed.children[1]->styles.value(u"opacity"), u"1"_qs);
    const WebNode& live = *stack.root->children.at(1);
    ASSERT_EQ(live.children.size(), 2u);
    EXPECT_EQ(live.children[1]->styles.value(u"opacity"), u"0"_qs);
    // Opacity alone would leave the hidden case on top and able to take clicks, so pointer events
    // are switched off with it.
    EXPECT_EQ(live.children[1]->styles.value(u"pointer-events"), u"none"_qs);
    EXPECT_TRUE(stack.js.contains(u"[data-quorl-switch=\"1\"] > [data-quorl-case]"_qs))
        << stack.js.toStdString();

    // The case ids are the names of the size classes, so CSS can make the choice. The child
    // without an id can never match and is dropped, leaving three.
    const RenderPlan bySize =
        compile(u"Switcher $theme.sizeClass\n  Text 'phone' id:compact\n  Text 'tablet' id:medium\n"
                u"  Text 'desk' id:expanded\n  Text 'no id'"_qs);
    const WebNode& root = *bySize.root;
    EXPECT_EQ(root.attributes.value(u"data-quorl-switch"), u"0"_qs);
    ASSERT_EQ(root.children.size(), 3u);
    // The cases are shown and hidden by `display` in the page CSS; an inline opacity would
    // interfere with that.
    for (const WebNode* child : root.children)
        EXPECT_FALSE(child->styles.contains(u"opacity"));
    // No entry for the script, since the window size alone decides the case.
    EXPECT_TRUE(m_compiler->page().switchers.empty());
    EXPECT_TRUE(bySize.pageCss.contains(
        u"[data-quorl-switch=\"0\"] > [data-quorl-case=\"expanded\"] { display: block; }"_qs))
        << bySize.pageCss.toStdString();
    EXPECT_TRUE(bySize.js.isEmpty());

    const RenderPlan noMatch =
        compile(u"@tab:'none'\nSwitcher $tab\n  Text 'a' id:one\n  Text 'b' id:two\n"
                u"ElevatedButton onPressed:{tab = 'two'}\n  Text 'go'"_qs);
    ASSERT_EQ(m_compiler->page().switchers.size(), 1u);
    // The value 'none' matches no case id, so the first case is shown instead of an empty
    // switcher.
    EXPECT_EQ(m_compiler->page().switchers.front().active, u"one"_qs);
}

TEST_F(ResponsivePagesTest, CrossFadesAnimatedNumbersAndTickers)
{
    // The state is a fixed text here, so the faded result is written once and needs no bindings.
    const RenderPlan fixed =
        compile(u"AnimatedCrossFade crossFadeState:showSecond duration:200\n"
                u"  Text 'one' id:first\n  Text 'two' id:second\n  Text 'three'"_qs);
    const WebNode& fade = *fixed.root;
    // A cross-fade has two halves; the third Text is left out and accounts for the one warning.
    ASSERT_EQ(fade.children.size(), 2u);
    EXPECT_EQ(fade.children[0]->styles.value(u"opacity"), u"0"_qs);
    EXPECT_FALSE(fade.children[1]->styles.contains(u"pointer-events"));
    EXPECT_TRUE(fade.children[1]->bindings.empty());
    EXPECT_TRUE(fade.children[1]->styles.value(u"transition").startsWith(u"opacity 200ms"_qs));
    EXPECT_EQ(warnings(fixed).size(), 1u);

    // A cross-fade on a variable the page changes flips both halves in the browser.
    const RenderPlan live = compile(
        u"@s:'showFirst'\nColumn\n  AnimatedCrossFade crossFadeState:$s\n    Text 'one' id:first\n"
        u"    Text 'two' id:second\n  ElevatedButton onPressed:() {s = 'showSecond'}\n"
        u"    Text 'swap'"_qs);
    const WebNode& halves = *live.root->children.front();
    // The variable starts as 'showFirst', so the first half accepts clicks until the button
    // changes it.
    EXPECT_EQ(halves.children[0]->styles.value(u"pointer-events"), u"auto"_qs);
    EXPECT_TRUE(live.js.contains(u"(state.s_0) === 'showSecond' ? "_qs)) << live.js.toStdString();
    EXPECT_TRUE(live.js.contains(u"'opacity', 0, 1)"_qs)) << live.js.toStdString();
    EXPECT_TRUE(live.js.contains(u"'pointer-events', 'auto', 'none')"_qs));

    const RenderPlan animated = compile(
        u"@target:0\n@source:5\nColumn\n  Animated value:$target of:$source\n    Text '{target}'\n"
        u"  Ticker onTick:{source = source + 1} duration:0\n  Ticker onTick:{source = source + 1}\n"
        u"    Text 'tick'"_qs);
    // The animated variable takes over the source's 5 while compiling, and keeps it, unlike the
    // layout outputs, which get their declared values back.
    EXPECT_EQ(variable(u"target"_qs)->value(), Value(5));
    ASSERT_EQ(m_compiler->page().animatedNumbers.size(), 1u);
    // The markup gives no duration, so this is the default.
    EXPECT_EQ(m_compiler->page().animatedNumbers.front().durationMs, 400);
    // Two Tickers are written but one is registered, at 1000 ms, a figure that neither of them
    // gives.
    ASSERT_EQ(m_compiler->page().tickers.size(), 1u);
    EXPECT_EQ(m_compiler->page().tickers.front().ms, 1000);
    EXPECT_EQ(animated.js.count(u"_ticker(1000, function () { return ("_qs), 1)
        << animated.js.toStdString();
    EXPECT_TRUE(animated.js.contains(u"function _ticker(ms, fn)"_qs));
}

TEST_F(ResponsivePagesTest, ThePageProbeCapStopsProbingWithOneWarning)
{
    WebCompilerOptions options;
    // Kept far below what the page needs: three boxes follow `n`, and each calls for rebuilds with
    // other values of it.
    options.probeRebuildLimit = 3;
    const RenderPlan plan =
        compile(u"@n:1\nColumn\n  SizedBox width:{n}\n  SizedBox width:{n + 1}\n"
                u"  SizedBox height:{n * 3}\n  ElevatedButton onPressed:{n = 2}\n"
                u"    Text 'go'"_qs,
                options);
    const QStringList texts = warnings(plan);
    // Reaching the limit is reported once for the page, not again for each box left unprobed.
    ASSERT_EQ(texts.size(), 1u) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(
        texts.front().startsWith(u"web_result_limit: the page rebuilt its elements 3 times"_qs));
    // Stopping early must still give `n` its declared value back, or a probe value would remain in
    // the page's variables.
    EXPECT_EQ(variable(u"n"_qs)->value(), Value(1));
}

} // namespace
} // namespace quorl::testing
