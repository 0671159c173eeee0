// Whole pages through the compiler: lists, grids and scroll views as they print, and the passes
// that settle the tree before printing (mounting, placement and ids).

#include "web_render/compile.h"

#include "fs/files.h"
#include "testing/support/golden_file.h"
#include "web_render/compiled_page.h"

#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element_kinds.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "web_render/element_read.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Fixture for tests that need a whole page to go through one WebCompiler. Each test gets its own
// compiler and can look at three results: the returned plan, the element tree left in m_root, and
// the compiler's state afterwards.
class ListPagesTest : public WebTest {
protected:
    // The ambient has to be built before the compiler, because it is handed over inside the
    // options and those are moved into the constructor. value() is called without a check, so
    // inputs that fail to build end the test here.
    ListPagesTest()
    {
        QuorlWebAmbientInputs inputs = inputsWithPrimaryColour();
        WebCompilerOptions options;
        options.ambient = QuorlWebAmbient::build(inputs).value();
        m_compiler = std::make_unique<WebCompiler>(std::move(options));
    }

    // Compiles markup and keeps the parsed root in m_root, which the mounting tests read once the
    // plan is done. A second call replaces m_root, so elements of an earlier page must be read
    // before it. A compile error is recorded with EXPECT, since ASSERT cannot be used in a
    // function that returns a value, and the caller then gets a default plan.
    RenderPlan compile(const QString& markup)
    {
        m_root = QuorlElementParser::fromString(markup);
        Result<RenderPlan> plan = m_compiler->compilePlanRoot(m_root);
        // The message is read only when the plan failed, because a successful result holds no
        // error.
        EXPECT_TRUE(plan.has_value()) << (plan ? "" : plan.error().message.toStdString());
        return plan ? std::move(*plan) : RenderPlan();
    }

    // Kept in the fixture because some tests go on using it after compile(), to compile macro
    // items or to read the ambient theme.
    std::unique_ptr<WebCompiler> m_compiler;
};

// Box styles merge straight into the li, while a link has to stay an element of its own inside the
// li. That li becomes a grid with a single cell so that the link fills it.
TEST_F(ListPagesTest, AListOfBoxesAndLinksPrints)
{
    // itemExtent:48 gives each item both height: 48px and flex: 0 0 48px; the zero shrink factor
    // stops the column from squeezing items when the list is shorter than its content. The handler
    // only navigates, so it becomes a plain href.
    const RenderPlan plan = compile(u"ListView itemExtent:48\n"
                                    u"  AnimatedOpacity opacity:0.5\n"
                                    u"  ScaleTransition onTap:() {navigator.show('about')}"_qs);
    EXPECT_TRUE(plan.warnings.empty());
    EXPECT_EQ(plan.html,
              u"<ul style=\"display: flex; flex-direction: column; overflow: hidden auto; "
              u"min-height: 0\">\n"
              u"<li style=\"opacity: 0.5; transition: opacity 300ms ease; width: 100%; height: "
              u"48px; flex: 0 0 48px\"></li>\n"
              u"<li style=\"width: 100%; height: 48px; flex: 0 0 48px; display: grid; "
              u"grid-template-rows: minmax(0, 1fr); grid-template-columns: minmax(0, 1fr)\">"
              u"<a href=\"/about\" style=\"transform: scale(1)\"></a></li>\n</ul>"_qs);
}

TEST_F(ListPagesTest, GridsScrollViewsAndSliversPrint)
{
    // crossAxisCount:3 becomes repeat(3, ...), and mainAxisSpacing:8 sets only the row gap,
    // leaving the column gap at 0px. The constrained box fills the width up to 720px, and its
    // automatic inline margins centre it beyond that.
    const RenderPlan plan = compile(u"SingleChildScrollView\n"
                                    u"  SliverConstrainedBox\n"
                                    u"    #constraints maxWidth:720\n"
                                    u"    GridView crossAxisCount:3 mainAxisSpacing:8\n"
                                    u"      RotationTransition\n"
                                    u"      RotationTransition"_qs);
    EXPECT_TRUE(plan.warnings.empty());
    // The dump still shows each item's own styles; the shared class appears only in the printed
    // html, which is why both are checked.
    EXPECT_EQ(
        dumpWebTree(*plan.root),
        u"main {justify-self: stretch; width: 100%}\n"
        u"  div {width: 100%; max-width: 720px; margin-inline: auto; display: grid; "
        u"grid-template-rows: minmax(0, 1fr); grid-template-columns: minmax(0, 1fr)}\n"
        u"    ul fillsWidth {display: grid; grid-template-columns: repeat(3, minmax(0, 1fr)); align-content: "
        u"start; overflow: hidden; row-gap: 8px; column-gap: 0px}\n"
        u"      li {display: inline-block; transform: rotate(0turn); aspect-ratio: 1}\n"
        u"      li {display: inline-block; transform: rotate(0turn); aspect-ratio: 1}\n"_qs);
    // The two equal items share one class.
    EXPECT_TRUE(plan.html.contains(u"<li class=\"ra\"></li>\n<li class=\"ra\"></li>"))
        << plan.html.toStdString();
}

// A binding the browser keeps alive gives its node an id; one settled at build time does not, and
// one carried by CSS lists the custom property it reads instead.
TEST_F(ListPagesTest, NodesGetIdsOnlyForWhatTheBrowserChanges)
{
    // The tap handler assigns c, so the container's background has to stay bound. Its first value,
    // #ff0000, is still printed as a normal style. The item keeps its height of 10px, but its
    // width becomes 100% of the list.
    const RenderPlan client =
        compile(u"@c:'#ff0000'\nListView\n  AnimatedContainer color:$c width:10 height:10\n"
                u"  AnimatedOpacity opacity:1 onTap:() {c = '#00ff00'}"_qs);
    // section(u'\n', 1, 1) picks the second line of the dump, which is the first li, since the ul
    // takes the line before it.
    EXPECT_EQ(dumpWebTree(*client.root).section(u'\n', 1, 1),
              u"  li #r0 {transition: all 300ms ease; width: 100%; height: 10px; background: "
              u"#ff0000} bind(style background color)"_qs);
    EXPECT_TRUE(client.html.contains(u"<li id=\"r0\""));
    // Here the handler changes o, but the opacity reads a custom property with 0.5 as its
    // fallback. Changing that property is enough, so the li needs no id.
    const RenderPlan hoisted = compile(u"@o:0.5\nListView\n  AnimatedOpacity opacity:$o\n"
                                       u"  AnimatedOpacity opacity:1 onTap:() {o = 1}"_qs);
    EXPECT_EQ(dumpWebTree(*hoisted.root).section(u'\n', 1, 1),
              u"  li [data-quorl-vars=v-o_0] {opacity: var(--v-o_0, 0.5); transition: opacity "
              u"300ms ease; width: 100%}"_qs);
    // The same list without a handler: nothing can change o, so neither an id nor a variable list
    // may remain.
    const RenderPlan constant = compile(u"@o:0.5\nListView\n  AnimatedOpacity opacity:$o"_qs);
    EXPECT_FALSE(dumpWebTree(*constant.root).contains(u"#r"));
    EXPECT_FALSE(dumpWebTree(*constant.root).contains(u"data-quorl-vars"));
}

// A condition on a variable the browser never changes is decided when the page is built; one on
// a variable a handler changes stays, hidden now, for the page script.
TEST_F(ListPagesTest, ConditionsOnVariablesSettleOrStayForTheBrowser)
{
    // Four items cover the outcomes: $off is false and its item is dropped, $on is true and its
    // item stays without a condition, {!on} works out to false and is dropped, and $live is false
    // now but a handler sets it, so its item stays with display: none.
    const RenderPlan plan =
        compile(u"@off:false @on:true @live:false\nListView\n"
                u"  AnimatedOpacity if:$off opacity:0.1\n"
                u"  AnimatedOpacity if:$on opacity:0.2\n"
                u"  AnimatedOpacity if:{!on} opacity:0.3\n"
                u"  AnimatedOpacity if:$live opacity:0.4 onTap:() {live = true}"_qs);
    // The surviving conditional item is the last of four in the markup and still gets r0, because
    // ids are counted over the nodes that need one and not over positions.
    EXPECT_EQ(dumpWebTree(*plan.root),
              u"ul fillsWidth {display: flex; flex-direction: column; overflow: hidden auto; min-height: 0}\n"
              u"  li {opacity: 0.2; transition: opacity 300ms ease; width: 100%}\n"
              u"  li #r0 {opacity: 0.4; transition: opacity 300ms ease; display: none; width: "
              u"100%} bind(style display shown)\n"_qs);
    EXPECT_TRUE(plan.html.contains(u"<li id=\"r0\" style=\"opacity: 0.4; transition: opacity "
                                   u"300ms ease; display: none; width: 100%\"></li>"))
        << plan.html.toStdString();
}

TEST_F(ListPagesTest, SolidBordersPrintAsOutlines)
{
    // The markup gives a colour but no width, and the expected offset is one pixel. An outline
    // lies outside its box, so the negative offset draws it inside the edge, where a border would
    // be.
    const RenderPlan plan =
        compile(u"AnimatedContainer\n  #decoration\n    #border all color:#ccc"_qs);
    EXPECT_TRUE(dumpWebTree(*plan.root).contains(u"outline-offset: -1px"))
        << dumpWebTree(*plan.root).toStdString();
    EXPECT_FALSE(plan.html.contains(u"border:"));
}

// A page of every list, grid, scroll view and sliver, printed as a whole document.
TEST_F(ListPagesTest, FixturePagePrintsAsADocument)
{
    // The source and the expected document share this base path and differ only in their
    // extension.
    const QString base = QStringLiteral(WEB_RENDER_TEST_DATA "/lists_page");
    Result<QString> source = readTextFile(base + u".quorl");
    // ASSERT stops the test here, because the next line dereferences the result.
    ASSERT_TRUE(source.has_value());
    const RenderPlan plan = compile(*source);
    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(plan.warnings.empty()) << plan.warnings.front().message.toStdString();
    CompiledPage::DocumentOptions options;
    options.fallbackTitle = u"Fixture site"_qs;
    expectGoldenText(base + u".html", plan.toPage().toDocument(options));
}

// ---- Mounting

TEST_F(ListPagesTest, MountingGivesThemesTheirModeAndLeavesMacroBodiesAlone)
{
    // The plan is ignored, because this test looks at what compiling did to the elements in
    // m_root. Theme is given only a mode, so the theme map read from it below is the work of the
    // compiler.
    compile(u"@Item\n  AnimatedOpacity opacity:{index}\nTheme mode:dark\n  RotationTransition"_qs);
    const std::vector<QuorlElementRef> top = m_root->childElements();
    ASSERT_EQ(top.size(), 2u);
    const QuorlElementRef macroBody = top[0]->childElements().front();
    // The body refers to index, which has a value only while an item is being compiled, so the
    // page compile must leave it unmounted.
    EXPECT_FALSE(macroBody->isMountedToWidgetTree());
    const std::optional<Value> theme = ElementRead::rawAt(*top[1], u"theme"_qs);
    ASSERT_TRUE(theme && theme->isMap());
    EXPECT_EQ(theme->toMap()->value(Value(u"brightness")), Value(u"dark"));
    EXPECT_EQ(theme->toMap()->value(Value(u"mode")), Value(u"dark"));
    EXPECT_TRUE(theme->toMap()->contains(Value(u"colors")));
    // The site theme itself is untouched.
    EXPECT_FALSE(m_compiler->ambient()->theme()->contains(Value(u"mode")));
}

TEST_F(ListPagesTest, SymbolicItemsCompileWithTheirIndexAndPutItBack)
{
    // Broken holds a border that cannot be compiled, yet the page compiles without error, because
    // macro bodies wait until an item is asked for.
    compile(u"@Item\n  AnimatedOpacity opacity:{index}\n"
            u"@Broken\n  AnimatedContainer\n    #decoration border:5\nRotationTransition"_qs);
    const std::vector<QuorlElementRef> top = m_root->childElements();
    const auto item = std::dynamic_pointer_cast<QuorlMacrosElement>(top[0]);
    const auto broken = std::dynamic_pointer_cast<QuorlMacrosElement>(top[1]);
    ASSERT_TRUE(item && broken);
    // Two different indexes for one macro show that the second compile does not reuse values left
    // in the body by the first.
    const auto first = QuorlSubscribeVariable::create(Value(0.25));
    const auto second = QuorlSubscribeVariable::create(Value(0.75));
    // Both nodes are read after the second call, so compiling another item must leave earlier ones
    // intact.
    WebNode* one = m_compiler->compileSymbolicItem(item, first);
    WebNode* two = m_compiler->compileSymbolicItem(item, second);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(dumpWebTree(*one), u"div {opacity: 0.25; transition: opacity 300ms ease} "
                                 u"bind(style opacity)\n"_qs);
    EXPECT_EQ(dumpWebTree(*two), u"div {opacity: 0.75; transition: opacity 300ms ease} "
                                 u"bind(style opacity)\n"_qs);
    EXPECT_EQ(m_compiler->symbolicIndex(), nullptr);
    // The failure leaves compileSymbolicItem as an exception, and the index must be cleared on
    // that path too; otherwise later expressions would see the index of an item that is no longer
    // being compiled.
    EXPECT_THROW((void)m_compiler->compileSymbolicItem(broken, first), WebEvaluationFailure);
    EXPECT_EQ(m_compiler->symbolicIndex(), nullptr);
}

} // namespace
} // namespace quorl::testing
