/*
 * Boxes that hand one child adjusted constraints and then place it inside themselves by setting
 * its offset. The setters ask for layout only when something changed. Size is worked out in two
 * ways: performLayout lays the child out and places it, while computeDryLayout only answers what
 * the size would be, so a change to the sizing in one has to be made in the other. Padding,
 * alignment and baseline boxes follow their child's size; the custom box gets its size from a
 * delegate, which sees only the constraints.
 */
#include "toolkit/rendering/shifted_boxes.h"

#include <cmath>
#include <typeinfo>

namespace tk {

namespace {

// Good insets are returned as they are. Otherwise each side is checked by itself, and infinite or
// NaN sides are passed on as -1 so that they take the same path as a negative length.
EdgeInsets nonNegative(const EdgeInsets& insets, const QString& owner)
{
    auto side = [&owner](double v, const char* name) {
        return std::isfinite(v) ? sanitizedLength(v, 0, owner, name)
                                : sanitizedLength(-1, 0, owner, name);
    };
    if (insets.isNonNegative() && insets.isFinite())
        return insets;
    return {side(insets.left, "left padding"), side(insets.top, "top padding"),
            side(insets.right, "right padding"), side(insets.bottom, "bottom padding")};
}

// A negative, infinite or NaN factor becomes none, the same as a factor that was never set. Zero
// is valid and is kept.
std::optional<double> sanitizedFactor(std::optional<double> factor, const QString& owner,
                                      const char* field)
{
    if (!factor)
        return std::nullopt;
    if (std::isfinite(*factor) && *factor >= 0)
        return factor;
    sanitizedLength(-1, 0, owner, field); // reports
    return std::nullopt;
}

} // namespace

// RenderPadding

void RenderPadding::setPadding(const EdgeInsetsGeometry& padding)
{
    if (m_padding == padding)
        return;
    m_padding = padding;
    markNeedsLayout();
}

void RenderPadding::setTextDirection(TextDirection direction)
{
    if (m_textDirection == direction)
        return;
    m_textDirection = direction;
    markNeedsLayout();
}

EdgeInsets RenderPadding::resolved() const
{
    return m_padding.resolve(m_textDirection);
}

void RenderPadding::performLayout()
{
    // Checked after resolving, so that a change of the padding and a change of the text direction
    // both pass through here.
    const EdgeInsets p = nonNegative(resolved(), typeName());
    if (!child()) {
        setSize(constraints().constrain(p.collapsedSize()));
        return;
    }
    // With at most 100 of width and 10 and 20 of padding left and right, the child may take 70; if
    // it takes 50, the box becomes 80 wide. The child's size is read right after, hence
    // ParentUsesSize::Yes.
    child()->layout(constraints().deflate(p), ParentUsesSize::Yes);
    const Size c = child()->size();
    setSize(constraints().constrain({c.width + p.horizontal(), c.height + p.vertical()}));
    setChildOffset(p.topLeft());
}

Size RenderPadding::computeDryLayout(const BoxConstraints& constraints)
{
    const EdgeInsets p = resolved();
    if (!p.isNonNegative() || !p.isFinite())
        return constraints.smallest();
    if (!child())
        return constraints.constrain(p.collapsedSize());
    const Size c = child()->dryLayout(constraints.deflate(p));
    return constraints.constrain({c.width + p.horizontal(), c.height + p.vertical()});
}

double RenderPadding::computeMinIntrinsicWidth(double height)
{
    const EdgeInsets p = resolved();
    // The child is asked about the height left inside the padding, never less than 0: a height of
    // 30 with 40 of vertical padding asks for 0, not -10. The other three intrinsics work the same
    // way.
    return p.horizontal() +
           (child() ? child()->minIntrinsicWidth(std::max(0.0, height - p.vertical())) : 0);
}

double RenderPadding::computeMaxIntrinsicWidth(double height)
{
    const EdgeInsets p = resolved();
    return p.horizontal() +
           (child() ? child()->maxIntrinsicWidth(std::max(0.0, height - p.vertical())) : 0);
}

double RenderPadding::computeMinIntrinsicHeight(double width)
{
    const EdgeInsets p = resolved();
    return p.vertical() +
           (child() ? child()->minIntrinsicHeight(std::max(0.0, width - p.horizontal())) : 0);
}

double RenderPadding::computeMaxIntrinsicHeight(double width)
{
    const EdgeInsets p = resolved();
    return p.vertical() +
           (child() ? child()->maxIntrinsicHeight(std::max(0.0, width - p.horizontal())) : 0);
}

// RenderPositionedBox

void RenderPositionedBox::setWidthFactor(std::optional<double> factor)
{
    // Cleaned up before the comparison, so a bad factor on a box without one causes no layout.
    factor = sanitizedFactor(factor, typeName(), "widthFactor");
    if (m_widthFactor == factor)
        return;
    m_widthFactor = factor;
    markNeedsLayout();
}

void RenderPositionedBox::setHeightFactor(std::optional<double> factor)
{
    factor = sanitizedFactor(factor, typeName(), "heightFactor");
    if (m_heightFactor == factor)
        return;
    m_heightFactor = factor;
    markNeedsLayout();
}

Size RenderPositionedBox::sizeFor(const BoxConstraints& c, std::optional<Size> childSize) const
{
    // An axis follows the child when it has a factor, or when it is unbounded and there is nothing
    // to fill. Otherwise infinity is asked for, which constrain cuts to the maximum. For a child
    // 100 wide and a maximum of 400, no factor gives 400 and a factor of 2 gives 200; unbounded
    // without a factor gives 100.
    const bool shrinkWrapWidth = m_widthFactor || !c.hasBoundedWidth();
    const bool shrinkWrapHeight = m_heightFactor || !c.hasBoundedHeight();
    // A missing child counts as zero-sized, so an axis that would follow it falls to the minimum
    // the constraints allow.
    const Size child = childSize.value_or(Size{});
    return c.constrain(
        {shrinkWrapWidth ? child.width * m_widthFactor.value_or(1.0) : kInfinity,
         shrinkWrapHeight ? child.height * m_heightFactor.value_or(1.0) : kInfinity});
}

void RenderPositionedBox::performLayout()
{
    if (!child()) {
        setSize(sizeFor(constraints(), std::nullopt));
        return;
    }
    // Loosened so that the child may be smaller than a box forced to a size; under tight
    // constraints it would fill the box and leave nothing to align.
    child()->layout(constraints().loosen(), ParentUsesSize::Yes);
    setSize(sizeFor(constraints(), child()->size()));
    // Comes last, when both the box and the child have their sizes.
    alignChild();
}

Size RenderPositionedBox::computeDryLayout(const BoxConstraints& constraints)
{
    if (!child())
        return sizeFor(constraints, std::nullopt);
    return sizeFor(constraints, child()->dryLayout(constraints.loosen()));
}

double RenderPositionedBox::computeMinIntrinsicWidth(double height)
{
    // The factor scales the intrinsic size as it scales the size in layout: a child of 80 with a
    // factor of 1.5 gives 120.
    return RenderProxyBox::computeMinIntrinsicWidth(height) * m_widthFactor.value_or(1.0);
}

double RenderPositionedBox::computeMaxIntrinsicWidth(double height)
{
    return RenderProxyBox::computeMaxIntrinsicWidth(height) * m_widthFactor.value_or(1.0);
}

double RenderPositionedBox::computeMinIntrinsicHeight(double width)
{
    return RenderProxyBox::computeMinIntrinsicHeight(width) * m_heightFactor.value_or(1.0);
}

double RenderPositionedBox::computeMaxIntrinsicHeight(double width)
{
    return RenderProxyBox::computeMaxIntrinsicHeight(width) * m_heightFactor.value_or(1.0);
}

// RenderBaselineBox

void RenderBaselineBox::setBaseline(double baseline)
{
    // Only infinity and NaN are replaced; a finite negative baseline is kept as given.
    if (!std::isfinite(baseline))
        baseline = sanitizedLength(-1, 0, typeName(), "baseline");
    if (m_baseline == baseline)
        return;
    m_baseline = baseline;
    markNeedsLayout();
}

void RenderBaselineBox::setBaselineType(TextBaseline type)
{
    if (m_type == type)
        return;
    m_type = type;
    markNeedsLayout();
}

void RenderBaselineBox::performLayout()
{
    if (!child()) {
        setSize(constraints().smallest());
        return;
    }
    child()->layout(constraints().loosen(), ParentUsesSize::Yes);
    // A child that reports no baseline is placed by its bottom edge.
    const double childBaseline =
        child()->distanceToBaseline(m_type).value_or(child()->size().height);
    // Puts the child's baseline at m_baseline below the top of this box. With m_baseline at 30 and
    // a child 20 high whose baseline is at 15, top is 15 and the box wants a height of 35. When
    // the child's baseline is deeper than m_baseline, top is negative and the child starts above
    // the box.
    const double top = m_baseline - childBaseline;
    setChildOffset({0, top});
    setSize(constraints().constrain({child()->size().width, top + child()->size().height}));
}

Size RenderBaselineBox::computeDryLayout(const BoxConstraints& constraints)
{
    if (!child())
        return constraints.smallest();
    const Size c = child()->dryLayout(constraints.loosen());
    const double childBaseline = child()->distanceToBaseline(m_type).value_or(c.height);
    return constraints.constrain({c.width, m_baseline - childBaseline + c.height});
}

// RenderCustomSingleChildLayoutBox

SingleChildLayoutDelegate::~SingleChildLayoutDelegate() = default;

void RenderCustomSingleChildLayoutBox::setDelegate(
    std::shared_ptr<SingleChildLayoutDelegate> delegate)
{
    if (m_delegate == delegate)
        return;
    // The order of the tests matters: both delegates are known to exist before typeid looks
    // through them, and shouldRelayout is asked only when the types are the same, so a delegate
    // may cast the old one to its own type. A delegate that needs no new layout still replaces the
    // old one.
    const bool relayout = !m_delegate || !delegate || typeid(*m_delegate) != typeid(*delegate) ||
                          delegate->shouldRelayout(*m_delegate);
    m_delegate = std::move(delegate);
    if (relayout)
        markNeedsLayout();
}

Size RenderCustomSingleChildLayoutBox::computeDryLayout(const BoxConstraints& constraints)
{
    // The child has no say in the size. Without a delegate the box takes all the room it is
    // allowed.
    return constraints.constrain(m_delegate ? m_delegate->getSize(constraints)
                                            : constraints.biggest());
}

void RenderCustomSingleChildLayoutBox::performLayout()
{
    if (!child() || !m_delegate)
        return;
    const BoxConstraints childConstraints = m_delegate->getConstraintsForChild(constraints());
    child()->layout(childConstraints, ParentUsesSize::Yes);
    // The box's own size is read here but not set by this method, so it must be in place before
    // layout gets here; it can be, as it depends on the constraints alone.
    setChildOffset(m_delegate->getPositionForChild(size(), child()->size()));
}

namespace {

// A delegate may size the box from unbounded constraints; an infinite extent is no intrinsic.
double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0;
}

} // namespace

double RenderCustomSingleChildLayoutBox::computeMinIntrinsicWidth(double height)
{
    // Width is left open and the height is fixed if finite, so this is the width the delegate
    // picks freely. Without a delegate that width is infinite and turns into 0.
    return finiteOrZero(computeDryLayout(BoxConstraints::tightForFinite(kInfinity, height)).width);
}

double RenderCustomSingleChildLayoutBox::computeMaxIntrinsicWidth(double height)
{
    // The delegate gives one size for given constraints, so minimum and maximum are the same.
    return computeMinIntrinsicWidth(height);
}

double RenderCustomSingleChildLayoutBox::computeMinIntrinsicHeight(double width)
{
    return finiteOrZero(computeDryLayout(BoxConstraints::tightForFinite(width, kInfinity)).height);
}

double RenderCustomSingleChildLayoutBox::computeMaxIntrinsicHeight(double width)
{
    return computeMinIntrinsicHeight(width);
}

} // namespace tk
