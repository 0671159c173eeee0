// CustomMultiChildLayout: the delegate lays children out by id in the order it needs and places
// them; a child without an id, or one the delegate leaves out, is reported once and neither
// painted nor hit.

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/custom_multi_child_layout.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace custom_multi_child_layout_test {

using quorl::Value;

enum { kSideId = 1, kMainId = 2, kUnusedId = 3 };

// The side child takes its own width at full height; the main child fills what is left.
class SideBySideLayout final : public MultiChildLayoutDelegate {
public:
    void performLayout(MultiChildLayoutContext& context, Size size) const override
    {
        double side = 0;
        if (context.hasChild(kSideId)) {
            side =
                context
                    .layoutChild(kSideId, BoxConstraints{0, size.width, size.height, size.height})
                    .width;
            context.positionChild(kSideId, {0, 0});
        }
        if (context.hasChild(kMainId)) {
            context.layoutChild(kMainId, BoxConstraints::tight({size.width - side, size.height}));
            context.positionChild(kMainId, {side, 0});
        }
    }
    bool shouldRelayout(const MultiChildLayoutDelegate&) const override { return false; }
};

ViewPtr idBox(int id, const char* name, std::optional<double> width = {})
{
    return make<LayoutId>({.id = id,
                           .child = make<SizedBox>(
                               {.key = std::make_shared<ValueKey>(Value(QString::fromLatin1(name))),
                                .width = width,
                                .child = make<ColoredBox>({.color = Color(0xFF336699)})})});
}

TEST(CustomMultiChildLayoutTest, DelegatePlacesChildrenByIdWhateverTheirOrder)
{
    ViewTester t({.size = {400, 300}});
    t.pumpView(make<CustomMultiChildLayout>(
        {.delegate = std::make_shared<SideBySideLayout>(),
         .children = {idBox(kMainId, "main"), idBox(kSideId, "side", 80.0)}}));
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(u"side"_qs))), (Rect{0, 0, 80, 300}));
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(u"main"_qs))), (Rect{80, 0, 400, 300}));
}

TEST(CustomMultiChildLayoutTest, ChildrenTheDelegateLeavesOutAreReportedOnceAndNotHit)
{
    ViewTester t({.size = {400, 300}});
    int taps = 0;
    const auto page = [&] {
        return make<CustomMultiChildLayout>(
            {.delegate = std::make_shared<SideBySideLayout>(),
             .children = {idBox(kMainId, "main"),
                          make<LayoutId>(
                              {.id = kUnusedId,
                               .child = make<GestureDetector>({.child = SizedBox::expand(),
                                                               .behavior = HitTestBehavior::opaque,
                                                               .onTap = [&] { ++taps; }})})}});
    };
    t.pumpView(page());
    t.pumpView(page(), Size{300, 300}); // a second layout
    t.tapAt({200, 150});
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(t.takeIssues().size(), 1u);
}

} // namespace custom_multi_child_layout_test
} // namespace tk
