/*
 * Checks the passes that work over a built node tree and decide what is fixed at build time and
 * what is left to the browser. They settle switchers and display conditions, turn solid borders
 * into outlines, place bindings and number nodes. Most of them rest on the OriginModel that the
 * fixture gets by analysing a small parsed page: a constant can be settled, while a variable that
 * a handler changes or storage holds cannot. The trees are built by hand, changed in place by one
 * pass, then compared as a dump along with the page state.
 */
#include "web_render/tree_settling.h"

#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/root_element.h"
#include "web_render/element_read.h"
#include "web_render/origin_model.h"
#include "web_render/web_page_state.h"

#include "web_test_support.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// A page whose variables have every origin: `c` constant, `m` changed by a handler, `s` stored,
// and expressions over them.
class TreeSettlingTest : public WebTest {
protected:
    // The order matters: the page is parsed first, then analysed, and the variables are taken from
    // that same tree, so the model is later asked about the very objects it has seen.
    TreeSettlingTest()
    {
        // The origins follow from use, not from the declarations, which are alike: m is assigned
        // in onTap, s is named by the Storage element, and c is only read. Adding a handler that
        // writes c would break the tests that expect it to be settled.
        parse(u"Page @c:false @m:false @s:false\n"
              u"  Box a:$c b:$m d:$s onTap:() {m = true}\n"
              u"  Storage keep:$s\n"
              u"  Box onlyC:{c == false} readsM:{m && c}"_qs);
        m_origins = OriginModel::analyze(*m_root);
        const QuorlElement& page = *top(0);
        m_constant = ElementRead::varAt(page, u"c"_qs);
        m_client = ElementRead::varAt(page, u"m"_qs);
        m_stored = ElementRead::varAt(page, u"s"_qs);
        // Children are picked by position: 0 is the box with the handler, 1 the Storage element, 2
        // the box with the expressions. Reordering the markup means changing these indexes too.
        const QuorlElement& box = *page.childElements()[0];
        m_handler = ElementRead::cbAt(box, u"onTap"_qs);
        // Stands for the member k of m. It is built by hand because the page markup has no such
        // access.
        m_member = QuorlMemberSubscribeVariable::create(m_client, {u"k"_qs});
        const QuorlElement& expressions = *page.childElements()[2];
        m_readsConstant = ElementRead::exprAt(expressions, u"onlyC"_qs);
        m_readsClient = ElementRead::exprAt(expressions, u"readsM"_qs);
    }

    // Nodes come from the fixture's m_nodes and are linked by raw pointer, so a test may keep a
    // pointer and look at the node after a pass; nothing here deletes one.
    WebNode* node(const QString& tag, std::vector<WebNode*> children = {})
    {
        WebNode* made = m_nodes.make(tag);
        made->children = std::move(children);
        return made;
    }

    // Sets just the three fields the tests vary. Placement, state and coerce keep their defaults,
    // and a test that needs another value sets it afterwards.
    static Binding binding(BindTarget target, const QString& name, Value source)
    {
        Binding made;
        made.target = target;
        made.name = name;
        made.source = std::move(source);
        return made;
    }

    // A visibility condition is a style binding on display marked with the coerce word shown. In a
    // dump it reads as bind(style display shown).
    static Binding condition(Value source)
    {
        Binding made = binding(BindTarget::style, u"display"_qs, std::move(source));
        made.coerce = u"shown"_qs;
        return made;
    }

    // A node hidden or shown by a condition, as a display condition leaves it.
    WebNode* conditional(const QString& tag, Value source, bool shownNow,
                         std::vector<WebNode*> children = {})
    {
        // Whether the node is visible now is told by the display style alone, separately from the
        // source. Tests can therefore pair a source whose value is false with a node that is
        // shown.
        WebNode* made = node(tag, std::move(children));
        if (!shownNow)
            made->styles.set(u"display"_qs, u"none"_qs);
        made->bindings.push_back(condition(std::move(source)));
        return made;
    }

    // Wraps the variable itself and not its present value, so that a pass can find out where the
    // binding's value comes from. The overload below does the same for expressions.
    static Value of(const std::shared_ptr<QuorlSubscribeVariable>& variable)
    {
        return Value(HostRef(variable));
    }
    static Value of(const std::shared_ptr<QuorlExpressionContext>& expression)
    {
        return Value(HostRef(expression));
    }

    OriginModel m_origins;
    std::shared_ptr<QuorlSubscribeVariable> m_constant;
    std::shared_ptr<QuorlSubscribeVariable> m_client;
    std::shared_ptr<QuorlSubscribeVariable> m_stored;
    std::shared_ptr<QuorlSubscribeVariable> m_member;
    std::shared_ptr<QuorlCallbackVariable> m_handler;
    std::shared_ptr<QuorlExpressionContext> m_readsConstant;
    std::shared_ptr<QuorlExpressionContext> m_readsClient;
};

// Checks the ground the other tests stand on. If the markup or the analysis changes, this test
// points to the cause, where the others would show only odd trees.
TEST_F(TreeSettlingTest, FixtureOrigins)
{
    // An ASSERT, since the lines below dereference these pointers.
    ASSERT_TRUE(m_constant && m_client && m_stored && m_handler);
    EXPECT_TRUE(m_readsConstant);
    EXPECT_TRUE(m_readsClient);
    EXPECT_EQ(m_origins.originOf(*m_constant), VarOrigin::constant);
    EXPECT_EQ(m_origins.originOf(*m_client), VarOrigin::clientMutated);
    EXPECT_EQ(m_origins.originOf(*m_stored), VarOrigin::storage);
    // The member has no handler that writes it directly; it counts as client-side because m does.
    EXPECT_TRUE(isClientSide(m_origins, *m_member));
}

// ---- Switchers

TEST_F(TreeSettlingTest, SwitchersSettleUnlessTheBrowserSwitchesThem)
{
    // The tree is the dump expected after the pass, and the last field tells whether the switcher
    // must still be in the page's list.
    struct Case {
        const char* name;
        std::shared_ptr<QuorlSubscribeVariable> variable;
        std::optional<QString> active;
        bool keepAll;
        const char16_t* tree;
        bool keptForTheBrowser;
    };
    // The starting state of the three children: two with a key, both faded out and closed to the
    // pointer, and a last one without key or styles. Rows that expect this string say that the
    // pass changed nothing in the tree.
    const char16_t* untouched =
        u"div\n  div [data-quorl-case=a] {opacity: 0; pointer-events: none}\n"
        u"  div [data-quorl-case=b] {opacity: 0; pointer-events: none}\n"
        u"  div\n";
    // Settling keeps the child whose key equals the active one, sets its opacity to 1 and takes
    // off pointer-events, and removes the other children. With no active key the child without a
    // key matches; with zzz none does and the container ends up empty. When each case must be kept
    // the tree stays as it was, yet the entry still leaves the list, unlike the rows for stored
    // and handler-changed variables.
    const std::vector<Case> cases = {
        {"constantVariable", m_constant, u"b"_qs, false,
         u"div\n  div [data-quorl-case=b] {opacity: 1}\n", false},
        {"noVariable", nullptr, u"a"_qs, false, u"div\n  div [data-quorl-case=a] {opacity: 1}\n",
         false},
        {"absentKeyMatchesTheCaseWithoutKey", nullptr, std::nullopt, false,
         u"div\n  div {opacity: 1}\n", false},
        {"unknownKeyLeavesNoCase", m_constant, u"zzz"_qs, false, u"div\n", false},
        {"indexedStackKeepsEveryCase", m_constant, u"a"_qs, true, untouched, false},
        {"storageBacked", m_stored, u"a"_qs, false, untouched, true},
        {"clientMutated", m_client, u"a"_qs, false, untouched, true},
        {"memberOfClientMutated", m_member, u"a"_qs, false, untouched, true},
    };
    // Each row gets fresh nodes and a fresh page state, because the pass alters both.
    for (const Case& row : cases) {
        std::vector<WebNode*> children;
        for (const char16_t* key : {u"a", u"b"}) {
            WebNode* child = node(u"div"_qs);
            child->attributes.set(u"data-quorl-case"_qs, QString::fromUtf16(key));
            child->styles.set(u"opacity"_qs, u"0"_qs);
            child->styles.set(u"pointer-events"_qs, u"none"_qs);
            children.push_back(child);
        }
        // The case without a key, which an absent active key must match.
        children.push_back(node(u"div"_qs));
        WebNode* container = node(u"div"_qs, children);
        WebPageState page;
        page.switchers.push_back({row.active, 0, row.keepAll, container, row.variable});
        resolveSwitchers(page, m_origins);
        EXPECT_EQ(dumpWebTree(*container), QString::fromUtf16(row.tree)) << row.name;
        EXPECT_EQ(page.switchers.size(), row.keptForTheBrowser ? 1u : 0u) << row.name;
    }
}

// The settled entry is placed in the middle, so that a removal that mixed up the neighbours would
// show.
TEST_F(TreeSettlingTest, SettledSwitchersLeaveTheListInOrder)
{
    WebPageState page;
    WebNode* first = node(u"div"_qs);
    WebNode* second = node(u"div"_qs);
    WebNode* third = node(u"div"_qs);
    page.switchers.push_back({std::nullopt, 0, false, first, m_client});
    page.switchers.push_back({std::nullopt, 1, false, second, m_constant});
    page.switchers.push_back({std::nullopt, 2, false, third, m_stored});
    resolveSwitchers(page, m_origins);
    // Checked with ASSERT before indexing. The groups that remain are 0 and 2: entries keep their
    // numbers and are not counted again after the removal.
    ASSERT_EQ(page.switchers.size(), 2u);
    EXPECT_EQ(page.switchers[0].group, 0);
    EXPECT_EQ(page.switchers[1].group, 2);
}

// ---- Build-time conditions

TEST_F(TreeSettlingTest, ConditionsOnConstantsAreSettled)
{
    struct Case {
        const char* name;
        Value source;
        bool shownNow;
        const char16_t* tree;
    };
    // A condition is settled when its source is a constant or an expression over constants. A
    // hidden node then goes with its whole subtree, and a shown one loses just the binding. What
    // decides is the node's display style, not the value of the source: c is false in both of the
    // first rows, yet the shown section stays. An expression that reads m as well as c stays for
    // the browser, and so does a plain value that is neither variable nor expression.
    const std::vector<Case> cases = {
        {"hiddenConstant", of(m_constant), false, u"main\n"},
        {"shownConstantLosesItsCondition", of(m_constant), true, u"main\n  section\n    p\n"},
        {"hiddenExpressionOverConstants", of(m_readsConstant), false, u"main\n"},
        {"storageNeverSettled", of(m_stored), false,
         u"main\n  section {display: none} bind(style display shown)\n    p\n"},
        {"clientMutatedStays", of(m_client), true,
         u"main\n  section bind(style display shown)\n    p\n"},
        {"expressionReadingClientStays", of(m_readsClient), false,
         u"main\n  section {display: none} bind(style display shown)\n    p\n"},
        {"noVariableAtAllStays", Value(false), false,
         u"main\n  section {display: none} bind(style display shown)\n    p\n"},
    };
    for (const Case& row : cases) {
        // The section hangs under a main element because the pass does not test the root it is
        // given.
        WebNode* root = node(
            u"main"_qs, {conditional(u"section"_qs, row.source, row.shownNow, {node(u"p"_qs)})});
        WebPageState page;
        settleBuildTimeConditions(*root, m_origins, page);
        EXPECT_EQ(dumpWebTree(*root), QString::fromUtf16(row.tree)) << row.name;
    }
}

// Removing nodes from the tree is half the work: the page state also points to nodes, and entries
// for removed ones must go too, or later steps would deal with elements that are not in the page.
TEST_F(TreeSettlingTest, ARemovedSubtreeLeavesThePageRegisters)
{
    // This node is registered twice, as a client-filled node and as the container of a switcher.
    // The switcher is bound to m, so it would have stayed if its container had not been removed.
    WebNode* list = node(u"ul"_qs);
    WebNode* addressed = node(u"span"_qs);
    WebNode* hidden = conditional(u"section"_qs, of(m_constant), false, {list, addressed});
    WebNode* keptAddressed = node(u"span"_qs);
    // Only the first visibility condition counts; the node's other bindings stay.
    WebNode* shown = conditional(u"div"_qs, of(m_constant), true, {keptAddressed});
    // A second condition, on a variable that changes in the browser. The first one, on a constant,
    // is taken off and this one remains in the dump.
    shown->bindings.push_back(condition(of(m_client)));
    shown->bindings.push_back(binding(BindTarget::style, u"color"_qs, of(m_client)));
    // The root itself is never tested.
    WebNode* root = conditional(u"main"_qs, of(m_constant), false, {hidden, shown});
    WebPageState page;
    page.addressedNodes = {addressed, keptAddressed};
    page.clientFilledNodes = {list};
    page.switchers.push_back({std::nullopt, 0, false, list, m_client});
    settleBuildTimeConditions(*root, m_origins, page);
    EXPECT_EQ(dumpWebTree(*root),
              u"main {display: none} bind(style display shown)\n"
              u"  div bind(style display shown) bind(style color)\n    span\n"_qs);
    // The node under the removed section is gone from the set, while the one under the div that
    // was kept is still there.
    EXPECT_EQ(page.addressedNodes, QSet<const WebNode*>{keptAddressed});
    EXPECT_TRUE(page.clientFilledNodes.isEmpty());
    EXPECT_TRUE(page.switchers.empty());
}

// The condition sits three levels below the root, under two div elements without one, so the pass
// has to go on through nodes it does not change. The inner div stays although it ends up empty.
TEST_F(TreeSettlingTest, NestedConditionsAreSettledBelowKeptNodes)
{
    WebNode* inner = conditional(u"p"_qs, of(m_readsConstant), false);
    WebNode* root = node(u"main"_qs, {node(u"div"_qs, {node(u"div"_qs, {inner})})});
    WebPageState page;
    settleBuildTimeConditions(*root, m_origins, page);
    EXPECT_EQ(dumpWebTree(*root), u"main\n  div\n    div\n"_qs);
}

// ---- Borders

TEST_F(TreeSettlingTest, SolidBordersBecomeInsetOutlines)
{
    // Styles are a list of pairs because the order in which they are set shows up in the dump.
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> styles;
        const char16_t* expected;
    };
    // An outline takes no room in the layout and is drawn outside the box, so it gets a negative
    // offset equal to its width, 2.5px giving -2.5px, to lie where an inner border would. Only a
    // solid border is turned. An outline property already on the node, even just a colour, blocks
    // the change, since the two would be mixed.
    const std::vector<Case> cases = {
        {"solid",
         {{u"border"_qs, u"1px solid #ccc"_qs}},
         u"div {outline: 1px solid #ccc; outline-offset: -1px}\n"},
        {"solidAfterOtherStyles",
         {{u"width"_qs, u"5px"_qs}, {u"border"_qs, u"2.5px solid red"_qs}},
         u"div {width: 5px; outline: 2.5px solid red; outline-offset: -2.5px}\n"},
        {"dashedStays", {{u"border"_qs, u"2px dashed red"_qs}}, u"div {border: 2px dashed red}\n"},
        {"besideAnOutlineColor",
         {{u"border"_qs, u"1px solid red"_qs}, {u"outline-color"_qs, u"blue"_qs}},
         u"div {border: 1px solid red; outline-color: blue}\n"},
        {"besideAnOutline",
         {{u"outline"_qs, u"none"_qs}, {u"border"_qs, u"1px solid red"_qs}},
         u"div {outline: none; border: 1px solid red}\n"},
        {"noBorder", {{u"border-color"_qs, u"red"_qs}}, u"div {border-color: red}\n"},
    };
    for (const Case& row : cases) {
        WebNode* box = node(u"div"_qs);
        for (const auto& [property, value] : row.styles)
            box->styles.set(property, value);
        normalizeBorders(*box);
        EXPECT_EQ(dumpWebTree(*box), QString::fromUtf16(row.expected)) << row.name;
    }
    // A button loses the border the browser gives it, or it would show beside the outline.
    WebNode* button = node(u"button"_qs);
    button->styles.set(u"border"_qs, u"1px solid #ccc"_qs);
    normalizeBorders(*button);
    EXPECT_EQ(dumpWebTree(*button),
              u"button {outline: 1px solid #ccc; outline-offset: -1px; border: none}\n"_qs);
}

// When the style moves, bindings that write it must move as well, or the browser would later put a
// border beside the outline.
TEST_F(TreeSettlingTest, BorderBindingsFollowTheOutline)
{
    WebNode* moved = node(u"div"_qs);
    moved->styles.set(u"border"_qs, u"1px solid #000"_qs);
    moved->bindings.push_back(binding(BindTarget::style, u"border"_qs, of(m_client)));
    moved->bindings.push_back(binding(BindTarget::style, u"border-color"_qs, of(m_client)));
    // Same name but another target: an attribute called border is not the style, and it keeps its
    // name.
    moved->bindings.push_back(binding(BindTarget::attribute, u"border"_qs, of(m_client)));
    WebNode* kept = node(u"div"_qs);
    kept->styles.set(u"border"_qs, u"1px dotted #000"_qs);
    // The dotted border stays a border, so its colour binding has to stay too; renamed, it would
    // colour an outline this node does not have.
    kept->bindings.push_back(binding(BindTarget::style, u"border-color"_qs, of(m_client)));
    WebNode* root = node(u"main"_qs, {moved, kept});
    // One call on the root reaches both children, and each is judged by its own border.
    normalizeBorders(*root);
    EXPECT_EQ(dumpWebTree(*root),
              u"main\n  div {outline: 1px solid #000; outline-offset: -1px} bind(style outline) "
              u"bind(style outline-color) bind(attribute border)\n"
              u"  div {border: 1px dotted #000} bind(style border-color)\n"_qs);
}

// ---- Placement

TEST_F(TreeSettlingTest, PlacementOfBindings)
{
    struct Case {
        const char* name;
        BindTarget target;
        Value source;
        Placement expected;
    };
    // In these rows event, value and navItem bindings go to the browser whatever their source,
    // even a constant or none. For style, text and attribute the source decides: a constant, an
    // expression over constants, or no source is static, and anything that reads a stored or
    // handler-changed variable is not.
    const std::vector<Case> cases = {
        {"eventOnConstant", BindTarget::event, of(m_constant), Placement::clientJs},
        {"eventWithCallback", BindTarget::event, Value(HostRef(m_handler)), Placement::clientJs},
        {"valueOnConstant", BindTarget::value, of(m_constant), Placement::clientJs},
        {"navItem", BindTarget::navItem, Value(), Placement::clientJs},
        {"constantVariable", BindTarget::style, of(m_constant), Placement::staticHtml},
        {"clientVariable", BindTarget::text, of(m_client), Placement::clientJs},
        {"storedVariable", BindTarget::attribute, of(m_stored), Placement::clientJs},
        {"memberOfClientVariable", BindTarget::style, of(m_member), Placement::clientJs},
        {"expressionOverConstants", BindTarget::style, of(m_readsConstant), Placement::staticHtml},
        {"expressionReadingClient", BindTarget::style, of(m_readsClient), Placement::clientJs},
        {"noSource", BindTarget::style, Value(), Placement::staticHtml},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(placementOf(binding(row.target, u"x"_qs, row.source), m_origins), row.expected)
            << row.name;
    }
}

// An id is given where something must find the node later: a browser-side binding, a state style
// in CSS, or a listing among the addressed nodes.
TEST_F(TreeSettlingTest, IdsGoToNodesThatNeedThemInDocumentOrder)
{
    // This binding has no source, which by itself would be static. It is the preset css placement
    // that must survive and earn the node an id.
    Binding hover = binding(BindTarget::style, u"background"_qs, Value());
    hover.state = u"hover"_qs;
    hover.placement = Placement::css;
    WebNode* hovered = node(u"a"_qs);
    hovered->bindings.push_back(hover);
    WebNode* constantOnly = node(u"span"_qs);
    constantOnly->bindings.push_back(binding(BindTarget::style, u"color"_qs, of(m_constant)));
    constantOnly->bindings.push_back(binding(BindTarget::text, u""_qs, of(m_readsConstant)));
    WebNode* client = node(u"p"_qs);
    client->bindings.push_back(binding(BindTarget::text, u""_qs, of(m_client)));
    WebNode* addressed = node(u"div"_qs);
    // A placement the builder chose is kept.
    WebNode* preset = node(u"b"_qs);
    // Its source is m, which would normally go to the browser. With static chosen beforehand the
    // placement is kept, and so the node gets no id.
    Binding presetBinding = binding(BindTarget::style, u"color"_qs, of(m_client));
    presetBinding.placement = Placement::staticHtml;
    preset->bindings.push_back(presetBinding);
    WebNode* inner = node(u"section"_qs, {client, addressed});
    WebNode* root = node(u"main"_qs, {hovered, constantOnly, inner, preset});
    // The generator works on the caller's counter, which makes the number of ids handed out
    // visible after the call.
    std::int64_t counter = 0;
    IdGen ids(counter);
    // The div has no bindings at all; being in this set is the sole reason it gets an id.
    place(*root, m_origins, ids, {addressed});
    // Numbers follow document order, parents before children, and nodes without need use none up:
    // the a element gets 0, the span is skipped, then the p and the div inside the section get 1
    // and 2.
    EXPECT_EQ(hovered->rid, 0);
    EXPECT_EQ(constantOnly->rid, std::nullopt);
    EXPECT_EQ(client->rid, 1);
    EXPECT_EQ(addressed->rid, 2);
    EXPECT_EQ(preset->rid, std::nullopt);
    EXPECT_EQ(root->rid, std::nullopt);
    // Three ids were handed out, so the next free one is 3.
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(constantOnly->bindings[0].placement, Placement::staticHtml);
    EXPECT_EQ(constantOnly->bindings[1].placement, Placement::staticHtml);
    EXPECT_EQ(client->bindings[0].placement, Placement::clientJs);
    EXPECT_EQ(preset->bindings[0].placement, Placement::staticHtml);
}

} // namespace
} // namespace quorl::testing
