/*
 * Draws a Material by splitting it into an animated look and a fixed rest. The state holds a start
 * and a target look and a controller; on each tick a builder blends the two, turns the result into
 * a SurfacePaint, and hands it to a render box that paints it around the child. Shape, clip,
 * border order and text direction skip the blend and apply with the next build. One ink controller
 * per state is shared by the render box, which registers itself on it, and by an inherited scope,
 * where inkOf finds it. Card only fills in a Material's props, and the closing functions answer
 * questions about the render box, whose class is private here.
 */
#include "toolkit/material/material.h"

#include "toolkit/animation/lerp.h"
#include "toolkit/material/elevation.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/material/theme.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/inherited.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/render_object_view.h"
#include "toolkit/widgets/semantics_views.h"
#include "toolkit/widgets/transitions.h"

#include <QPainterPath>

#include <utility>
#include <vector>

namespace tk {

namespace {

// What a Material paints around its child; equal ones paint alike.
struct SurfacePaint {
    MaterialType type = MaterialType::canvas;
    std::shared_ptr<const ShapeBorder> shape{};
    Color color{};
    std::vector<BoxShadow> shadows{};
    // The elevation is animating: the shadows may be drawn a fraction of a pixel off.
    bool shadowsInMotion = false;
    Clip clip = Clip::none;
    bool borderOnForeground = true;
    TextDirection direction = TextDirection::ltr;

    friend bool operator==(const SurfacePaint& a, const SurfacePaint& b)
    {
        // Shapes compare by pointer first, then by value, because resolvedShape makes a new object
        // for most types at every build. Comparing pointers alone would repaint on each rebuild.
        const bool sameShape =
            a.shape == b.shape || (a.shape && b.shape && a.shape->equals(*b.shape));
        return a.type == b.type && sameShape && a.color == b.color && a.shadows == b.shadows &&
               a.shadowsInMotion == b.shadowsInMotion && a.clip == b.clip &&
               a.borderOnForeground == b.borderOnForeground && a.direction == b.direction;
    }
};

class RenderMaterial final : public RenderProxyBox {
public:
    ~RenderMaterial() override
    {
        // The ink controller is shared and can outlive this box. It is cleared only while it still
        // names this box, so a box that has registered since keeps its place.
        if (m_ink && m_ink->materialBox() == this)
            m_ink->setMaterialBox(nullptr);
    }

    void setInk(InkControllerPtr ink)
    {
        if (ink == m_ink)
            return;
        if (m_ink && m_ink->materialBox() == this)
            m_ink->setMaterialBox(nullptr);
        m_ink = std::move(ink);
        // The old controller has been released by now, so at most one controller points at this
        // box through m_ink.
        if (m_ink)
            m_ink->setMaterialBox(this);
        markNeedsPaint();
    }
    void setSurface(SurfacePaint surface)
    {
        if (surface == m_surface)
            return;
        // Must run before m_surface is overwritten, as it compares the old surface with the new.
        // Changes of colour, shadow or clip keep the cached outlines; only a new shape or
        // direction makes them stale.
        if (!sameOutline(surface, m_surface))
            m_outlines.clear();
        m_surface = std::move(surface);
        markNeedsPaint();
    }

    const SurfacePaint& surface() const { return m_surface; }
    bool isRepaintBoundary() const override { return true; }
    QString typeName() const override { return QStringLiteral("RenderMaterial"); }
    RenderKind kind() const override { return RenderKind::effect; }

    void paint(PaintingContext& context, Offset offset) override
    {
        Canvas& canvas = context.canvas();
        const Rect rect = Rect::fromOffsetAndSize(offset, size());
        const bool transparent = m_surface.type == MaterialType::transparency;
        if (!transparent) {
            for (const BoxShadow& shadow : m_surface.shadows) {
                Paint paint = shadow.toPaint();
                if (paint.maskFilter)
                    paint.maskFilter->inMotion = m_surface.shadowsInMotion;
                // Each shadow gets the shape's outline for its own rectangle, not a scaled copy of
                // the surface's. With offset (0, 2) and spread 2, a 100 by 50 surface at the
                // origin gives a shadow from (-2, 0) to (102, 54).
                canvas.drawPath(outline(rect.shift(shadow.offset).inflate(shadow.spreadRadius)),
                                paint);
            }
            if (m_surface.color.alpha() > 0)
                canvas.drawPath(outline(rect), Paint::fill(m_surface.color));
        }
        // Drawn here, the border lies over the fill but under the ink and child. Either way it
        // stays outside the clip, and a transparent material with a shape gets it too.
        if (!m_surface.borderOnForeground)
            paintBorder(canvas, rect);
        // Ink goes first so that the child's text and icons stay on top of splashes. The lambda
        // uses the context and origin it is given, not the outer ones, because the clipped path
        // calls it with its own.
        const auto content = [this](PaintingContext& inner, Offset origin) {
            if (m_ink)
                m_ink->paintFeatures(inner.canvas(), origin);
            if (child())
                inner.paintChild(*child(), origin);
        };
        if (m_surface.clip == Clip::none) {
            content(context, offset);
        } else {
            // The clip is given in the box's own coordinates, with the offset passed apart. This
            // is the same rectangle hitTestSelf asks for, so both share one cached outline.
            const Rect local = Rect::fromOffsetAndSize({}, size());
            context.pushClipPath(offset, local, outline(local), m_surface.clip, content);
        }
        if (m_surface.borderOnForeground)
            paintBorder(canvas, rect);
    }

protected:
    // Only points inside the shape count as the surface: the corner of a circle material's box is
    // a miss. A transparent material never claims a hit for itself.
    bool hitTestSelf(Offset position) override
    {
        if (m_surface.type == MaterialType::transparency)
            return false;
        return outline(Rect::fromOffsetAndSize({}, size())).contains(toPoint(position));
    }

private:
    static QPointF toPoint(Offset o) { return {o.dx, o.dy}; }
    static bool sameOutline(const SurfacePaint& a, const SurfacePaint& b)
    {
        // These are the two inputs of outerPath besides the rectangle. Anything else that comes to
        // affect the outline must be compared here as well, or stale paths will be painted.
        return a.direction == b.direction &&
               (a.shape == b.shape || (a.shape && b.shape && a.shape->equals(*b.shape)));
    }
    // The shape's outline around `rect`, as made before for the same rectangle: a Material whose
    // look animates (a highlight fading, an elevation rising) repaints the same outlines in every
    // frame, and a shape's outline costs more to make than the rest of the paint.
    QPainterPath outline(const Rect& rect) const
    {
        for (const auto& [known, path] : m_outlines) {
            if (known == rect)
                return path;
        }
        QPainterPath path;
        if (m_surface.shape) {
            path = m_surface.shape->outerPath(rect, m_surface.direction);
        } else {
            path.addRect(rect.left, rect.top, rect.width(), rect.height());
        }
        // A few rectangles: the surface, its shadows and its hit test.
        constexpr std::size_t kKeptOutlines = 8;
        // The ninth distinct rectangle empties the whole list instead of evicting one entry. That
        // bounds the list while the box moves or resizes, when every frame brings new rectangles.
        if (m_outlines.size() >= kKeptOutlines)
            m_outlines.clear();
        m_outlines.emplace_back(rect, path);
        return path;
    }
    void paintBorder(Canvas& canvas, const Rect& rect) const
    {
        if (m_surface.shape)
            m_surface.shape->paint(canvas, rect, m_surface.direction);
    }

    InkControllerPtr m_ink;
    SurfacePaint m_surface;
    // Keyed by rectangle alone, so it is valid for just the current shape and direction;
    // setSurface empties it when either changes. Mutable because the const painting and hit-test
    // helpers fill it.
    mutable std::vector<std::pair<Rect, QPainterPath>> m_outlines;
};

class MaterialSurface final : public SingleChildRenderObjectView {
public:
    struct Props {
        SurfacePaint surface{};
        InkControllerPtr ink{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(MaterialSurface)
    explicit MaterialSurface(Props props)
        : SingleChildRenderObjectView(nullptr)
        , m_props(std::move(props))
    {}
    const ViewPtr& child() const override { return m_props.child; }
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override
    {
        return createConfigured<RenderMaterial>(*this, context);
    }
    void updateRenderObject(BuildContext&, RenderObject& object) const override
    {
        // Both setters return early on equal values, so a rebuild that brings nothing new asks for
        // no repaint.
        auto& box = renderObjectAs<RenderMaterial>(object);
        box.setInk(m_props.ink);
        box.setSurface(m_props.surface);
    }

private:
    Props m_props;
};

// Publishes a Material's ink to the controls below it.
class MaterialInkScope final : public InheritedView {
public:
    TK_VIEW_CLASS(MaterialInkScope)
    MaterialInkScope(InkControllerPtr ink, ViewPtr child)
        : InheritedView(nullptr, std::move(child))
        , m_ink(std::move(ink))
    {}
    const InkControllerPtr& ink() const { return m_ink; }
    bool updateShouldNotify(const InheritedView& old) const override
    {
        // Compares controllers by identity. A MaterialState keeps one controller for its whole
        // life, so its own rebuilds do not disturb the views that depend on the scope.
        return static_cast<const MaterialInkScope&>(old).m_ink != m_ink;
    }

private:
    InkControllerPtr m_ink;
};

// The animated part of a Material's look.
struct SurfaceLook {
    double elevation = 0;
    Color color{};
    Color shadowColor{};
    std::optional<Color> tint{};
    friend bool operator==(const SurfaceLook&, const SurfaceLook&) = default;
};

// Blends numbers and colours, but switches the tint at the halfway point, since either end may
// have none. From elevation 1 to 3 at t = 0.25 the result has elevation 1.5 and still a's tint;
// from t = 0.5 on it has b's.
SurfaceLook lerpLook(const SurfaceLook& a, const SurfaceLook& b, double t)
{
    return {lerp(a.elevation, b.elevation, t), lerp(a.color, b.color, t),
            lerp(a.shadowColor, b.shadowColor, t), t < 0.5 ? a.tint : b.tint};
}

std::shared_ptr<const ShapeBorder> resolvedShape(const Material::Props& p)
{
    // A given shape wins over the type and the border radius. The circle type ignores borderRadius
    // altogether.
    if (p.shape)
        return p.shape;
    switch (p.type) {
    case MaterialType::circle:
        return std::make_shared<CircleBorder>();
    case MaterialType::card:
    case MaterialType::button:
        return std::make_shared<RoundedRectangleBorder>(
            BorderSide::none(),
            p.borderRadius.value_or(BorderRadius::circular(m3::kMaterialEdgeRadius)));
    case MaterialType::canvas:
    case MaterialType::transparency:
        if (p.borderRadius)
            return std::make_shared<RoundedRectangleBorder>(BorderSide::none(), *p.borderRadius);
        // Null stands for a plain rectangle: outline() then adds the bare rectangle and
        // paintBorder() draws nothing.
        return {};
    }
    return {};
}

// Holds the two ends of the animation, m_from and m_to, with the controller's value placing the
// surface between them. The change flags are set by the framework's callbacks and used up by the
// next build.
class MaterialState final : public AnimatedState<Material> {
public:
    void initState() override
    {
        m_ink = std::make_shared<InkController>();
        // Starts at 1.0, the finished position, so the first build shows its target at once
        // instead of fading in.
        m_controller = std::make_shared<AnimationController>(
            *this, AnimationController::Options{.value = 1.0,
                                                .duration = view().props().animationDuration});
    }
    void dispose() override { m_controller->stop(); }
    void didChangeDependencies() override
    {
        AnimatedState<Material>::didChangeDependencies();
        m_themeChanged = true;
    }
    void didUpdateView(const View&) override
    {
        m_controller->setDuration(view().props().animationDuration);
        m_propsChanged = true;
    }

    ViewPtr build(BuildContext& context) override
    {
        const Material::Props& p = view().props();
        const ThemeData& theme = Theme::of(context);
        const SurfaceLook target = targetLook(p, theme);
        if (!m_started) {
            m_from = m_to = target;
            m_started = true;
        } else if (target != m_to) {
            // Start from where the surface is now, so a change mid-way does not jump.
            m_from = currentLook();
            // currentLook reads m_from, m_to and the controller, so it has to be taken before any
            // of them changes. If a rise from elevation 0 to 8 is interrupted at 0.5 by a new
            // target of 2, the next run goes from 4 to 2.
            m_to = target;
            // A change that comes from the theme alone is shown at once. If the props changed too,
            // the surface animates from its current look.
            if (m_themeChanged && !m_propsChanged)
                m_controller->setValue(1.0);
            else
                m_controller->forward(0.0);
        }
        // Cleared on every build, even one that found the same target, so that a flag cannot carry
        // over and misjudge a later change.
        m_themeChanged = m_propsChanged = false;

        ViewPtr content = p.child;
        // A transparent Material sets a text style only when given one.
        if (content && (p.textStyle || p.type != MaterialType::transparency))
            content = DefaultTextStyle::merge(
                {.style = p.textStyle.value_or(theme.textTheme.bodyMedium), .child = content});
        SurfacePaint base;
        base.type = p.type;
        base.shape = resolvedShape(p);
        base.clip = p.clipBehavior;
        base.borderOnForeground = p.borderOnForeground;
        base.direction = Directionality::of(context);
        // The builder runs again on ticks, between builds of this state. It captures copies, so it
        // needs no pointer to the state and keeps a matching pair of ends.
        const InkControllerPtr ink = m_ink;
        const AnimationControllerPtr controller = m_controller;
        const SurfaceLook from = m_from, to = m_to;
        ViewPtr surface = make<AnimatedBuilder>(
            {.animation = controller,
             .builder =
                 [base, ink, controller, from, to](BuildContext&, const ViewPtr& child) {
                     const SurfaceLook look = lerpLook(from, to, controller->value());
                     SurfacePaint paint = base;
                     // The tint follows the blended elevation, not the target's, so colour and
                     // shadows move together.
                     paint.color = surfaceTintedColor(look.color, look.tint, look.elevation);
                     paint.shadows = elevationShadows(look.elevation, look.shadowColor);
                     // The look is the target's exactly once the animation is done.
                     paint.shadowsInMotion =
                         from.elevation != to.elevation && controller->value() < 1.0;
                     return make<MaterialSurface>(
                         {.surface = std::move(paint), .ink = ink, .child = child});
                 },
             .child = std::move(content)});
        return std::make_shared<MaterialInkScope>(m_ink, std::move(surface));
    }

    const InkControllerPtr& ink() const { return m_ink; }

private:
    static SurfaceLook targetLook(const Material::Props& p, const ThemeData& theme)
    {
        SurfaceLook look;
        look.elevation = sanitizedElevation(p.elevation);
        // A transparent material ignores a given colour. Its elevation stays in the look, but the
        // render box draws no shadows for this type.
        if (p.type == MaterialType::transparency) {
            look.color = Color::transparent();
        } else {
            look.color = p.color.value_or(p.type == MaterialType::card ? theme.cardColor
                                                                       : theme.canvasColor);
        }
        look.shadowColor = p.shadowColor.value_or(theme.shadowColor);
        look.tint = p.surfaceTintColor;
        return look;
    }
    SurfaceLook currentLook() const { return lerpLook(m_from, m_to, m_controller->value()); }

    InkControllerPtr m_ink;
    AnimationControllerPtr m_controller;
    SurfaceLook m_from, m_to;
    bool m_started = false;
    bool m_themeChanged = false;
    bool m_propsChanged = false;
};

} // namespace

std::unique_ptr<StateBase> Material::createState() const
{
    return std::make_unique<MaterialState>();
}

InkControllerPtr Material::inkOf(const BuildContext& context)
{
    // The scope sits below its Material, so a context inside the content finds that Material's
    // ink, while the Material's own context would look further up.
    const auto* scope = context.find<MaterialInkScope>();
    return scope ? scope->ink() : nullptr;
}

// Always passes a colour and a shape, so Material's own card defaults, the theme's cardColor and
// corners of 2, do not apply. The colour is the card's own, then the card theme's, then the
// scheme's surfaceContainerLow.
ViewPtr Card::build(BuildContext& context) const
{
    const ThemeData& theme = Theme::of(context);
    const Props& p = m_props;
    ViewPtr material = make<Material>(
        {.type = MaterialType::card,
         .elevation = p.elevation.value_or(m3::kCardElevation),
         .color = p.color.value_or(
             theme.cardTheme.color.value_or(theme.colorScheme.surfaceContainerLow)),
         .shadowColor = p.shadowColor.value_or(theme.colorScheme.shadow),
         .surfaceTintColor = p.surfaceTintColor,
         .shape = p.shape ? p.shape
                          : std::make_shared<RoundedRectangleBorder>(
                                BorderSide::none(), BorderRadius::circular(m3::kCardRadius)),
         .borderOnForeground = p.borderOnForeground,
         .clipBehavior = p.clipBehavior.value_or(Clip::none),
         .child = p.child});
    // The margin wraps the Material, so the fill stops short of it and shadows fall into it. With
    // the default 4 on each side, a slot 100 wide leaves a surface 92 wide.
    ViewPtr card = make<Padding>(
        {.padding = p.margin.value_or(EdgeInsetsGeometry(EdgeInsets::all(m3::kCardMargin))),
         .child = std::move(material)});
    return make<Semantics>({.container = p.semanticContainer, .child = std::move(card)});
}

std::optional<Color> materialFillOf(const RenderObject& object)
{
    const auto* material = dynamic_cast<const RenderMaterial*>(&object);
    if (!material || material->surface().type == MaterialType::transparency)
        return std::nullopt;
    // This is the colour as painted: tint included, and part-way between two looks while an
    // animation runs.
    return material->surface().color;
}

bool isMaterialBox(const RenderObject& object)
{
    return dynamic_cast<const RenderMaterial*>(&object) != nullptr;
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Material)
TK_DEFINE_VIEW_FACTORY(tk::Card)
