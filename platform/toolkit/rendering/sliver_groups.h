#pragma once

// Slivers that hold several child slivers:
//   RenderSliverMainAxisGroup   the children one after another along the scroll axis, scrolling
//                               as one sliver (a section of a longer scroll view)
//   RenderSliverCrossAxisGroup  the children side by side across the scroll axis, as columns:
//                               a cross-axis-constrained child takes at most its maximum extent,
//                               every other child shares what is left by its flex (1 unless a
//                               SliverCrossAxisExpanded says otherwise)
//
// The group's scroll extent is the sum (main axis) or the largest (cross axis) of its children's.
// Children are owned by their elements; a group only links to them.

#include "toolkit/rendering/sliver.h"
#include "toolkit/rendering/sliver_container.h"

#include <optional>
#include <vector>

namespace tk {

// What a sliver group stores on each child.
class SliverGroupParentData : public SliverPhysicalParentData {
public:
    // Set by a SliverCrossAxisExpanded around the child: its share of a cross-axis group's
    // flexible room (at least 1).
    std::optional<int> crossAxisFlex;
    // Where the child starts across the axis (cross-axis groups), from the group's start.
    double crossAxisPosition = 0;
    // Where the child starts along the axis (main-axis groups), from the group's visible start.
    double mainAxisPosition = 0;
};

class RenderSliverGroup : public RenderSliver, public SliverContainer {
public:
    const std::vector<RenderSliver*>& children() const override { return m_children; }
    void insertChild(RenderSliver& child, std::size_t index) override;
    void removeChild(RenderSliver& child) override;
    void setChildOrder(const std::vector<RenderSliver*>& order) override;

    void visitChildren(const std::function<void(RenderObject&)>& visitor) const override;
    void paint(PaintingContext& context, Offset offset) override;
    double childMainAxisPosition(const RenderObject& child) const override;
    double childCrossAxisPosition(const RenderObject& child) const override;

protected:
    void setupParentData(RenderObject& child) override;
    bool hitTestChildren(BoxHitTestResult& result, double mainAxisPosition,
                         double crossAxisPosition) override;
    static SliverGroupParentData& groupData(const RenderObject& child);
    // Sets each child's paint offset from its main- and cross-axis positions (after the
    // group's geometry is set).
    void placeChildren();

private:
    std::vector<RenderSliver*> m_children;
};

class RenderSliverMainAxisGroup final : public RenderSliverGroup {
public:
    double childScrollOffset(const RenderObject& child) const override;
    QString typeName() const override { return QStringLiteral("RenderSliverMainAxisGroup"); }

protected:
    void performLayout() override;
};

class RenderSliverCrossAxisGroup final : public RenderSliverGroup {
public:
    QString typeName() const override { return QStringLiteral("RenderSliverCrossAxisGroup"); }
    // The cross-axis extent each child was given at the last layout, in child order.
    std::vector<double> childCrossAxisExtents() const;

protected:
    void performLayout() override;

private:
    std::vector<double> m_extents;
};

} // namespace tk
