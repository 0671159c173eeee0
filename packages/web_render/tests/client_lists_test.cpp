// Client-rendered lists through the page compiler: which registered lists the page script takes
// over, how their rows are written as row functions, and the rebuild effect and click delegation
// the script holds for them.

#include "web_render/compile.h"

#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"
#include "web_render/web_ambient.h"
#include "web_render/web_node.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// Compiles whole pages and searches the plan's html, css and js for fixed pieces of text. The
// parsed root stays in m_root while the plan is examined.
class ClientListsTest : public WebTest {
protected:
    // One compiler serves each compile() call of a test. List numbers still start at 0 for each
    // page: the Repeat test compiles two pages in a row and finds list 0 in both.
    ClientListsTest()
    {
        WebCompilerOptions options;
        options.ambient = QuorlWebAmbient::build(inputsWithPrimaryColour()).value();
        m_compiler = std::make_unique<WebCompiler>(std::move(options));
    }

    // A failed compile records a test failure and returns an empty plan. Checks that a text is
    // absent would pass on such a plan, so the recorded failure is what reports it.
    RenderPlan compile(const QString& markup)
    {
        m_root = QuorlElementParser::fromString(markup);
        Result<RenderPlan> plan = m_compiler->compilePlanRoot(m_root);
        EXPECT_TRUE(plan.has_value()) << (plan ? "" : plan.error().message.toStdString());
        return plan ? std::move(*plan) : RenderPlan();
    }

    std::unique_ptr<WebCompiler> m_compiler;
};

// A page whose list rows read `items`, which a button replaces.
QString clientListPage(const QString& row, const QString& list = u"ListView.builder"_qs)
{
    // The row lands at six spaces, so a further line of `row` needs eight to be its child, as the
    // callers write it. The button's write to `items` is what turns the list into a client list;
    // without a writer the rows stay in the HTML.
    return u"@items:[[title: 'a'], [title: 'b']] @picked:-1\nColumn\n  "_qs + list +
           u" itemCount:{length(items)}\n    @Macros\n      "_qs + row +
           u"\n  ElevatedButton onPressed:() {items = [[title: 'c']]}\n    Text 'Replace'"_qs;
}

TEST_F(ClientListsTest, RowsThatReadClientDataAreRenderedByTheScript)
{
    const RenderPlan plan =
        compile(clientListPage(u"Container\n        Text {items[index]['title']}"_qs));
    EXPECT_TRUE(plan.warnings.empty());
    EXPECT_TRUE(plan.html.contains(u"<ul data-quorl-list=\"0\""_qs)) << plan.html.toStdString();
    // The build-time rows are gone.
    EXPECT_FALSE(plan.html.contains(u"<li"_qs)) << plan.html.toStdString();
    // A row function returns one row's HTML as a string. Each tag opens with \x3C instead of "<",
    // so the HTML parser sees no tag inside the script. The Container itself became the list item,
    // which is why its grid styles sit on the li.
    EXPECT_TRUE(plan.js.contains(
        u"function _litem_0(_i) { return '\\x3Cli style=\"display: grid; grid-template-rows: "
        u"minmax(0, 1fr); grid-template-columns: minmax(0, 1fr); \">\\x3Cspan>' + "
        u"_resc(String("_qs))
        << plan.js.toStdString();
    // The effect runs again when items_0 changes. It works out _len, returns early if the list
    // element is not on the page, and otherwise hands the element, the length and the row function
    // to _rlist.
    EXPECT_TRUE(plan.js.contains(u"_on(['items_0'], () => { var _len = ("_qs));
    EXPECT_TRUE(plan.js.contains(u"var _c = document.querySelector('[data-quorl-list=\"0\"]'); "
                                 u"if (!_c) return; _rlist(_c, _len, _litem_0); });"_qs));
    EXPECT_TRUE(plan.js.contains(u"function _rlist("_qs));
    EXPECT_TRUE(plan.js.contains(u"function _resc("_qs));
    // Rows without an address carry no address guard.
    EXPECT_FALSE(plan.js.contains(u"_rurl"_qs));
    // These rows have no handler, so no click delegation is written for them.
    EXPECT_FALSE(plan.js.contains(u"addEventListener('click', function (_e)"_qs));
    // Here the title becomes an image address, so it passes through _rurl first and is then
    // escaped by _resc.
    const RenderPlan linked =
        compile(clientListPage(u"Image src:{items[index]['title']} width:40 height:40"_qs));
    EXPECT_TRUE(linked.js.contains(u"function _rurl("_qs) && linked.js.contains(u"_resc(_rurl("_qs))
        << linked.js.toStdString();
}

// A Repeat over tasks that a button changes: its copies are rows the page script renders in a
// box that lays out as its content, each row as the template makes it (no list item).
QString repeatPage(const QString& count, const QString& writer)
{
    // Without a writer the InkWell has to go too: its remove() changes `tasks`, which would make
    // the Repeat a client list even with no button on the page.
    const QString row = writer.isEmpty()
                            ? u"      Text {tasks[index]['title']}\n"_qs
                            : u"      InkWell onTap:() {tasks = remove(tasks, tasks[index])}\n"_qs
                              u"        Text {tasks[index]['title']}\n"_qs;
    // `writer` follows the rows as a sibling of the Repeat, so it must bring its own two-space
    // indent.
    return u"@tasks:[[title: 'a'], [title: 'b']]\nColumn\n  Repeat "_qs + count +
           u"\n    @Macros id:itemBuilder index:0\n"_qs + row + writer;
}

TEST_F(ClientListsTest, ARepeatOverChangingDataIsRenderedByTheScript)
{
    const QString adds = u"  ElevatedButton onPressed:() {tasks = add(tasks, [title: 'c'])}\n"_qs
                         u"    Text 'Add'"_qs;
    // Both forms follow `tasks`, one through the variable itself and one through its length, and
    // must give the same client list.
    for (const QString& count : {u"values:$tasks"_qs, u"count:{length(tasks)}"_qs}) {
        SCOPED_TRACE(count.toStdString());
        const RenderPlan plan = compile(repeatPage(count, adds));
        EXPECT_TRUE(plan.html.contains(u"data-quorl-list=\"0\""_qs)) << plan.html.toStdString();
        // data-quorl-item marks the copies written at build time, so none may be left.
        EXPECT_FALSE(plan.html.contains(u"data-quorl-item"_qs)) << plan.html.toStdString();
        EXPECT_FALSE(plan.html.contains(u"<li"_qs));
        // The row's root stays a span, with no li around it. It carries the row index because the
        // row has a handler.
        EXPECT_TRUE(
            plan.js.contains(u"function _litem_0(_i) { return '\\x3Cspan data-quorl-i=\"' + _i"_qs))
            << plan.js.toStdString();
        EXPECT_TRUE(plan.js.contains(u"_rlist(_c, _len, _litem_0)"_qs));
        // The row's own handler is delegated with its index.
        EXPECT_TRUE(plan.js.contains(u"function _lact_0_0(_i, _e) {"_qs)) << plan.js.toStdString();
        EXPECT_EQ(es2020SyntaxProblem(plan.js), std::nullopt);
    }
}

// `tasks` starts empty, so the build makes no row and meets the icon only in the row function. The
// font face and the glyph name must still reach the plan, or a row added later would have no glyph
// to show.
TEST_F(ClientListsTest, IconsOfRowsOnlyThePageScriptRendersGetTheirFontAndGlyphs)
{
    const QString page = u"@tasks:[]\nColumn\n  Repeat values:$tasks\n    @Macros id:itemBuilder "
                         u"index:0\n      Icon 'menu_book'\n  ElevatedButton onPressed:() {tasks = "
                         u"add(tasks, [title: 'c'])}\n    Text 'Add'"_qs;
    const RenderPlan plan = compile(page);
    // Without a client list the checks below would say nothing about rows made by the script.
    ASSERT_TRUE(plan.html.contains(u"data-quorl-list=\"0\""_qs)) << plan.html.toStdString();
    EXPECT_TRUE(plan.css.contains(u"@font-face { font-family: 'Material Icons'"_qs));
    EXPECT_TRUE(plan.iconNames.value(u"material"_qs).contains(u"menu_book_baseline"_qs));
}

// With no writer the data cannot change, so the copies are written into the HTML. Each form gives
// two: `tasks` has two entries, the count is 2, and [1, 2] holds two values.
TEST_F(ClientListsTest, ARepeatOverDataTheBuildKnowsStaysExpanded)
{
    for (const QString& count :
         {u"values:$tasks"_qs, u"count:{length(tasks)}"_qs, u"count:2"_qs, u"values:[1, 2]"_qs}) {
        SCOPED_TRACE(count.toStdString());
        const RenderPlan plan = compile(repeatPage(count, QString()));
        EXPECT_FALSE(plan.html.contains(u"data-quorl-list"_qs)) << plan.html.toStdString();
        EXPECT_EQ(plan.html.count(u"data-quorl-item=\""_qs), 2) << plan.html.toStdString();
        EXPECT_FALSE(plan.js.contains(u"_litem_"_qs));
    }
}

// The list has the same data and row as in the first test, but no button writes `items`, so both
// rows stay in the HTML as list items.
TEST_F(ClientListsTest, RowsOfBuildTimeDataStayBuilt)
{
    const RenderPlan plan =
        compile(u"@items:[[title: 'a'], [title: 'b']]\n"
                u"ListView.builder itemCount:{length(items)}\n"
                u"  @Macros\n    Container\n      Text {items[index]['title']}"_qs);
    EXPECT_FALSE(plan.html.contains(u"data-quorl-list"_qs));
    EXPECT_EQ(plan.html.count(u"<li"_qs), 2) << plan.html.toStdString();
    EXPECT_FALSE(plan.js.contains(u"_litem_"_qs));
}

// A Container row turns into the li itself, as the first test shows. A span or a link goes inside
// an li with display: contents, which adds no box of its own around the row.
TEST_F(ClientListsTest, RowRootsBecomeOrGoIntoListItems)
{
    const RenderPlan spanRow = compile(clientListPage(u"Text {items[index]['title']}"_qs));
    EXPECT_TRUE(
        spanRow.js.contains(u"return '\\x3Cli style=\"display: contents; \">\\x3Cspan>'"_qs))
        << spanRow.js.toStdString();
    // A literal navigation target makes the row a link, so no delegated action is needed; 'about'
    // is written as /about.
    const RenderPlan link = compile(
        clientListPage(u"Text {items[index]['title']} onTap:() {navigator.show('about')}"_qs));
    EXPECT_TRUE(link.js.contains(
        u"return '\\x3Cli style=\"display: contents; \">\\x3Ca href=\"/about\">'"_qs))
        << link.js.toStdString();
}

// One click listener on the list element serves all rows, including those rendered later. The row
// carries its index, the element inside it the number of its action, and that number selects the
// case that calls _lact_0_0.
TEST_F(ClientListsTest, RowActionsAreDelegatedWithTheirIndex)
{
    const RenderPlan plan = compile(clientListPage(
        u"InkWell onTap:() {picked = index}\n        Text {items[index]['title']}"_qs));
    EXPECT_TRUE(plan.js.contains(
        u"return '\\x3Cli data-quorl-i=\"' + _i + '\" style=\"display: contents; \">\\x3Cspan class=\"rink\" data-quorl-act=\"0\">'"_qs))
        << plan.js.toStdString();
    // The check is split around the number in the state key of `picked`, so it does not depend on
    // how variables are numbered. `index` in the handler has become the parameter _i.
    EXPECT_TRUE(plan.js.contains(u"function _lact_0_0(_i, _e) { state.picked_"_qs))
        << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u" = _i; }"_qs));
    EXPECT_TRUE(
        plan.js.contains(u"var _lc_0 = document.querySelector('[data-quorl-list=\"0\"]');"_qs));
    EXPECT_EQ(plan.js.count(u"addEventListener('click', function (_e)"_qs), 1);
    EXPECT_TRUE(plan.js.contains(u"case '0': _lact_0_0(_x, _e); break;"_qs));
    EXPECT_EQ(es2020SyntaxProblem(plan.js), std::nullopt);
}

TEST_F(ClientListsTest, ACountThatIsNoExpressionFallsBackToTheSourceLength)
{
    // One list has no itemCount and the other a bare variable. Neither is an expression in braces,
    // so the script uses the length of `items`, even though n is 2.
    for (const QString& count : {u""_qs, u" itemCount:$n"_qs}) {
        const RenderPlan plan =
            compile(u"@items:[[title: 'a']] @n:2\nColumn\n  ListView.builder"_qs + count +
                    u"\n    @Macros\n      Text {items[index]['title']}\n"
                    u"  ElevatedButton onPressed:() {items = []}\n    Text 'Clear'"_qs);
        // A null value, or one without a numeric length, counts as 0. With the one starting entry
        // _len is 1, and after Clear it is 0.
        EXPECT_TRUE(plan.js.contains(u"var _len; var _s = state.items_0; _len = _s != null && "
                                     u"typeof _s.length === 'number' ? _s.length : 0; _len = "
                                     u"_len | 0;"_qs))
            << plan.js.toStdString();
        EXPECT_EQ(es2020SyntaxProblem(plan.js), std::nullopt);
    }
}

TEST_F(ClientListsTest, RowTextIsEscapedAndScriptAttributesAreNeverWritten)
{
    const RenderPlan plan =
        compile(u"@items:[[title: 'a']]\nColumn\n  ListView.builder\n    @Macros\n"
                u"      Column\n        Text '</script><b>\\'quoted\\'</b>\\n'\n"
                u"        Text {items[index]['title']}\n"
                u"  ElevatedButton onPressed:() {items = []}\n    Text 'Clear'"_qs);
    // The fixed text is escaped HTML inside a script literal that cannot end the script element.
    EXPECT_FALSE(plan.js.contains(u"</script>"_qs)) << plan.js.toStdString();
    EXPECT_TRUE(plan.js.contains(u"&lt;/script&gt;&lt;b&gt;"_qs)) << plan.js.toStdString();
    // This covers the quotes and the line break of the fixed text: left raw in a single-quoted
    // literal, they would end or break it.
    EXPECT_EQ(es2020SyntaxProblem(plan.js), std::nullopt);
}

// The callback (i) {i; i} has two expressions in its body, which the translation to script
// rejects. The list element is still written, but without a row function, and the build does not
// write the rows in its place.
TEST_F(ClientListsTest, ARowTheBrowserCannotRunLeavesTheListEmptyWithAWarning)
{
    const RenderPlan plan =
        compile(clientListPage(u"Text {items[index]['title'] + map(items, (i) {i; i})}"_qs));
    EXPECT_EQ(plan.warnings.size(), 1u);
    // The loop checks nothing when there are no warnings, so the count above is needed as well.
    for (const CompileWarning& warning : plan.warnings) {
        EXPECT_EQ(warning.code, u"web_unsupported_value"_qs);
        EXPECT_EQ(
            warning.message,
            u"client list: a row expression cannot run in the browser "
            u"(UnsupportedExpression(callback with a non-value body)); the list stays empty"_qs);
    }
    EXPECT_TRUE(plan.html.contains(u"data-quorl-list=\"0\""_qs)) << plan.html.toStdString();
    EXPECT_FALSE(plan.html.contains(u"<li"_qs));
    EXPECT_FALSE(plan.js.contains(u"_litem_0"_qs));
}

TEST_F(ClientListsTest, SliverListsRegisterAsClientLists)
{
    // The helper indents for a list directly under the Column, but SliverList sits one level
    // deeper. The replace moves @Macros from four spaces to six and the row from six to eight, so
    // that they stay inside the list.
    const RenderPlan sliver = compile(
        clientListPage(u"Text {items[index]['title']}"_qs, u"CustomScrollView\n    SliverList"_qs)
            .replace(u"    @Macros\n      "_qs, u"      @Macros\n        "_qs));
    EXPECT_TRUE(sliver.html.contains(u"data-quorl-list=\"0\""_qs)) << sliver.html.toStdString();
}

} // namespace
} // namespace quorl::testing
