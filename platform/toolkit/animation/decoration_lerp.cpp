// Interpolation of decorations: box decorations part by part, gradients stop by stop, borders
// side by side in the reading direction they are painted in, and a cross-fade for whatever has no
// in-between.

#include "toolkit/animation/lerp.h"

#include "toolkit/painting/canvas.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

// Interpolations that start from an interpolation (an animation retargeted half-way) nest; past
// this depth the nearer end is taken, so a view retargeted every frame cannot build a chain that
// grows without end.
constexpr int kMaxLerpDepth = 8;

template <class T> const T& nearer(const T& a, const T& b, double t)
{
    return t < 0.5 ? a : b;
}

BoxBorder::Sides noSides()
{
    return {BorderSide::none(), BorderSide::none(), BorderSide::none(), BorderSide::none()};
}

BoxBorder::Sides lerpSides(const BoxBorder::Sides& a, const BoxBorder::Sides& b, double t)
{
    return {lerp(a.top, b.top, t), lerp(a.right, b.right, t), lerp(a.bottom, b.bottom, t),
            lerp(a.left, b.left, t)};
}

// A border between a physical and a directional one whose sides differ by direction: which
// side is the start is known only when painting, so both ends are resolved then.
class LerpedBorder final : public BoxBorder {
public:
    LerpedBorder(std::shared_ptr<const BoxBorder> a, std::shared_ptr<const BoxBorder> b, double t,
                 int depth)
        : m_a(std::move(a))
        , m_b(std::move(b))
        , m_t(t)
        , m_depth(depth)
    {}

    int depth() const { return m_depth; }

    Sides resolve(TextDirection direction) const override
    {
        return lerpSides(m_a ? m_a->resolve(direction) : noSides(),
                         m_b ? m_b->resolve(direction) : noSides(), m_t);
    }

    bool equals(const ShapeBorder& other) const override
    {
        const auto* that = dynamic_cast<const LerpedBorder*>(&other);
        return that && m_t == that->m_t && sameShape(m_a, that->m_a) && sameShape(m_b, that->m_b);
    }

private:
    std::shared_ptr<const BoxBorder> m_a, m_b;
    double m_t;
    int m_depth;
};

int depthOf(const std::shared_ptr<const BoxBorder>& border)
{
    const auto* lerped = dynamic_cast<const LerpedBorder*>(border.get());
    return lerped ? lerped->depth() : 0;
}

// Whether the border's left and right sides agree in both reading directions, so that it may
// count as physical or as directional alike.
bool sameLeftAndRight(const BoxBorder& border)
{
    const BoxBorder::Sides ltr = border.resolve(TextDirection::ltr);
    const BoxBorder::Sides rtl = border.resolve(TextDirection::rtl);
    return ltr.left == ltr.right && rtl.left == rtl.right;
}

std::shared_ptr<const BoxBorder> lerpBorder(const std::shared_ptr<const BoxBorder>& a,
                                            const std::shared_ptr<const BoxBorder>& b, double t)
{
    if (!a && !b)
        return nullptr;
    if (a && b && a->equals(*b))
        return a;
    // A border reads the same either way when it has none or its left and right agree.
    const auto physicalOrEither = [](const std::shared_ptr<const BoxBorder>& border) {
        return !border || dynamic_cast<const Border*>(border.get()) || sameLeftAndRight(*border);
    };
    const auto directionalOrEither = [](const std::shared_ptr<const BoxBorder>& border) {
        return !border || dynamic_cast<const BorderDirectional*>(border.get()) ||
               sameLeftAndRight(*border);
    };
    const BoxBorder::Sides sa = a ? a->resolve(TextDirection::ltr) : noSides();
    const BoxBorder::Sides sb = b ? b->resolve(TextDirection::ltr) : noSides();
    const BoxBorder::Sides mid = lerpSides(sa, sb, t);
    if (physicalOrEither(a) && physicalOrEither(b))
        return std::make_shared<const Border>(mid.top, mid.right, mid.bottom, mid.left);
    // Start pairs with start and end with end: in left-to-right text they are left and right,
    // and the result stays directional, so it resolves the other way round in right-to-left.
    if (directionalOrEither(a) && directionalOrEither(b))
        return std::make_shared<const BorderDirectional>(mid.top, mid.left, mid.right, mid.bottom);
    const int depth = std::max(depthOf(a), depthOf(b)) + 1;
    if (depth > kMaxLerpDepth)
        return nearer(a, b, t);
    return std::make_shared<const LerpedBorder>(a, b, t, depth);
}

std::optional<Color> lerpColor(const std::optional<Color>& a, const std::optional<Color>& b,
                               double t)
{
    if (!a && !b)
        return std::nullopt;
    // A missing colour is the other one fully transparent, so it fades rather than jumps.
    const Color from = a ? *a : b->withAlpha(0);
    const Color to = b ? *b : a->withAlpha(0);
    return lerp(from, to, t);
}

std::vector<Color> lerpColors(const std::vector<Color>& a, const std::vector<Color>& b, double t)
{
    std::vector<Color> out;
    out.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        out.push_back(lerp(a[i], b[i], t));
    return out;
}

// Two gradients of one kind with as many colours at the same stops interpolate their colours and
// geometry; any others have no in-between.
std::optional<Gradient> lerpGradient(const Gradient& a, const Gradient& b, double t)
{
    return std::visit(
        [&](const auto& from) -> std::optional<Gradient> {
            using G = std::decay_t<decltype(from)>;
            const auto* to = std::get_if<G>(&b);
            if (!to || from.colors.size() != to->colors.size() || from.stops != to->stops)
                return std::nullopt;
            G out = nearer(from, *to, t);
            out.colors = lerpColors(from.colors, to->colors, t);
            if constexpr (std::is_same_v<G, LinearGradient>) {
                out.begin = lerp(from.begin, to->begin, t);
                out.end = lerp(from.end, to->end, t);
            } else if constexpr (std::is_same_v<G, RadialGradient>) {
                out.center = lerp(from.center, to->center, t);
                out.radius = std::max(0.0, lerp(from.radius, to->radius, t));
                if (from.focal && to->focal)
                    out.focal = lerp(*from.focal, *to->focal, t);
                out.focalRadius = std::max(0.0, lerp(from.focalRadius, to->focalRadius, t));
            } else {
                out.center = lerp(from.center, to->center, t);
                out.startAngle = lerp(from.startAngle, to->startAngle, t);
                out.endAngle = lerp(from.endAngle, to->endAngle, t);
            }
            return out;
        },
        a);
}

// Whether two box decorations' backgrounds have an in-between: no gradient on either side, or
// two gradients that interpolate. A gradient against a plain colour has none (the gradient
// hides the colour), so such decorations cross-fade.
bool gradientsInterpolate(const std::optional<Gradient>& a, const std::optional<Gradient>& b)
{
    if (!a && !b)
        return true;
    return a && b && lerpGradient(*a, *b, 0.5).has_value();
}

DecorationPtr lerpBox(const BoxDecoration::Props& a, const BoxDecoration::Props& b, double t)
{
    BoxDecoration::Props out;
    out.color = lerpColor(a.color, b.color, t);
    out.image = nearer(a.image, b.image, t);
    out.border = lerpBorder(a.border, b.border, t);
    if (a.borderRadius || b.borderRadius)
        out.borderRadius = lerp(a.borderRadius.value_or(BorderRadius::zero()),
                                b.borderRadius.value_or(BorderRadius::zero()), t);
    out.boxShadow = lerp(a.boxShadow, b.boxShadow, t);
    if (a.gradient && b.gradient)
        out.gradient =
            a.gradient == b.gradient ? a.gradient : lerpGradient(*a.gradient, *b.gradient, t);
    out.backgroundBlendMode = nearer(a.backgroundBlendMode, b.backgroundBlendMode, t);
    out.shape = nearer(a.shape, b.shape, t);
    return BoxDecoration::make(std::move(out));
}

// Paints `a` fading out and `b` fading in: the in-between of decorations that have no other.
class CrossFadeDecoration final : public Decoration {
public:
    CrossFadeDecoration(DecorationPtr a, DecorationPtr b, double t, int depth)
        : m_a(std::move(a))
        , m_b(std::move(b))
        , m_t(std::clamp(t, 0.0, 1.0))
        , m_depth(depth)
    {}

    int depth() const { return m_depth; }

    EdgeInsets padding(TextDirection direction) const override
    {
        return lerp(m_a ? m_a->padding(direction) : EdgeInsets{},
                    m_b ? m_b->padding(direction) : EdgeInsets{}, m_t);
    }

    bool hitTest(Size size, Offset position, TextDirection direction) const override
    {
        const DecorationPtr& shown = nearer(m_a, m_b, m_t);
        return shown ? shown->hitTest(size, position, direction)
                     : Decoration::hitTest(size, position, direction);
    }

    void paint(Canvas& canvas, const Rect& rect, TextDirection direction) const override
    {
        paintFaded(canvas, m_a, 1.0 - m_t, rect, direction);
        paintFaded(canvas, m_b, m_t, rect, direction);
    }

    QPainterPath clipPath(const Rect& rect, TextDirection direction) const override
    {
        const DecorationPtr& shown = nearer(m_a, m_b, m_t);
        return shown ? shown->clipPath(rect, direction) : Decoration::clipPath(rect, direction);
    }

    bool equals(const Decoration& other) const override
    {
        const auto* that = dynamic_cast<const CrossFadeDecoration*>(&other);
        return that && m_t == that->m_t && sameDecoration(m_a, that->m_a) &&
               sameDecoration(m_b, that->m_b);
    }

    QStringList problems() const override
    {
        return (m_a ? m_a->problems() : QStringList()) + (m_b ? m_b->problems() : QStringList());
    }

private:
    static void paintFaded(Canvas& canvas, const DecorationPtr& decoration, double opacity,
                           const Rect& rect, TextDirection direction)
    {
        const int alpha = int(std::lround(opacity * 255));
        if (!decoration || alpha <= 0)
            return;
        if (alpha >= 255) {
            decoration->paint(canvas, rect, direction);
            return;
        }
        // Unbounded: shadows reach outside the box.
        canvas.saveLayerAlpha(std::nullopt, alpha);
        decoration->paint(canvas, rect, direction);
        canvas.restore();
    }

    DecorationPtr m_a, m_b;
    double m_t;
    int m_depth;
};

int depthOf(const DecorationPtr& decoration)
{
    const auto* faded = dynamic_cast<const CrossFadeDecoration*>(decoration.get());
    return faded ? faded->depth() : 0;
}

DecorationPtr crossFade(const DecorationPtr& a, const DecorationPtr& b, double t)
{
    const int depth = std::max(depthOf(a), depthOf(b)) + 1;
    if (depth > kMaxLerpDepth)
        return nearer(a, b, t);
    return std::make_shared<const CrossFadeDecoration>(a, b, t, depth);
}

} // namespace

DecorationPtr lerp(const DecorationPtr& a, const DecorationPtr& b, double t)
{
    if (sameDecoration(a, b))
        return a;
    if (t == 0)
        return a;
    if (t == 1)
        return b;
    const auto* boxA = dynamic_cast<const BoxDecoration*>(a.get());
    const auto* boxB = dynamic_cast<const BoxDecoration*>(b.get());
    if ((boxA || !a) && (boxB || !b)) {
        static const BoxDecoration::Props empty{};
        const BoxDecoration::Props& from = boxA ? boxA->props() : empty;
        const BoxDecoration::Props& to = boxB ? boxB->props() : empty;
        if (gradientsInterpolate(from.gradient, to.gradient))
            return lerpBox(from, to, t);
    }
    return crossFade(a, b, t);
}

} // namespace tk
