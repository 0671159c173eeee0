#pragma once

// The sliver protocol: the layout of pieces of a scrolling viewport.
//
// A viewport lays its slivers out one after another along its main (scroll) axis. It hands each
// a SliverConstraints: which way the axis runs, how far the viewport has scrolled into this
// sliver (scrollOffset), how much of the viewport is left to paint (remainingPaintExtent), how
// much more may be built ahead of time (the cache extent), the cross-axis extent and whatever
// earlier slivers paint over it (overlap). The sliver answers with a SliverGeometry: how much
// it scrolls (scrollExtent), how much it paints and where (paintExtent, paintOrigin), how far
// it moves the next sliver (layoutExtent), and, when an estimate it gave before was wrong, a
// scrollOffsetCorrection that makes the viewport lay out again from a corrected offset.
//
// Coordinates: a sliver works in "main axis position" (from the start of its visible part along
// the axis direction) and "cross axis position". The viewport places each sliver's paint origin
// in box coordinates; paintOffsetFor() maps a child box's place in the sliver to that.
//
// Used on the engine's thread only.

#include "toolkit/foundation/axis.h"
#include "toolkit/foundation/box_constraints.h"
#include "toolkit/rendering/render_box.h"

#include <optional>

namespace tk {

// Which way content moves as the scroll offset grows: down means offset 0 is at the top.
enum class AxisDirection { up, right, down, left };
// Slivers after the viewport's anchor grow forward; those before it would grow in reverse.
enum class GrowthDirection { forward, reverse };
// What the user is doing with the offset: nothing, moving towards larger offsets (reverse, as
// the content moves against the axis) or towards smaller ones (forward).
enum class ScrollDirection { idle, forward, reverse };

[[nodiscard]] constexpr Axis axisOf(AxisDirection direction)
{
    return direction == AxisDirection::up || direction == AxisDirection::down ? Axis::vertical
                                                                              : Axis::horizontal;
}
[[nodiscard]] constexpr bool axisDirectionIsReversed(AxisDirection direction)
{
    return direction == AxisDirection::up || direction == AxisDirection::left;
}
[[nodiscard]] AxisDirection flipAxisDirection(AxisDirection direction);
[[nodiscard]] AxisDirection applyGrowthDirection(AxisDirection direction, GrowthDirection growth);
[[nodiscard]] QString axisDirectionName(AxisDirection direction);

struct SliverConstraints {
    AxisDirection axisDirection = AxisDirection::down;
    GrowthDirection growthDirection = GrowthDirection::forward;
    ScrollDirection userScrollDirection = ScrollDirection::idle;
    double scrollOffset = 0;
    double precedingScrollExtent = 0;
    double overlap = 0;
    double remainingPaintExtent = 0;
    double crossAxisExtent = 0;
    AxisDirection crossAxisDirection = AxisDirection::right;
    double viewportMainAxisExtent = 0;
    double remainingCacheExtent = 0;
    double cacheOrigin = 0;

    Axis axis() const { return axisOf(axisDirection); }
    // The direction in which this sliver's content runs in the viewport.
    AxisDirection appliedDirection() const
    {
        return applyGrowthDirection(axisDirection, growthDirection);
    }
    // Box constraints for a child that spans the cross axis and is free along the main axis
    // (or between the given extents).
    BoxConstraints asBoxConstraints(double minExtent = 0, double maxExtent = kInfinity,
                                    std::optional<double> crossAxisExtentOverride = {}) const;
    QString toString() const;
    friend bool operator==(const SliverConstraints&, const SliverConstraints&) = default;
};

struct SliverGeometry {
    double scrollExtent = 0;
    double paintOrigin = 0;
    double paintExtent = 0;
    // Where the next sliver starts; the paint extent when not given.
    std::optional<double> layoutExtentValue{};
    double maxPaintExtent = 0;
    double maxScrollObstructionExtent = 0;
    // The extent that answers hits; the paint extent when not given.
    std::optional<double> hitTestExtentValue{};
    std::optional<bool> visibleValue{};
    bool hasVisualOverflow = false;
    std::optional<double> scrollOffsetCorrection{};
    // How much of the cache area this sliver used; the layout extent when not given.
    std::optional<double> cacheExtentValue{};

    double layoutExtent() const { return layoutExtentValue.value_or(paintExtent); }
    double hitTestExtent() const { return hitTestExtentValue.value_or(paintExtent); }
    bool visible() const { return visibleValue.value_or(paintExtent > 0); }
    double cacheExtent() const { return cacheExtentValue.value_or(layoutExtent()); }
    QString toString() const;
};

// Everything a sliver stores on a child: where the viewport (or a parent sliver) paints it.
class SliverPhysicalParentData : public ParentData {
public:
    Offset paintOffset;
    // Where the sliver starts along the parent's main axis (set during the parent's layout).
    double layoutOffset = 0;
};

// What a lazy sliver stores on each child box.
class SliverMultiBoxParentData : public BoxParentData {
public:
    int index = 0;
    // The child's start along the main axis, from the start of the sliver's content.
    double layoutOffset = 0;
    // Grids: the child's start across the main axis.
    double crossAxisOffset = 0;
    // Out of the laid-out range but kept (not laid out, painted or hit) for its state.
    bool keptAlive = false;
};

class RenderSliver : public RenderObject {
public:
    // Layout
    void layout(const SliverConstraints& constraints,
                ParentUsesSize parentUsesSize = ParentUsesSize::No);
    const SliverConstraints& constraints() const { return m_constraints; }
    const SliverGeometry& geometry() const { return m_geometry; }
    bool hasGeometry() const { return m_hasGeometry; }

    // Hit testing, in this sliver's main- and cross-axis positions.
    virtual bool hitTest(BoxHitTestResult& result, double mainAxisPosition,
                         double crossAxisPosition);

    // Where a child's visible start lies along the main axis, from this sliver's visible start.
    virtual double childMainAxisPosition(const RenderObject& child) const
    {
        (void)child;
        return 0;
    }
    virtual double childCrossAxisPosition(const RenderObject& child) const
    {
        (void)child;
        return 0;
    }
    // The scroll offset inside this sliver at which a child begins.
    virtual double childScrollOffset(const RenderObject& child) const
    {
        (void)child;
        return 0;
    }
    // How a child's coordinates map to this sliver's paint coordinates.
    void applyChildPaintTransform(const RenderObject& child, Matrix4& transform) const override;

    Rect paintBounds() const override;
    QString typeName() const override { return QStringLiteral("RenderSliver"); }

    // The paint extent of the part of [from, to) (scroll offsets inside this sliver) that lies in
    // the painted region; calculateCacheOffset() the same for the cache region.
    double calculatePaintOffset(double from, double to) const;
    double calculateCacheOffset(double from, double to) const;

protected:
    void setGeometry(const SliverGeometry& geometry);
    // A zero geometry after a failure, so the viewport goes on.
    void useFailureSize() override;
    bool hitTestSelf(double mainAxisPosition, double crossAxisPosition)
    {
        (void)mainAxisPosition;
        (void)crossAxisPosition;
        return false;
    }
    virtual bool hitTestChildren(BoxHitTestResult& result, double mainAxisPosition,
                                 double crossAxisPosition)
    {
        (void)result;
        (void)mainAxisPosition;
        (void)crossAxisPosition;
        return false;
    }

    // Where a child box whose main-axis start is `mainAxisDelta` from this sliver's visible start
    // is painted, relative to the sliver's paint offset.
    Offset paintOffsetFor(double mainAxisDelta, double childMainAxisExtent,
                          double crossAxisPosition = 0) const;
    // A child box's main-axis extent.
    double boxExtent(const RenderBox& child) const;
    // Hit-tests a child box painted at `paintOffset` (from this sliver's paint origin).
    bool hitTestBoxChild(BoxHitTestResult& result, RenderBox& child, Offset paintOffset,
                         double mainAxisPosition, double crossAxisPosition) const;

private:
    SliverConstraints m_constraints;
    SliverGeometry m_geometry;
    bool m_hasGeometry = false;
    bool m_geometryReported = false;
};

// Thrown where a sliver meets the box protocol the wrong way round (viewport intrinsics, a sliver
// under a box); caught by the nearest layout boundary, which shows a placeholder.
class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tk
