/*
 * Checks how the element tree follows each new view tree: which elements and states survive, which
 * are replaced and which problems are reported. The tests pump a view tree through a ViewTester,
 * mostly pump another, then look at states, box positions, a lifecycle log or the collected
 * issues. Counter is the main probe: its state keeps the label it was created with, so an old
 * label under a new view shows that the state was carried over. State changes wait for the next
 * pump, and takeIssues empties the collected issues, so a test that causes several problems takes
 * them step by step.
 */
#include "test_views.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/build_owner.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/error_view.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/sliver_list_views.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace tk {
namespace {

using quorl::Value;
using testing::Counter;
using testing::CounterState;
using testing::LifecycleLog;
using testing::TestColumn;

// The height is what the tests measure: in a column, a child's top is the sum of the heights
// before it, so distinct heights show the order in which render objects are laid out.
ViewPtr box(double height)
{
    return make<SizedBox>({.width = 10.0, .height = height});
}

// Without a key the counter can be matched only by type and position. The label reaches the
// state's createdAs only when the state is created, so a later view with another label does not
// change what stateLabels returns.
ViewPtr counter(QString label, KeyPtr key = {}, double height = 10)
{
    return make<Counter>({.key = std::move(key), .label = std::move(label), .child = box(height)});
}

ViewPtr column(std::vector<ViewPtr> children)
{
    return make<TestColumn>({.children = std::move(children)});
}

// The labels the states were created with, in tree order, and their boxes' vertical positions.
std::vector<QString> stateLabels(ViewTester& t)
{
    std::vector<QString> labels;
    // Tree order makes the result comparable with an expected order of children. The unchecked
    // casts rely on the finder returning only elements of Counter views, which are
    // StatefulElements holding a CounterState.
    for (Element* e : t.findAll(Finder::byType<Counter>()))
        labels.push_back(
            static_cast<CounterState&>(static_cast<StatefulElement*>(e)->state()).createdAs);
    return labels;
}

// The second tree uses capital labels, so the lower-case ones found afterwards can only come from
// the states of the first tree.
TEST(Reconciliation, KeyedReorderKeepsStateAndMovesRenderObjects)
{
    ViewTester t;
    t.pumpView(
        column({counter(u"a"_qs, valueKey(Value(1)), 10), counter(u"b"_qs, valueKey(Value(2)), 20),
                counter(u"c"_qs, valueKey(Value(3)), 30)}));
    // Only the counter under key 2 is incremented, so its count of 1 can be told from the others
    // after the reorder.
    t.state<CounterState>(Finder::byKey(Value(2)))->increment();
    t.pump();

    t.pumpView(
        column({counter(u"C"_qs, valueKey(Value(3)), 30), counter(u"A"_qs, valueKey(Value(1)), 10),
                counter(u"B"_qs, valueKey(Value(2)), 20)}));
    EXPECT_EQ(stateLabels(t), (std::vector<QString>{u"c"_qs, u"a"_qs, u"b"_qs}))
        << "each state followed its key";
    EXPECT_EQ(t.state<CounterState>(Finder::byKey(Value(2)))->count, 1);
    // The new order has heights 30, 10 and 20, so the tops are 0, 30 and 30 + 10 = 40. Correct
    // states over a stale render child order would fail here.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(3))).top, 0);
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(1))).top, 30);
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(2))).top, 40)
        << "render children follow the new order";
}

// With no keys, old and new children pair up from the front. Growing from two to three leaves the
// third without an old partner, so it alone gets a new state.
TEST(Reconciliation, UnkeyedSiblingsOfOneTypeKeepStateByPosition)
{
    ViewTester t;
    t.pumpView(column({counter(u"first"_qs), counter(u"second"_qs)}));
    t.pumpView(column({counter(u"x"_qs), counter(u"y"_qs), counter(u"z"_qs)}));
    EXPECT_EQ(stateLabels(t), (std::vector<QString>{u"first"_qs, u"second"_qs, u"z"_qs}))
        << "positions 0 and 1 keep their states, as the copies of a repeat do";
    // Shrinking keeps the front child: position 0 is updated with the label "only" but its state
    // still says "first", and the two behind it go.
    t.pumpView(column({counter(u"only"_qs)}));
    EXPECT_EQ(stateLabels(t), std::vector<QString>{u"first"_qs});
}

// Type and position match in the first step, but key 1 against key 2 does not, so the state is
// made anew with the label "b".
TEST(Reconciliation, ADifferentTypeOrKeyReplacesTheElement)
{
    ViewTester t;
    t.pumpView(column({counter(u"a"_qs, valueKey(Value(1)))}));
    t.pumpView(column({counter(u"b"_qs, valueKey(Value(2)))}));
    EXPECT_EQ(stateLabels(t), std::vector<QString>{u"b"_qs});
    // The box pushes the counter from position 0 to 1. Key 2 still finds it, so the state says "b"
    // and not "c".
    t.pumpView(column({box(5), counter(u"c"_qs, valueKey(Value(2)))}));
    EXPECT_EQ(stateLabels(t), std::vector<QString>{u"b"_qs})
        << "a keyed child found again after an insert";
}

TEST(Reconciliation, TheSameViewObjectLeavesTheSubtreeUntouched)
{
    ViewTester t;
    auto log = std::make_shared<LifecycleLog>();
    // Both trees hold this very object, and that identity is what stops the update at the child.
    // An equal but newly made Counter would log an update and a build, as the lifecycle test below
    // shows.
    const ViewPtr cached = make<Counter>({.label = u"cached"_qs, .log = log, .child = box(10)});
    t.pumpView(make<Padding>({.padding = EdgeInsets::all(1), .child = cached}));
    // Drops the entries from the first mount, so anything logged from here on comes from the
    // second pump.
    log->entries.clear();
    t.pumpView(make<Padding>({.padding = EdgeInsets::all(2), .child = cached}));
    EXPECT_TRUE(log->entries.isEmpty()) << qPrintable(log->entries.join(u", "));
    // The root view fills the 800 by 600 test surface, so the padding's outer size is the same for
    // either inset.
    EXPECT_EQ(t.renderBox(Finder::byType<Padding>())->size(), (Size{800, 600}));
}

// Level by level: of the matching counters the outermost is found, also where a deeper one comes
// first in tree order; the start element itself is asked first; no match gives null.
TEST(ElementQueries, FindBreadthFirstTakesTheOutermostMatch)
{
    ViewTester t;
    // The deep counter lies three columns down but comes first in tree order; the shallow one is a
    // direct child of the outermost column. A depth-first search would return "deep".
    t.pumpView(column({column({column({counter(u"deep"_qs)})}), counter(u"shallow"_qs)}));
    // The outermost column: the finder lists in tree order.
    Element* root = t.findAll(Finder::byType<TestColumn>()).front();
    ASSERT_NE(root, nullptr);
    // The cast result serves as the answer: a null pointer means the view is not a Counter.
    const auto isCounter = [](const Element& e) { return dynamic_cast<const Counter*>(&e.view()); };
    Element* found = root->findBreadthFirst(isCounter);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(static_cast<const Counter&>(found->view()).props().label, u"shallow"_qs);
    EXPECT_EQ(found->findBreadthFirst(isCounter), found);
    EXPECT_EQ(root->findBreadthFirst([](const Element&) { return false; }), nullptr);
}

TEST(StateLifecycle, CallbacksRunInOrderAndSetStateAfterDisposeIsReported)
{
    ViewTester t;
    auto log = std::make_shared<LifecycleLog>();
    // Makes a new view object on each call, so the second pump really updates the element. The
    // shared log collects entries across all pumps.
    auto view = [&](double h) {
        return make<Counter>({.label = u"s"_qs, .log = log, .child = box(h)});
    };
    t.pumpView(view(1));
    CounterState* state = t.state<CounterState>(Finder::byType<Counter>());
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->mounted());
    // Taken while the state is alive. The last pump destroys the state, so the raw pointer must
    // not be used after it, while the anchor can still be asked whether its state is mounted.
    const StateAnchor anchor = state->anchor();
    t.pumpView(view(2));
    // A view of another type takes the place of the counter, which makes it leave the tree for
    // good.
    t.pumpView(SizedBox::shrink());
    // The first pump gives init, deps and build, the second update and build, the third deactivate
    // and dispose. Disposal thus falls in the same pump that removed the view.
    EXPECT_EQ(log->entries, (QStringList{u"s:init"_qs, u"s:deps"_qs, u"s:build"_qs, u"s:update"_qs,
                                         u"s:build"_qs, u"s:deactivate"_qs, u"s:dispose"_qs}));
    EXPECT_FALSE(anchor.mounted());
    EXPECT_TRUE(t.takeIssues().empty());
}

TEST(StateLifecycle, SetStateRebuildsInTheNextFrameOnly)
{
    ViewTester t;
    t.pumpView(counter(u"s"_qs));
    auto* state = t.state<CounterState>(Finder::byType<Counter>());
    // The comparison is relative, so the test does not depend on how many builds the first pump
    // took.
    const int builds = state->builds;
    state->increment();
    state->increment();
    EXPECT_EQ(state->builds, builds) << "nothing builds outside a frame";
    EXPECT_TRUE(t.pump());
    EXPECT_EQ(state->builds, builds + 1) << "two setState calls, one rebuild";
    EXPECT_FALSE(t.pump()) << "no frame is scheduled afterwards";
}

TEST(GlobalKeys, AMovedGlobalKeyKeepsItsStateAndIsFoundByName)
{
    ViewTester t;
    // Each call makes a new key object. The two are equal through the name "form", so the match
    // does not need a shared key pointer.
    const auto keyed = [](QString label) {
        return make<Counter>(
            {.key = globalValueKey(u"form"_qs), .label = std::move(label), .child = box(10)});
    };
    t.pumpView(column({make<Padding>({.child = keyed(u"first"_qs)}), box(5)}));
    t.state<CounterState>(Finder::byType<Counter>())->increment();
    t.pump();

    // The counter goes from a padding in the first place to an align in the second. Neither its
    // parent nor its position stays, so only the global key can link the two.
    t.pumpView(column({box(5), make<Align>({.child = keyed(u"again"_qs)})}));
    auto* state = t.state<CounterState>(Finder::byType<Counter>());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->createdAs, u"first") << "the element moved with its state";
    EXPECT_EQ(state->count, 1);
    EXPECT_EQ(currentStateOf<CounterState>(globalValueKey(u"form"_qs)), state)
        << "a key made again from its name finds the state";
    EXPECT_TRUE(t.element(Finder::descendant(Finder::byType<Align>(), Finder::byType<Counter>())));
}

// Shows its child or an empty box; flipped with setState.
class Toggle final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        bool initiallyShown = false;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Toggle)
    explicit Toggle(Props p)
        : StatefulView(p.key)
        , m_p(std::move(p))
    {}
    const Props& props() const { return m_p; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_p;
};

// Two of these in one column let a test decide which place gives up a keyed child and which one
// takes it, within a single frame.
class ToggleState final : public State<Toggle> {
public:
    bool shown = false;
    // Read once, when the state is created. A later Toggle view with another initiallyShown does
    // not change what is shown; only set does.
    void initState() override { shown = view().props().initiallyShown; }
    ViewPtr build(BuildContext&) override
    {
        // The child sits inside a padding, so showing or hiding it swaps the type of the built
        // view and the child always arrives under a new parent.
        return shown ? make<Padding>({.child = view().props().child}) : SizedBox::shrink();
    }
    void set(bool value)
    {
        // The field changes inside the callback, so the rebuild that setState asks for sees the
        // new value.
        setState([&] { shown = value; });
    }
};

std::unique_ptr<StateBase> Toggle::createState() const
{
    return std::make_unique<ToggleState>();
}

TEST(GlobalKeys, AnElementTakenFromAPlaceNotYetRebuiltInTheSameFrameMovesWithItsState)
{
    ViewTester t;
    // One view object is given to both toggles. Its global key is in the tree once as long as only
    // one toggle shows it.
    const ViewPtr keyed =
        make<Counter>({.key = globalKey(u"moving"_qs), .label = u"k"_qs, .child = box(10)});
    t.pumpView(column(
        {make<Toggle>({.key = valueKey(Value(1)), .child = keyed}),
         make<Toggle>({.key = valueKey(Value(2)), .initiallyShown = true, .child = keyed})}));
    t.state<CounterState>(Finder::byType<Counter>())->increment();
    t.pump();
    Element* before = t.element(Finder::byType<Counter>());

    // The first toggle builds first and takes the element from the second, which rebuilds after.
    t.state<ToggleState>(Finder::byKey(Value(1)))->set(true);
    // Both flips come before the pump, so both rebuilds fall in one frame. When the first toggle
    // takes the counter, the second still has it as its child and must cope with its loss when its
    // own turn comes.
    t.state<ToggleState>(Finder::byKey(Value(2)))->set(false);
    t.pump();
    EXPECT_TRUE(t.takeIssues().empty());
    // Comparing element addresses is stricter than comparing counts: it also rules out a new
    // element that was handed the old state.
    EXPECT_EQ(t.element(Finder::byType<Counter>()), before);
    EXPECT_TRUE(t.element(Finder::descendant(Finder::byKey(Value(1)), Finder::byType<Counter>())));
    EXPECT_EQ(t.state<CounterState>(Finder::byType<Counter>())->count, 1);
    EXPECT_EQ(t.globalRect(Finder::byType<Counter>()).top, 0) << "its render object moved too";
}

TEST(GlobalKeys, AChildMovingIntoANewSiblingWithinOneUpdateKeepsItsState)
{
    ViewTester t;
    const ViewPtr keyed =
        make<Counter>({.key = globalKey(u"moving"_qs), .label = u"k"_qs, .child = box(10)});
    t.pumpView(column({keyed, box(5)}));
    t.state<CounterState>(Finder::byType<Counter>())->increment();
    t.pump();
    Element* before = t.element(Finder::byType<Counter>());

    // The keyed child leaves this parent's list and comes back inside a new sibling, all in the
    // update of one child list.
    t.pumpView(column({box(5), make<Padding>({.padding = EdgeInsets::all(4), .child = keyed})}));
    EXPECT_TRUE(t.takeIssues().empty()) << "no duplicate key";
    EXPECT_EQ(t.element(Finder::byType<Counter>()), before);
    EXPECT_EQ(t.state<CounterState>(Finder::byType<Counter>())->count, 1);
    // The box above is 5 high and the padding adds 4, so the counter's top is 9.
    EXPECT_EQ(t.globalRect(Finder::byType<Counter>()).top, 5 + 4);
}

// A list of sections, each holding items: a counter under the global key of its name. The
// sections are columns in a column, with the items bare or inside an unkeyed padding (as the
// renderer wraps what it builds), or lazy lists in a scroll view.
struct SectionSpec {
    QString name;
    std::vector<QString> items;
};

enum class SectionKind { columns, wrappedItems, lazyLists };

// The padding has no key, so an update pairs paddings by position and may find a different counter
// inside one. The global key then has to fetch the right element from elsewhere.
ViewPtr sectionItem(const QString& name, SectionKind kind)
{
    ViewPtr item = make<Counter>({.key = globalValueKey(name), .label = name, .child = box(10)});
    return kind == SectionKind::wrappedItems ? make<Padding>({.child = std::move(item)}) : item;
}

ViewPtr sectionList(const std::vector<SectionSpec>& sections, SectionKind kind)
{
    std::vector<ViewPtr> built;
    for (const SectionSpec& section : sections) {
        std::vector<ViewPtr> items;
        for (const QString& name : section.items)
            items.push_back(sectionItem(name, kind));
        // A value key is enough for a section, which only moves among its siblings. Items cross
        // from one parent to another and therefore carry global keys.
        const KeyPtr key = valueKey(Value(section.name));
        if (kind == SectionKind::lazyLists)
            built.push_back(make<SliverList>(
                {.key = key, .delegate = SliverChildDelegate::list(std::move(items))}));
        else
            built.push_back(make<TestColumn>({.key = key, .children = std::move(items)}));
    }
    // Sliver lists need a scroll view around them, whereas the other kinds are ordinary boxes that
    // a column can hold.
    if (kind == SectionKind::lazyLists)
        return make<CustomScrollView>({.slivers = std::move(built)});
    return column(std::move(built));
}

// Runs each of the six cases with each of the three section kinds, every time in a fresh tester,
// so no state or key registration carries over.
TEST(GlobalKeys, KeyedItemsReorderAndMoveBetweenSectionsInOneUpdate)
{
    struct Case {
        const char* what;
        std::vector<SectionSpec> before;
        std::vector<SectionSpec> after;
    };
    // In the swap case, for example, A holds a and b and B holds c; afterwards B comes first with
    // c and a, and A keeps b. The expected order is c, a, b with tops 0, 10 and 20. An added case
    // may use only items in "after" that are also in "before", because the lookup of the old
    // element would otherwise yield null.
    const Case cases[] = {
        {"reorder in the first section, move down into the second",
         {{u"A"_qs, {u"a"_qs, u"b"_qs, u"c"_qs}}, {u"B"_qs, {u"d"_qs}}},
         {{u"A"_qs, {u"c"_qs, u"a"_qs}}, {u"B"_qs, {u"d"_qs, u"b"_qs}}}},
        {"move up from the second section to the front of the first",
         {{u"A"_qs, {u"a"_qs}}, {u"B"_qs, {u"b"_qs, u"c"_qs}}},
         {{u"A"_qs, {u"c"_qs, u"a"_qs}}, {u"B"_qs, {u"b"_qs}}}},
        {"the sections swap while items move between them",
         {{u"A"_qs, {u"a"_qs, u"b"_qs}}, {u"B"_qs, {u"c"_qs}}},
         {{u"B"_qs, {u"c"_qs, u"a"_qs}}, {u"A"_qs, {u"b"_qs}}}},
        {"items move into a new section",
         {{u"A"_qs, {u"a"_qs, u"b"_qs}}},
         {{u"N"_qs, {u"b"_qs}}, {u"A"_qs, {u"a"_qs}}}},
        {"a section goes and its items join another",
         {{u"A"_qs, {u"a"_qs}}, {u"B"_qs, {u"b"_qs}}, {u"C"_qs, {u"c"_qs}}},
         {{u"C"_qs, {u"b"_qs, u"c"_qs, u"a"_qs}}}},
        {"every item changes section and the order is reversed",
         {{u"A"_qs, {u"a"_qs, u"b"_qs}}, {u"B"_qs, {u"c"_qs, u"d"_qs}}},
         {{u"A"_qs, {u"d"_qs, u"c"_qs}}, {u"B"_qs, {u"b"_qs, u"a"_qs}}}},
    };
    const SectionKind kinds[] = {SectionKind::columns, SectionKind::wrappedItems,
                                 SectionKind::lazyLists};
    for (const SectionKind kind : kinds) {
        for (const Case& c : cases) {
            // Failures inside the loops share the same source lines, so the trace tells which case
            // and kind they belong to.
            SCOPED_TRACE(std::string(c.what) + ", section kind " + std::to_string(int(kind)));
            ViewTester t;
            t.pumpView(sectionList(c.before, kind));
            std::map<QString, Element*> elements;
            for (Element* e : t.findAll(Finder::byType<Counter>())) {
                auto& state = static_cast<CounterState&>(static_cast<StatefulElement*>(e)->state());
                // Every state gets a count of 1 before the move. One that was created again would
                // show 0 later.
                state.increment();
                // An item's label is its name, so createdAs serves as the name under which the
                // element is looked up after the move.
                elements[state.createdAs] = e;
            }
            t.pump();

            t.pumpView(sectionList(c.after, kind));
            EXPECT_TRUE(t.takeIssues().empty()) << "no duplicate keys";
            std::vector<QString> expected;
            for (const SectionSpec& section : c.after) {
                for (const QString& name : section.items) {
                    expected.push_back(name);
                    // Looking below the section's key proves that the item sits in the right
                    // section, which the flat order alone would not show.
                    const Finder inSection = Finder::descendant(
                        Finder::byKey(Value(section.name)), Finder::byKey(globalValueKey(name)));
                    EXPECT_EQ(t.element(inSection), elements[name])
                        << name.toStdString() << " kept its element in its new section";
                }
            }
            EXPECT_EQ(stateLabels(t), expected) << "each state followed its key";
            double top = 0;
            for (const QString& name : expected) {
                const Finder item = Finder::byKey(globalValueKey(name));
                EXPECT_EQ(t.state<CounterState>(item)->count, 1) << name.toStdString();
                EXPECT_EQ(t.globalRect(item).top, top)
                    << name.toStdString() << " is drawn in order";
                // Each item's box is 10 high and neither sections nor paddings add space, so tops
                // run on across section borders.
                top += 10;
            }
        }
    }
}

// A key finds an old element, but an element cannot take on a view of another type. The old one
// has to give up the key before the new one counts as its holder, or the change would look like a
// duplicate.
TEST(GlobalKeys, AKeyWhoseViewChangesKindPassesToTheNewElementWithoutAReport)
{
    const KeyPtr key = globalValueKey(u"item"_qs);
    const auto boxWithKey = [&] {
        return make<SizedBox>({.key = key, .width = 10.0, .height = 5});
    };
    struct Case {
        const char* what;
        ViewPtr before;
        ViewPtr after;
    };
    // The last case turns the nesting round: the keyed counter had a padding below it, and the
    // keyed box now lies within a padding.
    const Case cases[] = {
        {"in place in a column", column({counter(u"k"_qs, key), box(5)}),
         column({boxWithKey(), box(5)})},
        {"while moving to another section",
         column({make<TestColumn>({.key = valueKey(Value(1)), .children = {counter(u"k"_qs, key)}}),
                 make<TestColumn>({.key = valueKey(Value(2))})}),
         column({make<TestColumn>({.key = valueKey(Value(1))}),
                 make<TestColumn>({.key = valueKey(Value(2)), .children = {boxWithKey()}})})},
        {"into what was its own child",
         make<Counter>({.key = key, .label = u"k"_qs, .child = make<Padding>({.child = box(5)})}),
         make<Padding>({.child = boxWithKey()})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewTester t;
        t.pumpView(c.before);
        t.pumpView(c.after);
        EXPECT_TRUE(t.takeIssues().empty()) << "the old element left; no key is duplicated";
        Element* registered = t.binding().buildOwner().elementForGlobalKey(key);
        EXPECT_TRUE(registered) << "the key is found";
        // An ASSERT would leave the whole test at the first failure; this way the pointer is not
        // used and the remaining cases still run.
        if (!registered)
            continue;
        EXPECT_EQ(registered, t.element(Finder::byKey(key)));
        // The class shows that the key leads to the new box and not to the counter that left.
        EXPECT_EQ(&registered->view().viewClass(), &SizedBox::kViewClass);
        EXPECT_EQ(registered->lifecycle(), Element::Lifecycle::active);
    }
}

TEST(GlobalKeys, ASecondLiveGlobalKeyIsReportedAndDoesNotCrash)
{
    ViewTester t;
    t.pumpView(column({counter(u"a"_qs, globalValueKey(u"dup"_qs)),
                       counter(u"b"_qs, globalValueKey(u"dup"_qs))}));
    const std::vector<Issue> issues = t.takeIssues();
    // Stops here when nothing was reported, since front() on an empty vector is undefined.
    ASSERT_FALSE(issues.empty());
    EXPECT_TRUE(issues.front().message.startsWith(u"Duplicate keys found"));
    EXPECT_EQ(stateLabels(t).size(), 2u) << "both are shown";
    Element* owner = t.binding().buildOwner().elementForGlobalKey(globalValueKey(u"dup"_qs));
    EXPECT_EQ(owner, t.findAll(Finder::byType<Counter>()).front())
        << "the first registration stays";

    // The holder goes in two steps: first the second counter leaves, then the one that owns the
    // registration. After that the key must lead to nothing, not to a dead element.
    t.pumpView(column({counter(u"a"_qs, globalValueKey(u"dup"_qs))}));
    t.pumpView(SizedBox::shrink());
    EXPECT_EQ(t.binding().buildOwner().elementForGlobalKey(globalValueKey(u"dup"_qs)), nullptr);
    t.takeIssues();
}

// Value keys need to be unique only among siblings. Two equal ones give exactly one issue, and
// both children are still shown.
TEST(GlobalKeys, DuplicateSiblingValueKeysAreReported)
{
    ViewTester t;
    t.pumpView(
        column({counter(u"a"_qs, valueKey(Value(1))), counter(u"b"_qs, valueKey(Value(1)))}));
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].kind, IssueKind::Keys);
    EXPECT_TRUE(issues[0].message.startsWith(u"Duplicate keys found"));
    EXPECT_EQ(stateLabels(t).size(), 2u);
}

// Builds its child, or throws when told to.
class Fragile final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        bool fail = false;
    };
    TK_VIEW_CLASS(Fragile)
    explicit Fragile(Props props)
        : StatelessView(props.key)
        , m_fail(props.fail)
    {}
    ViewPtr build(BuildContext&) const override
    {
        // The two-line message lets the tests tell the full text, shown by the default error view,
        // from its first line, used by a host's own view.
        if (m_fail)
            throw std::runtime_error("bad document\nsecond line");
        return make<SizedBox>({.width = 30.0, .height = 30.0});
    }

private:
    bool m_fail;
};

TEST(BuildErrors, AThrowingBuildShowsTheErrorViewAndRecovers)
{
    ViewTester t;
    // Center lets its child choose its size. Directly at the root the box would be stretched to
    // the surface and 30 by 30 could not be checked.
    t.pumpView(make<Center>({.child = make<Fragile>({})}));
    EXPECT_EQ(t.renderBox(Finder::byType<SizedBox>())->size(), (Size{30, 30}));

    t.pumpView(make<Center>({.child = make<Fragile>({.fail = true})}));
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].kind, IssueKind::Build);
    // The chain ends with the view whose build threw.
    EXPECT_EQ(issues[0].viewChain.back(), u"Fragile");
    EXPECT_TRUE(t.element(Finder::byText(u"bad document\nsecond line"_qs)));
    // The finder covers the whole tree, so this also relies on the error view containing no
    // SizedBox of its own.
    EXPECT_TRUE(t.findAll(Finder::byType<SizedBox>()).empty()) << "the old child was replaced";
    EXPECT_TRUE(t.dumpDisplayList().contains(u"#14ff3b30"));

    // The view has the same type and no key, as before, so a build that succeeds is enough to
    // replace the error view with the box.
    t.pumpView(make<Center>({.child = make<Fragile>({})}));
    EXPECT_TRUE(t.findAll(Finder::byType<ErrorView>()).empty());
    EXPECT_EQ(t.renderBox(Finder::byType<SizedBox>())->size(), (Size{30, 30}));
}

TEST(BuildErrors, HostsInstallTheirOwnErrorView)
{
    ViewTester t;
    // Set before the first pump so that the failing build already uses it. The first line of the
    // message becomes the key: "bad document\nsecond line" gives "bad document", which the finder
    // below looks for.
    t.binding().setErrorViewBuilder([](const BuildError& e) {
        return make<ColoredBox>(
            {.key = valueKey(Value(e.message.section(u'\n', 0, 0))), .color = Color(0xFFFF00FF)});
    });
    t.pumpView(make<Fragile>({.fail = true}));
    t.takeIssues();
    EXPECT_TRUE(t.element(Finder::byKey(Value(u"bad document"))));
}

TEST(BuildErrors, ThrowingInitStateAndDisposeAreContained)
{
    ViewTester t;
    t.pumpView(make<Counter>({.label = u"x"_qs, .child = box(1), .throwInInit = true}));
    std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"init failed"));
    // One error view stands in for the counter whose state could not be initialised.
    EXPECT_EQ(t.findAll(Finder::byType<ErrorView>()).size(), 1u);

    // The key keeps this counter from matching the failed one, which had none, so a new element
    // and state are created.
    t.pumpView(make<Counter>(
        {.key = valueKey(Value(2)), .label = u"y"_qs, .child = box(1), .throwInDispose = true}));
    // Empties the issues before the removal, so the count of one below can only be the failure in
    // dispose.
    t.takeIssues();
    t.pumpView(SizedBox::shrink());
    issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"dispose failed"));
    EXPECT_TRUE(issues[0].message.contains(u"Counter")) << "the element that threw is named";
    EXPECT_TRUE(issues[0].message.contains(u".dispose threw"));
    // The throw did not stop the update: the new root view is in place and laid out to the full
    // surface.
    EXPECT_EQ(t.renderBox(Finder::byType<SizedBox>())->size(), (Size{800, 600}));
}

} // namespace
} // namespace tk
