/*
 * Runs whole frames over small render trees and checks how much work each change causes. The usual
 * pattern is to build a tree under the harness view, run a first frame, reset the work counters,
 * change one node, run another frame and compare the counts, sizes or display list. Other tests
 * follow hit testing through a transform, a failing layout and its recovery, the layout dump, and
 * nodes destroyed while work for them is queued.
 */
#include "render_test_support.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/painting/display_list.h"
#include "toolkit/painting/picture_layer.h"
#include "toolkit/rendering/constrained_boxes.h"
#include "toolkit/rendering/container_box.h"
#include "toolkit/rendering/effect_boxes.h"
#include "toolkit/rendering/fitted_box.h"
#include "toolkit/rendering/layout_dump.h"
#include "toolkit/rendering/pointer_listener.h"
#include "toolkit/rendering/shifted_boxes.h"
#include "toolkit/testing/boxes/test_column_box.h"

#include <gtest/gtest.h>

#include <utility>

namespace tk {
namespace {

using testing::RenderHarness;
using testing::TestBox;
using testing::TestColumnBox;

class PipelineTest : public ::testing::Test {
protected:
    // The view is 200 x 100 and gives its child exactly that size, which is why several tests put
    // an align between the view and the box they measure.
    RenderHarness h{{200, 100}};
};

TEST_F(PipelineTest, RelayoutWithNothingChangedLaysOutNothingBelowTheRoot)
{
    auto& align = h.make<RenderPositionedBox>();
    auto& leaf = h.make<TestBox>(Size{10, 10});
    align.setChild(&leaf);
    h.view.setChild(&align);
    h.frame();
    EXPECT_EQ(leaf.layouts, 1);

    // Drops the work of the first frame, so the count below belongs to the second one.
    workCounters().reset();
    h.view.markNeedsLayout();
    h.frame();
    EXPECT_EQ(workCounters().nodesLaidOut, 1)
        << "only the root; its children are clean with equal constraints";
    EXPECT_EQ(leaf.layouts, 1);
}

TEST_F(PipelineTest, LayoutStopsAtRelayoutBoundaries)
{
    // The Align under a tight SizedBox is a relayout boundary: its size cannot change its parent.
    auto& column = h.make<TestColumnBox>();
    auto& sized = h.make<RenderConstrainedBox>();
    auto& inner = h.make<RenderPositionedBox>();
    auto& leaf = h.make<TestBox>(Size{10, 10});
    sized.setAdditionalConstraints(BoxConstraints::tightFor(50, 50));
    inner.setChild(&leaf);
    sized.setChild(&inner);
    column.insertChild(sized, 0);
    h.view.setChild(&column);
    h.frame();

    workCounters().reset();
    // The leaf's parent may depend on its size, so the change climbs to the align. That has a
    // tight 50 x 50 and cannot change size, so the sized box, the column and the view are left
    // alone.
    leaf.setPreferred({20, 20});
    h.frame();
    EXPECT_EQ(workCounters().nodesLaidOut, 2) << "the align (tight, a boundary) and the leaf";
    EXPECT_EQ(leaf.size(), (Size{20, 20}));
}

TEST_F(PipelineTest, ParentsThatReadIntrinsicsAreRelaidOutWhenTheChildChanges)
{
    auto& intrinsic = h.make<RenderIntrinsicWidth>();
    auto& leaf = h.make<TestBox>(Size{30, 10});
    intrinsic.setChild(&leaf);
    // Loosens the view's tight constraints; directly under the view the intrinsic box would be
    // forced to 200 wide.
    h.view.setChild(&h.make<RenderPositionedBox>());
    static_cast<RenderPositionedBox*>(h.view.child())->setChild(&intrinsic);
    h.frame();
    EXPECT_EQ(intrinsic.size().width, 30);
    // The leaf was given a width taken from its own earlier answer of 30. Laying out the leaf
    // alone would keep that width, so the parent has to ask for the intrinsic width again.
    leaf.setPreferred({45, 10});
    h.frame();
    EXPECT_EQ(intrinsic.size().width, 45);
}

TEST_F(PipelineTest, RepaintInsideABoundaryRecordsOnlyThatBoundarysPicture)
{
    auto& column = h.make<TestColumnBox>();
    auto& boundary = h.make<RenderRepaintBoundary>();
    auto& colored = h.make<RenderColoredBox>();
    auto& leaf = h.make<TestBox>(Size{10, 10});
    colored.setColor(Color(0xFF0000FF));
    colored.setChild(&leaf);
    boundary.setChild(&colored);
    column.insertChild(boundary, 0);
    column.insertChild(h.make<TestBox>(Size{5, 5}), 1);
    h.view.setChild(&column);
    h.frame();
    // Kept for comparison: the recoloured boundary must appear in the display list without a new
    // root picture.
    const auto rootPicture = h.view.scene();

    workCounters().reset();
    colored.setColor(Color(0xFFFF0000));
    h.frame();
    EXPECT_EQ(workCounters().picturesRecorded, 1);
    EXPECT_EQ(h.view.scene(), rootPicture)
        << "the root picture is kept; it shows the new layer picture";
    EXPECT_TRUE(h.displayList().contains(u"#ffff0000"));
}

// A repaint boundary whose picture reaches `glow` pixels beyond its box.
class GlowingBoundary final : public TestBox {
public:
    GlowingBoundary()
        : TestBox(Size{20, 20})
    {}
    void setGlow(double glow)
    {
        // The size stays 20 x 20 whatever the glow is, so a paint is enough and no layout is asked
        // for.
        m_glow = glow;
        markNeedsPaint();
    }
    bool isRepaintBoundary() const override { return true; }
    void paint(PaintingContext& context, Offset offset) override
    {
        // The glow is added on each side: 5 gives a picture of 30 x 30 around the 20 x 20 box.
        context.canvas().drawRect(Rect::fromOffsetAndSize(offset, size()).inflate(m_glow),
                                  Paint::fill(Color(0xFF00FF00)));
    }

private:
    double m_glow = 0;
};

TEST_F(PipelineTest, ABoundaryGrowingALittleKeepsTheListThatDrawsIt)
{
    auto& align = h.make<RenderPositionedBox>();
    auto& glowing = h.make<GlowingBoundary>();
    align.setChild(&glowing);
    h.view.setChild(&align);
    h.frame();
    const auto rootPicture = h.view.scene();
    // A glow that comes up (a shadow rising) stays within the room recorded around the layer.
    for (double glow : {1.0, 3.0, 5.0, 2.0}) {
        SCOPED_TRACE(glow);
        workCounters().reset();
        glowing.setGlow(glow);
        h.frame();
        EXPECT_EQ(workCounters().picturesRecorded, 1);
        EXPECT_EQ(h.view.scene(), rootPicture);
    }
    // Past it the list around is recorded again, so the rasteriser draws all of the layer.
    workCounters().reset();
    // The picture now reaches 20 + 2 * 30 = 80 pixels each way. The two recordings are the
    // boundary's picture and the list that draws it.
    glowing.setGlow(30);
    h.frame();
    EXPECT_EQ(workCounters().picturesRecorded, 2);
    // Both are dereferenced below, so the test has to stop here if either is absent.
    ASSERT_TRUE(glowing.layer() && glowing.layer()->drawnBounds());
    const Rect drawn = *glowing.layer()->drawnBounds();
    const Rect picture = glowing.layer()->picture()->bounds();
    // The area noted for drawing the layer must contain the whole picture, or the glow would be
    // cut off at its edges.
    EXPECT_TRUE(drawn.left <= picture.left && drawn.right >= picture.right &&
                drawn.top <= picture.top && drawn.bottom >= picture.bottom);
}

// A leaf whose next paint, once armed, marks it for paint again, as a picture that arrives from
// the cache while the leaf asks for it does.
class MarksItselfWhilePainting final : public TestBox {
public:
    MarksItselfWhilePainting()
        : TestBox(Size{10, 10})
    {}
    void armAndMark()
    {
        m_armed = true;
        markNeedsPaint();
    }
    void paint(PaintingContext& context, Offset offset) override
    {
        ++paints;
        // Disarmed before marking, so one arming gives one extra mark; otherwise each paint would
        // ask for yet another frame.
        if (std::exchange(m_armed, false))
            markNeedsPaint();
        TestBox::paint(context, offset);
    }
    int paints = 0;

private:
    bool m_armed = false;
};

TEST_F(PipelineTest, AMarkMadeWhilePaintingAsksForTheNextFrame)
{
    auto& column = h.make<TestColumnBox>();
    auto& boundary = h.make<RenderRepaintBoundary>();
    auto& leaf = h.make<MarksItselfWhilePainting>();
    boundary.setChild(&leaf);
    column.insertChild(boundary, 0);
    h.view.setChild(&column);
    h.frame();
    ASSERT_EQ(leaf.paints, 1);

    // Counts requests for a frame from here on: one for the mark from outside, then one for the
    // mark made during the paint.
    h.visualUpdates = 0;
    leaf.armAndMark();
    ASSERT_EQ(h.visualUpdates, 1);
    h.frame();
    ASSERT_EQ(leaf.paints, 2);
    EXPECT_EQ(h.visualUpdates, 2) << "the boundary painted before the mark waits for a frame";

    h.frame();
    EXPECT_EQ(leaf.paints, 3);
    EXPECT_EQ(h.visualUpdates, 2) << "a paint that marks nothing asks for nothing";

    // That paint cleared the mark, so a later change still reaches the scheduler.
    leaf.markNeedsPaint();
    EXPECT_EQ(h.visualUpdates, 3);
}

TEST_F(PipelineTest, DisplayListOfClipsAndOpacity)
{
    auto& clip = h.make<RenderClipRRect>();
    auto& opacity = h.make<RenderOpacity>();
    auto& leaf = h.make<TestBox>(Size{40, 20});
    clip.setBorderRadius(BorderRadius::circular(4));
    // Half opacity becomes the alpha 0x80 in the saveLayer line: 0.5 * 255 = 127.5, rounded up to
    // 128.
    opacity.setOpacity(0.5);
    opacity.setChild(&leaf);
    clip.setChild(&opacity);
    auto& align = h.make<RenderPositionedBox>();
    align.setAlignment(Alignment::topLeft());
    align.setChild(&clip);
    h.view.setChild(&align);
    h.frame();
    // The nesting matters: the clip's save encloses the opacity layer, which encloses the leaf's
    // rectangle, and each is closed by its own restore. Top-left alignment keeps the coordinates
    // at zero.
    EXPECT_EQ(h.displayList(), QStringLiteral("save\n"
                                              "clipRRect 0.00,0.00,40.00,20.00 r=4.00 aa\n"
                                              "saveLayer unbounded fill #80000000\n"
                                              "drawRect 0.00,0.00,40.00,20.00 fill #ff00ff00\n"
                                              "restore\n"
                                              "restore"));
}

TEST_F(PipelineTest, HitTestingGoesThroughTransformsToLocalPositions)
{
    // A 100x50 child scaled down by 0.5 into the top-left corner.
    auto& fitted = h.make<RenderFittedBox>();
    auto& listener = h.make<RenderPointerListener>();
    auto& leaf = h.make<TestBox>(Size{100, 50});
    std::vector<Offset> hits;
    listener.setCallbacks(
        {.onPointerDown = [&](const PointerEvent& e) { hits.push_back(e.localPosition); }});
    listener.setChild(&leaf);
    fitted.setAlignment(Alignment::topLeft());
    fitted.setChild(&listener);
    auto& sized = h.make<RenderConstrainedBox>();
    // Forces the fitted box to half the child's size on both axes, which gives the scale of 0.5.
    sized.setAdditionalConstraints(BoxConstraints::tightFor(50, 25));
    sized.setChild(&fitted);
    auto& align = h.make<RenderPositionedBox>();
    align.setAlignment(Alignment::topLeft());
    align.setChild(&sized);
    h.view.setChild(&align);
    h.frame();

    BoxHitTestResult result;
    h.view.hitTest(result, {10, 5});
    // The event carries the view's position. The listener must see it in the child's unscaled
    // space: 10 / 0.5 = 20 and 5 / 0.5 = 10.
    dispatchToPath(PointerEvent{.kind = PointerEventKind::down, .position = {10, 5}},
                   result.path());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].dx, 20, 1e-9);
    EXPECT_NEAR(hits[0].dy, 10, 1e-9);

    BoxHitTestResult outside;
    // x = 60 lies right of the 50 wide box but inside the align, which adds nothing to the path
    // itself.
    h.view.hitTest(outside, {60, 5});
    EXPECT_EQ(outside.path().size(), 1u) << "only the view itself";
}

TEST_F(PipelineTest, ALayoutFailureIsContainedAtItsBoundaryReportedOnceAndRetried)
{
    auto& align = h.make<RenderPositionedBox>();
    auto& sized = h.make<RenderConstrainedBox>();
    auto& leaf = h.make<TestBox>(Size{10, 10});
    sized.setAdditionalConstraints(BoxConstraints::tightFor(40, 40));
    sized.setChild(&leaf);
    align.setChild(&sized);
    h.view.setChild(&align);
    h.frame();

    leaf.setThrows(true);
    h.frame();
    // Paints the failed box a second time, to show that another frame does not add a second
    // report.
    h.view.markNeedsPaint();
    h.frame();
    ASSERT_EQ(h.issues.size(), 1u);
    EXPECT_TRUE(h.issues[0].contains(u"test box failed"));
    // A coloured fill stands in for the failed box; once the layout succeeds again it must be gone
    // from the list.
    EXPECT_TRUE(h.displayList().contains(u"fill #14ff3b30")) << qPrintable(h.displayList());

    leaf.setThrows(false);
    h.frame();
    EXPECT_FALSE(h.displayList().contains(u"#14ff3b30"));
    // The leaf prefers 10 x 10, but the tight constraints from its parent make it 40 x 40.
    EXPECT_EQ(leaf.size(), (Size{40, 40}));
}

TEST_F(PipelineTest, LayoutDumpNamesEachNode)
{
    auto& padding = h.make<RenderPadding>();
    padding.setPadding(EdgeInsets::all(5));
    // These two strings are what the dump prints as the node's view and key.
    padding.setCreator(QStringLiteral("Padding"), QStringLiteral("[ValueKey 1]"));
    padding.setChild(&h.make<TestBox>(Size{10, 10}));
    h.view.setChild(&padding);
    h.frame();
    const QString dump = dumpLayoutTree(padding);
    EXPECT_TRUE(dump.contains(u"\"view\": \"Padding\"")) << qPrintable(dump);
    EXPECT_TRUE(dump.contains(u"\"key\": \"[ValueKey 1]\""));
    EXPECT_TRUE(dump.contains(u"\"offset\": [5.00, 5.00]"));
    // The insets of 5 on each side take 10 from both axes of the 200 x 100 view: 190 x 90, still
    // tight.
    EXPECT_TRUE(dump.contains(u"\"constraints\": \"BoxConstraints(w=190.00, h=90.00)\""));
}

TEST_F(PipelineTest, DestroyedQueuedNodesAreForgotten)
{
    // Owned by the test rather than made through the harness, so both nodes can be destroyed
    // between two frames.
    auto column = std::make_unique<TestColumnBox>();
    auto leaf = std::make_unique<TestBox>(Size{1, 1});
    column->insertChild(*leaf, 0);
    h.view.setChild(column.get());
    h.frame();
    leaf->setPreferred({2, 2}); // queues the column's boundary chain
    // Taken apart from the top down before anything is destroyed: the column leaves the view, the
    // leaf leaves the column, and then both are freed.
    h.view.setChild(nullptr);
    column->removeChild(*leaf);
    leaf.reset();
    column.reset();
    h.frame(); // must not touch the destroyed nodes
    SUCCEED();
}

} // namespace
} // namespace tk
