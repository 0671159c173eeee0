/*
 * Exercises the basic views end to end: each test pumps a tree into its own ViewTester and reads
 * back rectangles, layout dumps, issues, events or captured pixels. The expected rectangles follow
 * from the tester's size, as the root view fills it and the views below share out the room. Tests
 * that pump several trees of the same shape rely on the elements and states being kept between the
 * pumps. Small delegate and view classes stand next to the tests that need them.
 */
#include "test_views.h"

#include "toolkit/rendering/shifted_boxes.h"
#include "toolkit/testing/golden/image_golden.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

using quorl::Value;
using testing::Counter;
using testing::CounterState;

TEST(Views, LayoutDumpShowsViewsKeysOffsetsAndConstraints)
{
    ViewTester t({.size = {200, 100}});
    // The padding takes 10 from the width and 5 from the height, which leaves the Align 190 by 95,
    // the constraints looked for in the dump.
    t.pumpView(make<Padding>(
        {.padding = EdgeInsets::fromLTRB(10, 5, 0, 0),
         .child = make<Align>({.key = valueKey(Value(u"align")),
                               .alignment = Alignment::bottomRight(),
                               .child = make<SizedBox>({.width = 20.0, .height = 10.0})})}));
    const QString dump = t.dumpLayout();
    EXPECT_TRUE(dump.contains(u"\"view\": \"Padding\"")) << qPrintable(dump);
    EXPECT_TRUE(dump.contains(u"\"key\": \"[ValueKey align]\""));
    EXPECT_TRUE(dump.contains(u"\"constraints\": \"BoxConstraints(w=190.00, h=95.00)\""));
    // The right edge is at 200 and the bottom at 100, so a box of 20 by 10 starts at (180, 90).
    EXPECT_EQ(t.globalRect(Finder::byType<SizedBox>()), Rect::fromLTWH(180, 90, 20, 10));
}

TEST(Views, DirectionalPaddingFollowsDirectionality)
{
    ViewTester t({.size = {100, 100}});
    // The alignment is the absolute top left in both directions, so only the padding can move the
    // square.
    auto tree = [](TextDirection d) {
        return make<Directionality>(
            {.textDirection = d,
             .child =
                 make<Align>({.alignment = Alignment::topLeft(),
                              .child = make<Padding>({.padding = EdgeInsetsDirectional::only(8),
                                                      .child = SizedBox::square(10.0)})})});
    };
    t.pumpView(tree(TextDirection::ltr));
    EXPECT_EQ(t.globalRect(Finder::byType<SizedBox>()).left, 8);
    t.pumpView(tree(TextDirection::rtl));
    // The 8 units now lie to the right of the square, which leaves its left edge at 0.
    EXPECT_EQ(t.globalRect(Finder::byType<SizedBox>()).left, 0) << "start is the right side now";
}

TEST(Views, VisibilityAndOffstageHideWithOrWithoutKeepingState)
{
    ViewTester t({.size = {100, 100}});
    auto tree = [](bool visible, bool maintainState) {
        return make<Align>(
            {.child = make<Visibility>(
                 {.visible = visible,
                  .maintainState = maintainState,
                  .child = make<Counter>({.label = u"c"_qs, .child = SizedBox::square(10.0)})})});
    };
    t.pumpView(tree(true, true));
    // The count lives in the state alone, so finding it again later proves that the state object
    // survived.
    t.state<CounterState>(Finder::byType<Counter>())->increment();
    t.pump();
    t.pumpView(tree(false, true));
    // Hidden with its state kept, the child still exists under an Offstage that takes up no room.
    EXPECT_EQ(t.renderBox(Finder::byType<Offstage>())->size(), (Size{0, 0}));
    t.pumpView(tree(true, true));
    EXPECT_EQ(t.state<CounterState>(Finder::byType<Counter>())->count, 1) << "kept while hidden";
    // Without maintainState the counter leaves the tree, and its state goes with it.
    t.pumpView(tree(false, false));
    EXPECT_TRUE(t.findAll(Finder::byType<Counter>()).empty());
}

TEST(Views, PlaceholderFallsBackToItsSizeWhereTheRoomIsUnbounded)
{
    ViewTester t({.size = {800, 600}});
    // UnconstrainedBox passes no upper bounds on, so the placeholder has no room to fill and uses
    // its fallback size.
    t.pumpView(make<UnconstrainedBox>(
        {.child = make<Placeholder>({.fallbackWidth = 100, .fallbackHeight = 50})}));
    EXPECT_EQ(t.globalRect(Finder::byType<Placeholder>()).size(), (Size{100, 50}));
    EXPECT_TRUE(t.dumpDisplayList().contains(u"drawLine")) << qPrintable(t.dumpDisplayList());
}

TEST(Views, AnExpandingBoxWithoutBoundsIsReportedAndGetsASaneSize)
{
    ViewTester t;
    // An expanding box asks for infinite width and height here. Layout has to report that once and
    // still end with a finite size, zero by zero.
    t.pumpView(make<UnconstrainedBox>({.child = SizedBox::expand()}));
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].kind, IssueKind::Layout);
    EXPECT_EQ(t.renderBox(Finder::byType<SizedBox>())->size(), (Size{0, 0}));
}

TEST(Views, PointerEventsReachListenersWithLocalPositions)
{
    ViewTester t({.size = {100, 100}});
    std::vector<Offset> downs;
    int ups = 0;
    // 20 of padding on every side of 100 leaves a listener of 60 by 60 from (20, 20). It has no
    // child that could be hit, so the opaque behaviour makes it a target itself.
    t.pumpView(make<Padding>(
        {.padding = EdgeInsets::all(20),
         .child = make<Listener>(
             {.key = valueKey(Value(u"target")),
              .callbacks = {
                  .onPointerDown = [&](const PointerEvent& e) { downs.push_back(e.localPosition); },
                  .onPointerUp = [&](const PointerEvent&) { ++ups; }},
              .behavior = HitTestBehavior::opaque})}));
    t.tap(Finder::byKey(Value(u"target")));
    // This point lies in the padding, outside the listener, and must add neither a down nor an up.
    t.tapAt({5, 5});
    ASSERT_EQ(downs.size(), 1u) << "the tap in the padding misses";
    // The tap goes to the centre, (50, 50) globally, which is (30, 30) from the listener's own
    // corner.
    EXPECT_EQ(downs[0], (Offset{30, 30}));
    EXPECT_EQ(ups, 1);
}

TEST(Views, KeyEventsGoToTheNewestHandlerFirst)
{
    ViewTester t;
    t.pumpView(SizedBox::shrink());
    std::vector<int> seen;
    // The older handler takes only 'a'. It gets to see a key just when the newer one, which
    // returns false, has let it pass.
    t.binding().addKeyHandler([&](const KeyEvent& e) {
        seen.push_back(1);
        return e.logical == 'a';
    });
    const auto id = t.binding().addKeyHandler([&](const KeyEvent&) {
        seen.push_back(2);
        return false;
    });
    EXPECT_TRUE(t.sendKey('a'));
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 2, 1})) << "down and up, newest first";
    t.binding().removeKeyHandler(id);
    seen.clear();
    // With the newer handler gone and 'b' not taken by the older one, the key stays unhandled, yet
    // its down and up are both still offered.
    EXPECT_FALSE(t.sendKey('b'));
    EXPECT_EQ(seen, (std::vector<int>{1, 1}));
}

// Centres a child of half the room's size.
class HalfSizeDelegate final : public SingleChildLayoutDelegate {
public:
    // Takes all the room, so it needs bounded constraints.
    Size getSize(const BoxConstraints& c) override { return c.biggest(); }
    // Tight constraints leave the child no choice: in a room of 200 by 100 it becomes 100 by 50.
    BoxConstraints getConstraintsForChild(const BoxConstraints& c) override
    {
        return BoxConstraints::tight(c.biggest() / 2);
    }
    // Half of the room left over goes before the child: (200 - 100) / 2 = 50 and (100 - 50) / 2 =
    // 25.
    Offset getPositionForChild(Size size, Size childSize) override
    {
        return (size - childSize) / 2;
    }
    // The delegate has no fields, so a new instance would lay out exactly like the old one.
    bool shouldRelayout(const SingleChildLayoutDelegate&) const override { return false; }
};

TEST(Views, CustomSingleChildLayoutAndBuilder)
{
    ViewTester t({.size = {200, 100}});
    Size seenByBuilder;
    t.pumpView(make<CustomSingleChildLayout>(
        {.delegate = std::make_shared<HalfSizeDelegate>(),
         .child = make<Builder>({.builder = [&](BuildContext& context) {
             // A mark that differs from the initial size, to show below that the builder was
             // called.
             seenByBuilder = {1, 1};
             EXPECT_TRUE(context.mounted());
             return make<ColoredBox>({.color = Color(0xFF000000)});
         }})}));
    EXPECT_EQ(seenByBuilder, (Size{1, 1}));
    EXPECT_EQ(t.globalRect(Finder::byType<ColoredBox>()), Rect::fromLTWH(50, 25, 100, 50));
}

TEST(Views, CapturedImageOfARoundedClippedCardAtRatioTwo)
{
    // Layout stays at 120 by 80; only the captured pixels double, to 240 by 160.
    ViewTester t({.size = {120, 80}, .devicePixelRatio = 2});
    t.pumpView(make<ColoredBox>(
        {.color = Color(0xFFFFFFFF),
         .child = make<Center>(
             {.child = make<SizedBox>(
                  {.width = 90.0,
                   .height = 50.0,
                   .child = make<ClipRRect>(
                       {.borderRadius = BorderRadius::circular(12),
                        .child = make<ColoredBox>(
                            {.color = Color(0xFF3F51B5),
                             .child = make<Opacity>(
                                 {.opacity = 0.5,
                                  .child = make<Padding>(
                                      {.padding = EdgeInsets::all(10),
                                       .child = make<ColoredBox>(
                                           {.color = Color(0xFFFFC107)})})})})})})})}));
    const QImage image = t.captureImage();
    // A wrong size ends the test here, before the comparison with the golden.
    ASSERT_EQ(image.size(), QSize(240, 160));
    const GoldenResult result =
        matchesGolden(image, QStringLiteral(TK_GOLDEN_DIR), QStringLiteral("card@2x"));
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
    // Captures the box of the clip alone: 90 by 50 at ratio 2 is 180 by 100 pixels.
    const QImage card = t.captureImage(Finder::byType<ClipRRect>());
    EXPECT_EQ(card.size(), QSize(180, 100));
}

// A view class that makes its instances through its own factory, and one derived from it that has
// none of its own: making the derived view must not go through its base's factory.
class FactoryMadeBox : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        double side = 0;
    };
    TK_VIEW_CLASS(FactoryMadeBox)
    TK_VIEW_FACTORY(FactoryMadeBox)
    explicit FactoryMadeBox(Props props)
        : StatelessView(props.key)
        , m_side(props.side)
    {}
    ViewPtr build(BuildContext&) const override { return SizedBox::square(m_side); }

private:
    double m_side;
};

// Stands outside the class and after it, where FactoryMadeBox is complete.
TK_DEFINE_VIEW_FACTORY(FactoryMadeBox)

class DerivedBox final : public FactoryMadeBox {
public:
    // Gives the class its own kViewClass. Without it the derived view would carry the identity of
    // its base.
    TK_VIEW_CLASS(DerivedBox)
    using FactoryMadeBox::FactoryMadeBox;
};

TEST(Views, MadeViewsAreOfTheirOwnClassAndShared)
{
    const ViewPtr base = make<FactoryMadeBox>({.side = 12});
    const ViewPtr derived = make<DerivedBox>({.side = 7});
    // Compares addresses: each class has one kViewClass object, which serves as its identity.
    EXPECT_EQ(&base->viewClass(), &FactoryMadeBox::kViewClass);
    EXPECT_EQ(&derived->viewClass(), &DerivedBox::kViewClass);
    // Whichever way a view was made, it must know its shared owner, so that it can hand out
    // further pointers to itself.
    EXPECT_EQ(base->shared_from_this(), base);
    EXPECT_EQ(derived->shared_from_this(), derived);

    ViewTester t({.size = {100, 100}});
    t.pumpView(make<Align>({.alignment = Alignment::topLeft(), .child = derived}));
    // DerivedBox inherits build(), so the side of 7 given to it has to reach the base's
    // constructor.
    EXPECT_EQ(t.globalRect(Finder::byType<SizedBox>()), Rect::fromLTWH(0, 0, 7, 7));
}

} // namespace
} // namespace tk
