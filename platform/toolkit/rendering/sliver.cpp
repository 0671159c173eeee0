/*
 * Runs the layout of a sliver and keeps its answer usable. layout() stores the constraints and
 * calls the subclass's performLayout(), which hands its result to setGeometry(), where invalid
 * numbers are repaired against those constraints. The helpers that measure visible ranges read the
 * stored constraints, while those that place or hit-test a child box in a reversed direction also
 * read the stored paint extent. A subclass must therefore set its geometry before it places
 * children.
 */
#include "toolkit/rendering/sliver.h"

#include "toolkit/foundation/counters.h"
#include "toolkit/foundation/issues.h"
#include "toolkit/foundation/safe_clamp.h"

#include <cmath>

namespace tk {

AxisDirection flipAxisDirection(AxisDirection direction)
{
    switch (direction) {
    case AxisDirection::up:
        return AxisDirection::down;
    case AxisDirection::down:
        return AxisDirection::up;
    case AxisDirection::left:
        return AxisDirection::right;
    case AxisDirection::right:
        return AxisDirection::left;
    }
    // Reached just for a value outside the enum, which comes back unchanged.
    return direction;
}

AxisDirection applyGrowthDirection(AxisDirection direction, GrowthDirection growth)
{
    return growth == GrowthDirection::reverse ? flipAxisDirection(direction) : direction;
}

QString axisDirectionName(AxisDirection direction)
{
    switch (direction) {
    case AxisDirection::up:
        return QStringLiteral("up");
    case AxisDirection::down:
        return QStringLiteral("down");
    case AxisDirection::left:
        return QStringLiteral("left");
    case AxisDirection::right:
        return QStringLiteral("right");
    }
    return {};
}

BoxConstraints SliverConstraints::asBoxConstraints(double minExtent, double maxExtent,
                                                   std::optional<double> crossOverride) const
{
    // The cross extent serves as both minimum and maximum, so the child must span it exactly; only
    // the main axis is left loose.
    const double cross = crossOverride.value_or(crossAxisExtent);
    if (axis() == Axis::vertical)
        return BoxConstraints{cross, cross, minExtent, maxExtent};
    return BoxConstraints{minExtent, maxExtent, cross, cross};
}

namespace {

QString num(double v)
{
    // One decimal: 300.01 prints as 300.0, so a small excess can't be seen in a report.
    return QString::number(v, 'f', 1);
}

} // namespace

QString SliverConstraints::toString() const
{
    return u"SliverConstraints(" + axisDirectionName(axisDirection) + u", scrollOffset: " +
           num(scrollOffset) + u", remainingPaintExtent: " + num(remainingPaintExtent) +
           u", crossAxisExtent: " + num(crossAxisExtent) + u", overlap: " + num(overlap) +
           u", cacheOrigin: " + num(cacheOrigin) + u", remainingCacheExtent: " +
           num(remainingCacheExtent) + u')';
}

QString SliverGeometry::toString() const
{
    QString text = u"SliverGeometry(scrollExtent: " + num(scrollExtent) + u", paintExtent: " +
                   num(paintExtent) + u", layoutExtent: " + num(layoutExtent()) +
                   u", maxPaintExtent: " + num(maxPaintExtent);
    if (paintOrigin != 0)
        text += u", paintOrigin: " + num(paintOrigin);
    if (scrollOffsetCorrection)
        text += u", scrollOffsetCorrection: " + num(*scrollOffsetCorrection);
    return text + u')';
}

// RenderSliver

void RenderSliver::layout(const SliverConstraints& constraints, ParentUsesSize parentUsesSize)
{
    // beginLayout() may change whether this sliver is a relayout boundary, so the state is noted
    // before the call and compared after it.
    const RenderObject* boundaryBefore = isRelayoutBoundary() ? this : nullptr;
    beginLayout(parentUsesSize == ParentUsesSize::Yes, false, false);
    const bool boundaryUnchanged = (isRelayoutBoundary() ? this : nullptr) == boundaryBefore;
    // Layout is skipped only if nothing is dirty, a geometry exists and both the constraints and
    // the boundary state are as before. A NaN in the constraints compares unequal to itself, so it
    // forces a new layout.
    if (!needsLayout() && m_hasGeometry && constraints == m_constraints && boundaryUnchanged)
        return;
    // Stored before performLayout(), because setGeometry() and the offset calculations read
    // m_constraints.
    m_constraints = constraints;
    ++workCounters().nodesLaidOut;
    performLayout();
    endLayout();
}

void RenderSliver::setGeometry(const SliverGeometry& given)
{
    SliverGeometry g = given;
    // NaN, infinite and negative values all become 0, so an infinite paint extent ends as 0 and
    // not as the remaining extent.
    auto fix = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    // Scroll extents may be infinite (a list without end); paint extents may not.
    const bool bad = std::isnan(g.scrollExtent) || !std::isfinite(g.paintExtent) ||
                     g.paintExtent < 0 || g.paintExtent > m_constraints.remainingPaintExtent + 1e-6;
    // Reported once for each sliver, since the flag is not reset; the repairs below run every
    // time. The report comes before them so that it shows the values as given. With 300 remaining,
    // a paint extent of 350 is reported and cut to 300, while an excess of up to 1e-6 counts as
    // rounding and is cut silently.
    if (bad && !m_geometryReported) {
        m_geometryReported = true;
        reportIssue(IssueKind::Layout, typeName() + u" gave an invalid " + g.toString() +
                                           u" under " + m_constraints.toString());
    }
    if (std::isnan(g.scrollExtent) || g.scrollExtent < 0)
        g.scrollExtent = 0;
    g.paintExtent = std::min(fix(g.paintExtent), m_constraints.remainingPaintExtent);
    // Needs the repaired paint extent, as the next sliver may not start beyond what this one
    // paints: 400 with a paint extent of 300 becomes 300.
    if (g.layoutExtentValue)
        g.layoutExtentValue = std::min(fix(*g.layoutExtentValue), g.paintExtent);
    if (std::isnan(g.maxPaintExtent))
        g.maxPaintExtent = 0;
    // A NaN or infinite correction would spoil the scroll offset it is meant to adjust, so it is
    // dropped.
    if (g.scrollOffsetCorrection && !std::isfinite(*g.scrollOffsetCorrection))
        g.scrollOffsetCorrection.reset();
    m_geometry = g;
    m_hasGeometry = true;
}

void RenderSliver::useFailureSize()
{
    // Set directly, without the checks in setGeometry(), as all zeros are valid under any
    // constraints.
    m_geometry = SliverGeometry{};
    m_hasGeometry = true;
}

double RenderSliver::calculatePaintOffset(double from, double to) const
{
    // Clamps both ends to the visible window and takes the distance. With scrollOffset 100 and 300
    // remaining the window is 100 to 400: the range 0 to 250 gives 150, and 0 to 80 gives 0
    // because both ends clamp to 100.
    const double a = m_constraints.scrollOffset;
    const double b = m_constraints.scrollOffset + m_constraints.remainingPaintExtent;
    return safeClamp(safeClamp(to, a, b) - safeClamp(from, a, b), 0,
                     m_constraints.remainingPaintExtent);
}

double RenderSliver::calculateCacheOffset(double from, double to) const
{
    // A negative cacheOrigin moves the window's start back before the scroll offset. With
    // scrollOffset 300, cacheOrigin -250 and 800 remaining the window is 50 to 1100, so the range
    // 0 to 200 gives 150. That window is longer than the remaining cache extent, hence the final
    // clamp.
    const double a = m_constraints.scrollOffset + m_constraints.cacheOrigin;
    const double b = m_constraints.scrollOffset + m_constraints.remainingCacheExtent;
    return safeClamp(safeClamp(to, a, b) - safeClamp(from, a, b), 0,
                     m_constraints.remainingCacheExtent);
}

Rect RenderSliver::paintBounds() const
{
    if (m_constraints.axis() == Axis::vertical)
        return Rect::fromLTWH(0, 0, m_constraints.crossAxisExtent, m_geometry.paintExtent);
    return Rect::fromLTWH(0, 0, m_geometry.paintExtent, m_constraints.crossAxisExtent);
}

bool RenderSliver::hitTest(BoxHitTestResult& result, double mainAxisPosition,
                           double crossAxisPosition)
{
    // The ranges are half open: a position equal to the extent misses, and a sliver with a zero
    // hit-test extent is never hit.
    if (mainAxisPosition >= 0 && mainAxisPosition < m_geometry.hitTestExtent() &&
        crossAxisPosition >= 0 && crossAxisPosition < m_constraints.crossAxisExtent) {
        // Children are asked first, so they enter the result before this sliver does.
        if (hitTestChildren(result, mainAxisPosition, crossAxisPosition) ||
            hitTestSelf(mainAxisPosition, crossAxisPosition)) {
            result.add(*this);
            return true;
        }
    }
    return false;
}

void RenderSliver::applyChildPaintTransform(const RenderObject& child, Matrix4& transform) const
{
    // The two kinds of parent data are unrelated types. Children of lazy slivers carry
    // SliverMultiBoxParentData, which is a BoxParentData and takes the second branch; with neither
    // kind the transform stays as it is.
    if (const auto* data = dynamic_cast<const SliverPhysicalParentData*>(child.parentData())) {
        transform.translate(data->paintOffset.dx, data->paintOffset.dy);
        return;
    }
    if (const auto* data = dynamic_cast<const BoxParentData*>(child.parentData()))
        transform.translate(data->offset.dx, data->offset.dy);
}

Offset RenderSliver::paintOffsetFor(double mainAxisDelta, double childExtent,
                                    double crossAxisPosition) const
{
    switch (m_constraints.appliedDirection()) {
    case AxisDirection::down:
        return {crossAxisPosition, mainAxisDelta};
    case AxisDirection::up:
        // Reversed directions count from the far edge and need the child's near corner: with a
        // paint extent of 300, a child of 50 at delta 20 is painted at 230.
        return {crossAxisPosition, m_geometry.paintExtent - mainAxisDelta - childExtent};
    case AxisDirection::right:
        return {mainAxisDelta, crossAxisPosition};
    case AxisDirection::left:
        return {m_geometry.paintExtent - mainAxisDelta - childExtent, crossAxisPosition};
    }
    return {};
}

double RenderSliver::boxExtent(const RenderBox& child) const
{
    return m_constraints.axis() == Axis::vertical ? child.size().height : child.size().width;
}

bool RenderSliver::hitTestBoxChild(BoxHitTestResult& result, RenderBox& child, Offset paintOffset,
                                   double mainAxisPosition, double crossAxisPosition) const
{
    Offset point;
    switch (m_constraints.appliedDirection()) {
    case AxisDirection::down:
        point = {crossAxisPosition, mainAxisPosition};
        break;
    case AxisDirection::up:
        // Mirrors the position into box coordinates, matching paintOffsetFor(): with a paint
        // extent of 300, position 30 becomes y 270, which is 40 inside a child painted at 230.
        point = {crossAxisPosition, m_geometry.paintExtent - mainAxisPosition};
        break;
    case AxisDirection::right:
        point = {mainAxisPosition, crossAxisPosition};
        break;
    case AxisDirection::left:
        point = {m_geometry.paintExtent - mainAxisPosition, crossAxisPosition};
        break;
    }
    return result.addWithPaintOffset(paintOffset, point, [&child](BoxHitTestResult& r, Offset p) {
        return child.hitTest(r, p);
    });
}

} // namespace tk
