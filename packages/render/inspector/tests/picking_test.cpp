// Picking on rendered markup and on hand-made component nodes, drilling outwards, host points,
// and finding the selection again after a re-render.

#include "render/inspector/picking.h"

#include "render/inspector/guest_inspector.h"
#include "render/pipeline.h"
#include "render/runtime_scope.h"

#include "element_parser/markup/element.h"
#include "element_parser/markup/element_parser.h"
#include "element_parser/markup/root_element.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Renders markup below a keyed boundary, flattens the result into a list of nodes and picks from
// that list at a point. A pick is a list of positions in the node list, innermost first, so the
// nodes and the content box must come from the same frame. Repeated clicks walk outwards along
// that pick. The re-anchoring tests build on the same fixture: they record a path of child
// indexes, render changed markup and look the element up again.
class PickingTest : public ::testing::Test {
protected:
    // Must precede show(): the tags that picking relies on are registered while the document is
    // built.
    PickingTest() { quorlUnscopedSurface().inspector = inspector; }
    ~PickingTest() override { quorlUnscopedSurface().inspector.reset(); }

    void show(const QString& markup)
    {
        // The path is part of what identifies an element when it is looked up after a re-render,
        // so the re-anchoring tests pass this same text.
        root = QuorlElementParser::fromString(markup, {.sourcePath = u"app.quorl"_qs});
        QuorlElementRef first = root->children().front();
        // The boundary carries the key, so content() finds the box around the document, and node
        // rectangles and pick points share its coordinates. The builder captures the element by
        // value and can run again on later frames.
        tester.pumpView(
            tk::make<tk::RepaintBoundary>(
                {.key = contentKey,
                 .child = tk::make<tk::Builder>({.builder =
                                                     [first](tk::BuildContext&) {
                                                         return buildWidgetFromQuorlElement(first);
                                                     }})}),
            tk::Size{400, 300});
    }
    // Dereferences the lookup, so show() has to come first.
    tk::RenderBox& content() const { return *tester.renderBox(tk::Finder::byKey(contentKey)); }
    std::vector<ScreenNode> nodes() const { return collectScreenFacts(content()); }
    // The names along the pick list at a point.
    QStringList pickedNames(tk::Offset point) const
    {
        // One list serves both the pick and the names, because the picked numbers are positions in
        // it.
        const std::vector<ScreenNode> list = nodes();
        QStringList names;
        for (int position : pickAt(list, content(), point))
            names << list[position].name();
        return names;
    }

    tk::ViewTester tester;
    std::shared_ptr<GuestInspector> inspector = std::make_shared<GuestInspector>();
    tk::KeyPtr contentKey = tk::globalKey(u"content"_qs);
    std::shared_ptr<QuorlRootElement> root;
};

TEST_F(PickingTest, TheDeepestHitTagIsPickedWithItsEnclosingTags)
{
    show(u"Column\n  Row\n    ElevatedButton onPressed:'go'\n      Text 'Go'\n    Text 'side'"_qs);
    // The list is in tree order: Column 0, Row 1, ElevatedButton 2, its Text 3, the side Text 4.
    const std::vector<ScreenNode> list = nodes();
    const ScreenNode& button = list[2];
    ASSERT_EQ(button.name(), u"ElevatedButton");
    // Twenty pixels left of the centre is still on the button but beside its short label; the
    // centre itself would pick the Text.
    const tk::Offset onButton = button.rect->center() + tk::Offset{-20, 0};
    EXPECT_EQ(pickedNames(onButton), (QStringList{u"ElevatedButton"_qs, u"Row"_qs, u"Column"_qs}));
    EXPECT_EQ(pickedNames(list[3].rect->center()),
              (QStringList{u"Text"_qs, u"ElevatedButton"_qs, u"Row"_qs, u"Column"_qs}));
    EXPECT_TRUE(pickedNames({399, 299}).isEmpty()) << "only the background is there";
}

TEST_F(PickingTest, OfOverlappingSiblingsTheOnePaintedLastWins)
{
    show(
        u"Stack\n  Container width:100 height:100 color:'#FF000000'\n  Container width:50 height:50 color:'#FFFF0000'"_qs);
    // Both containers cover (10, 10). Position 0 is the Stack, 1 the large container and 2 the
    // small one painted over it.
    const std::vector<ScreenNode> list = nodes();
    const std::vector<int> picked = pickAt(list, content(), {10, 10});
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(picked.front(), 2);
}

TEST_F(PickingTest, ThreeClicksDrillOutwardsAndAFarClickStartsAgain)
{
    show(u"Column\n  Row\n    ElevatedButton onPressed:'go'\n      Text 'Go'"_qs);
    const std::vector<ScreenNode> list = nodes();
    // Four pixels in from the corner misses the label, so the pick is button, Row, Column.
    const tk::Offset spot = list[2].rect->topLeft() + tk::Offset{4, 4};
    const std::vector<int> ids = pickAt(list, content(), spot);
    ASSERT_EQ(ids.size(), 3u);
    std::optional<tk::Offset> last;
    int index = 0;
    QStringList chosen;
    const auto click = [&](tk::Offset point) {
        // The comparison is with the previous click, not with the first one of the series, since
        // `last` moves along each time.
        index = drillIndex(static_cast<int>(ids.size()), index, samePickPoint(last, point));
        last = point;
        chosen << list[ids[index]].name();
    };
    // The indexes run 0, 1, 2, 2, 0. The second and fourth clicks lie about 4.2 pixels from the
    // one before and count as the same spot; the fourth finds nothing further out and stays on the
    // Column. The fifth is 7 pixels away and starts again at the button.
    click(spot);
    click(spot + tk::Offset{3, 3});
    click(spot + tk::Offset{3, 3});
    click(spot);
    click(spot + tk::Offset{7, 0});
    EXPECT_EQ(chosen, (QStringList{u"ElevatedButton"_qs, u"Row"_qs, u"Column"_qs, u"Column"_qs,
                                   u"ElevatedButton"_qs}));
}

ScreenNode component(int index, int depth, tk::Rect rect)
{
    // Has no tag and no element; other fields keep their defaults, so a case changes just the one
    // it is about.
    ScreenNode node;
    node.index = index;
    node.depth = depth;
    node.rect = rect;
    return node;
}

TEST(PickScreenNodesTest, SmallComponentsGrowToTwelvePixelsAndHiddenOnesAreNeverPicked)
{
    struct Case {
        const char* name;
        std::function<void(ScreenNode&)> change;
        tk::Offset point;
        bool picked;
    };
    // The dot spans 48 to 52, so a 12 by 12 square about its centre spans 44 to 56: 45 is inside
    // and 43.9 is not.
    const Case cases[] = {
        {"inside the dot", [](ScreenNode&) {}, {50, 50}, true},
        {"within the 12 by 12 square", [](ScreenNode&) {}, {45, 45}, true},
        {"outside the square", [](ScreenNode&) {}, {43.9, 50}, false},
        {"opacity 0", [](ScreenNode& n) { n.opacity = 0; }, {50, 50}, false},
        {"out of time", [](ScreenNode& n) { n.outOfTime = true; }, {50, 50}, false},
        {"offstage", [](ScreenNode& n) { n.offstage = true; }, {50, 50}, false},
        {"non-visual", [](ScreenNode& n) { n.nonVisual = true; }, {50, 50}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each case, as the change alters it in place. The outer node covers the
        // tested points, so the outcome turns on the small one.
        std::vector<ScreenNode> list{component(0, 0, tk::Rect::fromLTWH(0, 0, 200, 200)),
                                     component(1, 1, tk::Rect::fromLTWH(48, 48, 4, 4))};
        c.change(list[1]);
        tk::RenderProxyBox somethingHit;
        // The hand-made nodes have no boxes to hit, so an unrelated box fills the list of hit
        // boxes.
        const std::vector<int> picked = pickScreenNodes(list, c.point, {&somethingHit});
        if (c.picked)
            EXPECT_EQ(picked, (std::vector<int>{1, 0}));
        else
            EXPECT_TRUE(picked.empty() || picked.front() != 1);
    }
}

TEST(PickingPointsTest, NodeIdsAndHostPointsAreReadStrictly)
{
    // With three nodes the valid ids are e0 to e2; e3 is one past the end, and e01 is refused for
    // its leading zero.
    std::vector<ScreenNode> list(3);
    EXPECT_EQ(nodePositionOf(list, u"e2"_qs), 2);
    for (const char16_t* bad : {u"e-1", u"e1e", u"E0", u"e3", u"e01", u"e", u"", u"99999999"})
        EXPECT_FALSE(nodePositionOf(list, QString::fromUtf16(bad)))
            << QString::fromUtf16(bad).toStdString();
    // A 400 by 300 guest shown at 800 by 600 halves the point. With a zero guest size there is no
    // scale to apply, and the point comes back unchanged.
    EXPECT_EQ(hostPointInGuest({200, 100}, {400, 300}, {800, 600}), (tk::Offset{100, 50}));
    EXPECT_EQ(hostPointInGuest({200, 100}, {0, 0}, {800, 600}), (tk::Offset{200, 100}));
}

// ---- Re-anchoring

class ReanchorTest : public PickingTest {
protected:
    // Collects from the current frame, so the order reflects the latest show().
    std::vector<OrderedElement> ordered() const { return orderedElementsOf(nodes()); }
    std::shared_ptr<QuorlElement> reanchored(const std::vector<int>& path,
                                             const QuorlElement& previous) const
    {
        return reanchorTarget(ordered(), path, previous.name(), previous.sourcePath(),
                              previous.sourceOffset());
    }
};

TEST_F(ReanchorTest, ThePathFindsTheSameElementTheParentOrTheDeepestSurvivor)
{
    show(u"Column\n  Row\n    Text 'a'\n    Text 'b'\n  Text 'c'"_qs);
    QuorlElementRef b = root->children().front()->childElements()[0]->childElements()[1];
    // Child indexes from the top: first top-level element, its first child (the Row), the Row's
    // second child.
    const std::optional<std::vector<int>> path = tagPathTo(ordered(), *b);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (std::vector<int>{0, 0, 1}));

    // A plain re-render: the same markup parsed again gives the element at the same place.
    const QString name = b->name();
    // Parsing again makes new element objects, so identity has to rest on name, source path and
    // offset instead of the pointer.
    const std::int64_t offset = b->sourceOffset();
    show(u"Column\n  Row\n    Text 'a'\n    Text 'b'\n  Text 'c'"_qs);
    std::shared_ptr<QuorlElement> found =
        reanchorTarget(ordered(), *path, name, u"app.quorl"_qs, offset);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->positionalParams().front(), Value(u"b"_qs));

    // A sibling inserted before it: the path leads to another element, so the parent is taken.
    show(u"Column\n  Row\n    Text 'a'\n    Icon icon:'home'\n    Text 'b'\n  Text 'c'"_qs);
    // {0, 0, 1} now leads to the Icon, whose name is not Text, so the search steps back to the
    // Row.
    found = reanchorTarget(ordered(), *path, name, u"app.quorl"_qs, offset);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name(), u"Row");

    // The subtree removed: the deepest element on the path that still exists.
    show(u"Column\n  Row\n  Text 'c'"_qs);
    // The Row has no second child any more, so the path ends there.
    found = reanchorTarget(ordered(), *path, name, u"app.quorl"_qs, offset);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name(), u"Row");
}

} // namespace
} // namespace quorl
