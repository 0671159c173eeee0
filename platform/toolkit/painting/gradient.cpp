/*
 * Turns box-relative gradients into shaders with concrete points and lengths, and compares
 * gradients by value. createShader() picks the branch for the gradient's kind, resolves its
 * alignments and optional transform against the rectangle, and hands colours and stops on
 * unchanged; `problems` goes straight to the Shader factories. Nothing is stored between calls, so
 * the same gradient can serve boxes of different sizes.
 */
#include "toolkit/painting/gradient.h"

#include "toolkit/painting/overloaded.h"

#include <cmath>

namespace tk {

namespace {

// Equal pointers settle the common case and two absent transforms. Otherwise both must exist
// before equals() may be called.
bool sameTransform(const std::shared_ptr<const GradientTransform>& a,
                   const std::shared_ptr<const GradientTransform>& b)
{
    if (a == b)
        return true;
    return a && b && a->equals(*b);
}

// The alignment is resolved for the text direction first, because a direction-dependent one has no
// fixed side until then.
Offset pointIn(const AlignmentGeometry& alignment, const Rect& rect, TextDirection direction)
{
    return rect.topLeft() + alignment.resolve(direction).alongSize(rect.size());
}

std::optional<Matrix4> transformFor(const std::shared_ptr<const GradientTransform>& transform,
                                    const Rect& rect, TextDirection direction)
{
    if (!transform)
        return std::nullopt;
    // The transform may itself answer with nothing for this box, which then reads the same as
    // having no transform.
    return transform->transform(rect, direction);
}

} // namespace

GradientTransform::~GradientTransform() = default;

std::optional<Matrix4> GradientRotation::transform(const Rect& bounds, TextDirection) const
{
    // A zero, infinite or NaN angle yields no matrix, so the gradient is drawn unturned.
    if (!std::isfinite(m_radians) || m_radians == 0)
        return std::nullopt;
    const Offset c = bounds.center();
    // Read from the last step back: a point moves so that the centre is the origin, turns, and
    // moves back. In a box from 0,0 to 100,100 a quarter turn takes 100,50 to 50,0, then 0,50,
    // then 50,100.
    Matrix4 m = Matrix4::translation(c.dx, c.dy);
    m.multiply(Matrix4::rotationZ(m_radians));
    m.translate(-c.dx, -c.dy);
    return m;
}

bool GradientRotation::equals(const GradientTransform& other) const
{
    // The cast gives null for any other kind of transform, which makes the two unequal.
    const auto* rotation = dynamic_cast<const GradientRotation*>(&other);
    return rotation && rotation->m_radians == m_radians;
}

bool operator==(const LinearGradient& a, const LinearGradient& b)
{
    return a.begin == b.begin && a.end == b.end && a.colors == b.colors && a.stops == b.stops &&
           a.tileMode == b.tileMode && sameTransform(a.transform, b.transform);
}

bool operator==(const RadialGradient& a, const RadialGradient& b)
{
    return a.center == b.center && a.radius == b.radius && a.colors == b.colors &&
           a.stops == b.stops && a.tileMode == b.tileMode && a.focal == b.focal &&
           a.focalRadius == b.focalRadius && sameTransform(a.transform, b.transform);
}

bool operator==(const SweepGradient& a, const SweepGradient& b)
{
    return a.center == b.center && a.startAngle == b.startAngle && a.endAngle == b.endAngle &&
           a.colors == b.colors && a.stops == b.stops && a.tileMode == b.tileMode &&
           sameTransform(a.transform, b.transform);
}

Shader createShader(const Gradient& gradient, const Rect& rect, TextDirection direction,
                    QStringList* problems)
{
    return std::visit(
        Overloaded{
            [&](const LinearGradient& g) {
                return Shader::linear(
                    pointIn(g.begin, rect, direction), pointIn(g.end, rect, direction), g.colors,
                    g.stops, g.tileMode, transformFor(g.transform, rect, direction), problems);
            },
            [&](const RadialGradient& g) {
                // Both radii scale with the shorter side: in a 200 by 100 box a radius of 0.5
                // becomes 50. An absent focal point is passed on as absent, not replaced by the
                // centre.
                const double side = rect.size().shortestSide();
                std::optional<Offset> focal;
                if (g.focal)
                    focal = pointIn(*g.focal, rect, direction);
                return Shader::radial(pointIn(g.center, rect, direction), g.radius * side, g.colors,
                                      g.stops, g.tileMode, focal, g.focalRadius * side,
                                      transformFor(g.transform, rect, direction), problems);
            },
            [&](const SweepGradient& g) {
                // Angles do not depend on the size of the box, so unlike the radii they pass
                // through unscaled.
                return Shader::sweep(pointIn(g.center, rect, direction), g.startAngle, g.endAngle,
                                     g.colors, g.stops, g.tileMode,
                                     transformFor(g.transform, rect, direction), problems);
            },
        },
        gradient);
}

} // namespace tk
