// Focus: traversal orders with Tab and Shift+Tab, autofocus after the first frame, focus changes
// and their notifications, scopes restoring their focused child, flags, and the highlight mode.

#include "input_test_views.h"

#include "toolkit/services/logical_keys.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/focus_traversal.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/routes.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tk {
namespace {

using testing::at;
using testing::box;
using testing::focusable;
using testing::layers;
using testing::node;

// The label of the node that has the primary focus, or an empty string when there is none, so a
// failed comparison prints labels and a missing focus does not crash the test.
QString focusedLabel(const ViewTester& t)
{
    const FocusNode* primary = t.binding().focusManager().primaryFocus();
    return primary ? primary->debugLabel() : QString();
}

// Runs one tree under three policies. Tree order, screen order and numbers all disagree, so each
// policy yields a different sequence and cannot pass by chance.
TEST(FocusTraversal, TabAndShiftTabFollowTheGroupsPolicy)
{
    enum class Policy { reading, widget, ordered };
    struct Case {
        const char* name;
        Policy policy;
        // The first round of Tab, starting with none of the four nodes focused.
        QStringList forward;
    };
    const Case cases[] = {
        {"reading order: rows from the top, each from the left",
         Policy::reading,
         {u"b"_qs, u"a"_qs, u"c"_qs, u"d"_qs}},
        {"widget order: as the views appear in the tree",
         Policy::widget,
         {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}},
        {"ordered: by number, then the unnumbered in reading order",
         Policy::ordered,
         {u"b"_qs, u"c"_qs, u"a"_qs, u"d"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t;
        // The third node is called cc because c is the table row of the loop.
        const FocusNodePtr a = node(u"a"_qs), b = node(u"b"_qs), cc = node(u"c"_qs),
                           d = node(u"d"_qs);
        // Adds the number only for the ordered policy; under the other two the child goes into the
        // tree bare. The node d gets no number under any policy, which puts it behind the numbered
        // ones.
        auto numbered = [&](double order, ViewPtr child) {
            if (c.policy != Policy::ordered)
                return child;
            return make<FocusTraversalOrder>({.order = order, .child = std::move(child)});
        };
        std::shared_ptr<const FocusTraversalPolicy> policy;
        switch (c.policy) {
        case Policy::reading:
            policy = std::make_shared<ReadingOrderTraversalPolicy>();
            break;
        case Policy::widget:
            policy = std::make_shared<WidgetOrderTraversalPolicy>();
            break;
        case Policy::ordered:
            policy = std::make_shared<OrderedTraversalPolicy>();
            break;
        }
        // In the tree a, b, c, d; on screen b a over c d.
        t.pumpView(make<FocusTraversalGroup>(
            {.policy = policy,
             .child =
                 layers({at(100, 0, numbered(3, focusable(a))), at(0, 0, numbered(1, focusable(b))),
                         at(0, 50, numbered(2, focusable(cc))), at(100, 50, focusable(d))})}));
        QStringList visited;
        // Five presses for four nodes: the fifth has to come round to the first again.
        for (int i = 0; i < 5; ++i) {
            t.sendKey(LogicalKeyboardKey::tab);
            visited << focusedLabel(t);
        }
        QStringList expected = c.forward;
        expected << c.forward.front();
        EXPECT_EQ(visited, expected) << "Tab visits each once, then wraps around";
        // The focus is on the first node after the wrap, so going back wraps the other way to the
        // last one. In reading order that is from b to d.
        t.sendKey(LogicalKeyboardKey::tab, 0x7002B, kShiftModifier);
        EXPECT_EQ(focusedLabel(t), c.forward.back()) << "Shift+Tab goes back";
    }
}

// Covers the ways a node can be left out of traversal, and how a group inside a group is ordered.
// The inner group names no policy and uses reading order, while the outer one follows the tree.
TEST(FocusTraversal, SkippedAndNonFocusableNodesAreNotVisitedNestedGroupsAreUnits)
{
    ViewTester t;
    const FocusNodePtr first = node(u"first"_qs), skipped = node(u"skipped"_qs),
                       inner1 = node(u"inner1"_qs), inner2 = node(u"inner2"_qs),
                       last = node(u"last"_qs), hidden = node(u"hidden"_qs);
    // This takes the node out of the Tab order only; the request further down still succeeds.
    skipped->setSkipTraversal(true);
    t.pumpView(make<FocusTraversalGroup>(
        {.policy = std::make_shared<WidgetOrderTraversalPolicy>(),
         .child =
             layers({at(0, 0, focusable(first)), at(0, 30, focusable(skipped)),
                     // A reading-order group placed below "last" on screen comes between them in
                     // widget order, as one unit, and inside in its own (reading) order.
                     at(0, 200,
                        make<FocusTraversalGroup>(
                            {.child = make<Stack>({.children = {at(50, 0, focusable(inner1)),
                                                                at(0, 0, focusable(inner2))}})})),
                     at(0, 60, focusable(last)),
                     at(0, 90,
                        make<Focus>({.child = focusable(hidden),
                                     .canRequestFocus = false,
                                     .descendantsAreFocusable = false}))})}));
    QStringList visited;
    // Four presses reach four of the six nodes. In the inner group inner2 is further left and so
    // comes before inner1, though inner1 is first in the tree.
    for (int i = 0; i < 4; ++i) {
        t.sendKey(LogicalKeyboardKey::tab);
        visited << focusedLabel(t);
    }
    EXPECT_EQ(visited, QStringList({u"first"_qs, u"inner2"_qs, u"inner1"_qs, u"last"_qs}));
    skipped->requestFocus();
    t.pump();
    EXPECT_TRUE(skipped->hasPrimaryFocus()) << "skipped by traversal, still focusable";
    // Asking directly does not get round the ancestor either: the request leaves the node without
    // focus.
    hidden->requestFocus();
    t.pump();
    EXPECT_FALSE(hidden->hasFocus()) << "its ancestor forbids focus below it";
}

// A page of focusable boxes in a column, each 20 high with a gap below.
ViewPtr column(const std::vector<FocusNodePtr>& nodes, double left = 0)
{
    // Node i is placed at top i * 30, so the third is at 60. List order, tree order and reading
    // order are the same here, which lets tests name the expected Tab order straight from the
    // list.
    std::vector<ViewPtr> children;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        children.push_back(at(left, double(i) * 30, focusable(nodes[i])));
    return layers(std::move(children));
}

// Wraps a view in a route. The builder holds its own copy of the view pointer and returns the same
// view each time it runs. The transition takes 100 ms, so a test has to settle the frames after
// showing the page.
RoutePtr pageOf(ViewPtr content)
{
    return std::make_shared<PageRoute>(PageRoute::Options{
        .builder = [content](BuildContext&, const AnimationPtr&) { return content; },
        .transitionDuration = Duration::fromMilliseconds(100)});
}

// Starts with the focus on a scope and not on a node inside it, so there is no current node to go
// on from: the direction alone decides which end comes first.
TEST(FocusTraversal, TabFromAFocusedScopeGoesToItsFirstNodeAndShiftTabToItsLast)
{
    enum class Around { navigatorPage, nestedScope };
    struct Case {
        const char* name;
        Around around;
        std::uint64_t modifiers;
        // Three presses over two nodes: the third shows that traversal wraps inside the scope.
        QStringList visited;
    };
    const Case cases[] = {
        {"a page: Tab from its scope", Around::navigatorPage, 0, {u"a"_qs, u"b"_qs, u"a"_qs}},
        {"a page: Shift+Tab from its scope",
         Around::navigatorPage,
         kShiftModifier,
         {u"b"_qs, u"a"_qs, u"b"_qs}},
        {"a scope inside a scope that has the focus itself",
         Around::nestedScope,
         0,
         {u"a"_qs, u"b"_qs, u"a"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t;
        const FocusNodePtr a = node(u"a"_qs), b = node(u"b"_qs);
        const auto inner =
            std::make_shared<FocusScopeNode>(FocusNode::Options{.debugLabel = u"inner"_qs});
        // The two branches reach the same starting point in different ways: a page's scope gets
        // the focus by itself, while the nested scope has to ask for it.
        if (c.around == Around::navigatorPage) {
            t.pumpView(make<Navigator>({.initialRoutes = {pageOf(column({a, b}))}}));
            t.pumpAndSettle();
            ASSERT_TRUE(t.binding().focusManager().primaryFocus()->isScope())
                << "the first page's scope has the focus, none of its nodes";
        } else {
            const auto outer = std::make_shared<FocusScopeNode>();
            t.pumpView(make<FocusScope>(
                {.child = make<FocusScope>({.child = column({a, b}), .node = inner}),
                 .node = outer}));
            // No node in this scope has had the focus yet, so the scope has no child to hand it to
            // and keeps it itself.
            inner->requestFocus();
            t.pump();
            ASSERT_TRUE(inner->hasPrimaryFocus());
        }
        QStringList visited;
        for (int i = 0; i < 3; ++i) {
            t.sendKey(LogicalKeyboardKey::tab, 0, int(c.modifiers));
            visited << focusedLabel(t);
        }
        EXPECT_EQ(visited, c.visited);
    }
}

// The fixture shows a page in a navigator and opens dialogs over it. A test calls start first,
// because open needs an element of the page to open the dialog from.
class DialogFocusTest : public ::testing::Test {
protected:
    // With no page given, the page is a column of p1 and p2. The call settles the opening
    // transition, so the page is at rest when the test goes on.
    void start(ViewPtr page = {})
    {
        t.pumpView(make<Navigator>({.initialRoutes = {pageOf(page ? page : column({p1, p2}))}}));
        t.pumpAndSettle();
    }
    // Returns without pumping, so the caller has to settle the frames before it looks at the
    // dialog. The future completes when the dialog is closed.
    RouteFuture open(std::function<ViewPtr(BuildContext&)> builder)
    {
        // Any element of the page.
        Element* context = t.findAll(Finder::byType<Stack>()).back();
        return showDialog(*context, std::move(builder));
    }

    ViewTester t;
    FocusNodePtr p1 = node(u"p1"_qs), p2 = node(u"p2"_qs);
    // The second label is "delete", a reserved word in C++, so the variable has another name. The
    // tests compare labels.
    FocusNodePtr keep = node(u"keep"_qs), remove = node(u"delete"_qs);
};

TEST_F(DialogFocusTest, ADialogFocusesItsFirstNodeKeepsTabInsideAndGivesTheFocusBackOnClose)
{
    start();
    // Two presses move the focus to the second node. Had it stayed on the first, giving it back
    // could not be told from focusing the page's first node anew.
    t.sendKey(LogicalKeyboardKey::tab);
    t.sendKey(LogicalKeyboardKey::tab);
    ASSERT_EQ(focusedLabel(t), u"p2"_qs);
    // The dialog's column starts at 200, away from the page's own nodes at the left edge.
    RouteFuture result = open([this](BuildContext&) { return column({keep, remove}, 200); });
    t.pumpAndSettle();
    EXPECT_EQ(focusedLabel(t), u"keep"_qs) << "the first node in traversal order";
    QStringList visited;
    // Starting from "keep", three presses go to the other node, back and over again, and none
    // lands on p1 or p2.
    for (int i = 0; i < 3; ++i) {
        t.sendKey(LogicalKeyboardKey::tab);
        visited << focusedLabel(t);
    }
    EXPECT_EQ(visited, QStringList({u"delete"_qs, u"keep"_qs, u"delete"_qs}))
        << "Tab stays in the dialog";
    // Escape closes the dialog, which both completes the future and returns the focus.
    t.sendKey(LogicalKeyboardKey::escape);
    t.pumpAndSettle();
    EXPECT_TRUE(result.isCompleted());
    EXPECT_EQ(focusedLabel(t), u"p2"_qs) << "the node that had the focus before the dialog";
}

// The first dialog puts the autofocus on its second node, so traversal order would give a
// different answer. The second has nothing to focus, and its scope must hold the focus itself.
TEST_F(DialogFocusTest, AnAutofocusNodeWinsOverTheFirstAndAnEmptyDialogKeepsTheFocus)
{
    start();
    RouteFuture withAutofocus = open([this](BuildContext&) {
        return layers(
            {at(200, 0, focusable(keep)),
             at(200, 30,
                make<Focus>({.child = box(20, 20), .focusNode = remove, .autofocus = true}))});
    });
    t.pumpAndSettle();
    EXPECT_EQ(focusedLabel(t), u"delete"_qs);
    t.sendKey(LogicalKeyboardKey::escape);
    t.pumpAndSettle();

    RouteFuture empty = open([](BuildContext&) { return box(100, 100); });
    t.pumpAndSettle();
    FocusNode* dialogScope = t.binding().focusManager().primaryFocus();
    ASSERT_TRUE(dialogScope && dialogScope->isScope());
    // False means that nothing handled the key: with no node in the dialog there is nowhere to go,
    // and the focus stays put.
    EXPECT_FALSE(t.sendKey(LogicalKeyboardKey::tab));
    EXPECT_EQ(t.binding().focusManager().primaryFocus(), dialogScope)
        << "Tab does not reach the page below the dialog";
    EXPECT_FALSE(p1->hasFocus());
}

// A part of a page that comes after the page itself (a document that loads late): empty until
// `show` is called.
class ShownLater final : public StatefulView {
public:
    struct Props {
        ViewPtr child{};
        // Filled in by the state when it starts, with the function that reveals the child. It must
        // point to a function object that is there by then, as it is written to without a check.
        // The function may be called only while the view is in the tree.
        std::function<void()>* show = nullptr;
    };
    TK_VIEW_CLASS(ShownLater)
    explicit ShownLater(Props p)
        : StatefulView(nullptr)
        , m_p(std::move(p))
    {}
    const Props& props() const { return m_p; }
    // Defined further down, since it needs the complete state class.
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_p;
};

class ShownLaterState final : public State<ShownLater> {
public:
    // Hands the trigger out to the test. Calling it sets the flag inside setState, so the view is
    // built again with the child in the next frame.
    void initState() override
    {
        *view().props().show = [this] { setState([this] { m_shown = true; }); };
    }
    // A plain box with no focus node stands in until then, so there is nothing in it that could
    // take the focus.
    ViewPtr build(BuildContext&) override { return m_shown ? view().props().child : box(10, 10); }

private:
    bool m_shown = false;
};

std::unique_ptr<StateBase> ShownLater::createState() const
{
    return std::make_unique<ShownLaterState>();
}

// An autofocus that arrives late must not pull the keys out of a dialog lying above its page. The
// request is remembered and takes effect once the dialog is gone.
TEST_F(DialogFocusTest, AnAutofocusFieldThatArrivesUnderAnOpenDialogWaitsForItToClose)
{
    // The page's late part has a scope of its own, as a loaded document has.
    const FocusNodePtr late = node(u"late"_qs);
    // Empty until the page has been built, so it may be called only after start.
    std::function<void()> showLatePart;
    start(layers({at(0, 0, focusable(p1)),
                  at(0, 40,
                     make<ShownLater>(
                         {.child = make<FocusScope>({.child = make<Focus>({.child = box(10, 10),
                                                                           .focusNode = late,
                                                                           .autofocus = true})}),
                          .show = &showLatePart}))}));
    RouteFuture result = open([this](BuildContext&) { return column({keep, remove}, 200); });
    t.pumpAndSettle();
    ASSERT_EQ(focusedLabel(t), u"keep"_qs);
    // The late part now joins the page under the dialog, and its autofocus request is made while
    // the dialog's scope has the focus.
    showLatePart();
    t.pumpAndSettle();
    EXPECT_EQ(focusedLabel(t), u"keep"_qs) << "the keys stay in the dialog";
    t.sendKey(LogicalKeyboardKey::tab);
    EXPECT_EQ(focusedLabel(t), u"delete"_qs);
    // Closing gives the focus back to the page, which now has a node waiting for it. It goes there
    // and not to p1, the first node of the page.
    t.sendKey(LogicalKeyboardKey::escape);
    t.pumpAndSettle();
    EXPECT_EQ(focusedLabel(t), u"late"_qs) << "the page's field takes the focus it asked for";
}

// A dialog may open before its content is there. The first control still gets the focus when it
// arrives, but only if the focus is still where the empty dialog left it.
TEST_F(DialogFocusTest, ADialogWhoseControlsComeLaterFocusesTheFirstOnceTheyCome)
{
    start();
    std::function<void()> showControls;
    // Each opening makes a new ShownLater, whose state writes its own trigger into the same
    // variable. After the second opening showControls therefore acts on the second dialog.
    const auto lateDialog = [&](BuildContext&) {
        return make<ShownLater>({.child = column({keep, remove}, 200), .show = &showControls});
    };
    RouteFuture first = open(lateDialog);
    t.pumpAndSettle();
    // With no control to choose, the focus rests on the scope of the dialog.
    FocusNode* dialogScope = t.binding().focusManager().primaryFocus();
    ASSERT_TRUE(dialogScope && dialogScope->isScope()) << "nothing to focus yet";
    showControls();
    t.pumpAndSettle();
    EXPECT_EQ(focusedLabel(t), u"keep"_qs) << "the first control, as if it came with the dialog";
    t.sendKey(LogicalKeyboardKey::tab);
    EXPECT_EQ(focusedLabel(t), u"delete"_qs);
    // Closes the first dialog, so the second half starts from the page again.
    t.sendKey(LogicalKeyboardKey::escape);
    t.pumpAndSettle();

    // The focus the program moved while the dialog was still empty stays where it went.
    RouteFuture second = open(lateDialog);
    t.pumpAndSettle();
    // The program moves the focus out to the page while the dialog is open. The controls that come
    // afterwards must not take it back.
    p1->requestFocus();
    t.pump();
    showControls();
    t.pumpAndSettle();
    EXPECT_EQ(focusedLabel(t), u"p1"_qs);
}

// The counterpart to the dialog case: the same kind of late part, but with no dialog above it, so
// the request is met at once.
TEST(Focus, AnAutofocusFieldThatArrivesInThePageWithTheFocusTakesIt)
{
    ViewTester t;
    const FocusNodePtr late = node(u"late"_qs);
    std::function<void()> showLatePart;
    t.pumpView(make<Navigator>({.initialRoutes = {pageOf(make<ShownLater>(
                                    {.child = make<FocusScope>({.child = make<Focus>(
                                                                    {.child = box(10, 10),
                                                                     .focusNode = late,
                                                                     .autofocus = true})}),
                                     .show = &showLatePart}))}}));
    t.pumpAndSettle();
    // Nothing has asked for the focus before this point, so the late node does not take it from
    // another node.
    showLatePart();
    t.pumpAndSettle();
    EXPECT_EQ(focusedLabel(t), u"late"_qs);
}

// The order must not be kept from an earlier Tab. Each step changes the nodes and then presses Tab
// again to see where the focus goes.
TEST(FocusTraversal, TheOrderFollowsNodesThatMovedOrCameSinceTheLastTab)
{
    ViewTester t;
    const FocusNodePtr a = node(u"a"_qs), b = node(u"b"_qs), c = node(u"c"_qs), d = node(u"d"_qs);
    t.pumpView(column({a, b, c}));
    a->requestFocus();
    t.pump();
    // The first Tab works out an order of a, b, c, which the next steps make out of date.
    t.sendKey(LogicalKeyboardKey::tab);
    ASSERT_EQ(focusedLabel(t), u"b"_qs);
    // b moves below c: the same nodes, laid out anew.
    t.pumpView(layers({at(0, 0, focusable(a)), at(0, 60, focusable(b)), at(0, 30, focusable(c))}));
    // Back to a before each comparison, so the key starts from the same place. In the tree b still
    // comes before c, but c is now higher on screen and comes next.
    a->requestFocus();
    t.pump();
    t.sendKey(LogicalKeyboardKey::tab);
    EXPECT_EQ(focusedLabel(t), u"c"_qs);
    // d comes between a and c without anything else moving.
    t.pumpView(layers({at(0, 0, focusable(a)), at(0, 60, focusable(b)), at(0, 30, focusable(c)),
                       at(0, 15, focusable(d, 10))}));
    // The tops are now a 0, d 15, c 30 and b 60, so d is next although it is last in the tree.
    a->requestFocus();
    t.pump();
    t.sendKey(LogicalKeyboardKey::tab);
    EXPECT_EQ(focusedLabel(t), u"d"_qs);
    // c may no longer take the focus.
    c->setCanRequestFocus(false);
    // The focus is on d. The next node by position is c, which refuses the focus, so Tab goes on
    // to b.
    t.sendKey(LogicalKeyboardKey::tab);
    EXPECT_EQ(focusedLabel(t), u"b"_qs);
}

// A focus change is asked for first and applied later. In between, its target can leave the tree.
TEST(FocusTraversal, FocusNeverLandsOnANodeRemovedBeforeTheChangeApplies)
{
    ViewTester t;
    const FocusNodePtr a = node(u"a"_qs), b = node(u"b"_qs);
    t.pumpView(column({a, b}));
    a->requestFocus();
    t.pump();
    // True says that a next node was found and asked for; the focus itself has not moved to b yet.
    ASSERT_TRUE(a->nextFocus());
    // The subtree is rebuilt without b before the focus change runs.
    t.pumpView(column({a}));
    t.pump();
    FocusNode* primary = t.binding().focusManager().primaryFocus();
    ASSERT_TRUE(primary);
    // Where the focus ends up is left open. The rule is that its holder is in the tree and is not
    // the node that went away.
    EXPECT_TRUE(primary->attached());
    EXPECT_FALSE(b->attached());
    EXPECT_NE(primary, b.get());
}

TEST(Focus, AutofocusAppliesAfterTheFirstFrameAndTheFirstOneInAScopeWins)
{
    ViewTester t;
    const FocusNodePtr a = node(u"a"_qs), b = node(u"b"_qs);
    // Starts as true, so the false expected below also proves that the builder ran.
    bool focusedDuringBuild = true;
    t.pumpView(
        layers({at(0, 0, make<Focus>({.child = box(10, 10), .focusNode = a, .autofocus = true})),
                at(0, 20,
                   make<Focus>({.child = make<Builder>({.builder =
                                                            [&](BuildContext&) {
                                                                // Read while the tree is being built, before the
                                                                // autofocus of a has been applied.
                                                                focusedDuringBuild = a->hasFocus();
                                                                return box(10, 10);
                                                            }}),
                                .focusNode = b,
                                .autofocus = true}))}));
    EXPECT_FALSE(focusedDuringBuild);
    EXPECT_TRUE(a->hasPrimaryFocus());
    // Both nodes ask for autofocus in the same scope. The later request does not replace the
    // first.
    EXPECT_FALSE(b->hasFocus());
}

TEST(Focus, ChangesNotifyTheNodesWhoseFocusChangedAndRemovedNodesGiveItBack)
{
    ViewTester t;
    const FocusNodePtr a = node(u"a"_qs), b = node(u"b"_qs);
    QStringList log;
    // Makes a box whose focus changes go into the log. The callback holds its own copy of the node
    // pointer, so the label can be read however long the view lives.
    auto item = [&](const FocusNodePtr& n, double top) {
        return at(0, top,
                  make<Focus>(
                      {.child = box(10, 10), .focusNode = n, .onFocusChange = [&log, n](bool has) {
                           log << n->debugLabel() + (has ? u" in" : u" out");
                       }}));
    };
    t.pumpView(layers({item(a, 0), item(b, 20)}));
    a->requestFocus();
    EXPECT_FALSE(a->hasFocus()) << "a focus change applies in a microtask";
    t.pump();
    b->requestFocus();
    t.pump();
    // The node that loses the focus is told before the one that gains it.
    EXPECT_EQ(log, QStringList({u"a in"_qs, u"a out"_qs, u"b in"_qs}));

    log.clear();
    // Removes b while it has the focus. The log stays empty: a has not changed, and b's view is no
    // longer there to report.
    t.pumpView(layers({item(a, 0)}));
    EXPECT_FALSE(a->hasFocus()) << "the removed node's focus rests on the scope";
    EXPECT_EQ(log, QStringList());
    // With b gone from behind a, Tab finds nothing after that place and wraps round to a.
    t.sendKey(LogicalKeyboardKey::tab);
    EXPECT_TRUE(a->hasPrimaryFocus()) << "Tab goes on from where the removed node was";
    EXPECT_EQ(log, QStringList({u"a in"_qs}));

    log.clear();
    // Giving up the focus names no successor, so it falls back to the root scope, which has no
    // callback to log.
    a->unfocus();
    t.pump();
    EXPECT_EQ(log, QStringList({u"a out"_qs}));
    EXPECT_EQ(t.binding().focusManager().primaryFocus(), &t.binding().focusManager().rootScope());

    const FocusNodePtr detached = node(u"detached"_qs);
    // The node was never put into a view. The request is answered with an issue instead of a focus
    // change.
    detached->requestFocus();
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"not in the focus tree"));
}

// Focus asked for during a frame applies in a microtask: until then the node and the nodes around
// it say that it is coming, so that an ancestor deciding after the request whether to take the
// focus itself (a shell's first-frame focus) leaves it to the child.
TEST(Focus, ANodeAskedForFocusAndItsAncestorsAwaitItUntilTheChangeApplies)
{
    ViewTester t;
    const FocusNodePtr outer = node(u"outer"_qs), inner = node(u"inner"_qs),
                       beside = node(u"beside"_qs);
    t.pumpView(layers(
        {at(0, 0, make<Focus>({.child = make<Focus>({.child = box(10, 10), .focusNode = inner}),
                               .focusNode = outer})),
         at(0, 20, make<Focus>({.child = box(10, 10), .focusNode = beside}))}));
    // No pump follows until the awaiting state has been checked, as pumping applies the change.
    inner->requestFocus();
    EXPECT_FALSE(outer->hasFocus());
    EXPECT_TRUE(inner->awaitsFocus());
    EXPECT_TRUE(outer->awaitsFocus());
    // Waiting covers the node and the nodes above it, not those next to it.
    EXPECT_FALSE(beside->awaitsFocus());
    t.pump();
    EXPECT_TRUE(inner->hasPrimaryFocus());
    EXPECT_FALSE(outer->awaitsFocus()) << "nothing is pending once the change applied";
    EXPECT_FALSE(inner->awaitsFocus());
}

// A control that goes away with the focus leaves it on its scope, where keys reach no control,
// and Tab or Shift+Tab goes on from where the control was (not from what the scope had focused
// earlier), unless the same change names another node.
TEST(Focus, TabGoesOnFromAControlThatWentAwayWithTheFocus)
{
    struct Case {
        const char* name;
        // The labels of the nodes still in the tree after the change. b is in none of the lists,
        // since it is the one that goes away with the focus.
        QStringList kept;
        // When set, d is asked for together with the removal, and no key is pressed afterwards.
        bool askForD = false;
        bool shift = false;
        // Where the focus should be at the end. Without c, Tab from b's old place reaches d; with
        // only a left, it goes round to a.
        QString focused;
    };
    const Case cases[] = {
        {"Tab: the next one", {u"a"_qs, u"c"_qs, u"d"_qs}, false, false, u"c"_qs},
        {"Shift+Tab: the one before", {u"a"_qs, u"c"_qs, u"d"_qs}, false, true, u"a"_qs},
        {"past its neighbours that went with it", {u"a"_qs, u"d"_qs}, false, false, u"d"_qs},
        {"around from the last", {u"a"_qs}, false, false, u"a"_qs},
        {"a node named in the same change", {u"a"_qs, u"c"_qs, u"d"_qs}, true, false, u"d"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t;
        const FocusNodePtr a = node(u"a"_qs), b = node(u"b"_qs), cc = node(u"c"_qs),
                           d = node(u"d"_qs);
        t.pumpView(column({a, b, cc, d}));
        // d had the focus before b was clicked: d is what the scope would restore.
        d->requestFocus();
        t.pump();
        // b takes the focus from d, so the scope remembers d as the earlier one. A Tab that
        // restored it would land on d, not on c as the first case expects.
        b->requestFocus();
        t.pump();
        ASSERT_EQ(focusedLabel(t), u"b"_qs);
        // A removed control leaves an empty box in its place, so each kept node stays with its
        // view.
        std::vector<ViewPtr> rows;
        double top = 0;
        // Walks the nodes in the order of the first layout and gives each the same top as before,
        // 30 apart, so the gap left by b keeps its place.
        for (const FocusNodePtr& n : {a, b, cc, d}) {
            const bool kept = c.kept.contains(n->debugLabel());
            rows.push_back(at(0, top, kept ? focusable(n) : box(20, 20)));
            top += 30;
        }
        // Asked for before the new tree is pumped, so the request and the removal belong to the
        // same change.
        if (c.askForD)
            d->requestFocus();
        t.pumpView(layers(std::move(rows)));
        t.pump();
        if (c.askForD) {
            EXPECT_EQ(focusedLabel(t), c.focused);
            // The named node has the focus already, so the checks for an unfocused tree and the
            // Tab that follows do not apply.
            continue;
        }
        EXPECT_EQ(t.binding().focusManager().primaryFocus(),
                  &t.binding().focusManager().rootScope())
            << "no control has the keys";
        if (c.shift)
            t.sendKey(LogicalKeyboardKey::tab, 0x7002B, kShiftModifier);
        else
            t.sendKey(LogicalKeyboardKey::tab);
        EXPECT_EQ(focusedLabel(t), c.focused);
    }
}

// A view built anew around a node it is handed (a row that gained a decoration, so the views
// below it are new) attaches the node before the old views go at the end of the frame: the node
// keeps its place and its focus, and Tab still finds it.
TEST(Focus, ANodeHandedToAViewBuiltAnewKeepsItsFocus)
{
    ViewTester t;
    const FocusNodePtr field = node(u"field"_qs), other = node(u"other"_qs);
    t.pumpView(layers({at(0, 0, focusable(field)), at(0, 30, focusable(other))}));
    field->requestFocus();
    t.pump();
    ASSERT_EQ(focusedLabel(t), u"field"_qs);
    // The padding puts another type of view where the focusable one was, so that part is built
    // anew around the same field node. The other view stays as it was.
    t.pumpView(layers({at(0, 0, make<Padding>({.padding = EdgeInsets::all(2),
                                               .child = focusable(field)})),
                       at(0, 30, focusable(other))}));
    t.pump();
    EXPECT_TRUE(field->attached());
    EXPECT_EQ(focusedLabel(t), u"field"_qs);
    // True means that the key was handled: the node still has a place in the traversal order, and
    // Tab finds its neighbour.
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::tab));
    t.pump();
    EXPECT_EQ(focusedLabel(t), u"other"_qs);
}

// A scope remembers which node inside it had the focus last and passes the focus on to it when the
// scope itself is asked.
TEST(Focus, AScopeRestoresItsFocusedChild)
{
    ViewTester t;
    const FocusNodePtr s1 = node(u"s1"_qs), s2 = node(u"s2"_qs), outside = node(u"outside"_qs);
    const auto scope = std::make_shared<FocusScopeNode>();
    t.pumpView(layers(
        {at(0, 0,
            make<FocusScope>({.child = layers({at(0, 0, focusable(s1)), at(0, 30, focusable(s2))}),
                              .node = scope})),
         at(300, 0, focusable(outside))}));
    // The second node is chosen, not the first, so a scope that picked its first node would fail
    // the check.
    s2->requestFocus();
    t.pump();
    // Moves the focus out of the scope altogether. The memory of s2 has to survive this.
    outside->requestFocus();
    t.pump();
    EXPECT_FALSE(scope->hasFocus());
    scope->requestFocus();
    t.pump();
    EXPECT_TRUE(s2->hasPrimaryFocus());
    EXPECT_EQ(scope->focusedChild(), s2.get());
}

// The mode tells whether the user works by touch or by keys and mouse. The steps go through all
// three kinds of input and count how often listeners are told.
TEST(Focus, TheHighlightModeFollowsTheLastInputKind)
{
    ViewTester t;
    t.pumpView(box(10, 10));
    FocusManager& manager = t.binding().focusManager();
    int changes = 0;
    const quorl::Subscription sub = manager.addHighlightModeListener([&] { ++changes; });
    EXPECT_EQ(manager.highlightMode(), FocusHighlightMode::traditional);
    // Down and up with the same pointer number make one complete touch, so no press is left open
    // for the steps that follow.
    t.sendPointer({.kind = PointerEventKind::down,
                   .pointer = 40,
                   .deviceKind = PointerDeviceKind::touch,
                   .position = {1, 1},
                   .buttons = kPrimaryButton});
    t.sendPointer({.kind = PointerEventKind::up,
                   .pointer = 40,
                   .deviceKind = PointerDeviceKind::touch,
                   .position = {1, 1}});
    EXPECT_EQ(manager.highlightMode(), FocusHighlightMode::touch);
    // The key has no focused control to act on here, yet it is enough to switch the mode back.
    t.sendKey(LogicalKeyboardKey::arrowDown);
    EXPECT_EQ(manager.highlightMode(), FocusHighlightMode::traditional);
    t.tapAt({1, 1});
    EXPECT_EQ(manager.highlightMode(), FocusHighlightMode::traditional) << "a mouse is not touch";
    // One change to touch and one back. The mouse tap finds the mode already traditional, so
    // listeners are not told again.
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace tk
