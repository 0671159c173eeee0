#pragma once

// The box that shows slivers through a window onto their content: RenderViewport.
//
// It takes the room its parent gives along both axes and lays its slivers out one after another
// from the offset's pixels, each told how much of the window is left to paint plus a cache area
// of 250 px on both sides (where lazy lists build ahead). A sliver that corrects an estimate
// makes the viewport lay out again from the corrected offset, at most 10 times per layout.
//
// Shrink-wrapping viewports size themselves to their content along the main axis (up to the
// maximum they are allowed). A normal viewport given an unbounded main axis (a list in a column)
// is laid out shrink-wrapped, with a report. Along the main axis viewports have no intrinsic
// sizes, and across it only when every sliver is one box (a single-child scroll view, maybe
// padded), which measures as its widest box: asking for any other throws a LayoutError, which
// the nearest layout boundary contains.
//
// Children are owned by their elements; the viewport links to them in order.

#include "toolkit/painting/paint.h"
#include "toolkit/rendering/sliver_container.h"
#include "toolkit/rendering/viewport_offset.h"

#include "async/subscription.h"

#include <optional>
#include <vector>

namespace tk {

inline constexpr double kDefaultCacheExtent = 250.0;
inline constexpr int kMaxLayoutCycles = 10;

class RenderViewport : public RenderBox, public SliverContainer {
public:
    RenderViewport();
    ~RenderViewport() override;

    // Configuration
    AxisDirection axisDirection() const { return m_axisDirection; }
    void setAxisDirection(AxisDirection direction);
    Axis axis() const { return axisOf(m_axisDirection); }
    AxisDirection crossAxisDirection() const { return m_crossAxisDirection; }
    void setCrossAxisDirection(AxisDirection direction);
    ViewportOffset* offset() const { return m_offset; }
    // The offset is owned elsewhere and must outlive its use here (or be replaced first).
    void setOffset(ViewportOffset* offset);
    bool shrinkWrap() const { return m_shrinkWrap; }
    void setShrinkWrap(bool shrinkWrap);
    double cacheExtent() const { return m_cacheExtent; }
    void setCacheExtent(double extent);
    Clip clipBehavior() const { return m_clip; }
    void setClipBehavior(Clip clip);

    // Children
    const std::vector<RenderSliver*>& children() const override { return m_children; }
    void insertChild(RenderSliver& child, std::size_t index) override;
    void removeChild(RenderSliver& child) override;
    void setChildOrder(const std::vector<RenderSliver*>& order) override;

    // After layout
    double maxScrollExtent() const { return m_maxScrollExtent; }
    bool hasVisualOverflow() const { return m_hasVisualOverflow; }
    // Where the sliver's paint origin lies in this box.
    Offset paintOffsetOf(const RenderSliver& child) const;
    // The offset (in pixels) that shows `target`'s rectangle (or a part `rect` of it, in its
    // coordinates) at `alignment` of the window: 0 at the leading edge, 1 at the trailing one.
    // Also gives the target's rectangle in this box at the current offset.
    struct RevealedOffset {
        double offset = 0;
        Rect rect;
    };
    std::optional<RevealedOffset> offsetToReveal(const RenderObject& target, double alignment,
                                                 std::optional<Rect> rect = {}) const;

    void visitChildren(const std::function<void(RenderObject&)>& visitor) const override;
    void paint(PaintingContext& context, Offset offset) override;
    bool isRepaintBoundary() const override { return true; }
    void applyChildPaintTransform(const RenderObject& child, Matrix4& transform) const override;
    void applyPaintTransform(const RenderBox& child, Matrix4& transform) const override;
    QString typeName() const override { return QStringLiteral("RenderViewport"); }
    void attach(PipelineOwner& owner) override;
    void detach() override;

protected:
    void performLayout() override;
    bool hitTestChildren(BoxHitTestResult& result, Offset position) override;
    bool hitTestSelf(Offset) override { return true; }
    void setupParentData(RenderObject& child) override;
    double computeMinIntrinsicWidth(double height) override;
    double computeMaxIntrinsicWidth(double height) override;
    double computeMinIntrinsicHeight(double width) override;
    double computeMaxIntrinsicHeight(double width) override;
    Size computeDryLayout(const BoxConstraints& constraints) override;

private:
    void layoutNormally(double mainAxisExtent, double crossAxisExtent);
    void layoutShrinkWrapped(double maxMainAxisExtent, double crossAxisExtent);
    // Lays the slivers out from `scrollOffset`; a non-zero result is a correction to apply.
    double layoutChildSequence(double scrollOffset, double overlap, double layoutOffset,
                               double remainingPaintExtent, double mainAxisExtent,
                               double crossAxisExtent, double remainingCacheExtent,
                               double cacheOrigin);
    void listenToOffset();
    [[noreturn]] void throwIntrinsics() const;
    // Across the axis: the widest box's minimum or maximum extent, when every sliver is one box.
    double crossAxisIntrinsic(bool maximum);
    // The extent across of slivers that show boxes whole (padded or not); none when another
    // kind of sliver is among them.
    std::optional<double> boxesCrossExtent(bool maximum);

    std::vector<RenderSliver*> m_children;
    ViewportOffset* m_offset = nullptr;
    quorl::Subscription m_offsetSubscription;
    AxisDirection m_axisDirection = AxisDirection::down;
    AxisDirection m_crossAxisDirection = AxisDirection::right;
    double m_cacheExtent = kDefaultCacheExtent;
    Clip m_clip = Clip::hardEdge;
    bool m_shrinkWrap = false;

    double m_maxScrollExtent = 0;
    double m_shrinkWrapExtent = 0;
    bool m_hasVisualOverflow = false;
    bool m_unboundedReported = false;
    bool m_unboundedCrossReported = false;
    bool m_cyclesReported = false;
};

} // namespace tk
