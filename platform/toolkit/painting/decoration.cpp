/*
 * Paints box and shape decorations onto a Canvas and answers the matching questions of padding,
 * hit testing, clipping and equality. Both paint() methods return early on an unusable rectangle,
 * then layer shadows, background, image and border, so later layers cover earlier ones. Repairs
 * happen on the fly while painting, without a report; problems() runs the same repair functions
 * again just to collect their messages. Outlines come from one rule per class, radius() and the
 * circle test for boxes and outline() for shapes, so what is drawn, hit and clipped stays in step.
 */
#include "toolkit/painting/decoration.h"

#include "toolkit/foundation/dump_format.h"
#include "toolkit/painting/blur.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/qt_conversions.h"
#include "toolkit/painting/shader.h"

#include <cmath>

namespace tk {

namespace {

bool sameImage(const std::shared_ptr<const DecorationImage>& a,
               const std::shared_ptr<const DecorationImage>& b)
{
    // Also covers two null pointers; past this point both must be set before equals() may be
    // called.
    if (a == b)
        return true;
    return a && b && a->equals(*b);
}

bool usableRect(const Rect& r)
{
    return !r.isEmpty() && r.isFinite();
}

std::optional<Paint> fillPaint(const std::optional<Color>& color,
                               const std::optional<Gradient>& gradient, const Rect& rect,
                               TextDirection direction)
{
    // The gradient wins even when a colour is set. A fully transparent colour gives no paint at
    // all, so the caller draws no background and a background blend mode has nothing to act on.
    if (gradient) {
        Paint p;
        p.shader = std::make_shared<const Shader>(createShader(*gradient, rect, direction));
        return p;
    }
    if (color && color->alpha() > 0)
        return Paint::fill(*color);
    return std::nullopt;
}

QStringList gradientProblems(const std::optional<Gradient>& gradient)
{
    QStringList out;
    // The shader is thrown away; it is built for the messages it adds to the list. No box is known
    // here, so a fixed 100 by 100 rectangle serves.
    if (gradient)
        (void)createShader(*gradient, Rect::fromLTWH(0, 0, 100, 100), TextDirection::ltr, &out);
    return out;
}

} // namespace

// DecorationImage, Decoration

DecorationImage::~DecorationImage() = default;
Decoration::~Decoration() = default;

EdgeInsets Decoration::padding(TextDirection) const
{
    return {};
}

bool Decoration::hitTest(Size size, Offset position, TextDirection) const
{
    return size.contains(position);
}

QPainterPath Decoration::clipPath(const Rect& rect, TextDirection) const
{
    QPainterPath path;
    path.addRect(toQRectF(rect));
    return path;
}

bool sameDecoration(const DecorationPtr& a, const DecorationPtr& b)
{
    if (a == b)
        return true;
    return a && b && a->equals(*b);
}

// BoxShadow

double BoxShadow::blurSigma() const
{
    return blurRadiusToSigma(blurRadius);
}

Paint BoxShadow::toPaint() const
{
    Paint p = Paint::fill(color);
    const double sigma = blurSigma();
    // Without blur the paint has no mask filter, and blurStyle then has no effect.
    if (sigma > 0)
        p.maskFilter = MaskFilter{blurStyle, sigma};
    return p;
}

BoxShadow BoxShadow::sanitized(QStringList* problems) const
{
    // Works on a copy, so the stored shadow keeps its values and equality still compares what was
    // given. A negative spread is kept, since it validly shrinks the shadow.
    BoxShadow out = *this;
    auto note = [problems](const QString& what, double value) {
        if (problems)
            problems->append(u"a shadow's " + what + u" of " + dumpNumber(value) + u" counts as 0");
    };
    if (!std::isfinite(blurRadius) || blurRadius < 0) {
        note(QStringLiteral("blur radius"), blurRadius);
        out.blurRadius = 0;
    }
    if (!std::isfinite(spreadRadius)) {
        note(QStringLiteral("spread radius"), spreadRadius);
        out.spreadRadius = 0;
    }
    if (!offset.isFinite()) {
        // Names the component that is not finite, dx first. One bad component resets both: (NaN,
        // 5) becomes (0, 0).
        note(QStringLiteral("offset"), std::isfinite(offset.dx) ? offset.dy : offset.dx);
        out.offset = {};
    }
    return out;
}

// BoxDecoration

std::optional<BorderRadius> BoxDecoration::radius() const
{
    // A circle has no corners to round, and a radius that is zero after repair counts as none.
    // Callers can therefore take an empty result to mean a plain rectangle or a circle.
    if (!m_props.borderRadius || m_props.shape == BoxShape::circle)
        return std::nullopt;
    const BorderRadius r = sanitizedRadius(*m_props.borderRadius);
    if (r.isZero())
        return std::nullopt;
    return r;
}

EdgeInsets BoxDecoration::padding(TextDirection direction) const
{
    return m_props.border ? m_props.border->dimensions(direction) : EdgeInsets{};
}

bool BoxDecoration::hitTest(Size size, Offset position, TextDirection) const
{
    // The position is relative to the box's own top left corner. For a circle in a 100 by 60 box
    // the centre is (50, 30) and the radius 30, so (20, 30) is a hit and (15, 30) is not.
    const Rect box = Rect::fromOffsetAndSize({}, size);
    if (m_props.shape == BoxShape::circle) {
        const Offset d = position - box.center();
        return d.distance() <= size.shortestSide() / 2;
    }
    if (const std::optional<BorderRadius> r = radius())
        return r->toRRect(box).contains(position);
    return box.contains(position);
}

std::optional<Paint> BoxDecoration::backgroundPaint(const Rect& rect, TextDirection direction) const
{
    std::optional<Paint> paint = fillPaint(m_props.color, m_props.gradient, rect, direction);
    // The blend mode applies to the gradient or colour alone; shadows, image and border are
    // painted without it.
    if (paint && m_props.backgroundBlendMode)
        paint->blendMode = *m_props.backgroundBlendMode;
    return paint;
}

void BoxDecoration::paintShape(Canvas& canvas, const Rect& rect, const Paint& paint) const
{
    if (m_props.shape == BoxShape::circle) {
        canvas.drawCircle(rect.center(), std::max(0.0, rect.size().shortestSide() / 2), paint);
        return;
    }
    if (const std::optional<BorderRadius> r = radius()) {
        canvas.drawRRect(r->toRRect(rect), paint);
        return;
    }
    canvas.drawRect(rect, paint);
}

void BoxDecoration::paint(Canvas& canvas, const Rect& rect, TextDirection direction) const
{
    if (!usableRect(rect))
        return;
    for (const BoxShadow& raw : m_props.boxShadow) {
        // Repaired on each paint and without a problem list, so repainting does not repeat the
        // messages.
        const BoxShadow shadow = raw.sanitized();
        if (shadow.color.alpha() == 0)
            continue;
        const Rect bounds = rect.shift(shadow.offset).inflate(shadow.spreadRadius);
        if (m_props.shape == BoxShape::circle) {
            // The spread adds to the radius: a 100 by 60 box with spread 5 gives 30 + 5 = 35. With
            // spread -30 the radius is 0 and no shadow is drawn, so the circle needs no check of
            // the bounds.
            const double r = rect.size().shortestSide() / 2 + shadow.spreadRadius;
            if (r > 0)
                canvas.drawCircle(rect.center() + shadow.offset, r, shadow.toPaint());
            continue;
        }
        // A negative spread can shrink the rectangle to nothing, and a huge spread or offset can
        // make it non-finite.
        if (!usableRect(bounds))
            continue;
        // The rounded shape is built from the box itself, then moved and grown as a whole, rather
        // than fitted anew to the bounds.
        if (const std::optional<BorderRadius> r = radius())
            canvas.drawRRect(r->toRRect(rect).shift(shadow.offset).inflate(shadow.spreadRadius),
                             shadow.toPaint());
        else
            canvas.drawRect(bounds, shadow.toPaint());
    }
    if (const std::optional<Paint> background = backgroundPaint(rect, direction))
        paintShape(canvas, rect, *background);
    if (m_props.image) {
        // Held out here because the image receives a pointer into it, which must stay valid
        // through the call. It stays empty for a plain rectangle, and the image then gets a null
        // clip.
        std::optional<QPainterPath> clip;
        if (m_props.shape == BoxShape::circle) {
            clip.emplace();
            const double side = rect.size().shortestSide();
            clip->addEllipse(toQRectF(Rect::fromCenter(rect.center(), side, side)));
        } else if (const std::optional<BorderRadius> r = radius()) {
            clip = rrectPath(r->toRRect(rect));
        }
        m_props.image->paint(canvas, rect, clip ? &*clip : nullptr, direction);
    }
    // Comes last so that the border lies over the image's edges. It gets the repaired radius,
    // which is absent for a circle.
    if (m_props.border)
        m_props.border->paintBox(canvas, rect, direction, m_props.shape, radius());
}

QPainterPath BoxDecoration::clipPath(const Rect& rect, TextDirection) const
{
    QPainterPath path;
    // Must follow the same three cases as paintShape(), otherwise a clipped child would not match
    // the painted background.
    if (m_props.shape == BoxShape::circle) {
        const double side = rect.size().shortestSide();
        path.addEllipse(toQRectF(Rect::fromCenter(rect.center(), side, side)));
    } else if (const std::optional<BorderRadius> r = radius()) {
        path = rrectPath(r->toRRect(rect));
    } else {
        path.addRect(toQRectF(rect));
    }
    return path;
}

bool BoxDecoration::equals(const Decoration& other) const
{
    // The class is final, so the cast succeeds for a BoxDecoration and nothing else; a
    // ShapeDecoration that looks the same is unequal.
    const auto* d = dynamic_cast<const BoxDecoration*>(&other);
    if (!d)
        return false;
    const Props& a = m_props;
    const Props& b = d->m_props;
    // Image and border are shared pointers, so they go through helpers rather than ==, which would
    // compare addresses and call equal images in separate objects different.
    return a.color == b.color && sameImage(a.image, b.image) && sameShape(a.border, b.border) &&
           a.borderRadius == b.borderRadius && a.boxShadow == b.boxShadow &&
           a.gradient == b.gradient && a.backgroundBlendMode == b.backgroundBlendMode &&
           a.shape == b.shape;
}

QStringList BoxDecoration::problems() const
{
    QStringList out;
    if (m_props.border)
        out += m_props.border->problems();
    if (m_props.borderRadius)
        (void)sanitizedRadius(*m_props.borderRadius, &out);
    for (const BoxShadow& shadow : m_props.boxShadow)
        (void)shadow.sanitized(&out);
    out += gradientProblems(m_props.gradient);
    // Two shadows with the same bad value give the same text, which is reported once.
    out.removeDuplicates();
    return out;
}

// ShapeDecoration

QPainterPath ShapeDecoration::outline(const Rect& rect, TextDirection direction) const
{
    // Without a shape the outline is the plain rectangle, so painting, hit testing and clipping
    // need no null check of their own.
    if (m_props.shape)
        return m_props.shape->outerPath(rect, direction);
    QPainterPath path;
    path.addRect(toQRectF(rect));
    return path;
}

EdgeInsets ShapeDecoration::padding(TextDirection direction) const
{
    return m_props.shape ? m_props.shape->dimensions(direction) : EdgeInsets{};
}

bool ShapeDecoration::hitTest(Size size, Offset position, TextDirection direction) const
{
    return outline(Rect::fromOffsetAndSize({}, size), direction)
        .contains(QPointF(position.dx, position.dy));
}

void ShapeDecoration::paint(Canvas& canvas, const Rect& rect, TextDirection direction) const
{
    if (!usableRect(rect))
        return;
    for (const BoxShadow& raw : m_props.shadows) {
        const BoxShadow shadow = raw.sanitized();
        const Rect bounds = rect.shift(shadow.offset).inflate(shadow.spreadRadius);
        if (shadow.color.alpha() == 0 || !usableRect(bounds))
            continue;
        // The outline is computed afresh for the moved and grown rectangle, so the shape decides
        // how it looks at that size; the finished path is not scaled.
        canvas.drawPath(outline(bounds, direction), shadow.toPaint());
    }
    // One path serves both the fill and the image clip, so their edges agree. Unlike
    // BoxDecoration, the image gets a clip even when the outline is a plain rectangle.
    const QPainterPath shape = outline(rect, direction);
    if (const std::optional<Paint> background =
            fillPaint(m_props.color, m_props.gradient, rect, direction))
        canvas.drawPath(shape, *background);
    if (m_props.image)
        m_props.image->paint(canvas, rect, &shape, direction);
    // The shape draws its own border last, over fill and image, and is given the original
    // rectangle rather than the path.
    if (m_props.shape)
        m_props.shape->paint(canvas, rect, direction);
}

QPainterPath ShapeDecoration::clipPath(const Rect& rect, TextDirection direction) const
{
    return outline(rect, direction);
}

bool ShapeDecoration::equals(const Decoration& other) const
{
    const auto* d = dynamic_cast<const ShapeDecoration*>(&other);
    if (!d)
        return false;
    const Props& a = m_props;
    const Props& b = d->m_props;
    // Shadows are compared in order and with their raw values, so two lists that paint alike after
    // repair can still differ.
    return a.color == b.color && a.gradient == b.gradient && sameImage(a.image, b.image) &&
           a.shadows == b.shadows && sameShape(a.shape, b.shape);
}

QStringList ShapeDecoration::problems() const
{
    QStringList out;
    if (m_props.shape)
        out += m_props.shape->problems();
    for (const BoxShadow& shadow : m_props.shadows)
        (void)shadow.sanitized(&out);
    out += gradientProblems(m_props.gradient);
    out.removeDuplicates();
    return out;
}

} // namespace tk
