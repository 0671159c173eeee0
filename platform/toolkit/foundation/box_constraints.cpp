/*
 * Builds, combines, repairs and prints the minimum and maximum bounds of a box's width and height.
 * The operations return new values and leave the object they are called on unchanged, so calls can
 * be chained. Clamping goes through safeClamp, while deflate and normalize rely on std::max and
 * its argument order. sanitized tests isNormalized first and otherwise repairs minimums before the
 * maximums that depend on them.
 */
#include "toolkit/foundation/box_constraints.h"

#include "toolkit/foundation/dump_format.h"
#include "toolkit/foundation/safe_clamp.h"

#include <QString>

#include <cmath>

namespace tk {

BoxConstraints BoxConstraints::tightFor(std::optional<double> width, std::optional<double> height)
{
    return {width.value_or(0), width.value_or(kInfinity), height.value_or(0),
            height.value_or(kInfinity)};
}

BoxConstraints BoxConstraints::tightForFinite(double width, double height)
{
    // NaN is not finite either, so a NaN side ends up as 0 to infinity, just like an infinite one.
    const bool w = std::isfinite(width);
    const bool h = std::isfinite(height);
    return {w ? width : 0, w ? width : kInfinity, h ? height : 0, h ? height : kInfinity};
}

BoxConstraints BoxConstraints::expand(std::optional<double> width, std::optional<double> height)
{
    // An absent side makes the minimum infinite too, unlike tightFor, where it leaves the range 0
    // to infinity.
    const double w = width.value_or(kInfinity);
    const double h = height.value_or(kInfinity);
    return {w, w, h, h};
}

bool BoxConstraints::isNormalized() const
{
    // A NaN bound makes its comparison false, so it fails this test.
    return minWidth >= 0 && minHeight >= 0 && maxWidth >= minWidth && maxHeight >= minHeight;
}

double BoxConstraints::constrainWidth(double width) const
{
    return safeClamp(width, minWidth, maxWidth);
}

double BoxConstraints::constrainHeight(double height) const
{
    return safeClamp(height, minHeight, maxHeight);
}

Size BoxConstraints::constrainSizeAndAttemptToPreserveAspectRatio(Size size) const
{
    if (isTight())
        return smallest();
    double width = size.width;
    double height = size.height;
    // Zero, negative or NaN sides give no usable ratio to divide by.
    if (!(width > 0) || !(height > 0))
        return constrain(size);
    // Maximums are applied before minimums, and each step recomputes the other side: 200x100 under
    // maximums of 100x40 becomes 100x50, then 80x40.
    const double ratio = width / height;
    if (width > maxWidth) {
        width = maxWidth;
        height = width / ratio;
    }
    if (height > maxHeight) {
        height = maxHeight;
        width = height * ratio;
    }
    if (width < minWidth) {
        width = minWidth;
        height = width / ratio;
    }
    if (height < minHeight) {
        height = minHeight;
        width = height * ratio;
    }
    // Raising one side to its minimum can push the other past its maximum; this clamp then keeps
    // the bounds and gives up the ratio.
    return constrain({width, height});
}

BoxConstraints BoxConstraints::enforce(const BoxConstraints& o) const
{
    // A width range of 0 to 80 enforced by 100 to 150 becomes 100 to 100.
    return {safeClamp(minWidth, o.minWidth, o.maxWidth),
            safeClamp(maxWidth, o.minWidth, o.maxWidth),
            safeClamp(minHeight, o.minHeight, o.maxHeight),
            safeClamp(maxHeight, o.minHeight, o.maxHeight)};
}

BoxConstraints BoxConstraints::deflate(const EdgeInsets& insets) const
{
    const double h = insets.horizontal();
    const double v = insets.vertical();
    // With 0.0 as first argument, std::max returns it when the difference is NaN.
    const double deflatedMinWidth = std::max(0.0, minWidth - h);
    const double deflatedMinHeight = std::max(0.0, minHeight - v);
    // Holding the maximum at the new minimum keeps the range ordered: width 20 to 30 less 25 gives
    // 0 to 5, less 40 gives 0 to 0.
    return {deflatedMinWidth, std::max(deflatedMinWidth, maxWidth - h), deflatedMinHeight,
            std::max(deflatedMinHeight, maxHeight - v)};
}

BoxConstraints BoxConstraints::tighten(std::optional<double> width,
                                       std::optional<double> height) const
{
    BoxConstraints out = *this;
    if (width) {
        out.minWidth = out.maxWidth = safeClamp(*width, minWidth, maxWidth);
    }
    if (height) {
        out.minHeight = out.maxHeight = safeClamp(*height, minHeight, maxHeight);
    }
    return out;
}

BoxConstraints BoxConstraints::normalize() const
{
    BoxConstraints out = *this;
    out.minWidth = std::max(0.0, minWidth);
    out.minHeight = std::max(0.0, minHeight);
    // Compares with the corrected minimum. A NaN or negative maximum collapses to that minimum
    // here, whereas sanitized() makes it infinite.
    out.maxWidth = std::max(out.minWidth, maxWidth);
    out.maxHeight = std::max(out.minHeight, maxHeight);
    return out;
}

namespace {

double sanitizedMin(double v)
{
    return v > 0 ? v : 0.0; // NaN compares false
}

double sanitizedMax(double v, double min)
{
    if (std::isnan(v) || v < 0)
        return kInfinity;
    return std::max(v, min);
}

} // namespace

BoxConstraints BoxConstraints::sanitized() const
{
    if (isNormalized())
        return *this;
    const double minW = sanitizedMin(minWidth);
    const double minH = sanitizedMin(minHeight);
    return {minW, sanitizedMax(maxWidth, minW), minH, sanitizedMax(maxHeight, minH)};
}

namespace {

QString describeAxis(QChar name, double min, double max)
{
    if (min == max)
        return QString(name) + u'=' + dumpNumber(min);
    return dumpNumber(min) + u"<=" + name + u"<=" + dumpNumber(max);
}

} // namespace

QString BoxConstraints::toString() const
{
    return u"BoxConstraints(" + describeAxis(u'w', minWidth, maxWidth) + u", " +
           describeAxis(u'h', minHeight, maxHeight) + u')';
}

} // namespace tk
