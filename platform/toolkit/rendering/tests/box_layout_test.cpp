/*
 * Checks the layout arithmetic of the single-child boxes and how they cope with bad input. Tables
 * of cases build a box around a fixed-size test child, lay it out under given constraints and
 * compare box size, child size and child offset with worked numbers; the dry layout has to give
 * the same box size. Further tables cover intrinsic sizes and the box-fit calculation. The
 * robustness tests use a harness that collects reported issues, so they can check both the
 * repaired result and the report.
 */
#include "render_test_support.h"

#include "toolkit/rendering/constrained_boxes.h"
#include "toolkit/rendering/effect_boxes.h"
#include "toolkit/rendering/fitted_box.h"
#include "toolkit/rendering/shifted_boxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tk {
namespace {

using testing::TestBox;
constexpr double inf = kInfinity;

// Owns a box and its child. Members are destroyed in reverse order, so the child dies first while
// the box may still point to it; each test therefore calls setChild(nullptr) before the pair goes
// out of scope.
struct BoxUnderTest {
    std::unique_ptr<RenderProxyBox> box;
    std::unique_ptr<TestBox> child;
};

Offset childOffsetOf(const RenderBox& child)
{
    // The cast is unchecked: the child must already have a parent that gave it BoxParentData.
    return static_cast<const BoxParentData*>(child.parentData())->offset;
}

// Builds a T around a child of the given preferred size. The box is configured before the child is
// attached, and the cast back to T is valid because the box was made as a T just above.
template <class T> BoxUnderTest withChild(Size childSize, const std::function<void(T&)>& configure)
{
    BoxUnderTest s{std::make_unique<T>(), std::make_unique<TestBox>(childSize)};
    configure(static_cast<T&>(*s.box));
    s.box->setChild(s.child.get());
    return s;
}

// Leaves the child pointer null, so a case built with this must not expect a child size or offset.
template <class T> BoxUnderTest withoutChild(const std::function<void(T&)>& configure)
{
    BoxUnderTest s{std::make_unique<T>(), nullptr};
    configure(static_cast<T&>(*s.box));
    return s;
}

// One row of the layout table: what to build, the constraints it gets and the expected result. An
// absent childSize or childOffset skips that check; a present one needs a child, since the loop
// dereferences it.
struct LayoutCase {
    const char* name;
    std::function<BoxUnderTest()> make;
    BoxConstraints incoming;
    Size size;
    std::optional<Size> childSize = {};
    std::optional<Offset> childOffset = {};
};

TEST(SingleChildBoxes, SizeTheirChildAndThemselvesByTheBoxProtocol)
{
    const BoxConstraints loose100 = BoxConstraints::loose({100, 100});
    const BoxConstraints tight100 = BoxConstraints::tight({100, 100});
    const BoxConstraints unbounded{};
    const LayoutCase cases[] = {
        {"Padding deflates and adds back",
         [] {
             // The insets add 1 + 3 to the width and 2 + 4 to the height: 20 x 10 becomes 24 x 16,
             // with the child at the left and top insets.
             return withChild<RenderPadding>(
                 {20, 10}, [](auto& b) { b.setPadding(EdgeInsets::fromLTRB(1, 2, 3, 4)); });
         },
         loose100,
         {24, 16},
         Size{20, 10},
         Offset{1, 2}},
        {"Padding directional start is right in rtl",
         [] {
             return withChild<RenderPadding>({20, 10}, [](auto& b) {
                 // In right-to-left text the start inset of 5 lies on the right, so the box grows
                 // to 25 wide while the child stays at x = 0.
                 b.setPadding(EdgeInsetsDirectional::only(5, 0, 0, 0));
                 b.setTextDirection(TextDirection::rtl);
             });
         },
         loose100,
         {25, 10},
         Size{20, 10},
         Offset{0, 0}},
        {"Align fills bounded room and centres",
         [] {
             // Centred by default: (100 - 20) / 2 = 40 across and (100 - 10) / 2 = 45 down.
             return withChild<RenderPositionedBox>({20, 10}, [](auto&) {});
         },
         loose100,
         {100, 100},
         Size{20, 10},
         Offset{40, 45}},
        {"Align shrink-wraps an unbounded axis",
         [] {
             // The bounded width is filled, leaving 100 - 20 = 80 to the child's left. The
             // unbounded height wraps the child's 10, so bottom alignment has no room to move it.
             return withChild<RenderPositionedBox>(
                 {20, 10}, [](auto& b) { b.setAlignment(Alignment::bottomRight()); });
         },
         BoxConstraints{0, 100, 0, inf},
         {100, 10},
         Size{20, 10},
         Offset{80, 0}},
        {"Align with factors",
         [] {
             // A factor sizes the box from the child instead of filling the room: 20 * 2 = 40 and
             // 10 * 3 = 30. Half of the spare 20 on each axis gives the offset of 10.
             return withChild<RenderPositionedBox>({20, 10}, [](auto& b) {
                 b.setWidthFactor(2.0);
                 b.setHeightFactor(3.0);
             });
         },
         loose100,
         {40, 30},
         Size{20, 10},
         Offset{10, 10}},
        {"SizedBox forces a tight size within the incoming constraints",
         [] {
             return withChild<RenderConstrainedBox>({5, 5}, [](auto& b) {
                 // The requested height of 500 does not fit the incoming maximum, so it is cut to
                 // 100.
                 b.setAdditionalConstraints(BoxConstraints::tightFor(50, 500));
             });
         },
         loose100,
         {50, 100},
         Size{50, 100},
         std::nullopt},
        {"SizedBox under tight constraints takes the tight size",
         [] {
             return withChild<RenderConstrainedBox>({5, 5}, [](auto& b) {
                 // Incoming constraints win over the box's own: both 50s are raised to the tight
                 // 100.
                 b.setAdditionalConstraints(BoxConstraints::tightFor(50, 50));
             });
         },
         tight100,
         {100, 100},
         Size{100, 100},
         std::nullopt},
        {"SizedBox.shrink without child",
         [] {
             return withoutChild<RenderConstrainedBox>(
                 [](auto& b) { b.setAdditionalConstraints(BoxConstraints::tightFor(0, 0)); });
         },
         loose100,
         {0, 0}},
        {"ConstrainedBox minimum grows the child",
         [] {
             return withChild<RenderConstrainedBox>({5, 5}, [](auto& b) {
                 // These are minimum width, maximum width, minimum height and maximum height. The
                 // child would like 5 x 5 but is raised to the minimums, 30 x 40.
                 b.setAdditionalConstraints({30, inf, 40, inf});
             });
         },
         loose100,
         {30, 40},
         Size{30, 40},
         std::nullopt},
        {"LimitedBox limits only unbounded axes",
         [] {
             return withChild<RenderLimitedBox>({500, 500}, [](auto& b) {
                 // The width already has a bound of 100, so the limit of 50 is ignored there; the
                 // limit of 60 applies to the unbounded height.
                 b.setMaxWidth(50);
                 b.setMaxHeight(60);
             });
         },
         BoxConstraints{0, 100, 0, inf},
         {100, 60},
         Size{100, 60},
         std::nullopt},
        {"LimitedBox without child under unbounded constraints",
         [] { return withoutChild<RenderLimitedBox>([](auto& b) { b.setMaxWidth(50); }); },
         unbounded,
         {0, 0}},
        {"AspectRatio takes the full width when it can",
         [] {
             // The width of 100 is taken first and the height follows from it: 100 / 2 = 50.
             return withChild<RenderAspectRatio>({1, 1}, [](auto& b) { b.setAspectRatio(2.0); });
         },
         BoxConstraints{0, 100, 0, inf},
         {100, 50},
         Size{100, 50},
         std::nullopt},
        {"AspectRatio limited by height",
         [] {
             // Full width would need a height of 50, over the maximum of 20, so the height
             // decides: 20 * 2 = 40 wide.
             return withChild<RenderAspectRatio>({1, 1}, [](auto& b) { b.setAspectRatio(2.0); });
         },
         BoxConstraints{0, 100, 0, 20},
         {40, 20},
         Size{40, 20},
         std::nullopt},
        {"AspectRatio under a minimum width",
         [] {
             // No size satisfies both here: a width of 80 needs a height of 160, and a height of
             // 100 needs a width of 50. The constraints win and the ratio gives way.
             return withChild<RenderAspectRatio>({1, 1}, [](auto& b) { b.setAspectRatio(0.5); });
         },
         BoxConstraints{80, 100, 0, 100},
         {80, 100},
         Size{80, 100},
         std::nullopt},
        {"FractionallySizedBox gives the child a fraction",
         [] {
             return withChild<RenderFractionallySizedOverflowBox>({1, 1}, [](auto& b) {
                 // Without a height factor the child keeps the loose incoming height and its own 1
                 // pixel; the width is forced to half of 100.
                 b.setWidthFactor(0.5);
                 b.setAlignment(Alignment::topLeft());
             });
         },
         loose100,
         {100, 100},
         Size{50, 1},
         Offset{0, 0}},
        {"UnconstrainedBox lets the child overflow and centres it",
         [] {
             // The child keeps its natural 200 in a box of 100, so centring gives a negative
             // offset: (100 - 200) / 2 = -50.
             return withChild<RenderConstraintsTransformBox>({200, 10}, [](auto&) {});
         },
         tight100,
         {100, 100},
         Size{200, 10},
         Offset{-50, 45}},
        {"UnconstrainedBox keeping the horizontal axis",
         [] {
             // The kept axis still limits the child to 100 wide, so nothing overflows sideways;
             // the height is free and wraps to 10.
             return withChild<RenderConstraintsTransformBox>(
                 {200, 10}, [](auto& b) { b.setConstrainedAxis(Axis::horizontal); });
         },
         loose100,
         {100, 10},
         Size{100, 10},
         Offset{0, 0}},
        {"OverflowBox overrides the child's constraints",
         [] {
             return withChild<RenderConstrainedOverflowBox>({500, 500}, [](auto& b) {
                 // The maximum width alone is replaced. The child wants 500, gets 300 and is
                 // centred at (100 - 300) / 2 = -100; its height stays tight at 100.
                 b.setOverrides(std::nullopt, 300.0, std::nullopt, std::nullopt);
             });
         },
         tight100,
         {100, 100},
         Size{300, 100},
         Offset{-100, 0}},
        {"IntrinsicWidth makes the child as wide as its intrinsic width, stepped",
         [] {
             // 33 is rounded up to the next multiple of 10, and the child is made that wide too.
             return withChild<RenderIntrinsicWidth>({33, 10},
                                                    [](auto& b) { b.setStepWidth(10.0); });
         },
         loose100,
         {40, 10},
         Size{40, 10},
         std::nullopt},
        {"IntrinsicHeight makes the child as high as its intrinsic height",
         [] {
             return withChild<RenderIntrinsicHeight>({33, 12}, [](auto&) {});
         },
         BoxConstraints{0, 100, 0, 100},
         {33, 12},
         Size{33, 12},
         std::nullopt},
        {"Baseline places the child's baseline",
         [] {
             // Built by hand because this child needs a baseline, 8 below its top. Putting that at
             // 30 moves the child down by 30 - 8 = 22, and the box ends at 22 + 10 = 32.
             BoxUnderTest s{std::make_unique<RenderBaselineBox>(),
                            std::make_unique<TestBox>(Size{20, 10}, 8.0)};
             static_cast<RenderBaselineBox&>(*s.box).setBaseline(30);
             s.box->setChild(s.child.get());
             return s;
         },
         loose100,
         {20, 32},
         Size{20, 10},
         Offset{0, 22}},
        {"FittedBox contain scales to fit",
         [] {
             // The child is laid out at its natural 200 x 100 and scaled when shown, so its size
             // does not change; the box takes the scaled 100 x 50.
             return withChild<RenderFittedBox>({200, 100}, [](auto&) {});
         },
         loose100,
         {100, 50},
         Size{200, 100},
         std::nullopt},
        {"FittedBox scaleDown keeps a small child's size",
         [] {
             return withChild<RenderFittedBox>({20, 10},
                                               [](auto& b) { b.setFit(BoxFit::scaleDown); });
         },
         loose100,
         {20, 10},
         Size{20, 10},
         std::nullopt},
        {"Offstage takes no room",
         [] {
             // The child is still laid out at its own size, although the box itself takes none.
             return withChild<RenderOffstage>({20, 10}, [](auto&) {});
         },
         loose100,
         {0, 0},
         Size{20, 10},
         std::nullopt},
        {"Placeholder without child fills the room",
         [] { return withoutChild<RenderPlaceholder>([](auto&) {}); },
         loose100,
         {100, 100}},
    };
    for (const LayoutCase& c : cases) {
        BoxUnderTest s = c.make();
        s.box->layout(c.incoming, ParentUsesSize::Yes);
        EXPECT_EQ(s.box->size(), c.size)
            << c.name << ": got " << s.box->size().width << " x " << s.box->size().height;
        if (c.childSize) {
            EXPECT_EQ(s.child->size(), *c.childSize)
                << c.name << ": child " << s.child->size().width << " x " << s.child->size().height;
        }
        if (c.childOffset) {
            const Offset o = childOffsetOf(*s.child);
            EXPECT_EQ(o, *c.childOffset) << c.name << ": child at " << o.dx << ", " << o.dy;
        }
        // The dry layout is asked for while the child is still attached, and must agree with the
        // real layout for the same constraints.
        EXPECT_EQ(s.box->dryLayout(c.incoming), c.size) << c.name << " (dry layout)";
        s.box->setChild(nullptr);
    }
}

TEST(SingleChildBoxes, IntrinsicSizesFollowTheirRules)
{
    struct Case {
        const char* name;
        std::function<BoxUnderTest()> make;
        // Expected minimum width for a height of 100, and expected maximum height for a width of
        // 100.
        double minWidthAt100, maxHeightAt100;
    };
    const Case cases[] = {
        {"Padding adds insets",
         [] {
             return withChild<RenderPadding>({20, 10},
                                             [](auto& b) { b.setPadding(EdgeInsets::all(5)); });
         },
         30, 20},
        {"SizedBox with a tight width reports it",
         [] {
             return withChild<RenderConstrainedBox>({20, 10}, [](auto& b) {
                 b.setAdditionalConstraints(BoxConstraints::tightFor(70, std::nullopt));
             });
         },
         70, 10},
        {"AspectRatio derives one side from the other",
         [] {
             // The child's own 20 x 10 plays no part: a height of 100 gives 100 * 2 = 200, and a
             // width of 100 gives 100 / 2 = 50.
             return withChild<RenderAspectRatio>({20, 10}, [](auto& b) { b.setAspectRatio(2.0); });
         },
         200, 50},
        {"Align multiplies by its factors",
         [] {
             return withChild<RenderPositionedBox>({20, 10},
                                                   [](auto& b) { b.setWidthFactor(3.0); });
         },
         60, 10},
        {"IntrinsicWidth rounds up to its step",
         [] {
             // 21 rounded up to a multiple of 8 is 24; without a height step the height stays 10.
             return withChild<RenderIntrinsicWidth>({21, 10}, [](auto& b) { b.setStepWidth(8.0); });
         },
         24, 10},
        {"Offstage has none",
         [] {
             return withChild<RenderOffstage>({20, 10}, [](auto&) {});
         },
         0, 0},
    };
    for (const Case& c : cases) {
        BoxUnderTest s = c.make();
        EXPECT_DOUBLE_EQ(s.box->minIntrinsicWidth(100), c.minWidthAt100) << c.name;
        EXPECT_DOUBLE_EQ(s.box->maxIntrinsicHeight(100), c.maxHeightAt100) << c.name;
        s.box->setChild(nullptr);
    }
}

TEST(BoxFit, FittedSizesForEachFit)
{
    struct Case {
        BoxFit fit;
        Size source, destination;
    };
    const Size input{200, 100};
    const Size output{100, 100};
    // The source is the part of the input that is shown, the destination the area it covers.
    // Contain scales 200 x 100 by 0.5 to 100 x 50; cover keeps the scale at 1 here and cuts the
    // source to 100 x 100. As the input is larger than the output, scaleDown acts like contain.
    const Case cases[] = {
        {BoxFit::fill, {200, 100}, {100, 100}},      {BoxFit::contain, {200, 100}, {100, 50}},
        {BoxFit::cover, {100, 100}, {100, 100}},     {BoxFit::fitWidth, {200, 100}, {100, 50}},
        {BoxFit::fitHeight, {100, 100}, {100, 100}}, {BoxFit::none, {100, 100}, {100, 100}},
        {BoxFit::scaleDown, {200, 100}, {100, 50}},
    };
    for (const Case& c : cases) {
        const FittedSizes f = applyBoxFit(c.fit, input, output);
        EXPECT_EQ(f.source, c.source) << int(c.fit);
        EXPECT_EQ(f.destination, c.destination) << int(c.fit);
    }
    // An input with no width has no scale to work out, so the destination is empty.
    EXPECT_EQ(applyBoxFit(BoxFit::contain, {0, 10}, output).destination, (Size{0, 0}));
}

class RobustnessTest : public ::testing::Test {
protected:
    testing::RenderHarness h;
};

TEST_F(RobustnessTest, InfiniteSizeUnderUnboundedConstraintsIsCorrectedAndReportedOnce)
{
    // SizedBox.expand in an unbounded axis.
    RenderConstrainedBox box;
    box.setAdditionalConstraints(BoxConstraints::expand());
    box.layout(BoxConstraints{0, 100, 0, inf});
    EXPECT_EQ(box.size(), (Size{100, 0}))
        << "the finite bound where there is one, else the minimum";
    // Without the mark, a second layout under equal constraints could be skipped, and the check
    // for a single report would prove nothing.
    box.markNeedsLayout();
    box.layout(BoxConstraints{0, 100, 0, inf});
    ASSERT_EQ(h.issues.size(), 1u) << "reported once per box";
    EXPECT_TRUE(h.issues[0].contains(u"infinite")) << qPrintable(h.issues[0]);
}

TEST_F(RobustnessTest, BadDocumentValuesAreRepairedInSetters)
{
    struct Case {
        const char* name;
        std::function<Size()> layout;
        Size expected;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"NaN padding counts as zero",
         [&] {
             RenderPadding p;
             // NaN and -4 both count as 0, which leaves the right inset of 2 as the whole size of
             // a box with no child.
             p.setPadding(EdgeInsets::fromLTRB(nan, -4, 2, 0));
             p.layout(BoxConstraints::loose({100, 100}));
             return p.size();
         },
         {2, 0}},
        {"a zero aspect ratio becomes 1",
         [&] {
             RenderAspectRatio a;
             a.setAspectRatio(0);
             a.layout(BoxConstraints::loose({50, 100}));
             return a.size();
         },
         {50, 50}},
        {"crossing overflow overrides: the minimum wins",
         [&] {
             RenderConstrainedOverflowBox o;
             TestBox child({1, 1});
             // The minimum of 80 lies above the maximum of 20, so the child is made 80 wide; its
             // height stays at the incoming 100.
             o.setOverrides(80.0, 20.0, std::nullopt, std::nullopt);
             o.setChild(&child);
             o.layout(BoxConstraints::tight({100, 100}));
             const Size s = child.size();
             // The child is declared after the box and dies first, so it is detached here; its
             // size was copied before that.
             o.setChild(nullptr);
             return s;
         },
         {80, 100}},
        {"NaN constraints given to a box",
         [&] {
             TestBox b({10, 10});
             // A NaN maximum does not limit the width, so the box keeps its 10. The height is cut
             // from 10 to the maximum of 5.
             b.layout(BoxConstraints{nan, nan, -1, 5});
             return b.size();
         },
         {10, 5}},
        {"negative LimitedBox maximum is ignored",
         [&] {
             RenderLimitedBox l;
             // With the bad limit ignored and no bound coming in, the child keeps its natural 30 x
             // 30.
             l.setMaxWidth(-3);
             TestBox child({30, 30});
             l.setChild(&child);
             l.layout(BoxConstraints{});
             const Size s = l.size();
             l.setChild(nullptr);
             return s;
         },
         {30, 30}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a report from an earlier one cannot satisfy the check below.
        h.issues.clear();
        EXPECT_EQ(c.layout(), c.expected) << c.name;
        EXPECT_FALSE(h.issues.empty()) << c.name << " is reported";
    }
}

TEST_F(RobustnessTest, OpacityOutsideTheRangeIsLimited)
{
    RenderOpacity o;
    o.setOpacity(7);
    EXPECT_EQ(o.alpha(), 255);
    // NaN ends at fully transparent, unlike the 7 above, which is limited to fully opaque.
    o.setOpacity(std::nan(""));
    EXPECT_EQ(o.alpha(), 0);
    EXPECT_EQ(h.issues.size(), 1u) << "NaN is reported, a large value is just limited";
}

} // namespace
} // namespace tk
