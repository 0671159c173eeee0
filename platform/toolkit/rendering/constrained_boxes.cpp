/*
 * Boxes that stand between a parent and one child and change the constraints the child is laid out
 * with. The usual path is that a setter cleans and stores a value and asks for layout, then
 * performLayout derives the child's constraints, lays the child out and settles size or alignment.
 * The dry layout methods derive from the same helpers, so a size asked for in advance agrees with
 * the real one; a change to one path must be made in the other. The intrinsic methods answer width
 * and height queries without laying anything out.
 */
#include "toolkit/rendering/constrained_boxes.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/painting_context.h"

#include <cmath>

namespace tk {

namespace {

// Lets an absent value through, since it means that nothing was set, and also zero, positive
// lengths and infinity. NaN or a negative such as -5 is reported and becomes absent, not zero, so
// the setting is dropped instead of collapsing the axis.
std::optional<double> sanitizedOptional(std::optional<double> v, const QString& owner,
                                        const char* field)
{
    if (!v || (!std::isnan(*v) && *v >= 0))
        return v;
    // Called only for its report; the returned length is ignored.
    sanitizedLength(*v, 0, owner, field); // reports
    return std::nullopt;
}

} // namespace

// RenderConstrainedBox

void RenderConstrainedBox::setAdditionalConstraints(const BoxConstraints& given)
{
    BoxConstraints c = given;
    // Cleaning comes before the comparison below, so giving the same invalid constraints twice
    // reports twice but does not ask for a second layout.
    if (!given.isNormalized()) {
        c = given.sanitized();
        reportIssue(IssueKind::Layout, typeName() + u" was given invalid constraints " +
                                           given.toString() + u"; using " + c.toString());
    }
    if (m_additional == c)
        return;
    m_additional = c;
    markNeedsLayout();
}

void RenderConstrainedBox::performLayout()
{
    // The box's own constraints are fitted into the parent's, so the child's size can be taken
    // over unchanged. With a parent range of 0 to 300, an own width of 500 ends up as 300.
    const BoxConstraints c = m_additional.enforce(constraints());
    if (child()) {
        child()->layout(c, ParentUsesSize::Yes);
        setSize(child()->size());
    } else {
        // Without a child the box is as small as the combined constraints allow, so a minimum
        // still reserves room.
        setSize(c.constrain(Size{}));
    }
}

Size RenderConstrainedBox::computeDryLayout(const BoxConstraints& constraints)
{
    const BoxConstraints c = m_additional.enforce(constraints);
    return child() ? child()->dryLayout(c) : c.constrain(Size{});
}

double RenderConstrainedBox::computeMinIntrinsicWidth(double height)
{
    // A fixed finite width is the answer whatever the child holds, so the child is not asked. The
    // bounded test keeps out a minimum and maximum that are both infinite, which are equal but
    // give no usable length.
    if (m_additional.hasBoundedWidth() && m_additional.hasTightWidth())
        return m_additional.minWidth;
    const double width = RenderProxyBox::computeMinIntrinsicWidth(height);
    // Clamping to an infinite minimum would make the answer infinite, so the child's own width is
    // returned instead.
    return m_additional.hasInfiniteWidth() ? width : m_additional.constrainWidth(width);
}

double RenderConstrainedBox::computeMaxIntrinsicWidth(double height)
{
    if (m_additional.hasBoundedWidth() && m_additional.hasTightWidth())
        return m_additional.minWidth;
    const double width = RenderProxyBox::computeMaxIntrinsicWidth(height);
    return m_additional.hasInfiniteWidth() ? width : m_additional.constrainWidth(width);
}

double RenderConstrainedBox::computeMinIntrinsicHeight(double width)
{
    // The same rule as for widths, on the other axis: fixed finite height first, then the child's
    // answer, clamped unless the height is infinite.
    if (m_additional.hasBoundedHeight() && m_additional.hasTightHeight())
        return m_additional.minHeight;
    const double height = RenderProxyBox::computeMinIntrinsicHeight(width);
    return m_additional.hasInfiniteHeight() ? height : m_additional.constrainHeight(height);
}

double RenderConstrainedBox::computeMaxIntrinsicHeight(double width)
{
    if (m_additional.hasBoundedHeight() && m_additional.hasTightHeight())
        return m_additional.minHeight;
    const double height = RenderProxyBox::computeMaxIntrinsicHeight(width);
    return m_additional.hasInfiniteHeight() ? height : m_additional.constrainHeight(height);
}

// RenderLimitedBox

void RenderLimitedBox::setMaxWidth(double maxWidth)
{
    maxWidth = sanitizedLength(maxWidth, kInfinity, typeName(), "maxWidth");
    if (m_maxWidth == maxWidth)
        return;
    m_maxWidth = maxWidth;
    markNeedsLayout();
}

void RenderLimitedBox::setMaxHeight(double maxHeight)
{
    maxHeight = sanitizedLength(maxHeight, kInfinity, typeName(), "maxHeight");
    if (m_maxHeight == maxHeight)
        return;
    m_maxHeight = maxHeight;
    markNeedsLayout();
}

// Applies the limits only on an axis the parent left unbounded. With a limit of 100, an incoming 0
// to infinity becomes 0 to 100, while 0 to 400 stays as it is. The limit passes through
// constrainWidth or constrainHeight so that it cannot fall below the incoming minimum.
BoxConstraints RenderLimitedBox::limited(const BoxConstraints& c) const
{
    return {c.minWidth, c.hasBoundedWidth() ? c.maxWidth : c.constrainWidth(m_maxWidth),
            c.minHeight, c.hasBoundedHeight() ? c.maxHeight : c.constrainHeight(m_maxHeight)};
}

void RenderLimitedBox::performLayout()
{
    if (child()) {
        child()->layout(limited(constraints()), ParentUsesSize::Yes);
        // The box answers to its parent's constraints; the limited ones are meant for the child.
        setSize(constraints().constrain(child()->size()));
    } else {
        setSize(limited(constraints()).constrain(Size{}));
    }
}

Size RenderLimitedBox::computeDryLayout(const BoxConstraints& constraints)
{
    if (child())
        return constraints.constrain(child()->dryLayout(limited(constraints)));
    return limited(constraints).constrain(Size{});
}

// RenderAspectRatio

void RenderAspectRatio::setAspectRatio(double ratio)
{
    // The ratio is width over height and serves as a divisor in layout and in the intrinsic
    // heights, so zero, negative and non-finite values must not be stored.
    if (!std::isfinite(ratio) || ratio <= 0) {
        reportIssue(IssueKind::Layout, typeName() + u": aspect ratio " + QString::number(ratio) +
                                           u" is not a finite positive number; using 1");
        ratio = 1.0;
    }
    if (m_ratio == ratio)
        return;
    m_ratio = ratio;
    markNeedsLayout();
}

// Starts from the largest width, derives the height, then corrects one side at a time, recomputing
// the other from the ratio. With ratio 2 and limits of 400 by 100, 400 gives a height of 200,
// which is too tall, so the result is 200 by 100.
Size RenderAspectRatio::applyAspectRatio(const BoxConstraints& c) const
{
    // Tight constraints leave a single size, so the ratio has no say.
    if (c.isTight())
        return c.smallest();
    double width = c.maxWidth;
    double height;
    if (std::isfinite(width)) {
        height = width / m_ratio;
    } else {
        // With no finite width to start from, the height limit leads and the width follows.
        height = c.maxHeight;
        width = height * m_ratio;
    }
    if (width > c.maxWidth) {
        width = c.maxWidth;
        height = width / m_ratio;
    }
    if (height > c.maxHeight) {
        height = c.maxHeight;
        width = height * m_ratio;
    }
    // Minimums come after maximums, so enlarging a side here can push the other past its maximum
    // again.
    if (width < c.minWidth) {
        width = c.minWidth;
        height = width / m_ratio;
    }
    if (height < c.minHeight) {
        height = c.minHeight;
        width = height * m_ratio;
    }
    // When ratio and limits cannot both hold, the limits win. With ratio 2, a minimum width of 300
    // and a maximum height of 100, the steps above reach 300 by 150 and this cuts it to 300 by
    // 100.
    return c.constrain({width, height});
}

void RenderAspectRatio::performLayout()
{
    // The size comes from constraints and ratio alone, so it is set first and the child is then
    // forced to it. Nothing is read back from the child, which is why ParentUsesSize is not
    // passed.
    setSize(applyAspectRatio(constraints()));
    if (child())
        child()->layout(BoxConstraints::tight(size()));
}

Size RenderAspectRatio::computeDryLayout(const BoxConstraints& constraints)
{
    return applyAspectRatio(constraints);
}

double RenderAspectRatio::computeMinIntrinsicWidth(double height)
{
    // A finite height fixes the width through the ratio without asking the child: 100 at ratio 1.5
    // gives 150. Only an infinite height falls through to the child.
    if (std::isfinite(height))
        return height * m_ratio;
    return RenderProxyBox::computeMinIntrinsicWidth(height);
}

double RenderAspectRatio::computeMaxIntrinsicWidth(double height)
{
    if (std::isfinite(height))
        return height * m_ratio;
    return RenderProxyBox::computeMaxIntrinsicWidth(height);
}

double RenderAspectRatio::computeMinIntrinsicHeight(double width)
{
    if (std::isfinite(width))
        return width / m_ratio;
    return RenderProxyBox::computeMinIntrinsicHeight(width);
}

double RenderAspectRatio::computeMaxIntrinsicHeight(double width)
{
    if (std::isfinite(width))
        return width / m_ratio;
    return RenderProxyBox::computeMaxIntrinsicHeight(width);
}

// RenderFractionallySizedOverflowBox

void RenderFractionallySizedOverflowBox::setWidthFactor(std::optional<double> factor)
{
    factor = sanitizedOptional(factor, typeName(), "widthFactor");
    if (m_widthFactor == factor)
        return;
    m_widthFactor = factor;
    markNeedsLayout();
}

void RenderFractionallySizedOverflowBox::setHeightFactor(std::optional<double> factor)
{
    factor = sanitizedOptional(factor, typeName(), "heightFactor");
    if (m_heightFactor == factor)
        return;
    m_heightFactor = factor;
    markNeedsLayout();
}

// A factor makes its axis tight at that share of the incoming maximum: 0.5 of 400 forces 200, and
// 1.5 forces 600, which overflows this box. The incoming minimum is overwritten on that axis, and
// an axis without a factor passes through unchanged.
BoxConstraints RenderFractionallySizedOverflowBox::childConstraints(const BoxConstraints& c) const
{
    BoxConstraints out = c;
    // A fraction of unbounded room is unbounded: the axis stays as it came.
    if (m_widthFactor && c.hasBoundedWidth())
        out.minWidth = out.maxWidth = c.maxWidth * *m_widthFactor;
    if (m_heightFactor && c.hasBoundedHeight())
        out.minHeight = out.maxHeight = c.maxHeight * *m_heightFactor;
    return out;
}

Size RenderFractionallySizedOverflowBox::computeDryLayout(const BoxConstraints& constraints)
{
    // The child plays no part in this size, because it may be smaller or larger than the box.
    return constraints.biggest();
}

void RenderFractionallySizedOverflowBox::performLayout()
{
    if (!child())
        return;
    child()->layout(childConstraints(constraints()), ParentUsesSize::Yes);
    // Alignment needs the child's size, so it must follow the child's layout.
    alignChild();
}

double RenderFractionallySizedOverflowBox::computeMinIntrinsicWidth(double height)
{
    // Inverts the factor: a child that needs 100 and gets half the room needs a box of 200.
    // Without a factor the child's answer stands.
    return RenderProxyBox::computeMinIntrinsicWidth(height) / m_widthFactor.value_or(1.0);
}

double RenderFractionallySizedOverflowBox::computeMaxIntrinsicWidth(double height)
{
    return RenderProxyBox::computeMaxIntrinsicWidth(height) / m_widthFactor.value_or(1.0);
}

double RenderFractionallySizedOverflowBox::computeMinIntrinsicHeight(double width)
{
    return RenderProxyBox::computeMinIntrinsicHeight(width) / m_heightFactor.value_or(1.0);
}

double RenderFractionallySizedOverflowBox::computeMaxIntrinsicHeight(double width)
{
    return RenderProxyBox::computeMaxIntrinsicHeight(width) / m_heightFactor.value_or(1.0);
}

// RenderConstraintsTransformBox

void RenderConstraintsTransformBox::setConstrainedAxis(std::optional<Axis> axis)
{
    if (m_axis == axis)
        return;
    m_axis = axis;
    markNeedsLayout();
}

void RenderConstraintsTransformBox::setClipBehavior(Clip clip)
{
    if (m_clip == clip)
        return;
    m_clip = clip;
    // The clip has no influence on sizes or offsets, so repainting is enough.
    markNeedsPaint();
}

// The chosen axis keeps the parent's limits and the other is freed to run from 0 to infinity, so
// the child can take its natural length there.
BoxConstraints RenderConstraintsTransformBox::childConstraints(const BoxConstraints& c) const
{
    if (m_axis == Axis::horizontal)
        return {c.minWidth, c.maxWidth, 0, kInfinity};
    if (m_axis == Axis::vertical)
        return {0, kInfinity, c.minHeight, c.maxHeight};
    return {};
}

void RenderConstraintsTransformBox::performLayout()
{
    if (!child()) {
        setSize(constraints().smallest());
        return;
    }
    child()->layout(childConstraints(constraints()), ParentUsesSize::Yes);
    // Size before alignment, since the child is placed within this box. A child 500 wide under a
    // maximum of 300 leaves the box at 300 and overflows by 200.
    setSize(constraints().constrain(child()->size()));
    alignChild();
}

Size RenderConstraintsTransformBox::computeDryLayout(const BoxConstraints& constraints)
{
    if (!child())
        return constraints.smallest();
    return constraints.constrain(child()->dryLayout(childConstraints(constraints)));
}

// Compares the child's placed rectangle with the box, so it is meaningful only after performLayout
// has set the size and aligned the child. Touching an edge exactly is not overflow.
bool RenderConstraintsTransformBox::hasOverflow() const
{
    if (!child())
        return false;
    const Rect childRect = Rect::fromOffsetAndSize(childOffset(), child()->size());
    const Rect own = Rect::fromOffsetAndSize({}, size());
    return childRect.left < own.left || childRect.top < own.top || childRect.right > own.right ||
           childRect.bottom > own.bottom;
}

void RenderConstraintsTransformBox::paint(PaintingContext& context, Offset offset)
{
    // An empty box paints nothing, even when its child has a size and clipping is off.
    if (!child() || size().isEmpty())
        return;
    // The clip is pushed only when something sticks out, which spares a fitting child the extra
    // work.
    if (!hasOverflow() || m_clip == Clip::none) {
        RenderShiftedBox::paint(context, offset);
        return;
    }
    // The callback paints with the context and offset it is handed, not with the outer ones, so
    // that the child lands inside the clip.
    context.pushClipRect(offset, Rect::fromOffsetAndSize({}, size()), m_clip,
                         [this](PaintingContext& c, Offset o) { RenderShiftedBox::paint(c, o); });
}

// RenderConstrainedOverflowBox

void RenderConstrainedOverflowBox::setOverrides(std::optional<double> minWidth,
                                                std::optional<double> maxWidth,
                                                std::optional<double> minHeight,
                                                std::optional<double> maxHeight)
{
    minWidth = sanitizedOptional(minWidth, typeName(), "minWidth");
    maxWidth = sanitizedOptional(maxWidth, typeName(), "maxWidth");
    minHeight = sanitizedOptional(minHeight, typeName(), "minHeight");
    maxHeight = sanitizedOptional(maxHeight, typeName(), "maxHeight");
    // Only overrides given as a pair can be compared here. The crossed values are reported but
    // stored as given; childConstraints settles them at layout.
    if ((minWidth && maxWidth && *minWidth > *maxWidth) ||
        (minHeight && maxHeight && *minHeight > *maxHeight)) {
        reportIssue(IssueKind::Layout,
                    typeName() + u": a minimum above its maximum; the minimum wins");
    }
    if (m_minWidth == minWidth && m_maxWidth == maxWidth && m_minHeight == minHeight &&
        m_maxHeight == maxHeight)
        return;
    m_minWidth = minWidth;
    m_maxWidth = maxWidth;
    m_minHeight = minHeight;
    m_maxHeight = maxHeight;
    markNeedsLayout();
}

// Each override replaces the incoming limit instead of being fitted into it, which is how the
// child may become larger than the parent allows. An absent override inherits, so a minimum of 300
// over an incoming 0 to 200 crosses and ends as 300 to 300.
BoxConstraints RenderConstrainedOverflowBox::childConstraints(const BoxConstraints& c) const
{
    const BoxConstraints out{m_minWidth.value_or(c.minWidth), m_maxWidth.value_or(c.maxWidth),
                             m_minHeight.value_or(c.minHeight), m_maxHeight.value_or(c.maxHeight)};
    // Overrides may cross (a minimum above the incoming maximum): the minimum wins.
    return out.sanitized();
}

Size RenderConstrainedOverflowBox::computeDryLayout(const BoxConstraints& constraints)
{
    // The overrides shape only the child; this size depends on the incoming constraints alone.
    return constraints.biggest();
}

void RenderConstrainedOverflowBox::performLayout()
{
    if (!child())
        return;
    child()->layout(childConstraints(constraints()), ParentUsesSize::Yes);
    alignChild();
}

// RenderIntrinsicWidth

namespace {

// Rounds up to a multiple of the step: 130 with step 50 gives 150, while 100 stays 100. An absent
// or zero step and an infinite input return the input, which also avoids dividing by zero.
double applyStep(double input, std::optional<double> step)
{
    if (!step || !(*step > 0) || !std::isfinite(input))
        return input;
    return std::ceil(input / *step) * *step;
}

} // namespace

void RenderIntrinsicWidth::setStepWidth(std::optional<double> step)
{
    step = sanitizedOptional(step, typeName(), "stepWidth");
    if (m_stepWidth == step)
        return;
    m_stepWidth = step;
    markNeedsLayout();
}

void RenderIntrinsicWidth::setStepHeight(std::optional<double> step)
{
    step = sanitizedOptional(step, typeName(), "stepHeight");
    if (m_stepHeight == step)
        return;
    m_stepHeight = step;
    markNeedsLayout();
}

// Fixes the child's width to its maximum intrinsic width, rounded to the step, unless the parent
// already dictates one. It uses child() unchecked, so callers must handle the childless case
// first.
BoxConstraints RenderIntrinsicWidth::childConstraints(const BoxConstraints& c)
{
    BoxConstraints out = c;
    if (!out.hasTightWidth()) {
        const double width = child()->maxIntrinsicWidth(out.maxHeight);
        out = out.tighten(applyStep(width, m_stepWidth), std::nullopt);
    }
    // Runs after the width step because the height query uses out.maxWidth, which is narrowed by
    // then. A step of 0 still counts as set: the height is fixed to the child's intrinsic height,
    // just not rounded.
    if (m_stepHeight) {
        const double height = child()->maxIntrinsicHeight(out.maxWidth);
        out = out.tighten(std::nullopt, applyStep(height, m_stepHeight));
    }
    return out;
}

void RenderIntrinsicWidth::performLayout()
{
    if (!child()) {
        setSize(constraints().smallest());
        return;
    }
    child()->layout(childConstraints(constraints()), ParentUsesSize::Yes);
    // The constraints handed down were tightened from the parent's, so the child's size is adopted
    // as it is.
    setSize(child()->size());
}

Size RenderIntrinsicWidth::computeDryLayout(const BoxConstraints& constraints)
{
    if (!child())
        return constraints.smallest();
    return child()->dryLayout(childConstraints(constraints));
}

double RenderIntrinsicWidth::computeMinIntrinsicWidth(double height)
{
    // Layout gives the child its maximum intrinsic width, so the minimum and maximum answers are
    // the same.
    return computeMaxIntrinsicWidth(height);
}

double RenderIntrinsicWidth::computeMaxIntrinsicWidth(double height)
{
    if (!child())
        return 0;
    return applyStep(child()->maxIntrinsicWidth(height), m_stepWidth);
}

double RenderIntrinsicWidth::computeMinIntrinsicHeight(double width)
{
    if (!child())
        return 0;
    // With no finite width given, the height is measured at the width this box would choose for
    // itself, step included, so that wrapped content is counted as layout would show it.
    if (!std::isfinite(width))
        width = computeMaxIntrinsicWidth(kInfinity);
    return applyStep(child()->minIntrinsicHeight(width), m_stepHeight);
}

double RenderIntrinsicWidth::computeMaxIntrinsicHeight(double width)
{
    if (!child())
        return 0;
    if (!std::isfinite(width))
        width = computeMaxIntrinsicWidth(kInfinity);
    return applyStep(child()->maxIntrinsicHeight(width), m_stepHeight);
}

// RenderIntrinsicHeight

BoxConstraints RenderIntrinsicHeight::childConstraints(const BoxConstraints& c)
{
    // A height dictated by the parent is kept and saves the intrinsic query. Otherwise the child
    // is fixed to the height it wants at the widest width on offer. As with the width variant, a
    // child must exist.
    if (c.hasTightHeight())
        return c;
    return c.tighten(std::nullopt, child()->maxIntrinsicHeight(c.maxWidth));
}

void RenderIntrinsicHeight::performLayout()
{
    if (!child()) {
        setSize(constraints().smallest());
        return;
    }
    child()->layout(childConstraints(constraints()), ParentUsesSize::Yes);
    setSize(child()->size());
}

Size RenderIntrinsicHeight::computeDryLayout(const BoxConstraints& constraints)
{
    if (!child())
        return constraints.smallest();
    return child()->dryLayout(childConstraints(constraints));
}

double RenderIntrinsicHeight::computeMinIntrinsicWidth(double height)
{
    if (!child())
        return 0;
    // An infinite height is replaced by the child's own intrinsic height before asking for a
    // width, because that is the kind of height layout would impose.
    if (!std::isfinite(height))
        height = child()->maxIntrinsicHeight(kInfinity);
    return child()->minIntrinsicWidth(height);
}

double RenderIntrinsicHeight::computeMaxIntrinsicWidth(double height)
{
    if (!child())
        return 0;
    if (!std::isfinite(height))
        height = child()->maxIntrinsicHeight(kInfinity);
    return child()->maxIntrinsicWidth(height);
}

double RenderIntrinsicHeight::computeMinIntrinsicHeight(double width)
{
    // Layout fixes the height to the child's maximum intrinsic one, so the box has no smaller
    // minimum to offer.
    return computeMaxIntrinsicHeight(width);
}

} // namespace tk
