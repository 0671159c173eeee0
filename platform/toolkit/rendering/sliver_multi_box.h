#pragma once

// Lazy slivers: lists and grids whose children are built by index while they are laid out.
//
// A SliverChildManager (the sliver's element) creates the child at an index on demand and
// removes children the sliver no longer needs; only the children in the visible area plus the
// cache area exist, so an endless list costs what is on screen. A child whose index the manager
// wants kept (a focused field) stays mounted out of range, without being laid out or painted.
//
//   RenderSliverList            children of any extent, placed one after another; offsets of
//                               children built while scrolling backwards are estimated, and a
//                               wrong estimate is corrected without moving what is visible
//   RenderSliverFixedExtentList children of one extent: the visible range is computed, so a
//                               count of billions costs nothing more
//   RenderSliverGrid            rows of a grid layout (fixed column count or maximum extent)
//
// Used on the engine's thread only.

#include "toolkit/rendering/sliver.h"

#include <map>

namespace tk {

class SliverChildManager {
public:
    virtual ~SliverChildManager();
    // Builds the child at `index` and inserts its box into the sliver (insertChild); null when
    // there is no child at that index.
    virtual RenderBox* createChild(int index) = 0;
    // Removes the child at `index` (its box leaves the sliver through removeChild).
    virtual void removeChild(int index) = 0;
    // The number of children; none for a list without end.
    virtual std::optional<int> childCount() const = 0;
    // Whether the child at `index` stays mounted while out of range.
    virtual bool keepAlive(int index) const
    {
        (void)index;
        return false;
    }
    // Runs the layout of the sliver's children, inside which createChild and removeChild may be
    // called (the element opens a build scope).
    virtual void runLayout(const std::function<void()>& layout) { layout(); }
};

class RenderSliverMultiBoxAdaptor : public RenderSliver {
public:
    void setChildManager(SliverChildManager* manager) { m_manager = manager; }
    SliverChildManager* childManager() const { return m_manager; }

    // The manager's element inserts and removes the boxes it builds.
    void insertChild(RenderBox& child, int index);
    void removeChild(RenderBox& child);
    const std::map<int, RenderBox*>& children() const { return m_children; }
    // The index range laid out in the last layout (empty when first > last).
    int firstLaidOutIndex() const { return m_first; }
    int lastLaidOutIndex() const { return m_last; }
    // Asks for a layout (the manager's children changed).
    void markChildrenChanged() { markNeedsLayout(); }

    void visitChildren(const std::function<void(RenderObject&)>& visitor) const override;
    void paint(PaintingContext& context, Offset offset) override;
    double childMainAxisPosition(const RenderObject& child) const override;
    double childCrossAxisPosition(const RenderObject& child) const override;
    double childScrollOffset(const RenderObject& child) const override;

protected:
    void performLayout() final;
    // Lays out the children within the manager's layout scope.
    virtual void layoutChildren() = 0;
    void setupParentData(RenderObject& child) override;
    bool hitTestChildren(BoxHitTestResult& result, double mainAxisPosition,
                         double crossAxisPosition) override;

    static SliverMultiBoxParentData& dataOf(const RenderBox& child)
    {
        return *static_cast<SliverMultiBoxParentData*>(child.parentData());
    }
    // The child at `index`: the existing one, or a new one from the manager (null when none).
    RenderBox* obtainChild(int index);
    std::optional<int> childCount() const;
    // Drops (or keeps alive) every child outside [first, last] and records the range.
    void collectGarbage(int first, int last);
    // Stores the paint offsets of the laid-out children (after the geometry is set).
    void placeChildren();
    // Geometry of no children at all.
    void setEmptyGeometry();

private:
    SliverChildManager* m_manager = nullptr;
    std::map<int, RenderBox*> m_children;
    int m_first = 0;
    int m_last = -1;
};

class RenderSliverList final : public RenderSliverMultiBoxAdaptor {
public:
    QString typeName() const override { return QStringLiteral("RenderSliverList"); }

protected:
    void layoutChildren() override;

private:
    // Whether the child lies at least partly in [from, to).
    bool reachesInto(const RenderBox& child, double from, double to) const;
    // The mean extent of the children laid out last time; 0 when there are none.
    double averageLiveExtent() const;
};

class RenderSliverFixedExtentList final : public RenderSliverMultiBoxAdaptor {
public:
    // An extent that is not above 0 (or NaN) counts as none: 0 extent, nothing shown.
    void setItemExtent(double extent);
    double itemExtent() const { return m_itemExtent; }
    // When set, every item is this fraction of the viewport's extent (pages), whatever the
    // item extent.
    void setViewportFraction(std::optional<double> fraction);
    QString typeName() const override { return QStringLiteral("RenderSliverFixedExtentList"); }

protected:
    void layoutChildren() override;

private:
    double m_itemExtent = 0;
    std::optional<double> m_viewportFraction;
};

// Where the cells of a grid lie: equal cells in `crossAxisCount` columns.
struct SliverGridGeometry {
    int crossAxisCount = 1;
    double mainAxisStride = 0;
    double crossAxisStride = 0;
    double childMainAxisExtent = 0;
    double childCrossAxisExtent = 0;
    double mainAxisSpacing = 0;
};

// How a grid's cells are sized for a cross-axis extent.
struct SliverGridDelegate {
    enum class Kind { fixedCrossAxisCount, maxCrossAxisExtent };
    Kind kind = Kind::fixedCrossAxisCount;
    // Columns (fixed count); below 1 counts as 1.
    int crossAxisCount = 2;
    // The largest cell extent across the axis (maximum extent).
    double maxCrossAxisExtent = 0;
    double mainAxisSpacing = 0;
    double crossAxisSpacing = 0;
    double childAspectRatio = 1;
    // When given, every cell's main-axis extent (it overrides the aspect ratio).
    std::optional<double> mainAxisExtent{};

    SliverGridGeometry layout(double crossAxisExtent) const;
    friend bool operator==(const SliverGridDelegate&, const SliverGridDelegate&) = default;
};

class RenderSliverGrid final : public RenderSliverMultiBoxAdaptor {
public:
    void setDelegate(const SliverGridDelegate& delegate);
    const SliverGridDelegate& delegate() const { return m_delegate; }
    QString typeName() const override { return QStringLiteral("RenderSliverGrid"); }

protected:
    void layoutChildren() override;

private:
    SliverGridDelegate m_delegate;
};

} // namespace tk
